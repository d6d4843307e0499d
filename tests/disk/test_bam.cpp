#include <gtest/gtest.h>

#include <algorithm>
#include <array>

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

TEST(DiskBam, EveryCallLowersTheCount) {
  DiskImage image = freshTemplate(DirLoaderMode::WithoutDirLoader);
  allocateBam(image, 25, 9);
  allocateBam(image, 25, 9);
  EXPECT_EQ(bamEntry(image, 25), (Entry{0x10, 0xFF, 0xFD, 0x03}));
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
