#pragma once
// Resources carried inside the program are looked up by name without regard
// to letter case (ASCII letters only), as the names are plain ASCII.
#include <cstddef>
#include <string_view>

namespace pw {

// True when `name` equals `lower` (a lower-case name) but for the case of its letters.
[[nodiscard]] inline bool resourceNameMatches(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

}  // namespace pw
