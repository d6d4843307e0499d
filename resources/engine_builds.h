#pragma once
// The builds of the change-disk engines and GET_SILENT_DIR carried inside the
// program, looked up by name without regard to letter case:
// "<routine>_<at>_<loader>" with routine sync, wp or silent, each assembled at
// $0900 for a loader at $C000 ("sync_0900_c000"), one page up
// ("sync_0a00_c000") and for a loader one page up ("sync_0900_c100"); each
// engine also at $0900 with a one-character text ("sync_0900_c000_text1");
// and "indicator", the indicator file of the engines' example text. Each is
// a program file, load address first.
#include <cstdint>
#include <span>
#include <string_view>

namespace pw {

// An empty span when no build of that name is carried.
[[nodiscard]] std::span<const std::uint8_t> findEngineBuild(std::string_view name);

}  // namespace pw
