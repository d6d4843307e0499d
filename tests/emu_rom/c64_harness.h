// A C64 and a drive with our ROM layers, booted to BASIC's direct mode, with
// helpers to type lines and read the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "emu/machines/machine_pair.h"
#include "emu/rom/rom_traps.h"

namespace pw::emu::testing {

class C64Harness {
 public:
  SerialByteLink link;
  MachinePair pair;

  C64Harness() {
    if (!attachRomLayers(pair, link)) throw std::runtime_error("ROMs refused");
    if (!waitForDirectMode(5'000'000)) throw std::runtime_error("BASIC did not start");
  }

  C64& c64() { return pair.c64; }

  // Runs until BASIC waits for a typed line again (its loop at $A480).
  bool waitForDirectMode(uint64_t limit) {
    const uint64_t n = pair.runUntil([&] { return pair.c64.cpu.pc == rom::kBasicMain && pair.c64.cpu.atFetch(); }, limit);
    if (n >= limit) return false;
    pair.step();
    return true;
  }

  // Types text through the keyboard buffer (10 keys at a time, as the KERNAL
  // takes them), then runs until direct mode again.
  bool typeLine(const std::string& text, uint64_t limit = 200'000'000) {
    std::size_t next = 0;
    uint64_t spent = 0;
    while (next < text.size()) {
      if (c64().peekRam(rom::kKeyCount) == 0) {
        std::size_t n = 0;
        while (next < text.size() && n < 10) c64().pokeRam(static_cast<uint16_t>(rom::kKeyBuffer + n++), static_cast<uint8_t>(text[next++]));
        c64().pokeRam(rom::kKeyCount, static_cast<uint8_t>(n));
      }
      pair.run(2000);
      spent += 2000;
      if (spent > limit) return false;
    }
    return waitForDirectMode(limit);
  }

  // The screen as 25 lines of text (screen codes turned back into ASCII).
  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    for (int r = 0; r < 25; ++r) {
      std::string row;
      for (int c = 0; c < 40; ++c) {
        uint8_t code = static_cast<uint8_t>(pair.c64.peekRam(static_cast<uint16_t>(0x0400 + 40 * r + c)) & 0x7F);
        char ch = code < 0x20 ? static_cast<char>(code + 0x40) : code < 0x40 ? static_cast<char>(code) : '~';
        row += ch;
      }
      while (!row.empty() && row.back() == ' ') row.pop_back();
      rows.push_back(row);
    }
    return rows;
  }
  bool screenHas(const std::string& text) const {
    for (const auto& row : screen())
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  std::string screenText() const {
    std::string all;
    for (const auto& row : screen()) all += row + "\n";
    return all;
  }

  void poke(uint16_t addr, const std::vector<uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) c64().pokeRam(static_cast<uint16_t>(addr + i), bytes[i]);
  }
  std::vector<uint8_t> peek(uint16_t addr, std::size_t n) const {
    std::vector<uint8_t> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = pair.c64.peekRam(static_cast<uint16_t>(addr + i));
    return out;
  }
};

}  // namespace pw::emu::testing
