#include "app/option_values.h"

#include <algorithm>

namespace pw::app {

namespace {

std::optional<unsigned> hexDigits(const std::string& digits) {
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  unsigned long value = 0;
  for (char c : digits) {
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned long>(d);
  }
  return static_cast<unsigned>(value);
}

bool listed(const std::vector<std::string>& names, const std::string& word) {
  return std::find(names.begin(), names.end(), word) != names.end();
}

}  // namespace

std::optional<unsigned> addressValue(const std::string& text) {
  if (text.size() > 1 && text[0] == '$') return hexDigits(text.substr(1));
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) return hexDigits(text.substr(2));
  return std::nullopt;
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
