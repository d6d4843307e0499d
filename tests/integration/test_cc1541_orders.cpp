// The sector orders of our disks against cc1541, a disk writer of its own
// that lays a file out with the same in-track interleave rule (sector 0 of
// each track first, then the last sector plus the interleave, or the first
// free one upward from there), and the directory chain of a full directory.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "disk/block_table.h"
#include "disk/disk_image.h"
#include "tool_run.h"

namespace pw::it {
namespace {

constexpr int kBlockDataBytes = 254;
constexpr std::size_t kDirEntryTrack = 3;  // within a 32-byte entry
constexpr std::size_t kDirEntrySector = 4;
constexpr int kDirEntriesPerSector = 8;

// One file that fills every data block of the disk.
std::string wholeDiskFile(ScratchFolder& dir) {
  return dir.program("FULL.PRG", 0x0801, static_cast<std::size_t>(kDataBlockCount * kBlockDataBytes - 2), 7);
}

class IntegrationCc1541Orders : public ::testing::TestWithParam<int> {};

// cc1541 takes interleaves 1-16 (a value must stay below the 17 sectors of the
// shortest track); our builder lays the file out in the same order.
TEST_P(IntegrationCc1541Orders, AWholeDiskFileTakesTheSectorsInCc1541sOrder) {
  const int interleave = GetParam();
  ScratchFolder dir;
  const std::string file = wholeDiskFile(dir);
  const std::string ours = dir.path("ours.d64");
  const std::string theirs = dir.path("theirs.d64");
  const RunResult build = run(PW_PLATTERWRIGHT, {dir.project("p.C64LINK", {file}), "-DIRENT", "-INTERLEAVE",
                                                 std::to_string(interleave), "-D64", ours});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  const RunResult write =
      run(PW_CC1541, {"-S", std::to_string(interleave), "-F", "0", "-f", "full", "-w", file, theirs});
  ASSERT_EQ(write.exitCode, 0) << write.output;

  const Bytes a = readBytes(ours);
  const Bytes b = readBytes(theirs);
  const auto ourEntry = sectorOf(a, kDirectoryTrack, kFirstDirectorySector);
  const auto theirEntry = sectorOf(b, kDirectoryTrack, kFirstDirectorySector);
  const auto ourChain = chainSectors(a, ourEntry[kDirEntryTrack], ourEntry[kDirEntrySector]);
  const auto theirChain = chainSectors(b, theirEntry[kDirEntryTrack], theirEntry[kDirEntrySector]);
  ASSERT_EQ(theirChain.size(), static_cast<std::size_t>(kDataBlockCount)) << write.output;
  EXPECT_EQ(ourChain, theirChain);
  // And both are the builder's block table for that interleave.
  const BlockTable table(interleave);
  for (int n = 1; n <= kDataBlockCount && static_cast<std::size_t>(n) <= ourChain.size(); ++n) {
    ASSERT_EQ(ourChain[static_cast<std::size_t>(n - 1)], (std::pair<int, int>{table.block(n).track, table.block(n).sector}))
        << "block " << n;
  }
  EXPECT_EQ(readChain(a, ourEntry[kDirEntryTrack], ourEntry[kDirEntrySector]), readBytes(file));
}

INSTANTIATE_TEST_SUITE_P(Interleaves, IntegrationCc1541Orders, ::testing::Range(1, 17),
                         [](const ::testing::TestParamInfo<int>& info) { return "interleave" + std::to_string(info.param); });

// A directory of 144 entries fills the 18 directory sectors of track 18 in the
// 1541 DOS's order, every entry in the sector and slot its number gives.
TEST(IntegrationDirectoryOrder, AFullDirectoryChainsTrack18InTheDosOrder) {
  ScratchFolder dir;
  std::vector<std::string> files;
  const int entries = static_cast<int>(kDirSectorOrder.size()) * kDirEntriesPerSector;
  for (int i = 0; i < entries; ++i)
    files.push_back(dir.program("F" + std::to_string(i) + ".PRG", 0x0801, 3, static_cast<unsigned>(i)));
  const std::string image = dir.path("dir.d64");
  const RunResult build = run(PW_PLATTERWRIGHT, {dir.project("p.C64LINK", files), "-DIRENT", "-D64", image});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  const Bytes d64 = readBytes(image);

  std::vector<int> chain;
  for (int t = kDirectoryTrack, s = kFirstDirectorySector; t != 0 && chain.size() <= kDirSectorOrder.size();) {
    chain.push_back(s);
    const auto sector = sectorOf(d64, t, s);
    EXPECT_TRUE(bamUsed(d64, t, s)) << "18/" << s;
    t = sector[0];
    s = sector[1];
  }
  EXPECT_EQ(chain, std::vector<int>(kDirSectorOrder.begin(), kDirSectorOrder.end()));

  for (int i = 0; i < entries; ++i) {
    const auto sector = sectorOf(d64, kDirectoryTrack, kDirSectorOrder[static_cast<std::size_t>(i / kDirEntriesPerSector)]);
    const std::size_t at = static_cast<std::size_t>(i % kDirEntriesPerSector) * 32;
    const std::string name = "F" + std::to_string(i) + ".PRG";
    EXPECT_EQ(std::string(sector.begin() + static_cast<std::ptrdiff_t>(at + 5),
                          sector.begin() + static_cast<std::ptrdiff_t>(at + 5 + name.size())),
              name)
        << "entry " << i;
  }
}

}  // namespace
}  // namespace pw::it
