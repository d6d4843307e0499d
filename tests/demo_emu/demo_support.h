#pragma once
// What the sample demo's, the example disk's and the boot parts' tests share
// beside the keyboard session: the labels of a 64tass label file and a
// comparison of bytes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/keyboard_session.h"

namespace pw::demo {

using Bytes = std::vector<std::uint8_t>;
using test::KeyboardSession;
using test::kSpace;

// Label values from a 64tass label file ("NAME = $1234" lines).
[[nodiscard]] std::map<std::string, std::uint16_t> readLabels(const std::string& path);

// The first offset at which `got` differs from `want`, or nothing.
[[nodiscard]] std::optional<std::size_t> firstDifference(const Bytes& got, const Bytes& want);

}  // namespace pw::demo
