#include <gtest/gtest.h>

#include <fstream>

#include "chain_reader.h"
#include "ui/window_plan.h"
#include "disk/directory_layout.h"
#include "disk/directory_writer.h"
#include "files/file_io.h"
#include "program_files.h"

namespace pw {
namespace {

using test::freeCount;
using test::imageOf;
using test::listOf;
using test::ProgramFolder;

DiskSettings dirEntries() {
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::DirEntries;
  return s;
}

std::span<const std::uint8_t> entryOf(const DiskImage& image, int index) {
  return image.sector(kDirectoryTrack, directorySectorFor(index))
      .subspan(static_cast<std::size_t>((index % kDirEntriesPerSector) * kDirEntrySize), kDirEntrySize);
}

std::string entryName(std::span<const std::uint8_t> entry) {
  return std::string(entry.begin() + kDirEntryNameOffset, entry.begin() + kDirEntryNameOffset + kDirEntryNameLength);
}

class DiskDirectoryWriter : public ::testing::Test {
 protected:
  ProgramFolder files;
};

TEST_F(DiskDirectoryWriter, OneFileGetsAClosedPrgEntry) {
  const BuildOutcome out = buildDisk(listOf({files.blocks("INTRO.PRG", 3)}), dirEntries());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  ASSERT_EQ(out.image.size(), kDiskImageSize);
  const DiskImage image = imageOf(out);
  const auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
  EXPECT_EQ(dir[0], 0x00);
  EXPECT_EQ(dir[1], 0xFF);
  const auto e = entryOf(image, 0);
  EXPECT_EQ(e[kDirEntryTypeOffset], kFileTypeClosedPrg);
  EXPECT_EQ(e[kDirEntryTrackOffset], 1);
  EXPECT_EQ(e[kDirEntrySectorOffset], 0);
  EXPECT_EQ(entryName(e), "INTRO.PRG\xA0\xA0\xA0\xA0\xA0\xA0\xA0");
  EXPECT_EQ(e[kDirEntryBlocksLowOffset], 3);
  EXPECT_EQ(e[kDirEntryBlocksHighOffset], 0);
  EXPECT_TRUE(std::all_of(e.begin() + 21, e.begin() + 30, [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(entryOf(image, 1)[kDirEntryTypeOffset], 0);
  EXPECT_EQ(freeCount(image, kDirectoryTrack), 17);
  EXPECT_EQ(freeCount(image, 1), 18);
  EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(files.path("INTRO.PRG")).bytes);
  // No start link, no 18/2 block; the include text area is emptied.
  EXPECT_TRUE(out.includeTextReplaced);
  EXPECT_TRUE(out.includeText.empty());
  EXPECT_TRUE(out.notices.empty());
}

TEST_F(DiskDirectoryWriter, NinthFileOpensTheNextDirectorySector) {
  std::vector<std::string> paths;
  for (int i = 0; i < 9; ++i) paths.push_back(files.program(test::numbered("F", i, ".PRG"), 10));
  const BuildOutcome out = buildDisk(listOf(paths), dirEntries());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  const auto first = image.sector(kDirectoryTrack, 1);
  EXPECT_EQ(first[0], 18);
  EXPECT_EQ(first[1], 4);
  const auto second = image.sector(kDirectoryTrack, 4);
  EXPECT_EQ(second[0], 0x00);
  EXPECT_EQ(second[1], 0xFF);
  EXPECT_EQ(second[kDirEntryTypeOffset], kFileTypeClosedPrg);
  EXPECT_EQ(entryName(entryOf(image, 8)).substr(0, 6), "F8.PRG");
  EXPECT_EQ(entryOf(image, 7)[kDirEntryTrackOffset], 1);
  // One block each: file 8 takes block 9, sector 17 of track 1 with the default interleave.
  EXPECT_EQ(entryOf(image, 8)[kDirEntryTrackOffset], 1);
  EXPECT_EQ(entryOf(image, 8)[kDirEntrySectorOffset], 17);
  EXPECT_EQ(freeCount(image, kDirectoryTrack), 16);
}

TEST_F(DiskDirectoryWriter, NamesAreCutToSixteenCapitals) {
  const BuildOutcome out = buildDisk(listOf({files.program("demo-part-number-one.prg", 100)}), dirEntries());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  EXPECT_EQ(entryName(entryOf(imageOf(out), 0)), "DEMO-PART-NUMBER");
}

TEST_F(DiskDirectoryWriter, LengthIsStoredLowByteFirst) {
  const std::string big = files.blocks("BIG.PRG", 300);
  const BuildOutcome out = buildDisk(listOf({big}), dirEntries());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  EXPECT_EQ(entryOf(image, 0)[kDirEntryBlocksLowOffset], 0x2C);
  EXPECT_EQ(entryOf(image, 0)[kDirEntryBlocksHighOffset], 0x01);
  EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(big).bytes);
}

TEST_F(DiskDirectoryWriter, MissingFileGetsNoEntryAndNoBlocks) {
  const std::string a = files.blocks("A.PRG", 2);
  const std::string c = files.blocks("C.PRG", 1);
  DiskSettings s = dirEntries();
  const BuildOutcome out = buildDisk(listOf({a, files.missing("B.PRG"), c}), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  EXPECT_EQ(entryName(entryOf(image, 0)).substr(0, 5), "A.PRG");
  EXPECT_EQ(entryName(entryOf(image, 1)).substr(0, 5), "C.PRG");
  EXPECT_EQ(entryOf(image, 2)[kDirEntryTypeOffset], 0);
  // C begins at block 3 (1/20 with the default interleave), right behind A.
  EXPECT_EQ(entryOf(image, 1)[kDirEntryTrackOffset], 1);
  EXPECT_EQ(entryOf(image, 1)[kDirEntrySectorOffset], 20);
  EXPECT_EQ(out.blockOwner[3], 2);
  EXPECT_EQ(out.blockOwner[4], -1);
}

TEST_F(DiskDirectoryWriter, StartFieldsFollowTheLastFileOnlyInLastFileMode) {
  const std::vector<std::string> paths = {files.blocks("A.PRG", 2), files.blocks("B.PRG", 1)};
  DiskSettings s = dirEntries();
  s.startLinkMode = StartLinkMode::LastFile;
  BuildOutcome out = buildDisk(listOf(paths), s);
  EXPECT_EQ(out.settings.track, 1);
  EXPECT_EQ(out.settings.sector, 20);
  EXPECT_EQ(out.selected, 1);
  // A missing last file still moves the fields to where it would have begun.
  out = buildDisk(listOf({paths[0], files.missing("GONE.PRG")}), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  EXPECT_EQ(out.settings.track, 1);
  EXPECT_EQ(out.settings.sector, 20);
  s.startLinkMode = StartLinkMode::FirstFile;
  s.track = 7;
  s.sector = 4;
  out = buildDisk(listOf(paths), s);
  EXPECT_EQ(out.settings.track, 7);
  EXPECT_EQ(out.settings.sector, 4);
}

TEST_F(DiskDirectoryWriter, HundredFortyFourFilesFillTrack18) {
  std::vector<std::string> paths;
  for (int i = 0; i < kMaxDirEntries; ++i) paths.push_back(files.program(test::numbered("F", i), 2));
  paths.push_back(files.missing("GONE"));  // takes no entry
  const BuildOutcome out = buildDisk(listOf(paths), dirEntries());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  EXPECT_EQ(freeCount(image, kDirectoryTrack), 0);
  const auto last = image.sector(kDirectoryTrack, 18);
  EXPECT_EQ(last[0], 0x00);
  EXPECT_EQ(last[1], 0xFF);
  EXPECT_EQ(image.sector(kDirectoryTrack, 15)[0], 18);
  EXPECT_EQ(image.sector(kDirectoryTrack, 15)[1], 18);
  EXPECT_EQ(entryName(entryOf(image, 143)).substr(0, 4), "F143");
  // The directory chain runs through track 18 in the directory order.
  std::vector<int> chain;
  for (int t = kDirectoryTrack, sec = kFirstDirectorySector; t != 0 && chain.size() < 20;) {
    chain.push_back(sec);
    const auto d = image.sector(t, sec);
    t = d[0];
    sec = d[1];
  }
  EXPECT_EQ(chain, std::vector<int>(kDirSectorOrder.begin(), kDirSectorOrder.end()));
}

TEST_F(DiskDirectoryWriter, HundredFortyFifthFileStopsTheBuild) {
  std::vector<std::string> paths;
  for (int i = 0; i <= kMaxDirEntries; ++i) paths.push_back(files.program(test::numbered("F", i), 2));
  const BuildOutcome out = buildDisk(listOf(paths), dirEntries());
  EXPECT_EQ(out.status, BuildOutcome::Status::DirectoryFull);
  EXPECT_EQ(out.message, "DIRECTORY FULL - TO MANY FILES !!!");
  EXPECT_TRUE(out.image.empty());
  EXPECT_FALSE(out.includeTextReplaced);
}

TEST_F(DiskDirectoryWriter, DiskFullWritesNothing) {
  const BuildOutcome out = buildDisk(listOf({files.blocks("A.PRG", 600), files.blocks("B.PRG", 65)}), dirEntries());
  EXPECT_EQ(out.status, BuildOutcome::Status::DiskFull);
  EXPECT_EQ(out.message, "DISK FULL - TO MANY DATA !!!");
  EXPECT_TRUE(out.image.empty());
  EXPECT_FALSE(out.includeTextReplaced);
}

}  // namespace
}  // namespace pw
