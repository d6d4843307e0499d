#include "project/command_line_text.h"

#include "base/ascii.h"
#include "base/hex.h"
#include "project/legacy_command_line.h"
#include "project/project_file.h"

namespace pw {

namespace {

const char* loaderOption(DirLoaderMode mode) {
  switch (mode) {
    case DirLoaderMode::WithoutDirLoader: return "-L0 ";
    case DirLoaderMode::DirLoaderV1: return "-L1 ";
    case DirLoaderMode::DirLoaderV2: return "-L2 ";
    case DirLoaderMode::DirEntries: return "-DIRENT ";
  }
  return "";
}

const char* startLinkOption(StartLinkMode mode) {
  switch (mode) {
    case StartLinkMode::FirstFile: return "-FF ";
    case StartLinkMode::LastFile: return "-LF ";
    case StartLinkMode::OtherTrackSector: return "";  // the command line has no option for it
  }
  return "";
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

CommandLineShell hostCommandLineShell() {
#if defined(_WIN32)
  return CommandLineShell::Windows;
#else
  return CommandLineShell::Posix;
#endif
}

CommandLineShell commandLineShellFor(const std::string& programName) {
  return upperCaseAscii(extensionOf(programName)) == ".EXE" ? CommandLineShell::Windows : CommandLineShell::Posix;
}

std::string posixCommandLineValue(const std::string& value) {
  if (value.find_first_of("$`\"\\!'") == std::string::npos) return quoted(value);
  std::string out = "'";
  for (const char c : value) {
    if (c == '\'')
      out += "'\\''";
    else if (c == '$')
      out += "'\"`printf '\\044'`\"'";
    else
      out += c;
  }
  return out + "'";
}

std::string posixCommandLineInterleave(const std::string& normalised) {
  if (!normalised.empty() && normalised.front() == '$') return "0x" + normalised.substr(1);
  return normalised;
}

std::string commandLineProgramName() {
#if defined(_WIN32)
  return "platterwright.exe";
#else
  return "platterwright";
#endif
}

std::string normalisedCommandLineInterleave(const std::string& text) {
  const auto number = parseCommandLineNumber(text);
  int value = number ? *number : kUnreadableCommandLineInterleave;
  if (value > kMaxCommandLineInterleave) value = kMaxCommandLineInterleave;
  return dollarHex(value, 2);
}

CommandLineText composeCommandLineText(const DiskSettings& settings, const std::string& executableName,
                                       CommandLineShell shell, IncludeSyntax syntax, const CommandLineFiles& files) {
  CommandLineText out;
  out.settings = settings;
  out.settings.diskName = upperCaseAscii(settings.diskName);
  out.settings.diskId = upperCaseAscii(settings.diskId);
  out.settings.interleave = normalisedCommandLineInterleave(settings.interleave);

  std::string& t = out.text;
  const bool posix = shell == CommandLineShell::Posix;
  const auto value = [posix](const std::string& v) { return posix ? posixCommandLineValue(v) : quoted(v); };
  // A file of the user's is written as every value is; a placeholder stays as it always read.
  const auto file = [&](const std::string& name, const char* placeholder) {
    return name.empty() ? quoted(placeholder) : value(name);
  };
  t = executableName;
  t += " -INC " + file(files.include, "tracksdata") + " ";
  if (syntax != IncludeSyntax::Tass64) t += std::string(kIncludeSyntaxOption) + " " + includeSyntaxName(syntax) + " ";
  t += file(files.project, "project.C64LINK") + " -D64 " + file(files.image, "myd64") + " ";
  t += "-diskname " + value(out.settings.diskName) + " ";
  t += "-diskID " + value(out.settings.diskId) + " ";
  t += loaderOption(out.settings.dirLoaderMode);
  t += startLinkOption(out.settings.startLinkMode);
  t += "-INTERLEAVE " + (posix ? posixCommandLineInterleave(out.settings.interleave) : out.settings.interleave);
  return out;
}

std::string composeProjectBuildLine(const std::string& executableName, const std::string& projectPath,
                                    CommandLineShell shell) {
  return executableName + " build " +
         (shell == CommandLineShell::Posix ? posixCommandLineValue(projectPath) : quoted(projectPath));
}

}  // namespace pw
