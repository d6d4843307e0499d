#include "files/display_text.h"

#include <cstdint>
#include <cstdio>

namespace pw {

std::string upperCaseAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string dollarHex(long long value, int minDigits) {
  // A negative number shows as the 32-bit pattern a signed setting holds.
  const unsigned long long shown =
      value < 0 ? static_cast<unsigned long long>(static_cast<std::uint32_t>(static_cast<std::int32_t>(value)))
                : static_cast<unsigned long long>(value);
  char buf[40];
  std::snprintf(buf, sizeof buf, "$%0*llX", minDigits, shown);
  return buf;
}

std::string addressText(long long address) { return dollarHex(address, 4); }

std::string filesCountText(int count) { return "Files " + std::to_string(count); }

std::string lastBlockBytesText(int lastBlockBytes) { return "Last block bytes: " + std::to_string(lastBlockBytes); }

std::string partLastBlockBytesText(int lastBlockBytes) {
  return "Last block bytes : " + std::to_string(lastBlockBytes);
}

FactsTexts factsTexts(const FileFacts& facts) {
  FactsTexts t;
  t.bytes = std::to_string(facts.bytes);
  t.blocks = std::to_string(facts.blocks);
  t.loadAddress = addressText(facts.loadAddress);
  t.endAddress = addressText(facts.endAddress);
  t.lastBlockBytes = lastBlockBytesText(facts.lastBlockBytes);
  return t;
}

std::string terminalText(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
      continue;
    }
    // U+0080-U+009F, two bytes in UTF-8: a terminal takes U+009B as CSI.
    if (b == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) {
        out += "\\u00";
        out += kHex[next >> 4];
        out += kHex[next & 0xF];
        ++i;
        continue;
      }
    }
    out += static_cast<char>(b);
  }
  return out;
}

}  // namespace pw
