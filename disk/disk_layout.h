#pragma once
// A plan laid out along the block table of its interleave: where each file's
// blocks lie, which file owns each block, where the layout stops when a file
// cannot go onto the disk, and the start link that follows from it.
#include <optional>
#include <vector>

#include "disk/block_table.h"
#include "disk/disk_plan.h"

namespace pw {

struct FilePlace {
  int firstBlock = 1;  // block number 1..665 (665: past the last block, for a file of no blocks on a full disk)
  int blocks = 0;      // 0 for a missing file
};

struct DiskLayout {
  enum class Stop {
    None,           // every file has its place
    DiskFull,       // file `stoppedAt` does not fit behind the files before it
    DirectoryFull,  // DirEntries mode: more files than 144 directory entries
    Unreadable,     // file `stoppedAt` could not be read
  };
  BlockTable table{Interleave::standard().value()};
  std::vector<FilePlace> files;  // one per planned file up to the stop (the stopping one included)
  Stop stop = Stop::None;
  int stoppedAt = -1;            // the file the layout stops at, -1 for none
  // Per block 1..664 the index of the file in it, -1 for a free block (index 0 unused).
  std::vector<int> blockOwner;
  // The start link the directory gets: 1/0 for the first file, the first block
  // of the last file (also when that one is missing or does not fit), the
  // plan's own for another sector; nullopt when the layout stopped before the
  // last file.
  std::optional<BlockEntry> startLink;

  [[nodiscard]] bool complete() const { return stop == Stop::None; }
  // The block entry `number`, or all zero past block 664.
  [[nodiscard]] BlockEntry entry(int number) const;
};

[[nodiscard]] DiskLayout layOutDisk(const DiskPlan& plan);

}  // namespace pw
