// Small builders for the emulation tests: D64 images with known contents and ROM images
// holding a few hand-assembled 6502 instructions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "emu/disk/gcr_disk.h"

namespace pw::emu::test {

// A D64 whose sector (t, s) holds bytes t, s, then i ^ t ^ s; disk ID "PW".
inline std::vector<uint8_t> makeD64() {
  std::vector<uint8_t> image(GcrDisk::kD64Size);
  std::size_t at = 0;
  for (int t = 1; t <= GcrDisk::kTracks; ++t)
    for (int s = 0; s < GcrDisk::sectorsOn(t); ++s) {
      image[at] = static_cast<uint8_t>(t);
      image[at + 1] = static_cast<uint8_t>(s);
      for (std::size_t i = 2; i < 256; ++i) image[at + i] = static_cast<uint8_t>(i ^ t ^ s);
      if (t == GcrDisk::kBamTrack && s == 0) {
        image[at + GcrDisk::kBamIdOffset] = 'P';
        image[at + GcrDisk::kBamIdOffset + 1] = 'W';
      }
      at += 256;
    }
  return image;
}

inline std::shared_ptr<GcrDisk> makeDisk() {
  auto disk = GcrDisk::fromD64(makeD64());
  return std::make_shared<GcrDisk>(std::move(*disk));
}

// Places code at addr in a memory of the given base and size (ROM images).
inline void place(std::vector<uint8_t>& mem, uint16_t base, uint16_t addr,
                  std::initializer_list<uint8_t> bytes) {
  std::size_t i = static_cast<std::size_t>(addr - base);
  for (uint8_t b : bytes) mem[i++] = b;
}

}  // namespace pw::emu::test
