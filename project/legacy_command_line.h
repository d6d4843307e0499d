#pragma once
// The option line of the batch run, read exactly as demo build scripts have
// always written it: options in any letter case, a value is the argument that
// follows and is examined as an argument in its own right, the last occurrence
// of an option counts, and every argument ending in ".C64LINK" names a project.
// Reading the line changes nothing on disk; both the command-line program and
// the window start from it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/interleave.h"
#include "project/batch.h"
#include "project/disk_settings.h"
#include "disk/include_text.h"
#include "base/message_port.h"

namespace pw {

inline constexpr const char* kProjectArgumentMissingText = "Error ! File does not exist : ";
inline constexpr int kUnreadableInterleaveOption = 10;

struct LegacyCommandLine {
  DiskSettings settings;                     // the initial settings with the options applied, as the window shows them
  std::optional<std::int32_t> interleave;    // the last "-INTERLEAVE" value (10 for one that is no number)
  bool silent = false;                       // SilentFlag
  std::string projectPath;                   // the last existing ".C64LINK" argument
  std::string d64Name;                       // "-D64", unchanged (no extension added here)
  std::string includeName;                   // "-INC", unchanged
  IncludeSyntax includeSyntax = IncludeSyntax::Tass64;  // the include file's assembler (-INCSYNTAX, build --inc-syntax)
  std::vector<std::string> missingProjects;  // ".C64LINK" arguments naming no file, in order
  // What reading the line passed over or replaced ("Notice: ..."): an unknown
  // option, a value replaced by a default or by the interleave's rule. The
  // batch run prints them on stderr; they change no exit status.
  std::vector<std::string> notices;

  // An output was named: the batch build runs and the program ends.
  [[nodiscard]] bool runsBatch() const { return !d64Name.empty() || !includeName.empty(); }
};

// "-INCSYNTAX NAME" (64tass, acme, ca65, dasm or kickass, any letter case)
// writes the include file for that assembler; it is this program's own option
// beside the classic ones and, like them, takes the following argument.
inline constexpr const char* kIncludeSyntaxOption = "-INCSYNTAX";

// `args` are the arguments behind the program's own name (argv[1..]).
// Missing project arguments are reported through `messages` (also when silent).
[[nodiscard]] LegacyCommandLine parseLegacyCommandLine(const std::vector<std::string>& args, MessagePort& messages,
                                                       const DiskSettings& initial = DiskSettings{});

// The classic line's interleave for the disk: the "-INTERLEAVE" value as read
// (10 when it was no number, the standard 10 without the option); a value the
// block table cannot take, below 1 or above 21, is laid out as 1 (0 and 1 give
// the same order).
[[nodiscard]] Interleave classicInterleave(std::optional<std::int32_t> value);

// The batch run a classic line asks for (runsBatch): its settings as a plan,
// the project and the outputs.
[[nodiscard]] BatchRun classicBatchRun(const LegacyCommandLine& line);

// A number as the command line reads it: leading blanks, a sign, then decimal
// digits, or hexadecimal after "$", "x" or "0x"; signed 32-bit (hexadecimal up to
// 8 digits, taken as its two's complement). nullopt when it is not such a number.
[[nodiscard]] std::optional<std::int32_t> parseCommandLineNumber(std::string_view text);


}  // namespace pw
