#include "disk/builder.h"

#include <algorithm>

#include "disk/bam.h"
#include "disk/build_steps.h"
#include "disk/directory_layout.h"
#include "disk/directory_writer.h"
#include "disk/include_text.h"
#include "disk/loader_info_block.h"

namespace pw {

namespace {

// Points directory entry 1, the one that starts the demo, at the Track/Sector
// fields, and stores the loader info block in 18/2.
void finishTrackmoDirectory(DiskImage& image, const DiskSettings& settings, const LoaderInfoBlock& info) {
  auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
  dir[kStartLinkTrackOffset] = static_cast<std::uint8_t>(settings.track);
  dir[kStartLinkSectorOffset] = static_cast<std::uint8_t>(settings.sector);
  const auto block = info.bytes();
  std::copy(block.begin(), block.end(), image.sector(kDirectoryTrack, kLoaderInfoSector).begin());
  allocateBam(image, kDirectoryTrack, kLoaderInfoSector);
}

BuildOutcome buildTrackmo(const FileList& list, const DiskSettings& settings, TemplateLookup templates) {
  BuildOutcome outcome;
  outcome.settings = settings;
  outcome.selected = list.selected;
  if (settings.startLinkMode == StartLinkMode::FirstFile) {
    outcome.settings.track = 1;
    outcome.settings.sector = 0;
  }
  std::optional<BuildRun> run = startBuild(outcome, templates);
  if (!run) return outcome;

  LoaderInfoBlock info;
  std::vector<IncludeFile> included;
  included.reserve(list.paths.size());
  for (int i = 0; i < list.size(); ++i) {
    const BlockEntry start = blockOrNone(run->table, run->nextBlock);
    std::optional<ListedFile> file = takeFileForBuild(list, i, *run, outcome);
    if (!file) return outcome;
    // A missing file takes no blocks and keeps the start where the next file
    // begins, with length and load address 0.
    LoaderInfoEntry entry{start.track, start.sector, 0, 0};
    if (file->kind == ListedFile::Kind::Ready) {
      entry.blocks = static_cast<std::uint8_t>(file->facts.blocks & 0xFF);
      entry.loadAddress = static_cast<std::uint16_t>(file->facts.loadAddress);
      run->nextBlock = writeSectorChain(run->image, run->table, run->nextBlock, file->bytes, outcome.blockOwner, i);
    }
    (void)info.set(i, entry);
    included.push_back(IncludeFile{entry, list.name(i)});
  }

  finishTrackmoDirectory(run->image, outcome.settings, info);
  outcome.includeText = includeText(included);
  outcome.includeFiles = std::move(included);
  outcome.includeTextReplaced = true;
  if (list.size() > kLoaderInfoFiles) outcome.notices.emplace_back(kTooManyFilesNotice);
  outcome.image = std::move(run->image).release();
  return outcome;
}

}  // namespace

BuildOutcome buildDisk(const FileList& list, const DiskSettings& settings) { return buildDisk(list, settings, nullptr); }

BuildOutcome buildDisk(const FileList& list, const DiskSettings& settings, TemplateLookup templates) {
  if (settings.dirLoaderMode == DirLoaderMode::DirEntries) return putToDir(list, settings, templates);
  return buildTrackmo(list, settings, templates);
}

}  // namespace pw
