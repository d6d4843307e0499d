#pragma once
// The operations on the project's file list: adding chosen files, the disk
// usage recount, the facts of the selected file, Clear All, delete and moves.
// They work on the FileList value and speak to the user only through the
// MessagePort; the window applies the returned figures to its displays.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/message_port.h"
#include "files/file_io.h"
#include "project/file_list.h"
#include "programs/file_facts.h"
#include "programs/program_read.h"

namespace pw {

// Data blocks of a 35-track disk: every sector off track 18.
inline constexpr int kDiskDataBlocks = 664;

inline constexpr const char* kFileIsExistingText = "file is existing !!!";
inline constexpr const char* kNotAddedText = "NOT ADDED!!!";
inline constexpr const char* kFileIsNotExistsText = "FILE IS NOT EXISTS !!!";
inline constexpr const char* kListDiskFullText = "ERROR !!! DISK FULL...";
inline constexpr const char* kTwoCarriageReturns = "\r\r";

// "<path>\r\rfile is existing !!!\r\rNOT ADDED!!!"
[[nodiscard]] std::string duplicateFileMessage(const std::string& path);
// "FILE IS NOT EXISTS !!!\r\r<path>"
[[nodiscard]] std::string missingFileMessage(const std::string& path);

// The disk usage of the list: blocks of all listed files that exist.
struct DiskUsage {
  long long allocated = 0;  // A
  [[nodiscard]] long long freeBlocks() const { return kDiskDataBlocks - allocated; }  // may go below 0
  [[nodiscard]] long long gaugeAll() const { return 256 * allocated; }  // position of the "All" gauge, unclamped
  [[nodiscard]] bool diskFull() const { return allocated > kDiskDataBlocks; }
};

// The existence check of the list: recounts the usage; one message per missing file, then the
// disk-full message when more than 664 blocks are allocated. The list is not changed.
[[nodiscard]] DiskUsage checkExists(const FileList& list, MessagePort& messages);
// The same count without any message (silent project loading, tests).
[[nodiscard]] DiskUsage countUsage(const FileList& list);

// The size of every listed file as one look at the folder finds it, in list
// order; nullopt where no file is. A caller that reports missing files itself
// and then recounts takes these once instead of asking twice per file.
using ListedSizes = std::vector<std::optional<long long>>;
[[nodiscard]] ListedSizes listedSizes(const FileList& list);
// The existence check on sizes taken with listedSizes for the same list.
[[nodiscard]] DiskUsage checkExists(const FileList& list, const ListedSizes& sizes, MessagePort& messages);

// A change of the selection: what the facts area shows for the list and its selection.
struct SelectionFacts {
  int fileCount = 0;                // "Files N"
  bool splitEnabled = false;        // the "Splitting files" button
  std::optional<FileFacts> facts;   // nullopt: the facts fields keep what they showed
  std::optional<IoError> error;     // a read failure of the selected file (fields unchanged)
};
[[nodiscard]] SelectionFacts selectionFacts(const FileList& list);

// addfile with the files the dialog returned, in its order. Nothing happens when
// the first chosen name is empty or names no existing file. A path already listed
// (exact, case-sensitive) is refused with its message and ends the command: the
// files before it stay added, it and the rest are dropped. After each added file
// the usage is recounted (with its messages) and the last entry is selected.
struct AddResult {
  int added = 0;
  std::optional<std::string> refusedPath;  // the duplicate that stopped the command
  std::optional<DiskUsage> usage;          // the last recount, nullopt when nothing was added
};
[[nodiscard]] AddResult addFiles(FileList& list, const std::vector<std::string>& chosen, MessagePort& messages);

// clearall: empties the list and its selection.
void clearAll(FileList& list);

// DELFILE / movup / movdown. Without a selection (or at the list's end for a move)
// nothing changes and no recount happens. Otherwise the entry is removed or moved,
// the usage is recounted with its messages and the new selection is set: after a
// delete the entry that moved into the place, or the new last one, or none; after
// a move the moved entry.
struct ListEdit {
  bool changed = false;
  std::optional<DiskUsage> usage;
};
[[nodiscard]] ListEdit deleteSelected(FileList& list, MessagePort& messages);

// The text the list shows for entry i: its name, then its options in brackets
// ("intro.prg  [INTRO, new track]"); the name alone without options.
[[nodiscard]] std::string listedText(const FileList& list, int i);

// Why `label` cannot be entry i's include label ("" when it can, and for no
// label): a name an assembler takes, and no other entry's (in any letter case,
// as assemblers differ there).
[[nodiscard]] std::string fileLabelProblem(const FileList& list, int i, const std::string& label);
[[nodiscard]] ListEdit moveSelectedUp(FileList& list, MessagePort& messages);
[[nodiscard]] ListEdit moveSelectedDown(FileList& list, MessagePort& messages);

}  // namespace pw
