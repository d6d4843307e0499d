#pragma once
// The disk build: the listed program files laid along the block table of the
// chosen interleave onto the template of the chosen loader mode, the start
// link, the loader info block on 18/2 and the include text; in DirEntries mode
// an ordinary directory entry per file instead. The build works on values and
// returns what the window (or the batch run) must show and write; it never
// asks the user anything and never writes a file.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/disk_image.h"
#include "disk/disk_settings.h"
#include "disk/include_text.h"
#include "disk/template_copy.h"
#include "programs/file_facts.h"
#include "files/file_list.h"

namespace pw {

// The texts a build reports.
inline constexpr const char* kDiskFullMessage = "DISK FULL - TO MANY DATA !!!";
inline constexpr const char* kDirectoryFullMessage = "DIRECTORY FULL - TO MANY FILES !!!";
inline constexpr const char* kTooManyFilesNotice = "MORE THAN 50 FILES - ONLY 50 FIT IN TRACK 18 SECTOR 2 !!!";

struct BuildOutcome {
  enum class Status {
    Built,          // image complete; write it (and the include text) where asked
    DiskFull,       // "DISK FULL - TO MANY DATA !!!": nothing may be written
    DirectoryFull,  // more than 144 files in DirEntries mode: nothing may be written
    ReadError,      // a listed file could not be read (or is shorter than 2 bytes)
    TemplateMissing // the template of the mode is not carried: an installation fault
  };
  Status status = Status::Built;
  std::string message;                // the stop message, shown to the user when status != Built
  std::vector<std::string> notices;   // shown after a completed build (e.g. more than 50 files)

  std::vector<std::uint8_t> image;    // kDiskImageSize bytes when Built
  bool includeTextReplaced = false;   // false: the include-text area keeps what it holds
  std::string includeText;            // lines joined by "\n" (saved with CR LF)
  std::vector<IncludeFile> includeFiles;  // the facts behind it, to write it for another assembler

  DiskSettings settings;              // the fields as they read after the build: interleave in
                                      // normal form, name and ID in capitals, Track/Sector set
  int selected = -1;                  // list selection after the build (last file processed)
  std::optional<FileFacts> facts;     // facts of the selected file, nullopt: display unchanged

  // For the disk map: per block 1..664 the list index of the file in it, -1 for a free block.
  std::vector<int> blockOwner;        // index 0 unused; size 665 when Built
};

// The interactive "Create D64" and the batch build share this; they differ only in where the
// image and the include text go afterwards.
[[nodiscard]] BuildOutcome buildDisk(const FileList& list, const DiskSettings& settings);

// The same with the template disks taken from `templates` instead of the ones
// carried by the program (findTemplate); an empty span means a missing template.
[[nodiscard]] BuildOutcome buildDisk(const FileList& list, const DiskSettings& settings, TemplateLookup templates);

}  // namespace pw
