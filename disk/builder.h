#pragma once
// The disk build: a plan laid out (disk/disk_layout.h) and rendered onto the
// template of its loader mode: every file's blocks with their links, the start
// link, the loader info block on 18/2 and the include text; in DirEntries mode
// an ordinary directory entry per file instead. It works on values only: it
// reads no file, writes no file and knows nothing of a window.
#include <cstdint>
#include <string>
#include <vector>

#include "disk/disk_image.h"
#include "disk/disk_layout.h"
#include "disk/disk_plan.h"
#include "disk/include_text.h"
#include "disk/template_copy.h"

namespace pw {

// The texts a build reports.
inline constexpr const char* kDiskFullMessage = "DISK FULL - TO MANY DATA !!!";
inline constexpr const char* kDirectoryFullMessage = "DIRECTORY FULL - TO MANY FILES !!!";
inline constexpr const char* kTooManyFilesNotice = "MORE THAN 50 FILES - ONLY 50 FIT IN TRACK 18 SECTOR 2 !!!";

struct DiskBuild {
  enum class Status {
    Built,          // image complete; write it (and the include text) where asked
    DiskFull,       // "DISK FULL - TO MANY DATA !!!": nothing may be written
    DirectoryFull,  // more than 144 files in DirEntries mode: nothing may be written
    ReadError,      // a planned file could not be read (or is shorter than 2 bytes)
    TemplateMissing // the template of the mode is not carried: an installation fault
  };
  Status status = Status::Built;
  std::string message;               // the stop message when status != Built
  std::vector<std::string> notices;  // shown after a completed build (e.g. more than 50 files)
  bool templateFound = false;        // the template was copied (the header holds name and ID)

  DiskLayout layout;
  std::vector<std::uint8_t> image;        // kDiskImageSize bytes when Built
  std::vector<IncludeFile> includeFiles;  // trackmo modes: the facts behind the include text
  std::string includeText;                // lines joined by "\n" (saved with CR LF); empty for DirEntries
  std::string diskName;                   // name and ID as the header holds them (capitals)
  std::string diskId;
};

// The templates come from `templates`, the program's own when null.
[[nodiscard]] DiskBuild buildDisk(const DiskPlan& plan, TemplateLookup templates = nullptr);

}  // namespace pw
