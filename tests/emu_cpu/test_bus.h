// A 64 KiB RAM bus for the 6502 tests, optionally logging every bus cycle.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pw::test {

struct BusCycle {
  uint16_t addr = 0;
  uint8_t value = 0;
  bool write = false;
  bool operator==(const BusCycle&) const = default;
};

struct RamBus {
  std::array<uint8_t, 0x10000> ram{};
  std::vector<BusCycle> log;
  bool logging = false;

  uint8_t read(uint16_t addr) {
    const uint8_t value = ram[addr];
    if (logging) log.push_back({addr, value, false});
    return value;
  }
  void write(uint16_t addr, uint8_t value) {
    ram[addr] = value;
    if (logging) log.push_back({addr, value, true});
  }
  // Places bytes at addr (wrapping at $FFFF).
  void load(uint16_t addr, const std::vector<uint8_t>& bytes) {
    for (const uint8_t b : bytes) ram[addr++] = b;
  }
};

// The whole file as text; empty when it cannot be read.
inline std::string readTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pw::test
