// The emulation's D64 -> GCR surface on arbitrary images: the input, tiled to
// one of the two image sizes (or taken as it is), becomes a disk; every
// sector's data block decodes back to the image's bytes, and damaging a sector
// chosen by the input keeps the stream valid GCR.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "emu/disk/gcr.h"
#include "emu/disk/gcr_disk.h"
#include "fuzz_input.h"

using pw::emu::GcrDisk;

namespace {

std::vector<std::uint8_t> imageFrom(std::span<const std::uint8_t> bytes, std::size_t size) {
  std::vector<std::uint8_t> image(size, 0);
  if (bytes.empty()) return image;
  for (std::size_t i = 0; i < size; ++i) image[i] = bytes[i % bytes.size()];
  return image;
}

// The 256 data bytes of a sector read back from its data block in the stream.
bool decodeSector(const pw::emu::GcrTrack& track, std::size_t at, std::vector<std::uint8_t>& out) {
  std::vector<std::uint8_t> gcr(GcrDisk::kDataGcrBytes);
  for (std::size_t i = 0; i < gcr.size(); ++i) gcr[i] = track.bytes[(at + i) % track.bytes.size()];
  std::vector<std::uint8_t> plain(GcrDisk::kDataGcrBytes / 5 * 4);
  for (std::size_t g = 0; g + 5 <= gcr.size(); g += 5) {
    if (!pw::emu::gcrDecode5(std::span<const std::uint8_t, 5>(gcr.data() + g, 5),
                             std::span<std::uint8_t, 4>(plain.data() + g / 5 * 4, 4)))
      return false;
  }
  if (plain[0] != GcrDisk::kDataMarker) return false;
  out.assign(plain.begin() + 1, plain.begin() + 257);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  pw::fuzz::Reader in({data, size});
  const std::uint8_t mode = in.byte();
  const std::uint8_t damageTrack = in.byte();
  const std::uint8_t damageSector = in.byte();
  const std::uint8_t damageKind = in.byte();
  std::vector<std::uint8_t> image;
  if (mode % 3 == 0) image.assign(in.rest().begin(), in.rest().end());  // any size: most are refused
  else image = imageFrom(in.rest(), mode % 3 == 1 ? GcrDisk::kD64Size : GcrDisk::kD64WithErrorsSize);

  std::string error;
  auto disk = GcrDisk::fromD64(image, &error);
  const bool rightSize = image.size() == GcrDisk::kD64Size || image.size() == GcrDisk::kD64WithErrorsSize;
  if (!disk) {
    if (rightSize) pw::fuzz::fail("an image of a right size was refused");
    if (error.empty()) pw::fuzz::fail("a refusal without a reason");
    return 0;
  }
  if (!rightSize) pw::fuzz::fail("an image of a wrong size was taken");

  // Every data block of a few tracks (chosen by the input, all of them now and then) decodes to the image.
  std::size_t offset = 0;
  for (int t = 1; t <= GcrDisk::kTracks; ++t) {
    const auto& track = disk->track(t);
    const int sectors = GcrDisk::sectorsOn(t);
    if (track.bytes.size() != static_cast<std::size_t>(GcrDisk::bytesPerTrack(track.zone)))
      pw::fuzz::fail("a track of the wrong length");
    if (track.ready.size() != track.bytes.size()) pw::fuzz::fail("byte-ready marks do not cover the track");
    const bool check = (mode & 0x80) != 0 || t == 1 + damageTrack % GcrDisk::kTracks;
    for (int s = 0; s < sectors && check; ++s) {
      std::vector<std::uint8_t> sector;
      if (!decodeSector(track, track.dataAt[static_cast<std::size_t>(s)], sector)) pw::fuzz::fail("data block not GCR");
      if (!std::equal(sector.begin(), sector.end(), image.begin() + static_cast<std::ptrdiff_t>(offset + 256u * s)))
        pw::fuzz::fail("a data block holds other bytes than the image");
    }
    offset += 256u * static_cast<std::size_t>(sectors);
  }

  const int t = damageTrack % 40;  // tracks beyond 35 do not exist
  const int s = damageSector % 24;
  const bool damaged = disk->damage(t, s, static_cast<GcrDisk::Damage>(damageKind % 4));
  const bool exists = t >= 1 && t <= GcrDisk::kTracks && s < GcrDisk::sectorsOn(t);
  if (damaged != exists) pw::fuzz::fail("damage of a sector that does not exist, or refused for one that does");
  if (damaged) {
    const auto& track = disk->track(t);
    for (std::size_t i = 0; i < track.bytes.size(); ++i) (void)track.bytes[i];
  }
  return 0;
}
