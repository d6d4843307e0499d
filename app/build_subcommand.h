#pragma once
// `platterwright build`: the batch build with long options.
#include <optional>
#include <string>
#include <vector>

#include "disk/interleave.h"
#include "project/batch.h"

namespace pw::app {

inline constexpr const char* kBuildUsage =
    "  platterwright build [--d64 NAME] [--inc NAME] [--project FILE.C64LINK]\n"
    "                      [--mode dirent|none|v1|v2] [--start first|last|TRACK/SECTOR]\n"
    "                      [--interleave 0-21] [--name DISKNAME] [--id DISKID] [--silent]\n"
    "                      [--inc-syntax 64tass|acme|ca65|dasm|kickass] [--allow-missing]\n"
    "                      [--inc-only]\n"
    "      Builds the disk and writes the image (--d64), the include file (--inc, not\n"
    "      in dirent mode) or both; at least one of the two names is needed. \".D64\" and\n"
    "      \".INC\" are appended to names without them. --inc-syntax writes the include\n"
    "      file for that assembler (default 64tass). A listed file that is missing,\n"
    "      unreadable or a folder stops the build; --allow-missing skips it instead,\n"
    "      as the classic option line does. --inc-only writes the include file alone, from\n"
    "      the files as they are (a boot part that includes it can then be assembled).\n"
    "  platterwright build PROJECT.pwproj [--allow-missing] [--inc-only]\n"
    "      Builds every side of a project file (TOML): its settings, files, labels and\n"
    "      outputs come from the file, paths relative to it (see the README).\n";

struct BuildLine {
  BatchRun run;               // the plan (without its files), the project and the outputs
  std::string tomlProject;    // a ".pwproj" project: plans and outputs come from it
  bool allowMissing = false;  // listed files that cannot be read are skipped as on the classic line
  bool includeOnly = false;   // --inc-only: the include file is written, no image
  std::string error;          // a usage problem; nothing is run when set
};

// `args` are the arguments behind "build". Project existence is checked by the run, not here.
// `initial` is the plan the options change (the default plan of the build
// subcommand unless given). Without `needsOutput` (a line that only builds in
// memory) no --d64 or --inc is asked for.
[[nodiscard]] BuildLine parseBuildLine(const std::vector<std::string>& args, const DiskPlan& initial = DiskPlan{},
                                       bool needsOutput = true);

// The build subcommand's interleave: a number (decimal, or hexadecimal after
// "$", "x" or "0x") from 0 to 21, where 0 lays out as 1; nullopt for anything else.
[[nodiscard]] std::optional<Interleave> buildLineInterleave(const std::string& text);

}  // namespace pw::app
