#include "project/project_file.h"

#include <filesystem>

#include "files/file_io.h"

namespace pw {

bool isFullPath(const std::string& path) {
  if (path.empty()) return false;
  if (path.front() == '/' || path.front() == '\\') return true;
  // A drive letter ("C:\demo\intro.prg"): written on Windows, full there.
  const auto letter = static_cast<unsigned char>(path.front());
  return path.size() >= 2 && path[1] == ':' && ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z');
}

std::string projectFolder(const std::string& projectPath) {
  std::error_code ec;
  std::filesystem::path full = std::filesystem::absolute(nativePath(projectPath), ec);
  if (ec) full = nativePath(projectPath);
  return pathText(full.parent_path());
}

std::string resolvedProjectPath(const std::string& folder, const std::string& line) {
  if (line.empty() || isFullPath(line) || folder.empty()) return line;
  return pathText(nativePath(folder) / nativePath(line));
}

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

namespace {

// Every line with its CR LF at the longest: anything larger is no project of a disk.
constexpr std::size_t kMaxProjectBytes = kMaxProjectLines * (kMaxProjectLineBytes + 2);

std::optional<IoError> beyondBounds(const std::string& path, const std::vector<std::string>& lines) {
  if (lines.size() > kMaxProjectLines)
    return IoError{"The project " + path + " lists " + std::to_string(lines.size()) + " files; no disk holds more than " +
                   std::to_string(kMaxProjectLines) + " (the loader's tables 50, a directory 144). Nothing was loaded."};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > kMaxProjectLineBytes)
      return IoError{"Line " + std::to_string(i + 1) + " of the project " + path + " is " +
                     std::to_string(lines[i].size()) + " bytes long; no path is longer than " +
                     std::to_string(kMaxProjectLineBytes) + ". Nothing was loaded."};
  }
  return std::nullopt;
}

}  // namespace

ProjectLoad loadProject(const std::string& path, bool silent, MessagePort& messages) {
  ProjectLoad load;
  clearAll(load.list);
  // A file larger than any project is refused after one byte too many.
  HeadOrWholeRead read = readHeadOrWhole(path, static_cast<long long>(kMaxProjectBytes), 0);
  if (!read.found) {
    // No regular file there: the system's own reason, as a whole read gives it.
    ReadResult whole = readWholeFile(path);
    load.error = whole.error ? std::move(whole.error) : IoError{"Cannot open file \"" + path + "\"."};
    return load;
  }
  if (read.error) {
    load.error = std::move(read.error);
    return load;
  }
  if (!read.whole) {
    load.error = IoError{"The project " + path + " is " + std::to_string(read.size) + " bytes long; no project of a disk " +
                         "is longer than " + std::to_string(kMaxProjectBytes) + ". Nothing was loaded."};
    return load;
  }
  std::vector<std::string> lines = projectPaths(std::string(read.bytes.begin(), read.bytes.end()));
  if (auto error = beyondBounds(path, lines)) {
    load.error = std::move(error);
    return load;
  }
  load.list.paths = std::move(lines);
  // A project kept in a demo's repository names its files relative to its own
  // folder, so it builds the same disk from any working directory.
  const std::string folder = projectFolder(path);
  for (auto& p : load.list.paths) p = resolvedProjectPath(folder, p);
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
