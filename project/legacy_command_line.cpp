#include "project/legacy_command_line.h"

#include <functional>

#include "base/ascii.h"
#include "base/hex.h"
#include "files/file_io.h"
#include "base/number_text.h"
#include "disk/block_table.h"
#include "project/project_file.h"

namespace pw {

std::optional<std::int32_t> parseCommandLineNumber(std::string_view text) {
  return readSigned32(text, NumberSyntax{.leadingBlanks = true, .cHexPrefixes = true});
}

namespace {

constexpr int kReplacedInterleave = 1;  // for a value the block table cannot take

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
      {kIncludeSyntaxOption, [](LegacyCommandLine& l, const std::string& v) {
         if (const auto syntax = includeSyntaxNamed(v)) {
           l.includeSyntax = *syntax;
           return;
         }
         l.includeSyntax = IncludeSyntax::Tass64;
         l.notices.push_back(std::string("Notice: ") + kIncludeSyntaxOption + " " + v +
                             " names no assembler (64tass, acme, ca65, dasm, kickass): the include file is "
                             "written for 64tass.");
       }},
  };
  return table;
}

constexpr const char* kInterleaveOption = "-INTERLEAVE";

// The options whose value is the following argument.
bool takesValue(const std::string& upper) {
  return upper == kInterleaveOption || upper == "-INC" || upper == "-DISKNAME" || upper == "-DISKID" ||
         upper == "-D64" || upper == kIncludeSyntaxOption;
}

bool isKnownOption(const std::string& upper) {
  if (upper == kInterleaveOption) return true;
  for (const auto& option : optionTable()) {
    if (upper == option.name) return true;
  }
  return false;
}

// What the line holds that no option reads: an unknown option, an argument
// that is neither a value nor a project, an option without its value.
void noticePassedOver(const std::vector<std::string>& args, LegacyCommandLine& line) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string u = upperCaseAscii(args[i]);
    const bool isValue = i > 0 && takesValue(upperCaseAscii(args[i - 1]));
    if (isKnownOption(u)) {
      if (takesValue(u) && i + 1 == args.size())
        line.notices.push_back("Notice: " + args[i] + " is the last argument and has no value" +
                               (u == kInterleaveOption ? ": ignored." : ": its value is empty."));
      continue;
    }
    if (isValue || hasProjectExtension(args[i])) continue;
    if (!args[i].empty() && args[i][0] == '-')
      line.notices.push_back("Notice: unknown option " + args[i] + ": ignored.");
    else
      line.notices.push_back("Notice: " + args[i] + " is neither an option, nor a value, nor a project (.C64LINK): ignored.");
  }
}

// Pass 1: every "-INTERLEAVE" with a following argument, in order; the last counts.
void applyInterleaveOptions(const std::vector<std::string>& args, LegacyCommandLine& line) {
  std::optional<std::size_t> counted;
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (upperCaseAscii(args[i]) != kInterleaveOption) continue;
    const auto value = parseCommandLineNumber(args[i + 1]);
    line.interleave = value ? *value : kUnreadableInterleaveOption;
    // The window shows the value as read, in four hexadecimal digits.
    line.settings.interleave = dollarHex(*line.interleave, 4);
    if (!value)
      line.notices.push_back("Notice: " + args[i] + " " + args[i + 1] + " is not a number: interleave " +
                             std::to_string(kUnreadableInterleaveOption) + " is used.");
    counted = i;
  }
  if (!counted) return;
  // The build lays an interleave outside 0-21 out as 1; say so for the one that counts.
  const std::int32_t given = *line.interleave;
  if (given < 0 || given > kMaxInterleave)
    line.notices.push_back("Notice: " + args[*counted] + " " + args[*counted + 1] + " lies outside 0-" +
                           std::to_string(kMaxInterleave) + ": the disk is laid out with interleave " +
                           std::to_string(classicInterleave(given).value()) + ".");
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

Interleave classicInterleave(std::optional<std::int32_t> value) {
  if (!value) return Interleave::standard();
  return Interleave::of(*value).value_or(*Interleave::of(kReplacedInterleave));
}

BatchRun classicBatchRun(const LegacyCommandLine& line) {
  BatchRun run;
  DiskPlan& plan = run.plan;
  plan.interleave = classicInterleave(line.interleave);
  plan.mode = line.settings.dirLoaderMode;
  plan.start = StartLink{line.settings.startLinkMode, line.settings.track, line.settings.sector};
  plan.diskName = line.settings.diskName;
  plan.diskId = line.settings.diskId;
  plan.outputs = DiskOutputs{line.d64Name, line.includeName, line.includeSyntax};
  run.projectPath = line.projectPath;
  run.silent = line.silent;
  run.missingProjects = line.missingProjects;
  run.notices = line.notices;
  return run;
}

LegacyCommandLine parseLegacyCommandLine(const std::vector<std::string>& args, MessagePort& messages,
                                         const DiskSettings& initial) {
  LegacyCommandLine line;
  line.settings = initial;
  applyInterleaveOptions(args, line);
  noticePassedOver(args, line);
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
