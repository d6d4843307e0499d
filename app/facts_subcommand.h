#pragma once
// `platterwright facts`: size, blocks, load and end address of program files.
#include <string>
#include <vector>

namespace pw::app {

struct FactsLine {
  std::vector<std::string> files;  // every word but --json, also one that starts with "-"
  bool json = false;               // one JSON array on stdout
  std::string error;               // a usage problem; nothing is run when set
};

[[nodiscard]] FactsLine parseFactsLine(const std::vector<std::string>& args);

}  // namespace pw::app
