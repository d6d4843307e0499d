#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>
#include <vector>

#include "disk/block_table.h"
#include "disk/disk_image.h"

namespace pw {
namespace {

TEST(DiskGeometry, TrackStartsFollowTheFourSpeedZones) {
  EXPECT_EQ(trackOffset(1), 0);
  EXPECT_EQ(trackOffset(2), 0x1500);
  EXPECT_EQ(trackOffset(18), 0x16500);
  EXPECT_EQ(trackOffset(19), 0x17800);
  EXPECT_EQ(trackOffset(25), 0x1EA00);
  EXPECT_EQ(trackOffset(31), 0x25600);
  EXPECT_EQ(trackOffset(35), 0x29A00);
  EXPECT_EQ(trackOffset(36), static_cast<int>(kDiskImageSize));
  EXPECT_EQ(sectorOffset(18, 2), 0x16500 + 512);
  EXPECT_EQ(sectorsPerTrack(0), 0);
  EXPECT_EQ(sectorsPerTrack(36), 0);
}

// The order in which the 1541 DOS takes directory sectors, derived from its
// rule rather than copied: three sectors on from the last one (the directory
// interleave) around the 19 sectors of track 18, and from a sector already
// taken upward to the first free one; sector 0 is the BAM.
std::vector<int> dosDirectoryOrder() {
  constexpr int kTrack18Sectors = 19;
  constexpr int kDirInterleave = 3;
  std::vector<bool> taken(kTrack18Sectors, false);
  taken[0] = true;
  std::vector<int> order;
  int next = 1;
  while (static_cast<int>(order.size()) < kTrack18Sectors - 1) {
    while (taken[static_cast<std::size_t>(next)]) next = (next + 1) % kTrack18Sectors;
    taken[static_cast<std::size_t>(next)] = true;
    order.push_back(next);
    next = (next + kDirInterleave) % kTrack18Sectors;
  }
  return order;
}

TEST(DiskGeometry, DirectorySectorsAreTakenEveryThirdSector) {
  // As a disk filled by a 1541 shows it (the order the D64 descriptions print).
  const std::array<std::uint8_t, 18> published = {1, 4, 7, 10, 13, 16, 2, 5, 8, 11, 14, 17, 3, 6, 9, 12, 15, 18};
  EXPECT_EQ(kDirSectorOrder, published);
  EXPECT_EQ(std::vector<int>(kDirSectorOrder.begin(), kDirSectorOrder.end()), dosDirectoryOrder());
}


std::vector<int> parseOrder(const char* text) {
  std::vector<int> out;
  for (const char* p = text; *p;) {
    out.push_back(static_cast<int>(std::strtol(p, const_cast<char**>(&p), 10)));
    if (*p == ',') ++p;
  }
  return out;
}

std::vector<int> plainOrder(int n) {
  std::vector<int> v(static_cast<std::size_t>(n));
  std::iota(v.begin(), v.end(), 0);
  return v;
}

std::vector<int> orderOf(int sectors, int interleave) {
  const auto o = trackOrder(sectors, interleave);
  return {o.begin(), o.end()};
}

struct OrderCase {
  int interleave;
  const char* s21;
  const char* s19;
  const char* s18;
  const char* s17;
};

void PrintTo(const OrderCase& c, std::ostream* os) { *os << "interleave" << c.interleave; }

class DiskReferenceOrder : public ::testing::TestWithParam<OrderCase> {};

// The orders as cc1541 lays out a file over the whole disk with the same
// interleave ("-S n -F 0"); tests/integration compares the two tools for every
// interleave cc1541 takes.
TEST_P(DiskReferenceOrder, TrackOrdersMatchTheDriveCode) {
  const auto& c = GetParam();
  EXPECT_EQ(orderOf(21, c.interleave), parseOrder(c.s21));
  EXPECT_EQ(orderOf(19, c.interleave), parseOrder(c.s19));
  EXPECT_EQ(orderOf(18, c.interleave), parseOrder(c.s18));
  EXPECT_EQ(orderOf(17, c.interleave), parseOrder(c.s17));
}

INSTANTIATE_TEST_SUITE_P(
    DiskInterleaves, DiskReferenceOrder,
    ::testing::Values(
        OrderCase{10, "0,10,20,9,19,8,18,7,17,6,16,5,15,4,14,3,13,2,12,1,11", "0,10,1,11,2,12,3,13,4,14,5,15,6,16,7,17,8,18,9",
                  "0,10,2,12,4,14,6,16,8,1,11,3,13,5,15,7,17,9", "0,10,3,13,6,16,9,2,12,5,15,8,1,11,4,14,7"},
        OrderCase{4, "0,4,8,12,16,20,3,7,11,15,19,2,6,10,14,18,1,5,9,13,17", "0,4,8,12,16,1,5,9,13,17,2,6,10,14,18,3,7,11,15",
                  "0,4,8,12,16,2,6,10,14,1,5,9,13,17,3,7,11,15", "0,4,8,12,16,3,7,11,15,2,6,10,14,1,5,9,13"},
        OrderCase{8, "0,8,16,3,11,19,6,14,1,9,17,4,12,20,7,15,2,10,18,5,13", "0,8,16,5,13,2,10,18,7,15,4,12,1,9,17,6,14,3,11",
                  "0,8,16,6,14,4,12,2,10,1,9,17,7,15,5,13,3,11", "0,8,16,7,15,6,14,5,13,4,12,3,11,2,10,1,9"}));

TEST(DiskTrackOrder, InterleaveZeroOneAndTrackSizeGiveThePlainOrder) {
  for (int n : {17, 18, 19, 21}) {
    EXPECT_EQ(orderOf(n, 0), plainOrder(n)) << n;
    EXPECT_EQ(orderOf(n, 1), plainOrder(n)) << n;
    EXPECT_EQ(orderOf(n, n), plainOrder(n)) << n;
    EXPECT_EQ(orderOf(n, n + 1), plainOrder(n)) << n;
  }
}

TEST(DiskTrackOrder, SecondSectorNamesTheInterleave) {
  // The drive learns the interleave from the link of block 1/0.
  for (int n : {17, 18, 19, 21})
    for (int il = 1; il < n; ++il) EXPECT_EQ(orderOf(n, il)[1], il) << n << " " << il;
}

TEST(DiskTrackOrder, LargeInterleavesWrapAroundTheTrackLikeAModulo) {
  // 19 on 17 sectors steps 2 each time; 21 on 19 sectors also steps 2.
  EXPECT_EQ(orderOf(17, 19), orderOf(17, 2));
  EXPECT_EQ(orderOf(17, 20), orderOf(17, 3));
  EXPECT_EQ(orderOf(18, 20), orderOf(18, 2));
  EXPECT_EQ(orderOf(19, 21), orderOf(19, 2));
  EXPECT_EQ(orderOf(17, 21), orderOf(17, 4));
}

TEST(DiskBlockTable, EveryInterleaveCoversEachDataSectorOnce) {
  for (int il = 0; il <= kMaxInterleave; ++il) {
    const BlockTable table(il);
    std::set<std::pair<int, int>> seen;
    int previousTrack = 0;
    for (int n = 1; n <= kDataBlockCount; ++n) {
      const BlockEntry& b = table.block(n);
      ASSERT_NE(b.track, kDirectoryTrack) << "interleave " << il << " block " << n;
      ASSERT_TRUE(isValidSector(b.track, b.sector)) << "interleave " << il << " block " << n;
      ASSERT_GE(b.track, previousTrack);
      if (b.track != previousTrack) {
        EXPECT_EQ(b.sector, 0) << "interleave " << il << " track " << int(b.track);
      }
      previousTrack = b.track;
      EXPECT_EQ(b.offset, sectorOffset(b.track, b.sector));
      EXPECT_TRUE(seen.insert({b.track, b.sector}).second) << "interleave " << il << " block " << n;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kDataBlockCount));
  }
}


TEST(DiskBlockTable, DefaultInterleaveLandmarks) {
  const BlockTable t(10);
  auto ts = [&](int n) { return std::pair<int, int>{t.block(n).track, t.block(n).sector}; };
  EXPECT_EQ(ts(1), (std::pair{1, 0}));
  EXPECT_EQ(ts(2), (std::pair{1, 10}));
  EXPECT_EQ(ts(3), (std::pair{1, 20}));
  EXPECT_EQ(ts(4), (std::pair{1, 9}));
  EXPECT_EQ(ts(22), (std::pair{2, 0}));
  EXPECT_EQ(ts(357), (std::pair{17, 11}));
  EXPECT_EQ(ts(358), (std::pair{19, 0}));
  EXPECT_EQ(ts(664), (std::pair{35, 7}));
  EXPECT_EQ(t.block(1).offset, 0);
}

TEST(DiskBlockTable, InterleaveOneRunsThroughTheImageSkippingTrack18) {
  const BlockTable t(1);
  for (int n = 1; n <= 357; ++n) EXPECT_EQ(t.block(n).offset, (n - 1) * kSectorSize);
  EXPECT_EQ(t.block(358).offset, 96256);
  EXPECT_EQ(t.block(358).track, 19);
  for (int n = 358; n <= kDataBlockCount; ++n) EXPECT_EQ(t.block(n).offset, 96256 + (n - 358) * kSectorSize);
  EXPECT_EQ(t.block(664).track, 35);
  EXPECT_EQ(t.block(664).sector, 16);
}

}  // namespace
}  // namespace pw
