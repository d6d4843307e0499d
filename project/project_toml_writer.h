#pragma once
// The project file written back: the sides of a demo's disk set as the
// reader takes them ("*.pwproj"), every path relative to the project file's
// folder where it lies on the same drive. What the reader reads from the text
// equals what was written.
#include <string>
#include <vector>

#include "disk/disk_plan.h"

namespace pw {

struct TomlProjectText {
  std::string text;   // the file's text, LF line ends
  std::string error;  // why the sides cannot be written as a project file; no text then
};

// The settings (mode, start, interleave, name, ID, include syntax) are the
// first side's; every side gives its outputs, its files (path, label,
// new_track), its directory art and its indicator text (the file marked
// `indicator`, placed last). A start link at another track and sector has no
// key: that is an error, as directory art on a directory loader's disk is.
[[nodiscard]] TomlProjectText tomlProjectText(const std::vector<DiskPlan>& sides, const std::string& projectPath);

// Whether a text is a label an assembler takes: a letter or '_' first, then
// letters, digits and '_'.
[[nodiscard]] bool isIncludeLabel(const std::string& text);

}  // namespace pw
