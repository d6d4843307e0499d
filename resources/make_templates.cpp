// Host tool of the build: writes the three template disks that every disk
// build starts from.
//
//   pw_make_templates <out dir> <v1.prg> <v1 drive.bin> <v2.prg> <v2 drive.bin>
//
// Each template is a whole 35-track D64 image (174848 bytes): all data tracks
// free and formatted ($00 $FF and zeros in every sector), a BAM in which only
// the template's own track-18 sectors are taken, the directory sector 18/1
// with its three fixed entries and, for the two directory-loader templates,
// the loader on track 18: its C64 part as a chained program file, its drive
// part in whole sectors without link bytes. The outputs are diskd64.bin
// (loader V1), diskd264.bin (loader V2) and diskd364.bin (no loader).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "disk/bam_layout.h"
#include "disk/d64_geometry.h"
#include "disk/directory_layout.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

//------------------------------------------------------------------ geometry
constexpr int kTracks = pw::kTrackCount;
constexpr int kSectorBytes = pw::kSectorSize;
constexpr int kChainDataBytes = 254;  // a chained sector: 2 link bytes + data
constexpr std::size_t kImageBytes = pw::kDiskImageSize;
constexpr int kDirTrack = pw::kDirectoryTrack;
constexpr int kBamSector = pw::kBamSector;
constexpr int kDirSector = pw::kFirstDirectorySector;
using pw::sectorsPerTrack;

constexpr std::size_t sectorOffset(int track, int sector) {
  return static_cast<std::size_t>(pw::sectorOffset(track, sector));
}

//------------------------------------------------------- BAM and disk header
using pw::kBamDirectoryLinkOffset;
using pw::kBamDosVersionOffset;
using pw::kDosVersion;
using pw::kShiftedSpace;
constexpr int kHeaderFillA = pw::kDiskNameOffset + pw::kDiskNameLength;  // 2 bytes $A0 before the ID
constexpr int kHeaderFillB = pw::kDiskIdOffset + pw::kDiskIdLength;      // 4 bytes $A0 behind it
constexpr int kHeaderFillBBytes = 4;
constexpr std::string_view kDiskName = "PLATTERWRIGHT";
constexpr std::string_view kDiskId = "V1.0 ";

//------------------------------------------------------------------ directory
constexpr std::uint8_t kLockedProgram = 0xC2;  // closed, locked PRG
constexpr std::uint8_t kLockedDeleted = 0xC0;  // closed, locked DEL

struct DirEntry {
  std::uint8_t type;
  int track;
  int sector;
  std::string_view name;  // exactly 16 characters
};

//------------------------------------------------------------- template kinds
struct TemplateLayout {
  const char* fileName;
  std::array<DirEntry, 3> entries;
  char nameFill;   // padding of the disk name behind "PLATTERWRIGHT"
  int chainFirst;  // first sector of the loader's program file, 0 = none
  int chainSectors;
  std::vector<int> driveSectors;  // drive part, one page each in order
};

constexpr std::string_view kLoaderEntryName = "----------------";

const TemplateLayout kLoaderV1{
    "diskd64.bin",
    {DirEntry{kLockedProgram, 18, 8, kLoaderEntryName}, DirEntry{kLockedProgram, 1, 0, "..TRACKMO  RUN.."},
     DirEntry{kLockedProgram, 18, 8, kLoaderEntryName}},
    static_cast<char>(kShiftedSpace),
    8,
    7,
    {17, 16, 15, 18}};  // pages $0300, $0400, $0500, $0700 of the drive part

const TemplateLayout kLoaderV2{
    "diskd264.bin",
    {DirEntry{kLockedProgram, 18, 11, kLoaderEntryName}, DirEntry{kLockedProgram, 1, 0, "..RUN TRACKMO..."},
     DirEntry{kLockedProgram, 18, 11, kLoaderEntryName}},
    static_cast<char>(kShiftedSpace),
    11,
    5,
    {16, 17, 18}};  // pages $0300, $0400, $0500 of the drive part

const TemplateLayout kNoLoader{
    "diskd364.bin",
    {DirEntry{kLockedDeleted, 18, 0, kLoaderEntryName}, DirEntry{kLockedProgram, 1, 0, ".. RUN TRACKMO.."},
     DirEntry{kLockedDeleted, 18, 0, kLoaderEntryName}},
    ' ',
    0,
    0,
    {}};

//------------------------------------------------------------------- writing
class Image {
 public:
  Image() : bytes_(kImageBytes, 0) {
    for (int t = 1; t <= kTracks; ++t)
      for (int s = 0; s < sectorsPerTrack(t); ++s) sector(t, s)[1] = 0xFF;  // formatted: $00 $FF, zeros
  }
  [[nodiscard]] std::span<std::uint8_t> sector(int track, int sector) {
    return std::span<std::uint8_t>(bytes_).subspan(sectorOffset(track, sector), kSectorBytes);
  }
  [[nodiscard]] const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

void writeBamEntry(std::span<std::uint8_t> bam, int track, const std::vector<bool>& used) {
  auto entry = bam.subspan(static_cast<std::size_t>(pw::bamEntryOffset(track)), pw::kBamEntrySize);
  int free = 0;
  for (int s = 0; s < sectorsPerTrack(track); ++s) {
    if (used[static_cast<std::size_t>(s)]) continue;
    ++free;
    entry[static_cast<std::size_t>(1 + s / 8)] |= static_cast<std::uint8_t>(1u << (s % 8));
  }
  entry[0] = static_cast<std::uint8_t>(free);
}

void writeBam(Image& image, const TemplateLayout& layout) {
  auto bam = image.sector(kDirTrack, kBamSector);
  std::fill(bam.begin(), bam.end(), std::uint8_t{0});
  bam[kBamDirectoryLinkOffset] = kDirTrack;
  bam[kBamDirectoryLinkOffset + 1] = kDirSector;
  bam[kBamDosVersionOffset] = kDosVersion;
  for (int t = 1; t <= kTracks; ++t) {
    std::vector<bool> used(static_cast<std::size_t>(sectorsPerTrack(t)), false);
    if (t == kDirTrack) {
      used[kBamSector] = used[kDirSector] = true;
      for (int i = 0; i < layout.chainSectors; ++i) used[static_cast<std::size_t>(layout.chainFirst + i)] = true;
      for (int s : layout.driveSectors) used[static_cast<std::size_t>(s)] = true;
    }
    writeBamEntry(bam, t, used);
  }
  for (int i = 0; i < pw::kDiskNameLength; ++i)
    bam[static_cast<std::size_t>(pw::kDiskNameOffset + i)] = static_cast<std::uint8_t>(
        i < static_cast<int>(kDiskName.size()) ? kDiskName[static_cast<std::size_t>(i)] : layout.nameFill);
  bam[kHeaderFillA] = bam[kHeaderFillA + 1] = kShiftedSpace;
  for (std::size_t i = 0; i < kDiskId.size(); ++i) bam[pw::kDiskIdOffset + i] = static_cast<std::uint8_t>(kDiskId[i]);
  for (int i = 0; i < kHeaderFillBBytes; ++i) bam[static_cast<std::size_t>(kHeaderFillB + i)] = kShiftedSpace;
}

void writeDirectory(Image& image, const TemplateLayout& layout) {
  auto dir = image.sector(kDirTrack, kDirSector);
  std::fill(dir.begin(), dir.end(), std::uint8_t{0});
  dir[0] = 0x00;
  dir[pw::kDirLinkSectorOffset] = pw::kLastDirSectorLinkSector;
  for (std::size_t k = 0; k < layout.entries.size(); ++k) {
    const DirEntry& e = layout.entries[k];
    auto entry = dir.subspan(k * pw::kDirEntrySize, pw::kDirEntrySize);
    entry[pw::kDirEntryTypeOffset] = e.type;
    entry[pw::kDirEntryTrackOffset] = static_cast<std::uint8_t>(e.track);
    entry[pw::kDirEntrySectorOffset] = static_cast<std::uint8_t>(e.sector);
    for (int i = 0; i < pw::kDirEntryNameLength; ++i)
      entry[static_cast<std::size_t>(pw::kDirEntryNameOffset + i)] = static_cast<std::uint8_t>(e.name[static_cast<std::size_t>(i)]);
    // block count (bytes 30, 31) stays 0
  }
}

// The C64 part as an ordinary sector chain on track 18: every sector links to
// the next one, the last holds $00 and the index of its last used byte.
[[nodiscard]] std::optional<std::string> writeChain(Image& image, const TemplateLayout& layout, const Bytes& prg) {
  const std::size_t room = static_cast<std::size_t>(layout.chainSectors) * kChainDataBytes;
  const std::size_t least = static_cast<std::size_t>(layout.chainSectors - 1) * kChainDataBytes + 1;
  if (prg.size() > room || prg.size() < least)
    return "directory loader of " + std::string(layout.fileName) + " is " + std::to_string(prg.size()) +
           " bytes; its chain of " + std::to_string(layout.chainSectors) + " sectors takes " + std::to_string(least) +
           " to " + std::to_string(room);
  for (int i = 0; i < layout.chainSectors; ++i) {
    auto sector = image.sector(kDirTrack, layout.chainFirst + i);
    std::fill(sector.begin(), sector.end(), std::uint8_t{0});
    const std::size_t from = static_cast<std::size_t>(i) * kChainDataBytes;
    const std::size_t count = std::min<std::size_t>(kChainDataBytes, prg.size() - from);
    std::copy_n(prg.begin() + static_cast<std::ptrdiff_t>(from), count, sector.begin() + 2);
    const bool last = i + 1 == layout.chainSectors;
    sector[0] = last ? 0 : static_cast<std::uint8_t>(kDirTrack);
    sector[1] = static_cast<std::uint8_t>(last ? count + 1 : static_cast<std::size_t>(layout.chainFirst + i + 1));
  }
  return std::nullopt;
}

// The drive part, one whole sector per page, no link bytes.
[[nodiscard]] std::optional<std::string> writeDrivePart(Image& image, const TemplateLayout& layout,
                                                        const Bytes& drive) {
  const std::size_t need = layout.driveSectors.size() * kSectorBytes;
  if (drive.size() != need)
    return "drive part of " + std::string(layout.fileName) + " is " + std::to_string(drive.size()) +
           " bytes; its sectors take exactly " + std::to_string(need);
  for (std::size_t i = 0; i < layout.driveSectors.size(); ++i) {
    auto sector = image.sector(kDirTrack, layout.driveSectors[i]);
    std::copy_n(drive.begin() + static_cast<std::ptrdiff_t>(i * kSectorBytes), kSectorBytes, sector.begin());
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<std::string> buildTemplate(const TemplateLayout& layout, const Bytes* prg,
                                                       const Bytes* drive, Image& image) {
  writeBam(image, layout);
  writeDirectory(image, layout);
  if (prg) {
    if (auto error = writeChain(image, layout, *prg)) return error;
  }
  if (drive) {
    if (auto error = writeDrivePart(image, layout, *drive)) return error;
  }
  return std::nullopt;
}

[[nodiscard]] std::optional<Bytes> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

[[nodiscard]] bool writeFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: pw_make_templates <out dir> <v1.prg> <v1 drive.bin> <v2.prg> <v2 drive.bin>\n");
    return 2;
  }
  const std::string outDir = argv[1];
  std::array<Bytes, 4> inputs;
  for (int i = 0; i < 4; ++i) {
    auto bytes = readFile(argv[2 + i]);
    if (!bytes) {
      std::fprintf(stderr, "pw_make_templates: cannot read %s\n", argv[2 + i]);
      return 1;
    }
    inputs[static_cast<std::size_t>(i)] = std::move(*bytes);
  }
  struct Job {
    const TemplateLayout& layout;
    const Bytes* prg;
    const Bytes* drive;
  };
  const std::array<Job, 3> jobs{Job{kLoaderV1, &inputs[0], &inputs[1]}, Job{kLoaderV2, &inputs[2], &inputs[3]},
                                Job{kNoLoader, nullptr, nullptr}};
  for (const Job& job : jobs) {
    Image image;
    if (auto error = buildTemplate(job.layout, job.prg, job.drive, image)) {
      std::fprintf(stderr, "pw_make_templates: %s\n", error->c_str());
      return 1;
    }
    const std::string path = outDir + "/" + job.layout.fileName;
    if (!writeFile(path, image.bytes())) {
      std::fprintf(stderr, "pw_make_templates: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
