#pragma once
// Sector 18/0: the BAM and disk header in the 1541's layout. Every sector the
// build writes is marked used here, so the drive's own file system never hands
// out a sector that holds data.
#include <cstdint>
#include <string>
#include <string_view>

#include "disk/bam_layout.h"
#include "disk/disk_image.h"

namespace pw {

// Marks track/sector used: clears the sector's bit and lowers the track's free
// count, only if the bit was set (a sector already used is left as it is).
// Tracks outside 1..35 and sectors beyond the track are ignored.
void allocateBam(DiskImage& image, int track, int sector);

// Whether the BAM marks track/sector used; false for one that is not on the disk.
[[nodiscard]] bool sectorUsed(const DiskImage& image, int track, int sector);

// Writes name and ID into the header: $90-$A6 filled with $A0, then the first
// 16 bytes of the name from $90 and the first 5 bytes of the ID from $A2, as
// they are. The callers upper-case both first.
void writeDiskHeader(DiskImage& image, std::string_view name, std::string_view id);

}  // namespace pw
