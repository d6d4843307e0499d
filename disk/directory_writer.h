#pragma once
// The directory of a directory-entries disk: each file laid along the block
// table as in every mode gets an ordinary closed PRG entry, so the disk works
// with the drive's own file system. No start link, no 18/2 block, no include
// text (disk/builder.h renders the whole disk).
#include <cstdint>
#include <span>
#include <string_view>

#include "disk/block_table.h"
#include "disk/disk_image.h"

namespace pw {

// Track-18 sector holding directory entry `index` (0..143).
[[nodiscard]] int directorySectorFor(int index);

// Writes entry `index` of the directory: type $82, start track/sector, the
// name's first 16 bytes in capitals padded with $A0, the length in blocks. The
// first entry of a new directory sector links the previous sector to it, ends
// the chain there with $00 $FF and marks the sector used.
void writeDirectoryEntry(DiskImage& image, int index, std::string_view name, const BlockEntry& start, int blocks);

// Writes entry `index` as a line of directory art: a closed DEL entry of 0
// blocks that starts nowhere (0/0), its 16 name bytes as given (PETSCII,
// padded with $A0), so the listing shows the line and holds no file.
void writeDirectoryArt(DiskImage& image, int index, std::span<const std::uint8_t> line);

}  // namespace pw
