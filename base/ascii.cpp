/*
 * Both functions work byte by byte on a copy and consult no locale, so results are the same on
 * every system.
 */
#include "base/ascii.h"

#include "base/hex.h"

namespace pw {

std::string upperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string terminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, so that bytes from 0x80 up do not compare as negative and pass for control
    // characters.
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) {
      out += "\\x" + hexDigits(b, 2);
      continue;
    }
    // U+0080-U+009F, two bytes in UTF-8: a terminal takes U+009B as CSI.
    if (b == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += "\\u00" + hexDigits(next, 2);
        ++i;
        continue;
      }
    }
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace pw
