#include "project/command_line_text.h"

#include "files/display_text.h"
#include "project/legacy_command_line.h"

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

CommandLineText composeCommandLineText(const DiskSettings& settings, const std::string& executableName) {
  CommandLineText out;
  out.settings = settings;
  out.settings.diskName = upperCaseAscii(settings.diskName);
  out.settings.diskId = upperCaseAscii(settings.diskId);
  out.settings.interleave = normalisedCommandLineInterleave(settings.interleave);

  std::string& t = out.text;
  t = executableName;
  t += " -INC " + quoted("tracksdata") + " " + quoted("project.C64LINK") + " -D64 " + quoted("myd64") + " ";
  t += "-diskname " + quoted(out.settings.diskName) + " ";
  t += "-diskID " + quoted(out.settings.diskId) + " ";
  t += loaderOption(out.settings.dirLoaderMode);
  t += startLinkOption(out.settings.startLinkMode);
  t += "-INTERLEAVE " + out.settings.interleave;
  return out;
}

}  // namespace pw
