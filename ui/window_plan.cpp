#include "ui/window_plan.h"

#include "base/ascii.h"
#include "base/hex.h"
#include "base/number_text.h"
#include "disk/block_table.h"
#include "project/plan_files.h"

namespace pw {

namespace {

constexpr int kInterleaveTextDigits = 2;  // the field reads "$0A"

}  // namespace

std::optional<std::int32_t> parseSettingNumber(std::string_view text) { return readSigned32(text); }

WindowInterleave readWindowInterleave(std::string_view text) {
  const auto number = parseSettingNumber(text);
  int value = number ? *number : kDefaultInterleaveOnUnreadable;
  // A value outside 0..21 would step off the track; it is laid out as 1.
  if (value > kMaxInterleave || value < 0) value = kInterleaveReplacement;
  // 0 makes each next candidate the sector just placed: the plain order of 1.
  const Interleave interleave = *Interleave::of(value == 0 ? 1 : value);
  return {interleave, value, dollarHex(value, kInterleaveTextDigits)};
}

DiskPlan windowPlan(const FileList& list, const DiskSettings& settings, const WindowDirectoryArt& art) {
  DiskPlan plan;
  plan.files = readPlannedFiles(list);
  for (std::size_t i = 0; i < plan.files.size(); ++i) {
    const FileOptions o = list.optionsOf(static_cast<int>(i));
    plan.files[i].label = o.label;
    plan.files[i].newTrack = o.newTrack;
  }
  plan.interleave = readWindowInterleave(settings.interleave).interleave;
  plan.mode = settings.dirLoaderMode;
  plan.start = StartLink{settings.startLinkMode, settings.track, settings.sector};
  plan.diskName = settings.diskName;
  plan.diskId = settings.diskId;
  if (plan.takesDirArt()) {
    plan.dirArtAbove = art.above;
    plan.dirArtBelow = art.below;
  }
  return plan;
}

BuildOutcome buildDisk(const FileList& list, const DiskSettings& settings, TemplateLookup templates,
                       const WindowDirectoryArt& art) {
  const DiskPlan plan = windowPlan(list, settings, art);
  const DiskBuild build = buildDisk(plan, templates);
  const DiskLayout& layout = build.layout;
  BuildOutcome out;
  out.status = build.status;
  out.message = build.message;
  out.notices = build.notices;
  out.interleave = plan.interleave;
  out.settings = settings;
  out.selected = list.selected;
  out.blockOwner = layout.blockOwner;
  const bool trackmo = plan.mode != DirLoaderMode::DirEntries;
  // A full directory is found before anything else; the fields stay as they are.
  if (layout.stop == DiskLayout::Stop::DirectoryFull) return out;
  if (trackmo && plan.start.mode == StartLinkMode::FirstFile) {
    out.settings.track = 1;
    out.settings.sector = 0;
  }
  out.settings.diskName = build.diskName;
  out.settings.diskId = build.diskId;
  if (!build.templateFound) return out;
  out.settings.interleave = readWindowInterleave(settings.interleave).normalText;

  // The selection follows the build to the last file it took; the facts area
  // shows the last file it found there.
  const int count = static_cast<int>(plan.files.size());
  if (count > 0) out.selected = layout.stoppedAt >= 0 ? layout.stoppedAt : count - 1;
  const int lastTaken = layout.stop == DiskLayout::Stop::Unreadable ? layout.stoppedAt - 1 : out.selected;
  for (int i = 0; i <= lastTaken && i < count; ++i) {
    const PlannedFile& f = plan.files[static_cast<std::size_t>(i)];
    if (f.state == PlannedFile::State::Ready || f.state == PlannedFile::State::TooLarge) out.facts = f.facts;
  }
  if (plan.start.mode == StartLinkMode::LastFile && count > 0 && layout.startLink) {
    out.settings.track = layout.startLink->track;
    out.settings.sector = layout.startLink->sector;
  }
  if (build.status != DiskBuild::Status::Built) return out;
  out.image = build.image;
  out.includeTextReplaced = true;  // a directory-entries disk empties it
  out.includeText = build.includeText;
  out.includeFiles = build.includeFiles;
  return out;
}

}  // namespace pw
