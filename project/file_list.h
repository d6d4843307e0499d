#pragma once
// The ordered input files of a disk project. The full paths are authoritative;
// the names shown in the list are rebuilt from them after every change.
#include <string>
#include <vector>

#include "files/file_io.h"

namespace pw {

struct FileList {
  std::vector<std::string> paths;  // full paths, exactly as the dialog or project gave them
  int selected = -1;               // index of the current file, -1 for none

  [[nodiscard]] int size() const { return static_cast<int>(paths.size()); }
  [[nodiscard]] bool empty() const { return paths.empty(); }
  [[nodiscard]] std::string name(int i) const { return fileNamePart(paths.at(static_cast<std::size_t>(i))); }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    out.reserve(paths.size());
    for (const auto& p : paths) out.push_back(fileNamePart(p));
    return out;
  }
};

}  // namespace pw
