#pragma once
// The command line with subcommands, beside the legacy option line: a first
// argument that names a subcommand selects it, and its options are ordinary
// long options ("--d64 out.d64"). It offers what the legacy line cannot say
// (a start link at any track and sector) and the two file utilities.
//
//   platterwright build --project demo.c64link --d64 demo --inc tracks
//                       [--mode dirent|none|v1|v2] [--start first|last|T/S]
//                       [--interleave N] [--name NAME] [--id ID] [--silent]
//   platterwright split FILE --at P --first PART1 [--second PART2]
//   platterwright load-address FILE ADDRESS
//   platterwright facts FILE...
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

  std::string file;                // split, load-address: the program file
  long long splitPoint = 0;        // split: --at
  std::string firstPart;           // split: --first
  std::optional<std::string> secondPart;  // split: --second
  unsigned loadAddress = 0;        // load-address: the new address

  std::vector<std::string> files;  // facts
};

// `args` are the arguments behind the program's name, the subcommand first.
// Project existence is checked by the run, not here.
[[nodiscard]] SubcommandLine parseSubcommandLine(const std::vector<std::string>& args,
                                                 const DiskSettings& initial = DiskSettings{});

[[nodiscard]] std::string subcommandUsage();

}  // namespace pw
