#pragma once
// Resources carried inside the program are looked up by name without regard
// to letter case (ASCII letters only), as the names are plain ASCII.
#include <cstddef>
#include <cstdint>
#include <span>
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

// One embedded resource: its lower-case name and the bytes the build embedded.
struct NamedResource {
  std::string_view name;  // lower case
  const unsigned char* bytes;
  const std::size_t* size;
};

// The bytes of the resource called `name` (letter case ignored), or an empty span.
[[nodiscard]] inline std::span<const std::uint8_t> findNamedResource(std::span<const NamedResource> table,
                                                                    std::string_view name) {
  for (const NamedResource& r : table)
    if (resourceNameMatches(name, r.name)) return {reinterpret_cast<const std::uint8_t*>(r.bytes), *r.size};
  return {};
}

}  // namespace pw
