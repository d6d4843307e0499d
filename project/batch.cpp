#include "project/batch.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "disk/bam.h"
#include "disk/builder.h"
#include "base/ascii.h"
#include "disk/d64_geometry.h"
#include "disk/loader_info_block.h"
#include "files/file_io.h"
#include "files/output_files.h"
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
void warnAboutLongFiles(const FileList& list, const BuildOutcome& outcome, MessagePort& messages) {
  std::vector<long long> blocks(list.paths.size(), 0);
  for (const int owner : outcome.blockOwner) {
    if (owner >= 0 && static_cast<std::size_t>(owner) < blocks.size()) ++blocks[static_cast<std::size_t>(owner)];
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (blocks[i] <= kMaxLoaderBlocks) continue;
    messages.show("Warning: " + list.paths[i] + " takes " + std::to_string(blocks[i]) +
                  " blocks, more than the loader's one-byte block count holds (255): track 18 sector 2 "
                  "and the include file give it as " + std::to_string(blocks[i] % 256) + ".");
  }
}

// A start link set to a track and sector must name a block of one of the
// files: 18/0 and 18/1 hold the BAM and the directory, and a free sector holds
// nothing the drive could start.
std::optional<std::string> startLinkProblem(const std::vector<std::uint8_t>& imageBytes, const DiskSettings& s) {
  if (s.startLinkMode != StartLinkMode::OtherTrackSector || s.dirLoaderMode == DirLoaderMode::DirEntries)
    return std::nullopt;
  const std::string at = std::to_string(s.track) + "/" + std::to_string(s.sector);
  if (s.track == kDirectoryTrack)
    return "Nothing written: the start " + at + " is on the directory track 18; name a block of one of the files.";
  const DiskImage image(imageBytes);
  if (!sectorUsed(image, s.track, s.sector))
    return "Nothing written: the start " + at + " is a free sector; name a block of one of the files.";
  return std::nullopt;
}

}  // namespace

bool listFitsMode(const FileList& list, const DiskSettings& settings) {
  return settings.dirLoaderMode == DirLoaderMode::DirEntries || list.size() <= kLoaderInfoFiles;
}

BatchResult silentCreate(const FileList& list, const DiskSettings& settings, const std::string& d64Name,
                         const std::string& includeName, MessagePort& messages, IncludeSyntax syntax) {
  BatchResult result;
  result.list = list;
  result.settings = settings;
  if (!listFitsMode(list, settings)) {
    // Each listed file, a missing one too, takes a place in the tables of 18/2
    // and of the include file, and they have 50: a longer list needs a second side.
    fail(result, messages,
         "Nothing written: " + std::to_string(list.size()) + " files are listed, but a disk side with the loader (" +
             "-L0, -L1, -L2) holds " + std::to_string(kLoaderInfoFiles) +
             ": track 18 sector 2 and the include file have a place for 50. Put the rest on another side.");
    return result;
  }
  BuildOutcome outcome = buildDisk(list, settings);
  result.settings = outcome.settings;
  result.list.selected = outcome.selected;
  if (outcome.status != BuildOutcome::Status::Built) {
    // A failed build writes nothing: a good image from an earlier run stays.
    fail(result, messages, outcome.message);
    return result;
  }
  if (const auto problem = startLinkProblem(outcome.image, outcome.settings)) {
    fail(result, messages, *problem);
    return result;
  }
  for (const auto& notice : outcome.notices) messages.show(notice);
  result.succeeded = true;

  const bool directoryEntries = settings.dirLoaderMode == DirLoaderMode::DirEntries;
  if (!directoryEntries) warnAboutLongFiles(list, outcome, messages);

  // Both outputs are written complete beside their targets before either
  // replaces its target: a demo never assembles an include file that belongs
  // to another disk than the one beside it.
  std::string includeFile;
  std::vector<OutputFile> outputs;
  if (!includeName.empty() && !directoryEntries) {
    result.includeName = withExtension(includeName, kIncludeExtension);
    const std::string text =
        syntax == IncludeSyntax::Tass64 ? outcome.includeText : includeText(outcome.includeFiles, syntax);
    includeFile = includeFileText(text);
    outputs.push_back({result.includeName, std::span<const std::uint8_t>(
                                               reinterpret_cast<const std::uint8_t*>(includeFile.data()),
                                               includeFile.size())});
  }
  if (!d64Name.empty()) {
    result.d64Name = withExtension(d64Name, kImageExtension);
    outputs.push_back({result.d64Name, outcome.image});
  }
  const OutputsWritten written = writeOutputsTogether(outputs);
  result.written = written.replaced;
  if (written.error) {
    fail(result, messages, written.mismatched() ? mismatchMessage(written) : written.error->text);
    return result;
  }
  // A directory-entries disk has no loader tables, so there is nothing to
  // include. Makefiles pass the same options in every mode, so this is a
  // notice, not a failure.
  if (!includeName.empty() && directoryEntries)
    messages.show("Notice: no include file is written for a disk with directory entries (-DIRENT); " + includeName +
                  " was not written.");
  return result;
}

ProjectLoad loadFromParams(const LegacyCommandLine& line, MessagePort& messages) {
  if (line.projectPath.empty()) return ProjectLoad{};
  return loadProject(line.projectPath, line.silent, messages);
}

BatchResult runBatch(const LegacyCommandLine& line, MessagePort& messages, const BatchOptions& options) {
  BatchResult result;
  result.settings = line.settings;
  if (line.runsBatch()) {
    for (const auto& notice : line.notices) messages.show(notice);
    // What a run killed while it replaced these outputs left is settled first,
    // so the pair is whole again whatever this run then does.
    std::vector<std::string> targets;
    if (!line.d64Name.empty()) targets.push_back(withExtension(line.d64Name, kImageExtension));
    if (!line.includeName.empty()) targets.push_back(withExtension(line.includeName, kIncludeExtension));
    settleOutputs(targets);
  }
  if (line.runsBatch() && !line.missingProjects.empty()) {
    // Building without the project would replace a good disk with an empty one.
    fail(result, messages, "Nothing written: the project " + line.missingProjects.front() + " does not exist.");
    return result;
  }
  ProjectLoad load = loadFromParams(line, messages);
  if (load.error) {
    fail(result, messages, load.error->text);
    return result;
  }
  FileList list = std::move(load.list);
  if (options.stopAtUnusableFiles && line.runsBatch()) {
    for (const auto& path : list.paths) {
      if (const auto problem = unusableListedFile(path)) {
        fail(result, messages, "Nothing written: " + *problem);
        result.list = std::move(list);
        return result;
      }
    }
  }
  if (!line.runsBatch()) {
    result.list = std::move(list);
    result.succeeded = true;
    return result;
  }
  if (!options.stopAtUnusableFiles && !line.silent && listFitsMode(list, line.settings)) {
    // The classic line skips a listed file it cannot use; a makefile's log says
    // which (unless -SILENT asks for no word about missing files).
    for (const auto& path : list.paths) {
      if (const auto problem = unusableListedFile(path)) messages.show("Notice: " + *problem + " It is skipped.");
    }
  }
  return silentCreate(list, line.settings, line.d64Name, line.includeName, messages, line.includeSyntax);
}

}  // namespace pw
