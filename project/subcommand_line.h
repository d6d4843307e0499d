#pragma once
// The command line with subcommands, beside the legacy option line: a first
// argument that names a subcommand selects it, and its options are ordinary
// long options ("--d64 out.d64"). It offers what the legacy line cannot say
// (a start link at any track and sector) and the two file utilities.
//
//   platterwright build --project demo.c64link --d64 demo --inc tracks
//                       [--mode dirent|none|v1|v2] [--start first|last|T/S]
//                       [--interleave N] [--name NAME] [--id ID] [--silent]
//                       [--allow-missing]
//   platterwright split FILE --at P --first PART1 [--second PART2]
//   platterwright load-address FILE ADDRESS
//   platterwright facts FILE... [--json]
//   platterwright help
#include <optional>
#include <string>
#include <vector>

#include "project/legacy_command_line.h"

namespace pw {

enum class Subcommand { None, Build, Split, LoadAddress, Facts, Help };

// Which subcommand the first argument names; None for a legacy line.
[[nodiscard]] Subcommand subcommandOf(const std::vector<std::string>& args);

struct SubcommandLine {
  Subcommand command = Subcommand::None;
  std::string error;  // a usage problem; nothing is run when set

  LegacyCommandLine build;  // build: settings, silent, project path and output names
  bool allowMissing = false;  // build: listed files that cannot be read are skipped as on the classic line

  std::string file;                // split, load-address: the program file
  long long splitPoint = 0;        // split: --at
  std::string firstPart;           // split: --first
  std::optional<std::string> secondPart;  // split: --second
  unsigned loadAddress = 0;        // load-address: the new address

  std::vector<std::string> files;  // facts
  bool json = false;               // facts --json: one JSON array on stdout
};

// `args` are the arguments behind the program's name, the subcommand first.
// Project existence is checked by the run, not here.
[[nodiscard]] SubcommandLine parseSubcommandLine(const std::vector<std::string>& args,
                                                 const DiskSettings& initial = DiskSettings{});

// Usage of each subcommand, as `platterwright NAME --help` prints it.
inline constexpr const char* kBuildUsage =
    "  platterwright build [--d64 NAME] [--inc NAME] [--project FILE.C64LINK]\n"
    "                      [--mode dirent|none|v1|v2] [--start first|last|TRACK/SECTOR]\n"
    "                      [--interleave 0-21] [--name DISKNAME] [--id DISKID] [--silent]\n"
    "                      [--inc-syntax 64tass|acme|ca65|dasm|kickass] [--allow-missing]\n"
    "      Builds the disk and writes the image (--d64), the include file (--inc, not\n"
    "      in dirent mode) or both; at least one of the two names is needed. \".D64\" and\n"
    "      \".INC\" are appended to names without them. --inc-syntax writes the include\n"
    "      file for that assembler (default 64tass). A listed file that is missing,\n"
    "      unreadable or a folder stops the build; --allow-missing skips it instead,\n"
    "      as the classic option line does.\n";
inline constexpr const char* kSplitUsage =
    "  platterwright split FILE --at P --first PART1 [--second PART2]\n"
    "      Cuts a program file after its first P bytes (3 to size - 1).\n";
inline constexpr const char* kLoadAddressUsage =
    "  platterwright load-address FILE ADDRESS\n"
    "      Rewrites the file's two load-address bytes (e.g. $C000).\n";
inline constexpr const char* kFactsUsage =
    "  platterwright facts FILE... [--json]\n"
    "      Prints size, blocks, load and end address of program files (--json: as a\n"
    "      JSON array, numbers as numbers, a file that cannot be read with its error).\n";

// The classic option line's usage, the last part of the overview.
[[nodiscard]] std::string classicLineUsage();
// The usage of every subcommand above and of the classic line.
[[nodiscard]] std::string subcommandUsage();

}  // namespace pw
