#pragma once
// The ordered input files of a disk project. The full paths are authoritative;
// the names shown in the list are rebuilt from them after every change.
#include <string>
#include <vector>

#include "files/file_io.h"

namespace pw {

// What a project file gives a listed file beside its path.
struct FileOptions {
  std::string label;      // "" or the include file's name for it (STARTTRCK_label ...)
  bool newTrack = false;  // starts at sector 0 of a new track

  bool operator==(const FileOptions&) const = default;
};

struct FileList {
  std::vector<std::string> paths;  // full paths, exactly as the dialog or project gave them
  // The options of paths[i] (kept in step by the list operations); an entry
  // beyond the end has none.
  std::vector<FileOptions> options;
  int selected = -1;               // index of the current file, -1 for none

  [[nodiscard]] int size() const { return static_cast<int>(paths.size()); }
  [[nodiscard]] bool empty() const { return paths.empty(); }
  [[nodiscard]] std::string name(int i) const { return fileNamePart(paths.at(static_cast<std::size_t>(i))); }
  [[nodiscard]] FileOptions optionsOf(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < options.size() ? options[static_cast<std::size_t>(i)] : FileOptions{};
  }
  // Whether any listed file has an option (a ".C64LINK" project keeps none).
  [[nodiscard]] bool hasOptions() const {
    for (const auto& o : options)
      if (o != FileOptions{}) return true;
    return false;
  }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(fileNamePart(p));
    return out;
  }
};

}  // namespace pw
