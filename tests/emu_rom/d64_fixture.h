// Small D64 images for the ROM layer tests: random sectors, or a formatted
// disk with a directory and files laid out as the DOS does it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/disk/gcr_disk.h"

namespace pw::emu::testing {

inline constexpr std::size_t kD64Bytes = 174848;

[[nodiscard]] int sectorsOnTrack(int track);
[[nodiscard]] std::size_t sectorOffset(int track, int sector);

// Every byte random (fixed seed); the BAM's ID bytes come out random too.
[[nodiscard]] std::vector<uint8_t> randomD64(uint32_t seed);

struct TestFile {
  std::string name;      // up to 16 characters
  uint8_t type = 0x82;   // closed PRG
  std::vector<uint8_t> bytes;  // the file's contents (a PRG: load address first)
};

// A formatted disk "name" with ID "id" and the files in directory order. The
// files' blocks are laid from track 1 on, sector after sector; the BAM marks
// them used.
[[nodiscard]] std::vector<uint8_t> formattedD64(const std::string& name, const std::string& id,
                                                const std::vector<TestFile>& files);

[[nodiscard]] std::shared_ptr<GcrDisk> diskOf(const std::vector<uint8_t>& image);

// The "$" program (load address $0401 first) as text lines "<blocks> <text>";
// empty if it is no such program.
[[nodiscard]] std::vector<std::string> listingLines(const std::vector<uint8_t>& prg);

}  // namespace pw::emu::testing
