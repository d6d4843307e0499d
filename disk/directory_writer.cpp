#include "disk/directory_writer.h"

#include <algorithm>

#include "base/ascii.h"
#include "disk/bam.h"
#include "disk/build_steps.h"
#include "disk/directory_layout.h"
#include "files/file_io.h"

namespace pw {

int directorySectorFor(int index) { return kDirSectorOrder.at(static_cast<std::size_t>(index / kDirEntriesPerSector)); }

void writeDirectoryEntry(DiskImage& image, int index, std::string_view name, const BlockEntry& start, int blocks) {
  const int slot = index % kDirEntriesPerSector;
  const int sectorNumber = directorySectorFor(index);
  auto dir = image.sector(kDirectoryTrack, sectorNumber);
  if (slot == 0 && index > 0) {
    auto previous = image.sector(kDirectoryTrack, directorySectorFor(index - 1));
    previous[kDirLinkTrackOffset] = static_cast<std::uint8_t>(kDirectoryTrack);
    previous[kDirLinkSectorOffset] = static_cast<std::uint8_t>(sectorNumber);
    dir[kDirLinkTrackOffset] = kLastSectorLinkTrack;
    dir[kDirLinkSectorOffset] = kLastDirSectorLinkSector;
    allocateBam(image, kDirectoryTrack, sectorNumber);
  }
  auto entry = dir.subspan(static_cast<std::size_t>(slot * kDirEntrySize), kDirEntrySize);
  std::fill(entry.begin() + kDirEntryTypeOffset, entry.end(), std::uint8_t{0});
  entry[kDirEntryTypeOffset] = kFileTypeClosedPrg;
  entry[kDirEntryTrackOffset] = start.track;
  entry[kDirEntrySectorOffset] = start.sector;
  auto nameField = entry.subspan(kDirEntryNameOffset, kDirEntryNameLength);
  std::fill(nameField.begin(), nameField.end(), kShiftedSpace);
  const std::string upper = upperCaseAscii(name.substr(0, std::min<std::size_t>(name.size(), kDirEntryNameLength)));
  std::copy(upper.begin(), upper.end(), nameField.begin());
  entry[kDirEntryBlocksLowOffset] = static_cast<std::uint8_t>(blocks & 0xFF);
  entry[kDirEntryBlocksHighOffset] = static_cast<std::uint8_t>((blocks >> 8) & 0xFF);
}

namespace {

// Whether more listed files exist than the directory has entries. A list no
// longer than the directory always fits, so its files are not looked at here.
bool tooManyEntries(const FileList& list) {
  if (list.paths.size() <= static_cast<std::size_t>(kMaxDirEntries)) return false;
  const auto existing = std::count_if(list.paths.begin(), list.paths.end(), [](const std::string& p) { return fileExists(p); });
  return existing > kMaxDirEntries;
}

}  // namespace

BuildOutcome putToDir(const FileList& list, const DiskSettings& settings, TemplateLookup templates) {
  BuildOutcome outcome;
  outcome.settings = settings;
  outcome.selected = list.selected;
  if (tooManyEntries(list)) {
    outcome.status = BuildOutcome::Status::DirectoryFull;
    outcome.message = kDirectoryFullMessage;
    return outcome;
  }
  std::optional<BuildRun> run = startBuild(outcome, templates);
  if (!run) return outcome;

  int entries = 0;
  for (int i = 0; i < list.size(); ++i) {
    std::optional<ListedFile> file = takeFileForBuild(list, i, *run, outcome);
    if (!file) return outcome;
    if (file->kind == ListedFile::Kind::Missing) continue;  // no entry, no blocks
    if (entries == kMaxDirEntries) {  // a file appeared since the count
      outcome.status = BuildOutcome::Status::DirectoryFull;
      outcome.message = kDirectoryFullMessage;
      return outcome;
    }
    const BlockEntry start = run->table.block(run->nextBlock);
    writeDirectoryEntry(run->image, entries++, list.name(i), start, static_cast<int>(file->facts.blocks));
    run->nextBlock = writeSectorChain(run->image, run->table, run->nextBlock, file->bytes, outcome.blockOwner, i);
  }
  outcome.includeTextReplaced = true;  // this mode empties the include text
  outcome.includeText.clear();
  outcome.image = std::move(run->image).release();
  return outcome;
}

}  // namespace pw
