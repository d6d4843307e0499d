#pragma once
// `platterwright split`: cuts a program file in two at a byte position.
#include <optional>
#include <string>
#include <vector>

namespace pw::app {

inline constexpr const char* kSplitUsage =
    "  platterwright split FILE --at P --first PART1 [--second PART2]\n"
    "      Cuts a program file after its first P bytes (3 to size - 1).\n";

struct SplitLine {
  std::string file;
  long long splitPoint = 0;               // --at
  std::string firstPart;                  // --first
  std::optional<std::string> secondPart;  // --second
  std::string error;                      // a usage problem; nothing is run when set
};

[[nodiscard]] SplitLine parseSplitLine(const std::vector<std::string>& args);

}  // namespace pw::app
