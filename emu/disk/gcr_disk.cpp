#include "emu/disk/gcr_disk.h"

#include <algorithm>

#include "emu/disk/gcr.h"

namespace pw::emu {

namespace {
constexpr std::array<int, 4> kBytesPerZone = {6250, 6666, 7142, 7692};
constexpr std::array<int, 4> kGapPerZone = {9, 12, 17, 8};
constexpr uint8_t kSyncByte = 0xFF;
constexpr std::size_t kHeaderPlainBytes = 8;
constexpr std::size_t kDataPlainBytes = 260;
constexpr uint8_t kHeaderPad = 0x0F;
// A block marker whose first GCR byte is neither $52 nor $55 (the high nybble of $08 and
// $07 alone gives those bytes, so a marker with another high nybble is needed).
constexpr uint8_t kLostMarker = 0x48;
}  // namespace

int GcrDisk::zoneOf(int track) { return pw::speedZone(track); }
int GcrDisk::sectorsOn(int track) { return pw::sectorsPerTrack(track); }
int GcrDisk::bytesPerTrack(int zone) { return kBytesPerZone[static_cast<std::size_t>(zone & 3)]; }
int GcrDisk::gapAfterSector(int zone) { return kGapPerZone[static_cast<std::size_t>(zone & 3)]; }

std::size_t GcrDisk::sectorIndex(int track, int sector) const {
  return static_cast<std::size_t>(pw::sectorIndex(track, sector));
}

std::span<const uint8_t> GcrDisk::sector(int track, int sector) const {
  return std::span<const uint8_t>(image_).subspan(sectorIndex(track, sector) * kSectorBytes,
                                                  kSectorBytes);
}

std::optional<GcrDisk> GcrDisk::fromD64(std::span<const uint8_t> image, std::string* error) {
  if (image.size() != kD64Size && image.size() != kD64WithErrorsSize) {
    if (error) *error = "not a 35-track D64 image (" + std::to_string(image.size()) + " bytes)";
    return std::nullopt;
  }
  GcrDisk disk;
  disk.image_.assign(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(kD64Size));
  const auto bam = disk.sector(kBamTrack, 0);
  disk.id_ = {bam[kBamIdOffset], bam[kBamIdOffset + 1]};
  for (int t = 1; t <= kTracks; ++t) disk.buildTrack(t);
  return disk;
}

void GcrDisk::buildTrack(int t) {
  GcrTrack& track = tracks_[static_cast<std::size_t>(t - 1)];
  track.zone = static_cast<uint8_t>(zoneOf(t));
  track.bytes.assign(static_cast<std::size_t>(bytesPerTrack(track.zone)), kGapByte);
  const int sectors = sectorsOn(t);
  track.headerAt.resize(static_cast<std::size_t>(sectors));
  track.dataAt.resize(static_cast<std::size_t>(sectors));
  std::size_t at = 0;
  for (int s = 0; s < sectors; ++s) {
    std::fill_n(track.bytes.begin() + static_cast<std::ptrdiff_t>(at), kSyncBytes, kSyncByte);
    at += kSyncBytes;
    track.headerAt[static_cast<std::size_t>(s)] = static_cast<uint32_t>(at);
    at += kHeaderGcrBytes + kHeaderGapBytes;
    std::fill_n(track.bytes.begin() + static_cast<std::ptrdiff_t>(at), kSyncBytes, kSyncByte);
    at += kSyncBytes;
    track.dataAt[static_cast<std::size_t>(s)] = static_cast<uint32_t>(at);
    at += kDataGcrBytes + static_cast<std::size_t>(gapAfterSector(track.zone));
    encodeHeader(t, s, kHeaderMarker, false);
    encodeData(t, s, kDataMarker, false);
  }
  computeReady(track);
}

void GcrDisk::encodeHeader(int t, int s, uint8_t marker, bool badChecksum) {
  GcrTrack& track = tracks_[static_cast<std::size_t>(t - 1)];
  std::array<uint8_t, kHeaderPlainBytes> plain = {
      marker, 0, static_cast<uint8_t>(s), static_cast<uint8_t>(t), id_[1], id_[0], kHeaderPad,
      kHeaderPad};
  plain[1] = static_cast<uint8_t>(plain[2] ^ plain[3] ^ plain[4] ^ plain[5]);
  if (badChecksum) plain[1] ^= 0xFF;
  auto out = std::span<uint8_t>(track.bytes).subspan(track.headerAt[static_cast<std::size_t>(s)],
                                                     kHeaderGcrBytes);
  (void)gcrEncode(plain, out);
}

void GcrDisk::encodeData(int t, int s, uint8_t marker, bool badData) {
  GcrTrack& track = tracks_[static_cast<std::size_t>(t - 1)];
  std::array<uint8_t, kDataPlainBytes> plain{};
  plain[0] = marker;
  const auto data = sector(t, s);
  uint8_t checksum = 0;
  for (std::size_t i = 0; i < kSectorBytes; ++i) {
    plain[1 + i] = data[i];
    checksum ^= data[i];
  }
  plain[1 + kSectorBytes] = checksum;
  if (badData) plain[1] ^= 0x01;  // the checksum no longer fits the data
  auto out = std::span<uint8_t>(track.bytes).subspan(track.dataAt[static_cast<std::size_t>(s)],
                                                     kDataGcrBytes);
  (void)gcrEncode(plain, out);
}

// The drive's read logic holds its bit counter while the last ten bits read were all 1
// (SYNC) and raises byte-ready after every eighth bit outside a SYNC. A byte raises it when
// none of its bits ended with ten 1-bits behind it.
void GcrDisk::computeReady(GcrTrack& track) {
  const std::size_t n = track.bytes.size();
  track.ready.assign(n, 1);
  // A run of ones can come in across the track's end: start the count one revolution early.
  int run = 0;
  for (std::size_t pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < n; ++k) {
      const uint8_t byte = track.bytes[k];
      for (int bit = 7; bit >= 0; --bit) {
        run = ((byte >> bit) & 1) ? run + 1 : 0;
        if (pass == 1 && run >= 10) track.ready[k] = 0;
      }
    }
  }
}

bool GcrDisk::damage(int t, int s, Damage what) {
  if (t < 1 || t > kTracks || s < 0 || s >= sectorsOn(t)) return false;
  switch (what) {
    case Damage::DataChecksum: encodeData(t, s, kDataMarker, true); break;
    case Damage::HeaderChecksum: encodeHeader(t, s, kHeaderMarker, true); break;
    case Damage::NoHeader: encodeHeader(t, s, kLostMarker, false); break;
    case Damage::NoDataBlock: encodeData(t, s, kLostMarker, false); break;
  }
  computeReady(tracks_[static_cast<std::size_t>(t - 1)]);
  return true;
}

}  // namespace pw::emu
