#pragma once
// The example command line of the "Build CMD" button: the batch-run options
// that reproduce the window's current settings, with placeholder file names.
#include <string>

#include "disk/include_text.h"
#include "project/disk_settings.h"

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

// Where the composed line is pasted. On Windows the line is written as the
// batch file of cmd.exe takes it: every value between double quotes, as it
// stands. A POSIX shell (bash, sh on Linux and macOS) and make change some
// values there: "$0A" becomes "bashA" in bash and "A" in a makefile, a double
// quote ends the quoted name. For them each value is written so that neither
// changes it (see posixCommandLineValue).
enum class CommandLineShell { Windows, Posix };

// The shell of the system the program runs on.
[[nodiscard]] CommandLineShell hostCommandLineShell();

// The shell a line naming `programName` is meant for: a Windows program
// ("platterwright.exe", in any letter case) runs from cmd.exe and batch files,
// any other from a POSIX shell or make.
[[nodiscard]] CommandLineShell commandLineShellFor(const std::string& programName);

// The files a composed line names; an empty one is written as its placeholder
// ("tracksdata", "project.C64LINK", "myd64").
struct CommandLineFiles {
  std::string include;
  std::string project;
  std::string image;
};

// `executableName` is the program's file name without folder (e.g. "platterwright.exe").
// An include syntax other than 64tass's adds "-INCSYNTAX NAME" behind the -INC name.
[[nodiscard]] CommandLineText composeCommandLineText(const DiskSettings& settings, const std::string& executableName,
                                                     CommandLineShell shell = CommandLineShell::Windows,
                                                     IncludeSyntax syntax = IncludeSyntax::Tass64,
                                                     const CommandLineFiles& files = {});

// The line that builds a ".pwproj" project file: every setting and output is the file's.
[[nodiscard]] std::string composeProjectBuildLine(const std::string& executableName, const std::string& projectPath,
                                                  CommandLineShell shell);

// A text value for a line that a POSIX shell runs directly or from a makefile
// recipe. Without any of $ ` " \ ! ' it is written between double quotes as on
// Windows. Otherwise it is single-quoted, a ' written as '\'' and a $ (which
// make expands even inside quotes) as "`printf '\044'`", so no $ is left in the line.
[[nodiscard]] std::string posixCommandLineValue(const std::string& value);

// The interleave as a POSIX line writes it: the same value in the "0x" form the
// command line also reads, since "$" would be expanded by the shell and by make
// ("$0A" -> "0x0A", "$FFFFFFFF" -> "0xFFFFFFFF").
[[nodiscard]] std::string posixCommandLineInterleave(const std::string& normalised);

// The interleave field as the button normalises it: unreadable -> 10, above 21 -> 21,
// no lower bound; "$" and at least 2 hex digits ("$04", "$0A", "$15").
[[nodiscard]] std::string normalisedCommandLineInterleave(const std::string& text);

}  // namespace pw
