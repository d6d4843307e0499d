#include "project/project_file.h"

namespace pw {

std::string projectText(const FileList& list) { return joinLinesCrLf(list.paths); }

std::vector<std::string> projectPaths(const std::string& text) {
  // What follows a NUL byte is not part of the project.
  const auto nul = text.find('\0');
  return splitLines(nul == std::string::npos ? text : text.substr(0, nul));
}

std::optional<IoError> saveProject(const FileList& list, const std::string& path) {
  if (list.empty()) return std::nullopt;
  return writeFileAtomic(path, projectText(list));
}

ProjectLoad loadProject(const std::string& path, bool silent, MessagePort& messages) {
  ProjectLoad load;
  clearAll(load.list);
  ReadResult read = readWholeFile(path);
  if (read.error) {
    load.error = std::move(read.error);
    return load;
  }
  load.list.paths = projectPaths(std::string(read.bytes.begin(), read.bytes.end()));
  if (!silent) {
    // Each listed file is looked at once: the same sizes serve the missing-file
    // messages and the usage recount that follows them.
    const ListedSizes sizes = listedSizes(load.list);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      if (!sizes[i]) messages.show(kProjectFileMissingText + load.list.paths[i]);
    }
    load.usage = checkExists(load.list, sizes, messages);
  }
  load.list.selected = load.list.empty() ? -1 : 0;
  return load;
}

std::string extensionOf(const std::string& name) {
  const auto namePart = fileNamePart(name);
  const auto dot = namePart.rfind('.');
  return dot == std::string::npos ? std::string() : namePart.substr(dot);
}

bool hasProjectExtension(const std::string& name) {
  const std::string ext = extensionOf(name);
  const std::string wanted = kProjectExtension;
  if (ext.size() != wanted.size()) return false;
  for (std::size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != wanted[i]) return false;
  }
  return true;
}

}  // namespace pw
