#include "project/legacy_command_line.h"

#include <functional>

#include "base/ascii.h"
#include "base/hex.h"
#include "files/file_io.h"
#include "base/number_text.h"
#include "project/project_file.h"

namespace pw {

std::optional<std::int32_t> parseCommandLineNumber(std::string_view text) {
  return readSigned32(text, NumberSyntax{.leadingBlanks = true, .cHexPrefixes = true});
}

namespace {

using Apply = std::function<void(LegacyCommandLine&, const std::string& value)>;

struct Option {
  const char* name;
  Apply apply;
};

// The options in the order they are tested; each value is the following argument.
const std::vector<Option>& optionTable() {
  static const std::vector<Option> table = {
      {"-SILENT", [](LegacyCommandLine& l, const std::string&) { l.silent = true; }},
      {"-L0", [](LegacyCommandLine& l, const std::string&) { l.settings.dirLoaderMode = DirLoaderMode::WithoutDirLoader; }},
      {"-L1", [](LegacyCommandLine& l, const std::string&) { l.settings.dirLoaderMode = DirLoaderMode::DirLoaderV1; }},
      {"-L2", [](LegacyCommandLine& l, const std::string&) { l.settings.dirLoaderMode = DirLoaderMode::DirLoaderV2; }},
      {"-DIRENT", [](LegacyCommandLine& l, const std::string&) { l.settings.dirLoaderMode = DirLoaderMode::DirEntries; }},
      {"-FF", [](LegacyCommandLine& l, const std::string&) { l.settings.startLinkMode = StartLinkMode::FirstFile; }},
      {"-LF", [](LegacyCommandLine& l, const std::string&) { l.settings.startLinkMode = StartLinkMode::LastFile; }},
      {"-INC", [](LegacyCommandLine& l, const std::string& v) { l.includeName = v; }},
      {"-DISKNAME", [](LegacyCommandLine& l, const std::string& v) { l.settings.diskName = upperCaseAscii(v); }},
      {"-DISKID", [](LegacyCommandLine& l, const std::string& v) { l.settings.diskId = upperCaseAscii(v); }},
      {"-D64", [](LegacyCommandLine& l, const std::string& v) { l.d64Name = v; }},
  };
  return table;
}

// Pass 1: every "-INTERLEAVE" with a following argument, in order; the last counts.
void applyInterleaveOptions(const std::vector<std::string>& args, LegacyCommandLine& line) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (upperCaseAscii(args[i]) != "-INTERLEAVE") continue;
    const auto value = parseCommandLineNumber(args[i + 1]);
    line.settings.interleave = dollarHex(value ? *value : kUnreadableInterleaveOption, 4);
  }
}

void examineProjectArgument(const std::string& arg, LegacyCommandLine& line, MessagePort& messages) {
  if (!hasProjectExtension(arg)) return;
  if (fileExists(arg)) {
    line.projectPath = arg;
  } else {
    messages.show(kProjectArgumentMissingText + arg);
    line.missingProjects.push_back(arg);
  }
}

}  // namespace

LegacyCommandLine parseLegacyCommandLine(const std::vector<std::string>& args, MessagePort& messages,
                                         const DiskSettings& initial) {
  LegacyCommandLine line;
  line.settings = initial;
  applyInterleaveOptions(args, line);
  // Pass 2: a value is not skipped; it is examined next as an argument itself.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string u = upperCaseAscii(args[i]);
    const std::string value = i + 1 < args.size() ? args[i + 1] : std::string();
    for (const auto& option : optionTable()) {
      if (u == option.name) {
        option.apply(line, value);
        break;
      }
    }
    examineProjectArgument(args[i], line, messages);
  }
  return line;
}

}  // namespace pw
