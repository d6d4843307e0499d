#pragma once
// Layout of the BAM and disk header sector 18/0 of a 1541 disk.
#include <cstdint>

namespace pw {

inline constexpr int kBamDirectoryLinkOffset = 0x00;  // track, sector of the first directory sector
inline constexpr int kBamDosVersionOffset = 0x02;
inline constexpr std::uint8_t kDosVersion = 0x41;     // "A": the 1541's format
inline constexpr int kBamEntriesOffset = 0x04;  // entry of track t at 0x04 + 4 * (t - 1)
inline constexpr int kBamEntrySize = 4;         // free count, then bitmaps of sectors 0-7, 8-15, 16-23
inline constexpr int kBamFreeCountByte = 0;
inline constexpr int kBamBitmapByte = 1;
inline constexpr int kDiskNameOffset = 0x90;
inline constexpr int kDiskNameLength = 16;
inline constexpr int kDiskIdOffset = 0xA2;
inline constexpr int kDiskIdLength = 5;
inline constexpr int kHeaderPadStart = 0x90;  // name, two shifted spaces, ID field
inline constexpr int kHeaderPadEnd = 0xA6;    // last byte of the ID field
inline constexpr std::uint8_t kShiftedSpace = 0xA0;

// Offset of track t's BAM entry within sector 18/0.
[[nodiscard]] constexpr int bamEntryOffset(int track) { return kBamEntriesOffset + kBamEntrySize * (track - 1); }

}  // namespace pw
