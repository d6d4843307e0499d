#include "disk/builder.h"

#include <algorithm>

#include "disk/bam.h"
#include "disk/directory_layout.h"
#include "disk/directory_writer.h"
#include "disk/loader_info_block.h"
#include "disk/sector_chain.h"

namespace pw {

namespace {

// Points directory entry 1, the one that starts the demo, at the start link,
// and stores the loader info block in 18/2.
void finishTrackmoDirectory(DiskImage& image, const BlockEntry& start, const LoaderInfoBlock& info) {
  auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
  dir[kStartLinkTrackOffset] = start.track;
  dir[kStartLinkSectorOffset] = start.sector;
  const auto block = info.bytes();
  std::copy(block.begin(), block.end(), image.sector(kDirectoryTrack, kLoaderInfoSector).begin());
  allocateBam(image, kDirectoryTrack, kLoaderInfoSector);
}

// Lines of directory art from entry `first` on; returns the entry after them.
int writeArt(DiskImage& image, int first, const std::vector<std::vector<std::uint8_t>>& lines) {
  for (const auto& line : lines) writeDirectoryArt(image, first++, line);
  return first;
}

void writeFiles(DiskImage& image, const DiskPlan& plan, const DiskLayout& layout) {
  std::vector<int> owners(kDataBlockCount + 1, -1);
  for (std::size_t i = 0; i < layout.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    if (file.state == PlannedFile::State::Ready)
      (void)writeSectorChain(image, layout.table, layout.files[i].firstBlock, file.bytes, owners, static_cast<int>(i));
  }
}

void renderTrackmo(DiskImage& image, const DiskPlan& plan, DiskBuild& build) {
  const DiskLayout& layout = build.layout;
  writeFiles(image, plan, layout);
  LoaderInfoBlock info;
  info.setInterleave(plan.interleave.value());
  build.includeFiles.reserve(plan.files.size());
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    const BlockEntry start = layout.entry(layout.files[i].firstBlock);
    // A missing file takes no blocks and keeps the start where the next file
    // begins, with length and load address 0.
    LoaderInfoEntry entry{start.track, start.sector, 0, 0};
    if (file.present()) {
      entry.blocks = static_cast<std::uint8_t>(file.facts.blocks & 0xFF);
      entry.loadAddress = static_cast<std::uint16_t>(file.facts.loadAddress);
    }
    (void)info.set(static_cast<int>(i), entry);
    IncludeFile included{entry, file.name, file.label};
    // The indicator's unique text follows its two load-address bytes.
    if (file.indicator && file.bytes.size() > 2) included.indicatorText.assign(file.bytes.begin() + 2, file.bytes.end());
    build.includeFiles.push_back(std::move(included));
  }
  finishTrackmoDirectory(image, layout.startLink.value_or(BlockEntry{}), info);
  // Without a loader the listing is the template's three entries; art goes below them.
  if (plan.mode == DirLoaderMode::WithoutDirLoader)
    (void)writeArt(image, writeArt(image, kTemplateDirEntries, plan.dirArtAbove), plan.dirArtBelow);
  build.includeText = includeText(build.includeFiles);
  if (plan.files.size() > static_cast<std::size_t>(kLoaderInfoFiles)) build.notices.emplace_back(kTooManyFilesNotice);
}

void renderDirectory(DiskImage& image, const DiskPlan& plan, const DiskLayout& layout) {
  writeFiles(image, plan, layout);
  int entries = writeArt(image, 0, plan.dirArtAbove);
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const PlannedFile& file = plan.files[i];
    if (!file.present()) continue;  // no entry, no blocks
    writeDirectoryEntry(image, entries++, file.name, layout.entry(layout.files[i].firstBlock),
                        static_cast<int>(file.facts.blocks));
  }
  (void)writeArt(image, entries, plan.dirArtBelow);
}

}  // namespace

DiskBuild buildDisk(const DiskPlan& plan, TemplateLookup templates) {
  DiskBuild build;
  build.layout = layOutDisk(plan);
  if (build.layout.stop == DiskLayout::Stop::DirectoryFull) {
    build.status = DiskBuild::Status::DirectoryFull;
    build.message = kDirectoryFullMessage;
    return build;
  }
  TemplateCopy copy = resourceCopy(plan.mode, plan.diskName, plan.diskId, templates);
  build.diskName = copy.diskName;
  build.diskId = copy.diskId;
  if (!copy.image) {
    build.status = DiskBuild::Status::TemplateMissing;
    build.message = "Resource " + copy.templateName + " not found";
    return build;
  }
  build.templateFound = true;
  if (build.layout.stop == DiskLayout::Stop::Unreadable) {
    build.status = DiskBuild::Status::ReadError;
    build.message = plan.files[static_cast<std::size_t>(build.layout.stoppedAt)].error;
    return build;
  }
  if (build.layout.stop == DiskLayout::Stop::DiskFull) {
    build.status = DiskBuild::Status::DiskFull;
    build.message = kDiskFullMessage;
    return build;
  }
  DiskImage& image = *copy.image;
  if (plan.mode == DirLoaderMode::DirEntries)
    renderDirectory(image, plan, build.layout);
  else
    renderTrackmo(image, plan, build);
  build.image = std::move(image).release();
  return build;
}

}  // namespace pw
