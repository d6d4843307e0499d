#include "project/batch.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <span>

#include "disk/bam.h"
#include "disk/builder.h"
#include "base/ascii.h"
#include "disk/d64_geometry.h"
#include "disk/loader_info_block.h"
#include "files/file_io.h"
#include "files/output_files.h"
#include "project/plan_files.h"
#include "project/project_file.h"

namespace pw {

std::string withExtension(const std::string& name, const std::string& extension) {
  return upperCaseAscii(extensionOf(name)) == upperCaseAscii(extension) ? name : name + extension;
}

std::optional<std::string> unusableListedFile(const std::string& path) {
  if (fileExists(path)) return std::nullopt;
  std::error_code ec;
  if (!path.empty() && std::filesystem::is_directory(nativePath(path), ec))
    return "the listed file " + path + " is a folder.";
  return "the listed file " + (path.empty() ? std::string("(an empty line)") : path) + " does not exist.";
}

namespace {

// The include text comes from the build as lines joined by "\n"; on disk every
// line, the last included, ends with CR LF. An empty text is an empty file.
std::string includeFileText(const std::string& text) {
  std::string out;
  if (text.empty()) return out;
  const auto lineBreaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  out.reserve(text.size() + lineBreaks + 2);
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  out += "\r\n";
  return out;
}

void fail(BatchResult& result, MessagePort& messages, const std::string& text) {
  result.succeeded = false;
  result.errors.push_back(text);
  messages.show(text);
}

// The loader's FileRecord and 18/2 hold a file's block count in one byte; a
// longer file loads only its first (count mod 256) blocks.
void warnAboutLongFiles(const DiskPlan& plan, const DiskBuild& build, MessagePort& messages) {
  std::vector<long long> blocks(plan.files.size(), 0);
  for (const int owner : build.layout.blockOwner) {
    if (owner >= 0 && static_cast<std::size_t>(owner) < blocks.size()) ++blocks[static_cast<std::size_t>(owner)];
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i] <= kMaxLoaderBlocks) continue;
    messages.show("Warning: " + plan.files[i].path + " takes " + std::to_string(blocks[i]) +
                  " blocks, more than the loader's one-byte block count holds (255): track 18 sector 2 "
                  "and the include file give it as " + std::to_string(blocks[i] % 256) + ".");
  }
}

// A start link set to a track and sector must name a block of one of the
// files: 18/0 and 18/1 hold the BAM and the directory, and a free sector holds
// nothing the drive could start.
std::optional<std::string> startLinkProblem(const std::vector<std::uint8_t>& imageBytes, const DiskPlan& plan) {
  const StartLink& s = plan.start;
  if (s.mode != StartLinkMode::OtherTrackSector || plan.mode == DirLoaderMode::DirEntries) return std::nullopt;
  const std::string at = std::to_string(s.track) + "/" + std::to_string(s.sector);
  if (s.track == kDirectoryTrack)
    return "Nothing written: the start " + at + " is on the directory track 18; name a block of one of the files.";
  const DiskImage image(imageBytes);
  if (!sectorUsed(image, s.track, s.sector))
    return "Nothing written: the start " + at + " is a free sector; name a block of one of the files.";
  return std::nullopt;
}

}  // namespace

bool listFitsMode(std::size_t files, DirLoaderMode mode) {
  return mode == DirLoaderMode::DirEntries || files <= static_cast<std::size_t>(kLoaderInfoFiles);
}

namespace {

// One plan built and its outputs ready to be written, the build's notices and
// warnings already shown.
struct ReadyOutputs {
  std::string includeName;  // with its extension; "" when none is written
  std::string d64Name;      // with its extension; "" when none is written
  std::string includeFile;
  std::vector<std::uint8_t> image;
  std::string unwrittenInclude;  // the include name a DirEntries disk does not write
};

// Builds the plan; nullopt (with the failure in `result`) when it is refused.
std::optional<ReadyOutputs> prepareOutputs(const DiskPlan& plan, BatchResult& result, MessagePort& messages) {
  const std::string& d64Name = plan.outputs.d64Name;
  const std::string& includeName = plan.outputs.includeName;
  if (!listFitsMode(plan.files.size(), plan.mode)) {
    // Each listed file, a missing one too, takes a place in the tables of 18/2
    // and of the include file, and they have 50: a longer list needs a second side.
    fail(result, messages,
         "Nothing written: " + std::to_string(plan.files.size()) + " files are listed, but a disk side with the loader (" +
             "-L0, -L1, -L2) holds " + std::to_string(kLoaderInfoFiles) +
             ": track 18 sector 2 and the include file have a place for 50. Put the rest on another side.");
    return std::nullopt;
  }
  DiskBuild outcome = buildDisk(plan);
  if (outcome.status != DiskBuild::Status::Built) {
    // A failed build writes nothing: a good image from an earlier run stays.
    fail(result, messages, outcome.message);
    return std::nullopt;
  }
  if (const auto problem = startLinkProblem(outcome.image, plan)) {
    fail(result, messages, *problem);
    return std::nullopt;
  }
  for (const auto& notice : outcome.notices) messages.show(notice);

  const bool directoryEntries = plan.mode == DirLoaderMode::DirEntries;
  if (!directoryEntries) warnAboutLongFiles(plan, outcome, messages);
  ReadyOutputs ready;
  if (!includeName.empty() && !directoryEntries) {
    ready.includeName = withExtension(includeName, kIncludeExtension);
    const IncludeSyntax syntax = plan.outputs.includeSyntax;
    ready.includeFile = includeFileText(syntax == IncludeSyntax::Tass64 ? outcome.includeText
                                                                        : includeText(outcome.includeFiles, syntax));
  }
  if (!includeName.empty() && directoryEntries) ready.unwrittenInclude = includeName;
  if (!d64Name.empty()) {
    ready.d64Name = withExtension(d64Name, kImageExtension);
    ready.image = std::move(outcome.image);
  }
  return ready;
}

// Writes the outputs of every plan together: all of them complete beside
// their targets before the first replaces its target, so a demo never
// assembles an include file that belongs to another disk than the one beside
// it, and a failure leaves every target as it was.
void writeReady(const std::vector<ReadyOutputs>& ready, BatchResult& result, MessagePort& messages) {
  std::vector<OutputFile> outputs;
  for (const ReadyOutputs& r : ready) {
    if (!r.includeName.empty())
      outputs.push_back({r.includeName, std::span<const std::uint8_t>(
                                            reinterpret_cast<const std::uint8_t*>(r.includeFile.data()),
                                            r.includeFile.size())});
    if (!r.d64Name.empty()) outputs.push_back({r.d64Name, r.image});
  }
  const OutputsWritten written = writeOutputsTogether(outputs);
  result.written = written.replaced;
  if (written.error) {
    fail(result, messages, written.mismatched() ? mismatchMessage(written) : written.error->text);
    return;
  }
  result.succeeded = true;
  // A directory-entries disk has no loader tables, so there is nothing to
  // include. Makefiles pass the same options in every mode, so this is a
  // notice, not a failure.
  for (const ReadyOutputs& r : ready)
    if (!r.unwrittenInclude.empty())
      messages.show("Notice: no include file is written for a disk with directory entries (-DIRENT); " +
                    r.unwrittenInclude + " was not written.");
}

}  // namespace

BatchResult silentCreate(const DiskPlan& plan, MessagePort& messages) {
  BatchResult result;
  std::optional<ReadyOutputs> ready = prepareOutputs(plan, result, messages);
  if (!ready) return result;
  result.includeName = ready->includeName;
  result.d64Name = ready->d64Name;
  std::vector<ReadyOutputs> one;
  one.push_back(std::move(*ready));
  writeReady(one, result, messages);
  return result;
}

BatchResult silentCreateSides(const std::vector<DiskPlan>& sides, MessagePort& messages) {
  BatchResult result;
  std::vector<ReadyOutputs> ready;
  for (const DiskPlan& side : sides) {
    std::optional<ReadyOutputs> one = prepareOutputs(side, result, messages);
    if (!one) return result;
    ready.push_back(std::move(*one));
  }
  writeReady(ready, result, messages);
  return result;
}

BatchResult runBatch(const BatchRun& run, MessagePort& messages) {
  BatchResult result;
  if (run.writesOutput()) {
    for (const auto& notice : run.notices) messages.show(notice);
    // What a run killed while it replaced these outputs left is settled first,
    // so the pair is whole again whatever this run then does.
    std::vector<std::string> targets;
    if (!run.plan.outputs.d64Name.empty()) targets.push_back(withExtension(run.plan.outputs.d64Name, kImageExtension));
    if (!run.plan.outputs.includeName.empty())
      targets.push_back(withExtension(run.plan.outputs.includeName, kIncludeExtension));
    settleOutputs(targets);
  }
  if (run.writesOutput() && !run.missingProjects.empty()) {
    // Building without the project would replace a good disk with an empty one.
    fail(result, messages, "Nothing written: the project " + run.missingProjects.front() + " does not exist.");
    return result;
  }
  ProjectLoad load = run.projectPath.empty() ? ProjectLoad{} : loadProject(run.projectPath, run.silent, messages);
  if (load.error) {
    fail(result, messages, load.error->text);
    return result;
  }
  result.list = std::move(load.list);
  if (run.stopAtUnusableFiles && run.writesOutput()) {
    for (const auto& path : result.list.paths) {
      if (const auto problem = unusableListedFile(path)) {
        fail(result, messages, "Nothing written: " + *problem);
        return result;
      }
    }
  }
  if (!run.writesOutput()) {
    result.succeeded = true;
    return result;
  }
  if (!run.stopAtUnusableFiles && !run.silent && listFitsMode(result.list.paths.size(), run.plan.mode)) {
    // The classic line skips a listed file it cannot use; a makefile's log says
    // which (unless -SILENT asks for no word about missing files).
    for (const auto& path : result.list.paths) {
      if (const auto problem = unusableListedFile(path)) messages.show("Notice: " + *problem + " It is skipped.");
    }
  }
  DiskPlan plan = run.plan;
  plan.files = readPlannedFiles(result.list);
  FileList list = std::move(result.list);
  result = silentCreate(plan, messages);
  result.list = std::move(list);
  return result;
}

}  // namespace pw
