#include "project/batch.h"

#include <algorithm>

#include "disk/builder.h"
#include "files/display_text.h"
#include "files/file_io.h"
#include "project/project_file.h"

namespace pw {

std::string withExtension(const std::string& name, const std::string& extension) {
  return upperCaseAscii(extensionOf(name)) == upperCaseAscii(extension) ? name : name + extension;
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

bool writeOutput(BatchResult& result, MessagePort& messages, const std::string& name,
                 const std::optional<IoError>& error) {
  if (error) {
    fail(result, messages, error->text);
    return false;
  }
  result.written.push_back(name);
  return true;
}

}  // namespace

BatchResult silentCreate(const FileList& list, const DiskSettings& settings, const std::string& d64Name,
                         const std::string& includeName, MessagePort& messages, IncludeSyntax syntax) {
  BatchResult result;
  result.list = list;
  result.settings = settings;
  BuildOutcome outcome = buildDisk(list, settings);
  result.settings = outcome.settings;
  result.list.selected = outcome.selected;
  if (outcome.status != BuildOutcome::Status::Built) {
    // A failed build writes nothing: a good image from an earlier run stays.
    fail(result, messages, outcome.message);
    return result;
  }
  for (const auto& notice : outcome.notices) messages.show(notice);
  result.succeeded = true;

  const bool directoryEntries = settings.dirLoaderMode == DirLoaderMode::DirEntries;
  // A directory-entries disk has no loader tables, so there is nothing to include. The disk is
  // still written, but the run reports that an output it was asked for is missing, so a
  // makefile that expects the include file stops here rather than later.
  const bool includeRefused = !includeName.empty() && directoryEntries;
  if (!includeName.empty() && !directoryEntries) {
    result.includeName = withExtension(includeName, kIncludeExtension);
    const std::string text =
        syntax == IncludeSyntax::Tass64 ? outcome.includeText : includeText(outcome.includeFiles, syntax);
    if (!writeOutput(result, messages, result.includeName,
                     writeFileAtomic(result.includeName, includeFileText(text))))
      return result;
  }
  if (!d64Name.empty()) {
    result.d64Name = withExtension(d64Name, kImageExtension);
    if (!writeOutput(result, messages, result.d64Name, writeFileAtomic(result.d64Name, outcome.image)))
      return result;
  }
  if (includeRefused)
    fail(result, messages, "No include file is written for a disk with directory entries (-DIRENT): " + includeName);
  return result;
}

ProjectLoad loadFromParams(const LegacyCommandLine& line, MessagePort& messages) {
  if (line.projectPath.empty()) return ProjectLoad{};
  return loadProject(line.projectPath, line.silent, messages);
}

BatchResult runBatch(const LegacyCommandLine& line, MessagePort& messages) {
  BatchResult result;
  result.settings = line.settings;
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
  if (!line.runsBatch()) {
    result.list = std::move(list);
    result.succeeded = true;
    return result;
  }
  return silentCreate(list, line.settings, line.d64Name, line.includeName, messages, line.includeSyntax);
}

}  // namespace pw
