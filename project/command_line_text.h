#pragma once
// The example command line of the "Build CMD" button: the batch-run options
// that reproduce the window's current settings, with placeholder file names.
#include <string>

#include "disk/disk_settings.h"

namespace pw {

inline constexpr int kMaxCommandLineInterleave = 21;
inline constexpr int kUnreadableCommandLineInterleave = 10;

struct CommandLineText {
  std::string text;       // the composed line
  DiskSettings settings;  // the fields after normalising: name and ID in capitals,
                          // interleave at most 21, "$" and at least 2 hex digits
};

// The file name of the command-line program that runs the batch build, as a
// build script calls it: "platterwright.exe" on Windows, "platterwright" elsewhere.
[[nodiscard]] std::string commandLineProgramName();

// `executableName` is the program's file name without folder (e.g. "platterwright.exe").
[[nodiscard]] CommandLineText composeCommandLineText(const DiskSettings& settings, const std::string& executableName);

// The interleave field as the button normalises it: unreadable -> 10, above 21 -> 21,
// no lower bound; "$" and at least 2 hex digits ("$04", "$0A", "$15").
[[nodiscard]] std::string normalisedCommandLineInterleave(const std::string& text);

}  // namespace pw
