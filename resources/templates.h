#pragma once
// The three template disks carried inside the program, looked up by name
// without regard to letter case: "diskd64" (directory loader V1),
// "diskd264" (directory loader V2), "diskd364" (no directory loader).
#include <cstdint>
#include <span>
#include <string_view>

namespace pw {

inline constexpr std::size_t kTemplateSize = 174848;

// An empty span when no template of that name is carried.
[[nodiscard]] std::span<const std::uint8_t> findTemplate(std::string_view name);

}  // namespace pw
