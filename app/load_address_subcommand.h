#pragma once
// `platterwright load-address`: rewrites a program file's two load-address bytes in place.
#include <string>
#include <vector>

namespace pw::app {

struct LoadAddressLine {
  std::string file;
  unsigned loadAddress = 0;
  std::string error;  // a usage problem; nothing is run when set
};

// Exactly a file name (any name, also one that starts with "-") and an address 0 to $FFFF.
[[nodiscard]] LoadAddressLine parseLoadAddressLine(const std::vector<std::string>& args);

}  // namespace pw::app
