#include "disk/disk_layout.h"

#include <algorithm>

#include "disk/directory_layout.h"

namespace pw {

namespace {

// Block `from` when it is a track's sector 0, else the first block of the next
// data track (665 past the last one).
int firstBlockOfTrackFrom(const BlockTable& table, int from) {
  if (from > kDataBlockCount || table.block(from).sector == 0) return from;
  const int track = table.block(from).track;
  while (from <= kDataBlockCount && table.block(from).track == track) ++from;
  return from;
}

}  // namespace

BlockEntry DiskLayout::entry(int number) const {
  if (number < 1 || number > kDataBlockCount) return {};
  return table.block(number);
}

DiskLayout layOutDisk(const DiskPlan& plan) {
  DiskLayout layout;
  layout.table = BlockTable(plan.interleave.value());
  layout.blockOwner.assign(kDataBlockCount + 1, -1);
  const int count = static_cast<int>(plan.files.size());
  const auto art = plan.takesDirArt() ? static_cast<long long>(plan.dirArtAbove.size() + plan.dirArtBelow.size()) : 0;
  const long long entries =
      plan.mode == DirLoaderMode::DirEntries
          ? std::count_if(plan.files.begin(), plan.files.end(), [](const PlannedFile& f) { return f.present(); })
          : kTemplateDirEntries;
  if (art > 0 || plan.mode == DirLoaderMode::DirEntries) {
    if (entries + art > kMaxDirEntries) {
      layout.stop = DiskLayout::Stop::DirectoryFull;
      return layout;
    }
  }
  if (plan.start.mode == StartLinkMode::FirstFile) layout.startLink = BlockEntry{1, 0, 0};
  if (plan.start.mode == StartLinkMode::OtherTrackSector)
    layout.startLink = BlockEntry{static_cast<std::uint8_t>(plan.start.track),
                                  static_cast<std::uint8_t>(plan.start.sector), 0};
  // With no file to follow, the link keeps the plan's own sector.
  if (plan.start.mode == StartLinkMode::LastFile && count == 0)
    layout.startLink = BlockEntry{static_cast<std::uint8_t>(plan.start.track),
                                  static_cast<std::uint8_t>(plan.start.sector), 0};
  // The side's change-disk indicator, placed last, is no file the start link follows.
  int lastListed = count - 1;
  while (lastListed >= 0 && plan.files[static_cast<std::size_t>(lastListed)].indicator) --lastListed;
  int next = 1;
  for (int i = 0; i < count; ++i) {
    const PlannedFile& file = plan.files[static_cast<std::size_t>(i)];
    if (file.state == PlannedFile::State::Unreadable) {
      layout.stop = DiskLayout::Stop::Unreadable;
      layout.stoppedAt = i;
      return layout;
    }
    if (file.newTrack) next = firstBlockOfTrackFrom(layout.table, next);
    const FilePlace place{next, file.present() ? static_cast<int>(file.facts.blocks) : 0};
    layout.files.push_back(place);
    // The start link follows the last listed file, also one that is missing or does not fit.
    if (i == lastListed && plan.start.mode == StartLinkMode::LastFile) layout.startLink = layout.entry(next);
    if (next + place.blocks > kDataBlockCount + 1) {
      layout.stop = DiskLayout::Stop::DiskFull;
      layout.stoppedAt = i;
      return layout;
    }
    for (int b = next; b < next + place.blocks; ++b) layout.blockOwner[static_cast<std::size_t>(b)] = i;
    next += place.blocks;
  }
  return layout;
}

}  // namespace pw
