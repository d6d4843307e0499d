// The shared D64 geometry against the offsets every D64 description publishes
// (the track table of the image format): a fault in the one header would
// otherwise pass unseen, since the builder, the drive's surface and the
// template tool all read the same numbers.
#include <gtest/gtest.h>

#include "disk/d64_geometry.h"

namespace pw {
namespace {

struct TrackRow {
  int track;
  int sectors;
  int offset;  // byte offset of the track's sector 0 in a D64 image
  int zone;    // the drive's density bits for the track
};

// First and last track of each speed zone, and the directory track.
constexpr TrackRow kPublished[] = {
    {1, 21, 0x00000, 3},  {17, 21, 0x15000, 3}, {18, 19, 0x16500, 2}, {24, 19, 0x1D700, 2},
    {25, 18, 0x1EA00, 1}, {30, 18, 0x24400, 1}, {31, 17, 0x25600, 0}, {35, 17, 0x29A00, 0},
};

TEST(D64Geometry, TracksSitAtThePublishedOffsetsWithThePublishedSectorCounts) {
  for (const TrackRow& row : kPublished) {
    SCOPED_TRACE(row.track);
    EXPECT_EQ(sectorsPerTrack(row.track), row.sectors);
    EXPECT_EQ(trackOffset(row.track), row.offset);
    EXPECT_EQ(sectorOffset(row.track, 0), row.offset);
    EXPECT_EQ(sectorOffset(row.track, row.sectors - 1), row.offset + (row.sectors - 1) * 256);
    EXPECT_EQ(speedZone(row.track), row.zone);
    EXPECT_TRUE(isValidSector(row.track, row.sectors - 1));
    EXPECT_FALSE(isValidSector(row.track, row.sectors));
  }
}

TEST(D64Geometry, TheImageIsTheSumOfItsTracks) {
  EXPECT_EQ(kDiskImageSize, 174848u);
  EXPECT_EQ(kDiskImageWithErrorsSize, 175531u);
  int sectors = 0;
  for (int t = 1; t <= kTrackCount; ++t) {
    EXPECT_EQ(sectorIndex(t, 0), sectors) << "track " << t;
    sectors += sectorsPerTrack(t);
  }
  EXPECT_EQ(sectors, kSectorCount);
  EXPECT_EQ(trackOffset(kTrackCount + 1), static_cast<int>(kDiskImageSize));
}

TEST(D64Geometry, TrackNumbersOutsideTheDiskHaveNoSectors) {
  for (int track : {-1, 0, 36, 40, 42}) {
    SCOPED_TRACE(track);
    EXPECT_EQ(sectorsPerTrack(track), 0);
    EXPECT_EQ(speedZone(track), -1);
    EXPECT_FALSE(isValidSector(track, 0));
  }
  EXPECT_FALSE(isValidSector(1, -1));
}

}  // namespace
}  // namespace pw
