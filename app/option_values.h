#pragma once
// Reading the option words of a subcommand line: "--name VALUE" pairs and
// hexadecimal C64 addresses.
#include <optional>
#include <string>
#include <vector>

namespace pw::app {

// "$C000", "0xC000" or "0XC000": a C64 address written in hexadecimal.
[[nodiscard]] std::optional<unsigned> addressValue(const std::string& text);

// The words of a subcommand line taken apart: options that take a value
// (named in `valued`), options without one (`flags`), and the other words.
struct OptionWords {
  std::vector<std::pair<std::string, std::string>> values;  // in order; the last of a name wins
  std::vector<std::string> flags;
  std::vector<std::string> operands;
  std::string error;  // a usage problem: an unknown option, or a value missing
  [[nodiscard]] std::optional<std::string> value(const std::string& name) const;
  [[nodiscard]] bool has(const std::string& flag) const;
};
[[nodiscard]] OptionWords optionWords(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                                      const std::vector<std::string>& flags = {});

}  // namespace pw::app
