#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "disk/bam.h"
#include "disk/template_copy.h"

namespace pw {
namespace {

using Entry = std::array<std::uint8_t, 4>;

Entry bamEntry(const DiskImage& image, int track) {
  const auto bam = image.sector(kDirectoryTrack, kBamSector);
  Entry e{};
  std::copy_n(bam.begin() + bamEntryOffset(track), 4, e.begin());
  return e;
}

DiskImage freshTemplate(DirLoaderMode mode) {
  TemplateCopy copy = resourceCopy(mode, "X", "Y");
  EXPECT_TRUE(copy.image) << copy.templateName;
  return copy.image ? *copy.image : DiskImage();
}

TEST(DiskBam, MarkingSectorZeroOfTrackOne) {
  DiskImage image = freshTemplate(DirLoaderMode::WithoutDirLoader);
  EXPECT_EQ(bamEntry(image, 1), (Entry{0x15, 0xFF, 0xFF, 0x1F}));
  allocateBam(image, 1, 0);
  EXPECT_EQ(bamEntry(image, 1), (Entry{0x14, 0xFE, 0xFF, 0x1F}));
}

TEST(DiskBam, MarkingTheLoaderInfoSectorOnTheV1Template) {
  DiskImage image = freshTemplate(DirLoaderMode::DirLoaderV1);
  EXPECT_EQ(bamEntry(image, 18), (Entry{0x06, 0xFC, 0x00, 0x00}));
  allocateBam(image, 18, 2);
  EXPECT_EQ(bamEntry(image, 18), (Entry{0x05, 0xF8, 0x00, 0x00}));
}

TEST(DiskBam, SectorsOutsideTheDiskChangeNothing) {
  DiskImage image = freshTemplate(DirLoaderMode::WithoutDirLoader);
  const std::vector<std::uint8_t> before(image.bytes().begin(), image.bytes().end());
  for (auto [t, s] : {std::pair{35, 17}, {36, 0}, {0, 0}, {1, 21}, {-1, 0}, {19, 19}, {1, -1}}) allocateBam(image, t, s);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), image.bytes().begin()));
}

TEST(DiskBam, LastSectorOfTrack35ClearsBitZeroOfTheThirdBitmapByte) {
  DiskImage image = freshTemplate(DirLoaderMode::WithoutDirLoader);
  EXPECT_EQ(bamEntry(image, 35), (Entry{0x11, 0xFF, 0xFF, 0x01}));
  allocateBam(image, 35, 16);
  EXPECT_EQ(bamEntry(image, 35), (Entry{0x10, 0xFF, 0xFF, 0x00}));
}

// A sector that is already used keeps the entry as it is: the free count is
// lowered only together with the sector's bit, so count and bitmap agree.
struct TakenCase {
  const char* what;
  DirLoaderMode templateMode;
  std::vector<std::pair<int, int>> marks;  // marked in this order
  int track;
  Entry expected;
};

void PrintTo(const TakenCase& c, std::ostream* os) { *os << c.what; }

class DiskBamTaken : public ::testing::TestWithParam<TakenCase> {};

TEST_P(DiskBamTaken, ASectorMarkedUsedAgainChangesNothing) {
  const TakenCase& c = GetParam();
  DiskImage image = freshTemplate(c.templateMode);
  for (auto [t, s] : c.marks) allocateBam(image, t, s);
  EXPECT_EQ(bamEntry(image, c.track), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiskBamTaken,
    ::testing::Values(
        // 25/9 twice: one bit, one count ($12 free of 18 before).
        TakenCase{"twice", DirLoaderMode::WithoutDirLoader, {{25, 9}, {25, 9}}, 25, Entry{0x11, 0xFF, 0xFD, 0x03}},
        TakenCase{"thrice_between_others",
                  DirLoaderMode::WithoutDirLoader,
                  {{1, 3}, {1, 20}, {1, 3}, {1, 20}, {1, 3}},
                  1,
                  Entry{0x13, 0xF7, 0xFF, 0x0F}},
        // 18/0 and 18/1 are the template's own (count $11 of 19 on the plain template).
        TakenCase{"template_bam_and_directory",
                  DirLoaderMode::WithoutDirLoader,
                  {{18, 0}, {18, 1}},
                  18,
                  Entry{0x11, 0xFC, 0xFF, 0x07}},
        // The V1 loader's own sectors on track 18 are taken; only 18/2 is new.
        TakenCase{"v1_template_loader_sectors",
                  DirLoaderMode::DirLoaderV1,
                  {{18, 0}, {18, 1}, {18, 2}, {18, 2}, {18, 8}},
                  18,
                  Entry{0x05, 0xF8, 0x00, 0x00}}),
    [](const ::testing::TestParamInfo<TakenCase>& info) { return std::string(info.param.what); });

// After any sequence of marks, every track's free count is the number of set
// bits of its sectors.
TEST(DiskBam, FreeCountAlwaysMatchesTheBitmap) {
  DiskImage image = freshTemplate(DirLoaderMode::WithoutDirLoader);
  std::mt19937 rng(1541);
  for (int i = 0; i < 2000; ++i) {
    const int t = 1 + static_cast<int>(rng() % kTrackCount);
    allocateBam(image, t, static_cast<int>(rng() % static_cast<unsigned>(sectorsPerTrack(t))));
  }
  for (int t = 1; t <= kTrackCount; ++t) {
    const Entry e = bamEntry(image, t);
    int setBits = 0;
    for (int s = 0; s < sectorsPerTrack(t); ++s) setBits += (e[1 + s / 8] & sectorBitMask(s)) != 0 ? 1 : 0;
    EXPECT_EQ(e[0], setBits) << "track " << t;
  }
}

// The header bytes $90-$A6 of 18/0 as text, $A0 shown as '_'.
std::string headerText(const DiskImage& image) {
  const auto bam = image.sector(kDirectoryTrack, kBamSector);
  std::string s;
  for (int i = kHeaderPadStart; i <= kHeaderPadEnd; ++i) s += bam[static_cast<std::size_t>(i)] == kShiftedSpace ? '_' : static_cast<char>(bam[static_cast<std::size_t>(i)]);
  return s;
}

struct HeaderCase {
  const char* name;
  const char* id;
  const char* header;  // $90..$A6
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << "'" << c.name << "','" << c.id << "'"; }

class DiskHeaderFields : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(DiskHeaderFields, NameAndIdFields) {
  DiskImage image;
  auto bam = image.sector(kDirectoryTrack, kBamSector);
  std::fill(bam.begin(), bam.end(), std::uint8_t{0x55});
  writeDiskHeader(image, GetParam().name, GetParam().id);
  EXPECT_EQ(headerText(image), GetParam().header);
  EXPECT_EQ(bam[kHeaderPadStart - 1], 0x55);
  EXPECT_EQ(bam[kHeaderPadEnd + 1], 0x55);
}

INSTANTIATE_TEST_SUITE_P(DiskHeaderTexts, DiskHeaderFields,
                         ::testing::Values(HeaderCase{"PLATTERWRIGHT", "V1.2!", "PLATTERWRIGHT_____V1.2!"},
                                           HeaderCase{"ABCDEFGHIJKLMNOPQRST", "1234567", "ABCDEFGHIJKLMNOP__12345"},
                                           HeaderCase{"DEMO", "", "DEMO___________________"},
                                           HeaderCase{"", "AB", "__________________AB___"}));

TEST(DiskHeader, UpperCasingTouchesOnlyLettersAToZ) {
  EXPECT_EQ(upperCaseAscii("my disk-2 \xE4z"), "MY DISK-2 \xE4Z");
}

}  // namespace
}  // namespace pw
