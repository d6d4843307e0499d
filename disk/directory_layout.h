#pragma once
// Layout of a 1541 directory sector: eight entries of 32 bytes; bytes 0-1 of
// the sector (bytes 0-1 of entry 0) link to the next directory sector.
#include <cstdint>

namespace pw {

inline constexpr int kDirEntrySize = 32;
inline constexpr int kDirEntriesPerSector = 8;
inline constexpr int kDirSectorCount = 18;  // track 18 sectors 1..18
inline constexpr int kMaxDirEntries = kDirEntriesPerSector * kDirSectorCount;  // 144

inline constexpr int kDirLinkTrackOffset = 0;
inline constexpr int kDirLinkSectorOffset = 1;
inline constexpr std::uint8_t kLastSectorLinkTrack = 0x00;
inline constexpr std::uint8_t kLastDirSectorLinkSector = 0xFF;

// Offsets within one entry.
inline constexpr int kDirEntryTypeOffset = 2;
inline constexpr int kDirEntryTrackOffset = 3;
inline constexpr int kDirEntrySectorOffset = 4;
inline constexpr int kDirEntryNameOffset = 5;
inline constexpr int kDirEntryNameLength = 16;
inline constexpr int kDirEntryBlocksLowOffset = 30;
inline constexpr int kDirEntryBlocksHighOffset = 31;

inline constexpr std::uint8_t kFileTypeClosedPrg = 0x82;
inline constexpr std::uint8_t kFileTypeClosedDel = 0x80;  // a line of directory art: no file, 0 blocks

// The entries the templates without a directory loader keep in 18/1 (a DEL, the start file, a DEL).
inline constexpr int kTemplateDirEntries = 3;

// Entry 1 of the template directories starts the demo; the build points its
// first track/sector (sector 18/1 bytes $23, $24) at the start file.
inline constexpr int kStartEntryIndex = 1;
inline constexpr int kStartLinkTrackOffset = kStartEntryIndex * kDirEntrySize + kDirEntryTrackOffset;    // $23
inline constexpr int kStartLinkSectorOffset = kStartEntryIndex * kDirEntrySize + kDirEntrySectorOffset;  // $24
static_assert(kStartLinkTrackOffset == 0x23 && kStartLinkSectorOffset == 0x24);

// The directory-entries disk clears these bytes of 18/1 from the template:
// its three fixed entries go, the sector link stays.
inline constexpr int kClearedDirectoryFirst = 0x02;
inline constexpr int kClearedDirectoryLast = 0x63;

}  // namespace pw
