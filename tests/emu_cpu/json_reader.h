// A small JSON reader for the 6502 single-step test files: objects, arrays, integers,
// strings, true/false/null. Enough for test data; not a general-purpose parser.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pw::test {

struct JsonValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  int64_t number = 0;
  bool boolean = false;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  // The member named key, or nullptr.
  [[nodiscard]] const JsonValue* find(std::string_view key) const;
};

// Parses a whole document; an error message names the byte offset.
struct JsonResult {
  std::optional<JsonValue> value;
  std::string error;
};
[[nodiscard]] JsonResult parseJson(std::string_view text);

}  // namespace pw::test
