#include "demo_support.h"

#include <fstream>
#include <regex>

namespace pw::demo {

std::map<std::string, std::uint16_t> readLabels(const std::string& path) {
  std::map<std::string, std::uint16_t> labels;
  std::ifstream in(path);
  const std::regex line(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\$([0-9a-fA-F]+)\s*$)");
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_match(text, m, line))
      labels[m[1].str()] = static_cast<std::uint16_t>(std::stoul(m[2].str(), nullptr, 16));
  return labels;
}

std::optional<std::size_t> firstDifference(const Bytes& got, const Bytes& want) {
  for (std::size_t i = 0; i < want.size(); ++i)
    if (i >= got.size() || got[i] != want[i]) return i;
  return std::nullopt;
}

}  // namespace pw::demo
