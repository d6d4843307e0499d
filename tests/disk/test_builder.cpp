#include <gtest/gtest.h>

#include <algorithm>

#include "chain_reader.h"
#include "disk/block_table.h"
#include "ui/window_plan.h"
#include "disk/directory_layout.h"
#include "disk/include_text.h"
#include "disk/loader_info_block.h"
#include "disk/template_copy.h"
#include "files/file_io.h"
#include "program_files.h"
#include "resources/templates.h"

namespace pw {
namespace {

using test::freeCount;
using test::imageOf;
using test::listOf;
using test::ProgramFolder;

DiskSettings trackmo(DirLoaderMode mode = DirLoaderMode::WithoutDirLoader,
                     StartLinkMode link = StartLinkMode::LastFile) {
  DiskSettings s;
  s.dirLoaderMode = mode;
  s.startLinkMode = link;
  return s;
}

std::span<const std::uint8_t> infoBlock(const DiskImage& image) { return image.sector(kDirectoryTrack, kLoaderInfoSector); }

std::pair<int, int> startLink(const DiskImage& image) {
  const auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
  return {dir[kStartLinkTrackOffset], dir[kStartLinkSectorOffset]};
}

class DiskBuilder : public ::testing::Test {
 protected:
  ProgramFolder files;
};

TEST_F(DiskBuilder, EmptyListGivesTemplateWithHeaderStartLinkAndEmptyInfoBlock) {
  const BuildOutcome out = buildDisk(FileList{}, trackmo(DirLoaderMode::DirLoaderV1));
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  // The tables are empty; bytes 250-255 mark the interleave.
  EXPECT_TRUE(std::all_of(infoBlock(image).begin(), infoBlock(image).begin() + kInfoMarkerOffset,
                          [](std::uint8_t b) { return b == 0; }));
  EXPECT_EQ(markedInterleave(infoBlock(image)), 10);
  EXPECT_FALSE(test::sectorFree(image, kDirectoryTrack, kLoaderInfoSector));
  EXPECT_EQ(freeCount(image, kDirectoryTrack), 5);
  EXPECT_EQ(startLink(image), (std::pair{1, 0}));
  EXPECT_TRUE(out.includeTextReplaced);
  EXPECT_EQ(out.includeText, includeText({}));
  // The text of an empty list: the fixed comment head and the five table
  // labels, and no variable.
  const std::vector<std::string> lines = splitLines(out.includeText);
  ASSERT_GE(lines.size(), 14u);
  EXPECT_EQ(lines[0], ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO");
  EXPECT_EQ(lines[10], ";YOU CAN USE THIS DATA FROM THIS FILE - OR FROM DISK TRACK 18 SECTOR 2");
  EXPECT_EQ(lines[13], "TBTRCK");
  for (const char* label : {"TBSECT", "TBLENBLCK", "TBLOWLDAD", "TBHILDAD"})
    EXPECT_EQ(std::count(lines.begin(), lines.end(), label), 1) << label;
  EXPECT_EQ(out.includeText.find("_FILE"), std::string::npos);
  EXPECT_EQ(out.selected, -1);
  EXPECT_FALSE(out.facts);
  EXPECT_EQ(std::count(out.blockOwner.begin() + 1, out.blockOwner.end(), -1), kDataBlockCount);
  // Everything else is the V1 template.
  const auto tmpl = findTemplate("diskd64");
  const int header = sectorOffset(kDirectoryTrack, kBamSector);
  const int info = sectorOffset(kDirectoryTrack, kLoaderInfoSector);
  for (int i = 0; i < static_cast<int>(kDiskImageSize); ++i) {
    if (i >= header && i < header + kSectorSize) continue;
    if (i >= info && i < info + kSectorSize) continue;
    ASSERT_EQ(out.image[static_cast<std::size_t>(i)], tmpl[static_cast<std::size_t>(i)]) << "offset " << i;
  }
}

TEST_F(DiskBuilder, TwoFilesOfThreeBlocksFollowTheDefaultInterleave) {
  const std::string a = files.blocks("A.PRG", 3, 0x0801);
  const std::string b = files.program("B.PRG", 3 * 254 - 100, 0xC000);
  const BuildOutcome out = buildDisk(listOf({a, b}), trackmo());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  // File A: 1/0 -> 1/10 -> 1/20, full last sector.
  EXPECT_EQ(image.sector(1, 0)[0], 1);
  EXPECT_EQ(image.sector(1, 0)[1], 10);
  EXPECT_EQ(image.sector(1, 10)[1], 20);
  EXPECT_EQ(image.sector(1, 20)[0], 0);
  EXPECT_EQ(image.sector(1, 20)[1], 255);
  // File B: 1/9 -> 1/19 -> 1/8.
  EXPECT_EQ(image.sector(1, 9)[1], 19);
  EXPECT_EQ(image.sector(1, 19)[1], 8);
  EXPECT_EQ(image.sector(1, 8)[0], 0);
  EXPECT_EQ(image.sector(1, 8)[1], (3 * 254 - 100) % 254 + 1);
  EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(a).bytes);
  EXPECT_EQ(test::readChain(image, 1, 9), readWholeFile(b).bytes);
  EXPECT_EQ(startLink(image), (std::pair{1, 9}));
  EXPECT_EQ(out.settings.track, 1);
  EXPECT_EQ(out.settings.sector, 9);
  const auto info = infoBlock(image);
  EXPECT_EQ(info[kInfoStartTrackTable + 0], 1);
  EXPECT_EQ(info[kInfoStartTrackTable + 1], 1);
  EXPECT_EQ(info[kInfoStartSectorTable + 0], 0);
  EXPECT_EQ(info[kInfoStartSectorTable + 1], 9);
  EXPECT_EQ(info[kInfoBlocksTable + 0], 3);
  EXPECT_EQ(info[kInfoBlocksTable + 1], 3);
  EXPECT_EQ(info[kInfoLoadLowTable + 1], 0x00);
  EXPECT_EQ(info[kInfoLoadHighTable + 1], 0xC0);
  EXPECT_EQ(info[kInfoLoadLowTable + 0], 0x01);
  EXPECT_EQ(info[kInfoLoadHighTable + 0], 0x08);
  EXPECT_EQ(info[kInfoStartTrackTable + 2], 0);
  EXPECT_EQ(freeCount(image, 1), 15);
  EXPECT_EQ(out.blockOwner[1], 0);
  EXPECT_EQ(out.blockOwner[4], 1);
  EXPECT_EQ(out.blockOwner[7], -1);
  // The selection ends on the last file, its facts shown.
  EXPECT_EQ(out.selected, 1);
  ASSERT_TRUE(out.facts);
  EXPECT_EQ(out.facts->loadAddress, 0xC000u);
  EXPECT_EQ(out.facts->bytes, 3 * 254 - 100);
}

// What the deterministic loader does: from the start track/sector and the
// block count of 18/2 alone, take consecutive block-table blocks.
std::vector<std::uint8_t> readByBlockTable(const DiskImage& image, const BlockTable& table, int track, int sector,
                                           int blocks) {
  int first = 0;
  for (int n = 1; n <= kDataBlockCount && first == 0; ++n)
    if (table.block(n).track == track && table.block(n).sector == sector) first = n;
  std::vector<std::uint8_t> out;
  for (int n = first; n < first + blocks; ++n) {
    const auto s = image.sector(table.block(n).track, table.block(n).sector);
    const int last = s[0] == 0 ? s[1] : 255;
    out.insert(out.end(), s.begin() + 2, s.begin() + last + 1);
  }
  return out;
}

TEST_F(DiskBuilder, EveryFileIsFoundFromItsStartAndLengthAlongTheBlockTable) {
  const std::vector<long long> sizes = {2, 254, 255, 5000, 21 * 254, 1, 150000, 777};  // up to track 35
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < sizes.size(); ++i)
    paths.push_back(sizes[i] == 1 ? files.missing("GONE") : files.program(test::numbered("F", static_cast<long long>(i)), sizes[i], 0x0400 + 0x100 * i));
  for (const char* interleave : {"$0a", "4", "1", "0", "21", "$13"}) {
    DiskSettings s = trackmo(DirLoaderMode::DirLoaderV1);
    s.interleave = interleave;
    const BuildOutcome out = buildDisk(listOf(paths), s);
    ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
    const DiskImage image = imageOf(out);
    const BlockTable table(readWindowInterleave(interleave).value);
    const auto info = infoBlock(image);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (sizes[i] == 1) continue;
      const auto blocks = static_cast<int>(blocksForSize(sizes[i]));
      EXPECT_EQ(info[kInfoBlocksTable + i], blocks % 256);
      const auto bytes = readByBlockTable(image, table, info[kInfoStartTrackTable + i], info[kInfoStartSectorTable + i],
                                          blocks);
      EXPECT_EQ(bytes, readWholeFile(paths[i]).bytes) << interleave << " file " << i;
      EXPECT_EQ(info[kInfoLoadHighTable + i], 0x04 + i) << interleave << " file " << i;
    }
  }
}

TEST_F(DiskBuilder, LastBlockLinkGivesTheLastUsedByte) {
  struct Case {
    long long bytes;
    int blocks;
    int lastLink;
  };
  for (const Case c : {Case{254, 1, 0xFF}, Case{2, 1, 0x03}, Case{255, 2, 0x02}, Case{508, 2, 0xFF}, Case{509, 3, 0x02}}) {
    const std::string p = files.program(test::numbered("F", c.bytes), c.bytes, 0x2000);
    const BuildOutcome out = buildDisk(listOf({p}), trackmo());
    ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
    const DiskImage image = imageOf(out);
    const BlockTable table(10);
    const auto last = image.sector(table.block(c.blocks).track, table.block(c.blocks).sector);
    EXPECT_EQ(last[0], 0) << c.bytes;
    EXPECT_EQ(last[1], c.lastLink) << c.bytes;
    EXPECT_EQ(infoBlock(image)[kInfoBlocksTable], c.blocks) << c.bytes;
    EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(p).bytes) << c.bytes;
  }
}

TEST_F(DiskBuilder, LoadAddressOnlyFileLeavesZerosBehindTheAddress) {
  const BuildOutcome out = buildDisk(listOf({files.program("ADDR.PRG", 2, 0x1234)}), trackmo());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  const auto s = image.sector(1, 0);
  EXPECT_EQ(s[0], 0x00);
  EXPECT_EQ(s[1], 0x03);
  EXPECT_EQ(s[2], 0x34);
  EXPECT_EQ(s[3], 0x12);
  EXPECT_TRUE(std::all_of(s.begin() + 4, s.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST_F(DiskBuilder, ExactlyFullDiskBuildsAndOneMoreBlockStops) {
  struct Case {
    std::vector<int> blocks;
    bool fits;
  };
  for (const Case& c : {Case{{600, 64}, true}, Case{{664}, true}, Case{{600, 65}, false}, Case{{601, 64}, false},
                        Case{{665}, false}, Case{{1, 600, 63, 1}, false}}) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.blocks.size(); ++i)
      paths.push_back(files.blocks(test::numbered(test::numbered("P", static_cast<long long>(i), "_"), c.blocks[i]), c.blocks[i]));
    const BuildOutcome out = buildDisk(listOf(paths), trackmo(DirLoaderMode::DirLoaderV2));
    if (c.fits) {
      ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
      const DiskImage image = imageOf(out);
      for (int t = 1; t <= kTrackCount; ++t)
        if (t != kDirectoryTrack) {
        EXPECT_EQ(freeCount(image, t), 0) << "track " << t;
      }
      EXPECT_EQ(std::count(out.blockOwner.begin() + 1, out.blockOwner.end(), -1), 0);
      EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(paths[0]).bytes);
    } else {
      EXPECT_EQ(out.status, BuildOutcome::Status::DiskFull);
      EXPECT_EQ(out.message, "DISK FULL - TO MANY DATA !!!");
      // The last file was reached: the fields show where it would have begun.
      int lastStart = 1;
      for (std::size_t i = 0; i + 1 < c.blocks.size(); ++i) lastStart += c.blocks[i];
      const BlockEntry expected = lastStart <= kDataBlockCount ? BlockTable(10).block(lastStart) : BlockEntry{};
      EXPECT_EQ(out.settings.track, expected.track);
      EXPECT_EQ(out.settings.sector, expected.sector);
      EXPECT_EQ(out.selected, static_cast<int>(c.blocks.size()) - 1);
      EXPECT_TRUE(out.image.empty());
      EXPECT_FALSE(out.includeTextReplaced);
      EXPECT_TRUE(out.includeText.empty());
    }
  }
}

TEST_F(DiskBuilder, FileLargerThanTheDiskIsRefusedAsDiskFull) {
  for (DirLoaderMode mode : {DirLoaderMode::DirLoaderV1, DirLoaderMode::DirEntries}) {
    const BuildOutcome out =
        buildDisk(listOf({files.blocks("A.PRG", 2, 0x0801), files.program("HUGE.PRG", 200000, 0xC000)}), trackmo(mode));
    EXPECT_EQ(out.status, BuildOutcome::Status::DiskFull);
    EXPECT_EQ(out.message, "DISK FULL - TO MANY DATA !!!");
    EXPECT_EQ(out.selected, 1);
    // The selection stands on the huge file, so the facts area shows it, not A.PRG.
    ASSERT_TRUE(out.facts);
    EXPECT_EQ(out.facts->bytes, 200000);
    EXPECT_EQ(out.facts->blocks, 788);
    EXPECT_EQ(out.facts->loadAddress, 0xC000u);
    EXPECT_TRUE(out.image.empty());
  }
}

TEST_F(DiskBuilder, ThreeHundredBlockFileIsStoredWholeWithItsLengthModulo256) {
  const std::string big = files.blocks("BIG.PRG", 300);
  const BuildOutcome out = buildDisk(listOf({big}), trackmo());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  EXPECT_EQ(infoBlock(image)[kInfoBlocksTable], 44);
  EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(big).bytes);
  EXPECT_NE(out.includeText.find("LENBLK_FILE0 = 44   ;"), std::string::npos);
  EXPECT_NE(out.includeText.find(";        .BYTE 44   ; LENGTH BLOCKS OF FILE : BIG.PRG"), std::string::npos);
}

TEST_F(DiskBuilder, OtherTrackSectorWritesTheFieldsWhateverTheList) {
  DiskSettings s = trackmo(DirLoaderMode::DirLoaderV1, StartLinkMode::OtherTrackSector);
  s.track = 5;
  s.sector = 3;
  for (const FileList& list : {FileList{}, listOf({files.blocks("A", 4), files.blocks("B", 2)})}) {
    const BuildOutcome out = buildDisk(list, s);
    ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
    EXPECT_EQ(startLink(imageOf(out)), (std::pair{5, 3}));
    EXPECT_EQ(out.settings.track, 5);
    EXPECT_EQ(out.settings.sector, 3);
  }
}

TEST_F(DiskBuilder, FirstFileLinksBlockOneAlsoWhenTheFirstFileIsMissing) {
  DiskSettings s = trackmo(DirLoaderMode::DirLoaderV1, StartLinkMode::FirstFile);
  s.track = 9;
  s.sector = 9;
  const std::string b = files.blocks("B.PRG", 2, 0x4000);
  const BuildOutcome out = buildDisk(listOf({files.missing("A.PRG"), b}), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskImage image = imageOf(out);
  EXPECT_EQ(startLink(image), (std::pair{1, 0}));
  EXPECT_EQ(out.settings.track, 1);
  EXPECT_EQ(out.settings.sector, 0);
  // The missing file: no blocks, start where B begins, length and address 0.
  const auto info = infoBlock(image);
  EXPECT_EQ(info[kInfoStartTrackTable + 0], 1);
  EXPECT_EQ(info[kInfoStartSectorTable + 0], 0);
  EXPECT_EQ(info[kInfoBlocksTable + 0], 0);
  EXPECT_EQ(info[kInfoLoadLowTable + 0], 0);
  EXPECT_EQ(info[kInfoLoadHighTable + 0], 0);
  EXPECT_EQ(info[kInfoStartSectorTable + 1], 0);
  EXPECT_EQ(info[kInfoBlocksTable + 1], 2);
  EXPECT_EQ(test::readChain(image, 1, 0), readWholeFile(b).bytes);
  EXPECT_NE(out.includeText.find("LDADR_FILE0 = $0000  ; A.PRG"), std::string::npos);
  EXPECT_NE(out.includeText.find("LENBLK_FILE0 = 0   ; LENGTH BLOCKS OF FILE : A.PRG"), std::string::npos);

  // The fields are set before the first file is taken, so a build that stops
  // on a full disk shows 1/0 as well.
  const BuildOutcome full = buildDisk(listOf({b, files.blocks("HUGE.PRG", 700)}), s);
  EXPECT_EQ(full.status, BuildOutcome::Status::DiskFull);
  EXPECT_EQ(full.settings.track, 1);
  EXPECT_EQ(full.settings.sector, 0);
}

TEST_F(DiskBuilder, MissingFileDoesNotCountTowardsTheDiskFullTest) {
  // The facts of the previous file must not stand in for the missing one.
  const BuildOutcome out =
      buildDisk(listOf({files.blocks("A", 400), files.missing("GONE"), files.blocks("C", 264)}), trackmo());
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  EXPECT_EQ(infoBlock(imageOf(out))[kInfoBlocksTable + 1], 0);
}

TEST_F(DiskBuilder, MissingLastFileLinksWhereItWouldHaveBegun) {
  struct Case {
    int blocksBefore;
    int track, sector;  // block blocksBefore + 1, or nowhere behind a full disk
  };
  for (const Case c : {Case{2, 1, 20}, Case{21, 2, 0}, Case{664, 0, 0}}) {
    const std::vector<std::string> paths = {files.blocks(test::numbered("A", c.blocksBefore), c.blocksBefore),
                                            files.missing("GONE")};
    const BuildOutcome out = buildDisk(listOf(paths), trackmo());
    ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
    EXPECT_EQ(out.selected, 1);
    EXPECT_EQ(out.settings.track, c.track) << c.blocksBefore;
    EXPECT_EQ(out.settings.sector, c.sector) << c.blocksBefore;
    const DiskImage image = imageOf(out);
    EXPECT_EQ(startLink(image), (std::pair{c.track, c.sector})) << c.blocksBefore;
    EXPECT_EQ(infoBlock(image)[kInfoStartTrackTable + 1], c.track) << c.blocksBefore;
    EXPECT_EQ(infoBlock(image)[kInfoStartSectorTable + 1], c.sector) << c.blocksBefore;
  }
}

TEST_F(DiskBuilder, UnreadableOrShortFileStopsWithItsName) {
  for (const std::vector<std::uint8_t>& bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x01}}) {
    const std::string shortFile = files.raw(test::numbered("SHORT", static_cast<long long>(bytes.size())), bytes);
    for (DirLoaderMode mode : {DirLoaderMode::DirLoaderV1, DirLoaderMode::DirEntries}) {
      const BuildOutcome out = buildDisk(listOf({files.blocks("A", 2), shortFile}), trackmo(mode));
      EXPECT_EQ(out.status, BuildOutcome::Status::ReadError);
      EXPECT_NE(out.message.find(shortFile), std::string::npos) << out.message;
      EXPECT_TRUE(out.image.empty());
      EXPECT_FALSE(out.includeTextReplaced);
      EXPECT_EQ(out.selected, 1);
    }
  }
}

TEST_F(DiskBuilder, MoreThanFiftyFilesBuildWithANotice) {
  std::vector<std::string> paths;
  for (int i = 0; i < 52; ++i) paths.push_back(files.program(test::numbered("F", i), 10, 0x1000 + i));
  const BuildOutcome out = buildDisk(listOf(paths), trackmo(DirLoaderMode::DirLoaderV1));
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  ASSERT_EQ(out.notices.size(), 1u);
  EXPECT_EQ(out.notices[0], "MORE THAN 50 FILES - ONLY 50 FIT IN TRACK 18 SECTOR 2 !!!");
  const DiskImage image = imageOf(out);
  const auto info = infoBlock(image);
  const BlockTable table(10);
  for (int i = 0; i < kLoaderInfoFiles; ++i) {
    EXPECT_EQ(info[static_cast<std::size_t>(kInfoStartTrackTable + i)], table.block(i + 1).track) << i;
    EXPECT_EQ(info[static_cast<std::size_t>(kInfoStartSectorTable + i)], table.block(i + 1).sector) << i;
    EXPECT_EQ(info[static_cast<std::size_t>(kInfoLoadLowTable + i)], i) << i;
  }
  EXPECT_EQ(markedInterleave(info), 10) << "bytes 250-255 keep the interleave marker";
  EXPECT_NE(out.includeText.find("STARTTRCK_FILE51 = $03  ; F51"), std::string::npos);
  EXPECT_NE(out.includeText.find("LDADR_FILE51 = $1033  ; F51"), std::string::npos);

  paths.resize(50);
  EXPECT_TRUE(buildDisk(listOf(paths), trackmo(DirLoaderMode::DirLoaderV1)).notices.empty());
}

// Bytes 250-255 of 18/2 mark the interleave the disk was built with, in every
// mode that writes 18/2, whatever the tables hold; a directory-only disk has no
// 18/2 table and no marker.
TEST_F(DiskBuilder, EveryLoaderModeMarksTheInterleaveIn18_2) {
  const std::string a = files.blocks("A.PRG", 1, 0x0801), b = files.blocks("B.PRG", 30, 0x2000);
  struct Case {
    DirLoaderMode mode;
    const char* interleave;
    std::optional<int> marked;
  };
  for (const Case& c : {Case{DirLoaderMode::WithoutDirLoader, "4", 4}, Case{DirLoaderMode::DirLoaderV1, "$15", 21},
                        Case{DirLoaderMode::DirLoaderV2, "1", 1}, Case{DirLoaderMode::WithoutDirLoader, "$0a", 10},
                        Case{DirLoaderMode::DirEntries, "4", std::nullopt}}) {
    SCOPED_TRACE(std::string(c.interleave) + " mode " + std::to_string(static_cast<int>(c.mode)));
    DiskSettings settings = trackmo(c.mode);
    settings.interleave = c.interleave;
    const BuildOutcome out = buildDisk(listOf({a, b}), settings);
    ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
    const DiskImage image = imageOf(out);  // the table is a view into it
    const auto info = infoBlock(image);
    EXPECT_EQ(markedInterleave(info), c.marked);
    if (c.marked) {
      EXPECT_EQ(std::string(info.begin() + kInfoMarkerOffset, info.begin() + kInfoInterleaveOffset), "PWIL=");
      EXPECT_EQ(info[kInfoBlocksTable], 1) << "the tables beside the marker";
      EXPECT_EQ(info[kInfoBlocksTable + 1], 30);
      EXPECT_EQ(info[kInfoLoadHighTable + 1], 0x20);
    }
  }
}

TEST_F(DiskBuilder, SettingsReadBackUpperCasedAndNormalised) {
  DiskSettings s = trackmo(DirLoaderMode::DirLoaderV2);
  s.diskName = "my demo";
  s.diskId = "ab 2a";
  s.interleave = "abc";
  const BuildOutcome out = buildDisk(listOf({files.blocks("A", 2)}), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  EXPECT_EQ(out.settings.diskName, "MY DEMO");
  EXPECT_EQ(out.settings.diskId, "AB 2A");
  EXPECT_EQ(out.settings.interleave, "$08");
  const DiskImage image = imageOf(out);
  const auto bam = image.sector(kDirectoryTrack, kBamSector);
  EXPECT_EQ(std::string(bam.begin() + kDiskNameOffset, bam.begin() + kDiskNameOffset + 7), "MY DEMO");
  // Interleave 8: the second block is 1/8.
  EXPECT_EQ(image.sector(1, 0)[1], 8);
}

TEST_F(DiskBuilder, EveryModeKeepsTheTemplateDirectoryEntries) {
  for (DirLoaderMode mode : {DirLoaderMode::DirLoaderV1, DirLoaderMode::DirLoaderV2, DirLoaderMode::WithoutDirLoader}) {
    const BuildOutcome out = buildDisk(listOf({files.blocks("A", 2)}), trackmo(mode));
    ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
    const auto tmpl = DiskImage(findTemplate(templateNameFor(mode)));
    const DiskImage image = imageOf(out);
    const auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
    const auto expected = tmpl.sector(kDirectoryTrack, kFirstDirectorySector);
    for (int i = 0; i < kSectorSize; ++i) {
      if (i == kStartLinkTrackOffset || i == kStartLinkSectorOffset) continue;
      EXPECT_EQ(dir[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]) << templateNameFor(mode) << " " << i;
    }
  }
}

}  // namespace
}  // namespace pw
