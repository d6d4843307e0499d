#include "d64_fixture.h"

#include <random>
#include <stdexcept>

#include "disk/d64_geometry.h"

namespace pw::emu::testing {
namespace {
constexpr int kDirTrack = 18;
constexpr std::size_t kBamDiskName = 0x90;
constexpr std::size_t kBamId = 0xA2;
constexpr std::size_t kBamDosType = 0xA5;
constexpr std::size_t kEntrySize = 32;
constexpr std::size_t kEntryType = 2, kEntryTrack = 3, kEntrySector = 4, kEntryName = 5, kEntryBlocks = 30;
}  // namespace

int sectorsOnTrack(int track) {
  return pw::sectorsPerTrack(track);
}

std::size_t sectorOffset(int track, int sector) {
  std::size_t n = 0;
  for (int t = 1; t < track; ++t) n += static_cast<std::size_t>(sectorsOnTrack(t));
  return (n + static_cast<std::size_t>(sector)) * 256;
}

std::vector<uint8_t> randomD64(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> image(kD64Bytes);
  for (auto& b : image) b = static_cast<uint8_t>(rng());
  return image;
}

std::vector<uint8_t> formattedD64(const std::string& name, const std::string& id,
                                  const std::vector<TestFile>& files) {
  std::vector<uint8_t> image(kD64Bytes, 0);
  uint8_t* bam = &image[sectorOffset(kDirTrack, 0)];
  bam[0] = kDirTrack;
  bam[1] = 1;
  bam[2] = 0x41;
  for (int t = 1; t <= 35; ++t) {
    const int n = sectorsOnTrack(t);
    uint8_t* e = &bam[4 * t];
    e[0] = static_cast<uint8_t>(n);
    uint32_t bits = (1u << n) - 1;
    e[1] = static_cast<uint8_t>(bits);
    e[2] = static_cast<uint8_t>(bits >> 8);
    e[3] = static_cast<uint8_t>(bits >> 16);
  }
  auto useBlock = [&](int t, int s) {
    uint8_t* e = &bam[4 * t];
    e[1 + s / 8] = static_cast<uint8_t>(e[1 + s / 8] & ~(1u << (s % 8)));
    --e[0];
  };
  useBlock(kDirTrack, 0);
  useBlock(kDirTrack, 1);
  for (std::size_t i = 0; i < 16; ++i) bam[kBamDiskName + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0xA0;
  bam[0xA0] = bam[0xA1] = 0xA0;
  bam[kBamId] = static_cast<uint8_t>(id.at(0));
  bam[kBamId + 1] = static_cast<uint8_t>(id.at(1));
  bam[0xA4] = 0xA0;
  bam[kBamDosType] = '2';
  bam[kBamDosType + 1] = 'A';
  for (std::size_t i = 0xA7; i <= 0xAA; ++i) bam[i] = 0xA0;

  // Directory: 18/1, then 18/4, 18/7 ... as needed (8 entries a sector).
  if (files.size() > 16) throw std::invalid_argument("two directory sectors at most");
  uint8_t* dir1 = &image[sectorOffset(kDirTrack, 1)];
  dir1[0] = 0;
  dir1[1] = 0xFF;
  if (files.size() > 8) {
    dir1[0] = kDirTrack;
    dir1[1] = 4;
    useBlock(kDirTrack, 4);
    uint8_t* dir2 = &image[sectorOffset(kDirTrack, 4)];
    dir2[0] = 0;
    dir2[1] = 0xFF;
  }

  int track = 1, sector = 0;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const TestFile& file = files[f];
    uint8_t* entry = &image[sectorOffset(kDirTrack, f < 8 ? 1 : 4) + (f % 8) * kEntrySize];
    entry[kEntryType] = file.type;
    for (std::size_t i = 0; i < 16; ++i)
      entry[kEntryName + i] = i < file.name.size() ? static_cast<uint8_t>(file.name[i]) : 0xA0;
    const std::size_t blocks = file.bytes.empty() ? 1 : (file.bytes.size() + 253) / 254;
    entry[kEntryBlocks] = static_cast<uint8_t>(blocks);
    entry[kEntryBlocks + 1] = static_cast<uint8_t>(blocks >> 8);
    entry[kEntryTrack] = static_cast<uint8_t>(track);
    entry[kEntrySector] = static_cast<uint8_t>(sector);
    for (std::size_t b = 0; b < blocks; ++b) {
      uint8_t* blk = &image[sectorOffset(track, sector)];
      useBlock(track, sector);
      const std::size_t from = b * 254;
      const std::size_t len = std::min<std::size_t>(254, file.bytes.size() - std::min(from, file.bytes.size()));
      for (std::size_t i = 0; i < len; ++i) blk[2 + i] = file.bytes[from + i];
      int nt = track, ns = sector + 1;
      if (ns >= sectorsOnTrack(nt)) {
        ns = 0;
        ++nt;
        if (nt == kDirTrack) ++nt;
      }
      if (b + 1 < blocks) {
        blk[0] = static_cast<uint8_t>(nt);
        blk[1] = static_cast<uint8_t>(ns);
      } else {
        blk[0] = 0;
        blk[1] = static_cast<uint8_t>(len + 1);
      }
      track = nt;
      sector = ns;
    }
  }
  return image;
}

std::shared_ptr<GcrDisk> diskOf(const std::vector<uint8_t>& image) {
  std::string error;
  auto disk = GcrDisk::fromD64(image, &error);
  if (!disk) throw std::runtime_error("GcrDisk: " + error);
  return std::make_shared<GcrDisk>(std::move(*disk));
}

std::vector<std::string> listingLines(const std::vector<uint8_t>& prg) {
  std::vector<std::string> lines;
  if (prg.size() < 2 || prg[0] != 0x01 || prg[1] != 0x04) return lines;
  std::size_t i = 2;
  while (i + 4 <= prg.size()) {
    if (prg[i] == 0 && prg[i + 1] == 0) break;
    const int number = prg[i + 2] | (prg[i + 3] << 8);
    i += 4;
    std::string text = std::to_string(number) + " ";
    while (i < prg.size() && prg[i] != 0) text += static_cast<char>(prg[i++]);
    ++i;
    lines.push_back(text);
  }
  return lines;
}

}  // namespace pw::emu::testing
