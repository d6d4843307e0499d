#pragma once
// The settings of a disk project as the main window holds them: texts and
// choices, read back at every build.
#include <string>

namespace pw {

enum class DirLoaderMode { DirLoaderV1, DirLoaderV2, WithoutDirLoader, DirEntries };
enum class StartLinkMode { FirstFile, LastFile, OtherTrackSector };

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
