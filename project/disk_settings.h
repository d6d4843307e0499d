#pragma once
// The settings of a disk project as the main window holds them: texts and
// choices, read back at every build. The window turns them into a DiskPlan by
// its own rules (ui/window_plan.h); the example command line is composed
// from them.
#include <string>

#include "disk/disk_plan.h"

namespace pw {

struct DiskSettings {
  std::string diskName = "PLATTERWRIGHT";
  std::string diskId = "V1.2!";
  std::string interleave = "$0a";
  DirLoaderMode dirLoaderMode = DirLoaderMode::DirEntries;
  StartLinkMode startLinkMode = StartLinkMode::LastFile;
  int track = 1;   // start-link Track field, 1..35
  int sector = 0;  // start-link Sector field, 0..21
};

}  // namespace pw
