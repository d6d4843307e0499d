#pragma once
// The main window's front end to the core, without the window toolkit: its
// fields (DiskSettings, texts as typed) and its file list turned into one
// DiskPlan by the window's own rules, the plan built, and what the fields,
// the list and the facts area show afterwards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "disk/builder.h"
#include "disk/disk_plan.h"
#include "disk/interleave.h"
#include "disk/template_copy.h"
#include "programs/file_facts.h"
#include "project/disk_settings.h"
#include "project/file_list.h"

namespace pw {

inline constexpr int kDefaultInterleaveOnUnreadable = 8;
inline constexpr int kInterleaveReplacement = 1;  // for values above 21 and below 0

// A number as typed into a setting: optional sign, then decimal digits or "$"
// and hexadecimal digits, read as a signed 32-bit integer (up to eight hex
// digits, taken as the 32-bit pattern: "$FFFFFFFF" is -1); nullopt when that
// is not what the text holds or the value does not fit 32 bits.
[[nodiscard]] std::optional<std::int32_t> parseSettingNumber(std::string_view text);

struct WindowInterleave {
  Interleave interleave;   // what the disk is laid out with
  int value = 0;           // the field's value after the rule, 0..21 (0 lays out as 1)
  std::string normalText;  // what the interleave field reads afterwards, e.g. "$0A"
};

// The interleave field read for a build: unreadable gives 8, above 21 or below
// 0 gives 1; the text comes back as "$" and two capital hex digits. 0 stays 0
// in the field and lays the disk out as 1 does.
[[nodiscard]] WindowInterleave readWindowInterleave(std::string_view text);

// The directory art of the project file the list came from (lines of PETSCII codes).
struct WindowDirectoryArt {
  std::vector<std::vector<std::uint8_t>> above;
  std::vector<std::vector<std::uint8_t>> below;
};

// The plan of the window's list and fields: every listed file read, the
// interleave by the window's rule, the name and ID as typed (the build writes
// them in capitals); no outputs (the window asks for a name afterwards). The
// art goes on a disk without a directory loader; the loaders' listings keep theirs.
[[nodiscard]] DiskPlan windowPlan(const FileList& list, const DiskSettings& settings,
                                  const WindowDirectoryArt& art = {});

// A build from the window, and what the window shows after it.
struct BuildOutcome {
  using Status = DiskBuild::Status;
  Status status = Status::Built;
  std::string message;                // the stop message, shown to the user when status != Built
  std::vector<std::string> notices;   // shown after a completed build (e.g. more than 50 files)

  std::vector<std::uint8_t> image;    // kDiskImageSize bytes when Built
  bool includeTextReplaced = false;   // false: the include-text area keeps what it holds
  std::string includeText;            // lines joined by "\n" (saved with CR LF)
  std::vector<IncludeFile> includeFiles;  // the facts behind it, to write it for another assembler
  Interleave interleave = Interleave::standard();  // the interleave the disk was laid out with

  DiskSettings settings;              // the fields as they read after the build: interleave in
                                      // normal form, name and ID in capitals, Track/Sector set
  int selected = -1;                  // list selection after the build (last file processed)
  std::optional<FileFacts> facts;     // facts of the selected file, nullopt: display unchanged

  // For the disk map: per block 1..664 the list index of the file in it, -1 for a free block.
  std::vector<int> blockOwner;        // index 0 unused; size 665 when Built
};

// The interactive "Create D64": the window's plan built, with the templates
// from `templates` (the program's own when null).
[[nodiscard]] BuildOutcome buildDisk(const FileList& list, const DiskSettings& settings,
                                     TemplateLookup templates = nullptr, const WindowDirectoryArt& art = {});

}  // namespace pw
