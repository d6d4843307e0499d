// The drive's read path in every speed zone: files on tracks 1-17 (21
// sectors, a GCR byte every 26 us), 19-24 (19, 28 us), 25-30 (18, 30 us) and
// 31-35 (17, 32 us), read while the disk's speed (and, for the paced
// transfer, which does not depend on the drive's clock, the drive's clock
// too) sits at the ends of its tolerance in the two directions that squeeze
// the read loop and the header search most: the drive 2 % slow under a disk
// at 315 rpm gives the fewest drive cycles per GCR byte, the drive 2 % fast
// under a disk at 285 rpm the most. Every file must arrive byte for byte with
// A/X its end, on the 1541 and on the 1571 with its fast clock for the reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "disk/d64_geometry.h"
#include "loader_session.h"

namespace pw::loadertest {
namespace {

using Model = emu::Drive1541::Model;

constexpr int kBlockData = 254;

// File i and the speed zone its blocks lie in (-1: a filler, not loaded).
struct ZoneFile {
  int blocks;
  int extra;  // bytes beyond the full blocks
  std::uint16_t address;
  int zone;
};

// 12 blocks on track 1, then fillers that put a 30-block file at the start of
// each further zone (tracks 21-22, 25-26, 31-32).
const std::vector<ZoneFile> kFiles = {
    {12, 0, 0x2000, 3}, {385, 0, 0x0800, -1}, {29, 100, 0x4000, 2}, {49, 0, 0x0800, -1},
    {29, 200, 0x6000, 1}, {76, 0, 0x0800, -1}, {29, 253, 0x9000, 0},
};

// The speed zone of every block of file i, by its chain on the disk.
std::vector<int> zonesOf(const Bytes& image, const Bytes& record) {
  std::vector<int> zones;
  int track = record[3], sector = record[4];
  for (int guard = 0; track != 0 && guard < kSectorCount && isValidSector(track, sector); ++guard) {
    zones.push_back(speedZone(track));
    const auto at = static_cast<std::size_t>(sectorOffset(track, sector));
    track = image[at];
    sector = image[at + 1];
  }
  return zones;
}

struct ToleranceCase {
  const char* name;
  Transfer transfer;
  int driveClockPpm;
  double rpm;
  Model model;
};

std::ostream& operator<<(std::ostream& os, const ToleranceCase& c) { return os << c.name; }

class Zones : public ::testing::TestWithParam<ToleranceCase> {};

TEST_P(Zones, AFileInEverySpeedZoneArrivesByteForByte) {
  const ToleranceCase& c = GetParam();
  DiskMaker maker;
  for (std::size_t i = 0; i < kFiles.size(); ++i)
    maker.add("Z" + std::to_string(i) + ".PRG",
              static_cast<std::size_t>(kFiles[i].blocks * kBlockData + kFiles[i].extra), kFiles[i].address,
              static_cast<unsigned>(40 + i));
  const auto disk = maker.build("10", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built) << disk.message;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    if (kFiles[i].zone < 0) continue;
    for (int z : zonesOf(disk.image, recordFromInfoBlock(disk.image, static_cast<int>(i))))
      ASSERT_EQ(z, kFiles[i].zone) << "file " << i << " leaves its zone: the disk's layout changed";
  }

  LoaderSession s(c.model, LoaderSession::kDefaultHelperPage, c.transfer);
  ASSERT_TRUE(s.booted());
  s.setDriveClockAndDiskSpeed(c.driveClockPpm, c.rpm);
  ASSERT_TRUE(s.insert(disk.image));
  const auto installed = s.install(0x0900);
  ASSERT_TRUE(installed.returned);
  ASSERT_EQ(installed.p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0xC000));
  s.enterDemo();
  std::size_t last = 0;
  for (std::size_t i = 0; i < kFiles.size(); ++i)
    if (kFiles[i].zone >= 0) last = i;
  for (std::size_t i = 0; i < kFiles.size(); ++i) {
    if (kFiles[i].zone < 0) continue;
    SCOPED_TRACE("the file in zone " + std::to_string(kFiles[i].zone));
    const Bytes& file = maker.file(i);
    const LoadResult r =
        s.load(recordFromInfoBlock(disk.image, static_cast<int>(i)), i < last ? kLoadMotorOn : kStartLoad);
    ASSERT_TRUE(r.returned) << "no return within the cycle bound";
    ASSERT_FALSE(r.carry) << "load error, A = " << int(r.a);
    EXPECT_EQ(r.end, static_cast<std::uint16_t>(kFiles[i].address + file.size() - 2));
    EXPECT_EQ(s.ram(kFiles[i].address, file.size() - 2), Bytes(file.begin() + 2, file.end()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tolerances, Zones,
    ::testing::Values(ToleranceCase{"TimedDisk315Rpm1541", Transfer::Timed, 0, 315.0, Model::D1541},
                      ToleranceCase{"TimedDisk285Rpm1541", Transfer::Timed, 0, 285.0, Model::D1541},
                      ToleranceCase{"TimedDisk315Rpm1571", Transfer::Timed, 0, 315.0, Model::D1571},
                      ToleranceCase{"PacedSlowDriveFastDisk1541", Transfer::Paced, -20'000, 315.0, Model::D1541},
                      ToleranceCase{"PacedFastDriveSlowDisk1541", Transfer::Paced, 20'000, 285.0, Model::D1541},
                      ToleranceCase{"PacedSlowDriveFastDisk1571", Transfer::Paced, -20'000, 315.0, Model::D1571},
                      ToleranceCase{"PacedFastDriveSlowDisk1571", Transfer::Paced, 20'000, 285.0, Model::D1571}),
    [](const ::testing::TestParamInfo<ToleranceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::loadertest
