#pragma once
// The project file of a demo's disk set (TOML, "*.pwproj"): the settings of
// every side, each side's files (paths relative to the project file) with
// their include labels and placement, and each side's outputs. Read into one
// plan per side with the files read; the ".C64LINK" list stays what it is.
//
//   mode = "none"            # "none" | "v1" | "v2" | "dirent"
//   start = "last"           # "first" | "last"
//   interleave = 10          # 0 to 21 (0 lays out as 1)
//   disk_name = "MY DEMO"
//   disk_id = "AB"
//   include_syntax = "acme"  # 64tass | acme | ca65 | dasm | kickass
//   [[side]]
//   d64 = "out/side1.d64"
//   inc = "out/side1.inc"
//   indicator = "SIDE 1"     # the change-disk indicator's unique text (every later
//                            # side gets "SIDE n" unless it names its own); placed
//                            # last, TRACK_INDICATOR/SECT_INDICATOR in the include
//   dir_art = ["{$A0}  MY DEMO  {$A0}"]  # modes none and dirent: DEL lines above the
//   dir_art_below = "art.txt"           # files, and below (a list, or a text file's lines)
//   [[side.file]]
//   path = "parts/boot.prg"
//   label = "BOOT"           # STARTTRCK_BOOT ... beside FILEn
//   new_track = true         # starts at sector 0 of a new track
#include <string>
#include <vector>

#include "disk/disk_plan.h"

namespace pw {

inline constexpr const char* kTomlProjectExtension = ".pwproj";

// Whether the name ends in ".pwproj" (any letter case).
[[nodiscard]] bool hasTomlProjectExtension(const std::string& name);

struct TomlProject {
  std::vector<DiskPlan> sides;  // one plan per [[side]], files read, outputs beside the project file
  std::string error;            // "demo.pwproj:12: ..." naming the line and the key; no sides then
};

// Reads the project at `path`. A listed file that is missing or no regular
// file is an error unless `allowMissing` (then it takes no blocks, as on the
// classic line).
[[nodiscard]] TomlProject readTomlProject(const std::string& path, bool allowMissing = false);

// The same from the project's text, with `path` naming it in messages and
// anchoring its relative paths.
[[nodiscard]] TomlProject parseTomlProject(const std::string& text, const std::string& path, bool allowMissing = false);

}  // namespace pw
