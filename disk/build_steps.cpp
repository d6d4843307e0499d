#include "disk/build_steps.h"

#include "disk/template_copy.h"

namespace pw {

std::optional<BuildRun> startBuild(BuildOutcome& outcome, TemplateLookup templates) {
  DiskSettings& settings = outcome.settings;
  TemplateCopy copy = resourceCopy(settings.dirLoaderMode, settings.diskName, settings.diskId, templates);
  settings.diskName = copy.diskName;
  settings.diskId = copy.diskId;
  if (!copy.image) {
    outcome.status = BuildOutcome::Status::TemplateMissing;
    outcome.message = "Resource " + copy.templateName + " not found";
    return std::nullopt;
  }
  BlockLayout layout = createD64Offsets(settings.interleave);
  settings.interleave = layout.interleave.normalText;
  outcome.blockOwner.assign(kDataBlockCount + 1, -1);
  return BuildRun{std::move(*copy.image), layout.table, 1};
}

namespace {

// The Track/Sector fields follow the start of the last listed file when the
// start link is set to the last file, also when that file is missing or does
// not fit any more.
void noteLastFileStart(const FileList& list, int i, const BuildRun& run, BuildOutcome& outcome) {
  if (i != list.size() - 1 || outcome.settings.startLinkMode != StartLinkMode::LastFile) return;
  const BlockEntry start = blockOrNone(run.table, run.nextBlock);
  outcome.settings.track = start.track;
  outcome.settings.sector = start.sector;
}

}  // namespace

std::optional<ListedFile> takeFileForBuild(const FileList& list, int i, const BuildRun& run, BuildOutcome& outcome) {
  outcome.selected = i;
  ListedFile file = takeListedFile(list.paths[static_cast<std::size_t>(i)]);
  if (file.kind == ListedFile::Kind::Failed) {
    outcome.status = BuildOutcome::Status::ReadError;
    outcome.message = file.error;
    return std::nullopt;
  }
  if (file.kind != ListedFile::Kind::Missing) outcome.facts = file.facts;
  noteLastFileStart(list, i, run, outcome);
  // A missing file takes no blocks, so it always fits.
  if (run.nextBlock + file.facts.blocks > kDataBlockCount + 1) {
    outcome.status = BuildOutcome::Status::DiskFull;
    outcome.message = kDiskFullMessage;
    return std::nullopt;
  }
  return file;
}

}  // namespace pw
