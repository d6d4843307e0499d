/*
 * Splits a command line into flags, option values and operands in one pass, and reads hexadecimal
 * addresses. The pass stops at the first problem and leaves it in error, so callers test that
 * before using the rest; value and has then search the collected words.
 */
#include "app/option_values.h"

#include <algorithm>

#include "base/hex.h"

namespace pw::app {

namespace {

bool listed(const std::vector<std::string>& names, const std::string& word) {
  return std::find(names.begin(), names.end(), word) != names.end();
}

}  // namespace

// "$C000" and "0xC000" both give 49152; a number without a prefix gives nullopt, as does a prefix
// with nothing behind it.
std::optional<unsigned> addressValue(const std::string& text) {
  std::string_view digits;
  if (text.size() > 1 && text[0] == '$') digits = std::string_view(text).substr(1);
  else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) digits = std::string_view(text).substr(2);
  else return std::nullopt;
  const auto value = parseHexDigits(digits);
  if (!value) return std::nullopt;
  return static_cast<unsigned>(*value);
}

std::optional<std::string> OptionWords::value(const std::string& name) const {
  for (auto it = values.rbegin(); it != values.rend(); ++it)
    if (it->first == name) return it->second;
  return std::nullopt;
}

bool OptionWords::has(const std::string& flag) const { return listed(flags, flag); }

OptionWords optionWords(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                        const std::vector<std::string>& flags) {
  OptionWords out;
  for (std::size_t i = 0; i < args.size() && out.error.empty(); ++i) {
    const std::string& a = args[i];
    if (listed(flags, a)) {
      out.flags.push_back(a);
    } else if (listed(valued, a)) {
      if (i + 1 >= args.size()) {
        out.error = "The option " + a + " needs a value.";
      } else {
        out.values.emplace_back(a, args[i + 1]);
        // Skips the value just taken, so it is not read as a word of its own, even if it starts
        // with a dash.
        ++i;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      out.error = "Unknown option " + a + ".";
    } else {
      out.operands.push_back(a);
    }
  }
  return out;
}

}  // namespace pw::app
