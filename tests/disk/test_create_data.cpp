#include <gtest/gtest.h>

#include <vector>

#include "disk/block_table.h"
#include "disk/create_data.h"

namespace pw {
namespace {

TEST(DiskCreateData, PrintsOneLinePerBlockWithItsOffset) {
  const BlockTable table(10);
  std::vector<std::uint8_t> tracks, sectors;
  for (int n = 1; n <= kDataBlockCount; ++n) {
    tracks.push_back(table.block(n).track);
    sectors.push_back(table.block(n).sector);
  }
  const auto lines = createDataLines(tracks, sectors);
  ASSERT_EQ(lines.size(), 664u);
  EXPECT_EQ(lines[0], "tabtrack[1] := 1 ;  tabtsec[1] := 0 ;  taboffs[1] := 0 ;  // $000000");
  EXPECT_EQ(lines[1], "tabtrack[2] := 1 ;  tabtsec[2] := 10 ;  taboffs[2] := 2560 ;  // $000A00");
  EXPECT_EQ(lines[663], "tabtrack[664] := 35 ;  tabtsec[664] := 7 ;  taboffs[664] := 172288 ;  // $02A100");
}

TEST(DiskCreateData, TracksOutsideTheDiskAndMissingBytesPrintOffsetZero) {
  const std::vector<std::uint8_t> tracks = {0, 36, 18};
  const std::vector<std::uint8_t> sectors = {5, 5, 2};
  const auto lines = createDataLines(tracks, sectors);
  ASSERT_EQ(lines.size(), 664u);
  EXPECT_EQ(lines[0], "tabtrack[1] := 0 ;  tabtsec[1] := 5 ;  taboffs[1] := 0 ;  // $000000");
  EXPECT_EQ(lines[1], "tabtrack[2] := 36 ;  tabtsec[2] := 5 ;  taboffs[2] := 0 ;  // $000000");
  EXPECT_EQ(lines[2], "tabtrack[3] := 18 ;  tabtsec[3] := 2 ;  taboffs[3] := 91904 ;  // $016700");
  EXPECT_EQ(lines[3], "tabtrack[4] := 0 ;  tabtsec[4] := 0 ;  taboffs[4] := 0 ;  // $000000");
}

}  // namespace
}  // namespace pw
