// A D64 image as the magnetic surface of a 1541 disk: one GCR byte stream per track, laid
// out as the 1541 DOS formats a disk.
//
// Modelled, per sector in order: SYNC (5 bytes $FF), header block ($08, checksum, sector,
// track, ID2, ID1, $0F, $0F -> 10 GCR bytes), header gap (9 x $55), SYNC, data block ($07,
// 256 data bytes, XOR checksum, $00, $00 -> 325 GCR bytes), inter-sector gap ($55; 8, 17, 12
// and 9 bytes in zones 3, 2, 1, 0). The rest of the track up to its length (7692, 7142, 6666,
// 6250 bytes in zones 3-0) is gap as well. The disk ID comes from the BAM (18/0, $A2-$A3).
// Every SYNC and block starts on a byte boundary of the stream, so the drive's byte framing
// after a SYNC is the stream's own.
//
// Not modelled: the error bytes of a 175531-byte image (read and ignored), tracks 36-42,
// writing, weak bits, the irregular gap lengths of a disk formatted on a real drive.
// Sectors can be damaged on purpose for tests (bad checksums, missing header or data block);
// the damaged stream stays valid GCR.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/d64_geometry.h"

namespace pw::emu {

struct GcrTrack {
  std::vector<uint8_t> bytes;     // the GCR stream of one revolution
  std::vector<uint8_t> ready;     // 1 where the drive raises byte-ready after that byte
  std::vector<uint32_t> headerAt;  // per sector: offset of its header block's first GCR byte
  std::vector<uint32_t> dataAt;    // per sector: offset of its data block's first GCR byte
  uint8_t zone = 0;               // speed zone 3 (outer) .. 0 (inner)
};

class GcrDisk {
 public:
  static constexpr int kTracks = pw::kTrackCount;
  static constexpr std::size_t kSectorBytes = pw::kSectorSize;
  static constexpr std::size_t kSectorsTotal = pw::kSectorCount;
  static constexpr std::size_t kD64Size = pw::kDiskImageSize;                       // 174848
  static constexpr std::size_t kD64WithErrorsSize = pw::kDiskImageWithErrorsSize;  // 175531
  static constexpr int kBamTrack = pw::kDirectoryTrack;
  static constexpr std::size_t kBamIdOffset = 0xA2;  // ID1 at $A2, ID2 at $A3
  static constexpr std::size_t kSyncBytes = 5;
  static constexpr std::size_t kHeaderGcrBytes = 10;
  static constexpr std::size_t kHeaderGapBytes = 9;
  static constexpr std::size_t kDataGcrBytes = 325;
  static constexpr uint8_t kHeaderMarker = 0x08;
  static constexpr uint8_t kDataMarker = 0x07;
  static constexpr uint8_t kGapByte = 0x55;

  // Speed zone of a track (1-35): 3, 2, 1 or 0.
  [[nodiscard]] static int zoneOf(int track);
  [[nodiscard]] static int sectorsOn(int track);
  // GCR bytes per revolution in a zone: 6250, 6666, 7142, 7692.
  [[nodiscard]] static int bytesPerTrack(int zone);
  [[nodiscard]] static int gapAfterSector(int zone);

  // Builds the surface of an image; nothing (and a reason in *error) for a wrong size.
  [[nodiscard]] static std::optional<GcrDisk> fromD64(std::span<const uint8_t> image,
                                                      std::string* error = nullptr);

  // Track 1-35.
  [[nodiscard]] const GcrTrack& track(int t) const { return tracks_[static_cast<std::size_t>(t - 1)]; }
  [[nodiscard]] std::array<uint8_t, 2> id() const { return id_; }  // ID1, ID2
  [[nodiscard]] std::span<const uint8_t> sector(int track, int sector) const;

  enum class Damage {
    DataChecksum,    // one data byte changed, the checksum kept (DOS error 23)
    HeaderChecksum,  // the header's checksum byte wrong (error 27)
    NoHeader,        // the header block's marker is not $08 (error 20)
    NoDataBlock,     // the data block's marker is not $07 (error 22)
  };
  // Damages one sector in the GCR stream; false for a sector that does not exist.
  bool damage(int track, int sector, Damage what);

  // The notch of the disk is covered: the write-protect sensor stays dark while it is in.
  bool writeProtected = false;

 private:
  GcrDisk() = default;
  void buildTrack(int t);
  void encodeHeader(int t, int s, uint8_t marker, bool badChecksum);
  void encodeData(int t, int s, uint8_t marker, bool badData);
  static void computeReady(GcrTrack& track);
  [[nodiscard]] std::size_t sectorIndex(int track, int sector) const;

  std::vector<uint8_t> image_;
  std::array<GcrTrack, kTracks> tracks_;
  std::array<uint8_t, 2> id_{};
};

}  // namespace pw::emu
