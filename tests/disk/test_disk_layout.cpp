// The core on plans made in memory: no file is read or written here, so what
// the layout and the image hold follows from the plan alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/hex.h"
#include "disk/bam.h"
#include "disk/builder.h"
#include "disk/directory_layout.h"
#include "disk/disk_layout.h"
#include "disk/image_info.h"
#include "disk/loader_info_block.h"

namespace pw {
namespace {

PlannedFile ready(const std::string& name, int blocks, unsigned load = 0x0801) {
  PlannedFile f;
  f.state = PlannedFile::State::Ready;
  f.name = name;
  f.path = "/nowhere/" + name;  // never opened
  const long long bytes = 254LL * blocks;
  f.bytes.assign(static_cast<std::size_t>(bytes), std::uint8_t{0x5A});
  f.bytes[0] = static_cast<std::uint8_t>(load & 0xFF);
  f.bytes[1] = static_cast<std::uint8_t>(load >> 8);
  f.facts = factsFor(bytes, load);
  return f;
}

PlannedFile missing(const std::string& name) {
  PlannedFile f;
  f.name = name;
  return f;
}

DiskPlan planOf(std::vector<PlannedFile> files, DirLoaderMode mode = DirLoaderMode::WithoutDirLoader,
                int interleave = 10) {
  DiskPlan plan;
  plan.files = std::move(files);
  plan.mode = mode;
  plan.interleave = *Interleave::of(interleave);
  return plan;
}

TEST(DiskInterleave, OnlyOneToTwentyOneIsAnInterleave) {
  for (const long long v : {0LL, -1LL, 22LL, 255LL}) EXPECT_FALSE(Interleave::of(v)) << v;
  for (int v = Interleave::kMin; v <= Interleave::kMax; ++v) EXPECT_EQ(Interleave::of(v)->value(), v);
  EXPECT_EQ(Interleave::standard().value(), 10);
}

TEST(DiskLayoutOfAPlan, FilesTakeConsecutiveBlocksAndAMissingOneTakesNone) {
  const DiskPlan plan = planOf({ready("A", 3), missing("GONE"), ready("B", 2)}, DirLoaderMode::WithoutDirLoader, 4);
  const DiskLayout layout = layOutDisk(plan);
  ASSERT_TRUE(layout.complete());
  ASSERT_EQ(layout.files.size(), 3u);
  EXPECT_EQ(layout.files[0].firstBlock, 1);
  EXPECT_EQ(layout.files[0].blocks, 3);
  EXPECT_EQ(layout.files[1].firstBlock, 4);  // where the next one begins
  EXPECT_EQ(layout.files[1].blocks, 0);
  EXPECT_EQ(layout.files[2].firstBlock, 4);
  int owned = 0;
  for (int b = 1; b <= kDataBlockCount; ++b) {
    const int owner = layout.blockOwner[static_cast<std::size_t>(b)];
    if (owner < 0) continue;
    ++owned;
    EXPECT_EQ(owner, b <= 3 ? 0 : 2) << b;
  }
  EXPECT_EQ(owned, 5);
  EXPECT_EQ(layout.table.interleave(), 4);
  // Interleave 4: blocks 1, 4 are 1/0 and 1/12; the last file starts at block 4.
  ASSERT_TRUE(layout.startLink);
  EXPECT_EQ(layout.startLink->track, 1);
  EXPECT_EQ(layout.startLink->sector, 12);
}

TEST(DiskLayoutOfAPlan, StartLinkFollowsTheMode) {
  DiskPlan plan = planOf({ready("A", 2), ready("B", 1)});
  plan.start.mode = StartLinkMode::FirstFile;
  EXPECT_EQ(layOutDisk(plan).startLink->sector, 0);
  plan.start = StartLink{StartLinkMode::OtherTrackSector, 5, 3};
  EXPECT_EQ(layOutDisk(plan).startLink->track, 5);
  EXPECT_EQ(layOutDisk(plan).startLink->sector, 3);
  // Following the last file with no file keeps the plan's own sector.
  DiskPlan empty = planOf({});
  empty.start = StartLink{StartLinkMode::LastFile, 7, 2};
  EXPECT_EQ(layOutDisk(empty).startLink->track, 7);
}

TEST(DiskLayoutOfAPlan, StopsAtTheFirstFileThatCannotGoOnTheDisk) {
  PlannedFile bad = missing("BAD");
  bad.state = PlannedFile::State::Unreadable;
  bad.error = "Read error in file \"BAD\"";
  const struct {
    std::vector<PlannedFile> files;
    DiskLayout::Stop stop;
    int at;
  } cases[] = {
      {{ready("A", 600), ready("B", 64), ready("C", 1)}, DiskLayout::Stop::DiskFull, 2},
      {{ready("A", 664), missing("M"), ready("B", 1)}, DiskLayout::Stop::DiskFull, 2},
      {{ready("A", 1), bad, ready("B", 700)}, DiskLayout::Stop::Unreadable, 1},
      {{ready("A", 700), bad}, DiskLayout::Stop::DiskFull, 0},  // the earlier problem counts
  };
  for (const auto& c : cases) {
    const DiskLayout layout = layOutDisk(planOf(c.files));
    EXPECT_EQ(layout.stop, c.stop);
    EXPECT_EQ(layout.stoppedAt, c.at);
  }
  // The start link follows the last file also when that one does not fit.
  const DiskLayout full = layOutDisk(planOf({ready("A", 660), ready("B", 10)}));
  EXPECT_EQ(full.stop, DiskLayout::Stop::DiskFull);
  ASSERT_TRUE(full.startLink);
  EXPECT_EQ(full.startLink->track, full.table.block(661).track);
}

TEST(DiskLayoutOfAPlan, DirectoryEntriesCountOnlyFilesThatAreThere) {
  std::vector<PlannedFile> files(kMaxDirEntries, ready("F", 1));
  files.push_back(missing("GONE"));
  EXPECT_TRUE(layOutDisk(planOf(files, DirLoaderMode::DirEntries)).complete());
  files.push_back(ready("ONE MORE", 1));
  EXPECT_EQ(layOutDisk(planOf(files, DirLoaderMode::DirEntries)).stop, DiskLayout::Stop::DirectoryFull);
  EXPECT_TRUE(layOutDisk(planOf(files, DirLoaderMode::WithoutDirLoader)).complete());
}

TEST(DiskBuildOfAPlan, RendersTheLaidOutBlocksTheInfoBlockAndTheIncludeText) {
  DiskPlan plan = planOf({ready("INTRO", 2, 0x0801), missing("GONE"), ready("PART", 1, 0x2000)});
  plan.diskName = "demo";
  const DiskBuild build = buildDisk(plan);
  ASSERT_EQ(build.status, DiskBuild::Status::Built) << build.message;
  EXPECT_EQ(build.diskName, "DEMO");
  DiskImage image(build.image);
  const BlockTable& t = build.layout.table;
  // Block 1 links to block 2, the file's last block ends the chain.
  EXPECT_EQ(image.sector(t.block(1).track, t.block(1).sector)[0], t.block(2).track);
  EXPECT_EQ(image.sector(t.block(1).track, t.block(1).sector)[1], t.block(2).sector);
  EXPECT_EQ(image.sector(t.block(2).track, t.block(2).sector)[0], 0);
  EXPECT_TRUE(sectorUsed(image, t.block(3).track, t.block(3).sector));
  EXPECT_FALSE(sectorUsed(image, t.block(4).track, t.block(4).sector));
  // Entry 1 starts the last file; 18/2 and the include text list all three.
  const auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
  EXPECT_EQ(dir[kStartLinkTrackOffset], t.block(3).track);
  EXPECT_EQ(dir[kStartLinkSectorOffset], t.block(3).sector);
  ASSERT_EQ(build.includeFiles.size(), 3u);
  EXPECT_EQ(build.includeFiles[1].name, "GONE");
  EXPECT_EQ(build.includeFiles[1].facts.blocks, 0);
  EXPECT_EQ(build.includeFiles[2].facts.loadAddress, 0x2000);
  EXPECT_EQ(build.includeText, includeText(build.includeFiles));
}

TEST(DiskBuildOfAPlan, StopsWithTheMessageOfTheStop) {
  PlannedFile bad = missing("BAD");
  bad.state = PlannedFile::State::Unreadable;
  bad.error = "Read error in file \"BAD\": it is shorter than its two load-address bytes.";
  const DiskBuild unreadable = buildDisk(planOf({ready("A", 1), bad}));
  EXPECT_EQ(unreadable.status, DiskBuild::Status::ReadError);
  EXPECT_EQ(unreadable.message, bad.error);
  EXPECT_TRUE(unreadable.image.empty());
  const DiskBuild full = buildDisk(planOf({ready("A", 665)}));
  EXPECT_EQ(full.status, DiskBuild::Status::DiskFull);
  EXPECT_EQ(full.message, kDiskFullMessage);
  EXPECT_TRUE(full.image.empty());
  const DiskBuild noTemplate =
      buildDisk(planOf({ready("A", 1)}), [](std::string_view) { return std::span<const std::uint8_t>(); });
  EXPECT_EQ(noTemplate.status, DiskBuild::Status::TemplateMissing);
}

// A file marked for a new track starts at sector 0 of the next track; the
// rest of the track before it stays free. One already at sector 0 stays.
TEST(DiskLayoutOfAPlan, ANewTrackFileStartsAtSectorZeroOfTheNextTrack) {
  PlannedFile second = ready("B", 2);
  second.newTrack = true;
  const DiskPlan plan = planOf({ready("A", 3), second, ready("C", 1)});
  const DiskLayout layout = layOutDisk(plan);
  ASSERT_TRUE(layout.complete());
  const BlockEntry start = layout.entry(layout.files[1].firstBlock);
  EXPECT_EQ(start.track, 2);
  EXPECT_EQ(start.sector, 0);
  EXPECT_EQ(layout.files[1].firstBlock, 22);  // track 1 has 21 blocks
  EXPECT_EQ(layout.files[2].firstBlock, 24);
  for (int b = 4; b <= 21; ++b) EXPECT_EQ(layout.blockOwner[static_cast<std::size_t>(b)], -1) << b;

  PlannedFile atZero = ready("D", 1);
  atZero.newTrack = true;
  const DiskLayout already = layOutDisk(planOf({ready("A", 21), atZero}));
  EXPECT_EQ(already.files[1].firstBlock, 22);
  const DiskBuild built = buildDisk(plan);
  ASSERT_EQ(built.status, DiskBuild::Status::Built);
  EXPECT_EQ(built.includeFiles[1].facts.track, 2);
  EXPECT_EQ(built.includeFiles[1].facts.sector, 0);
}

// A labelled file is named in the include text by its label too, with the
// values of its FILEn names; files without a label add nothing.
TEST(DiskBuildOfAPlan, LabelsNameTheirFilesInTheIncludeText) {
  PlannedFile boot = ready("BOOT.PRG", 2, 0x0801);
  boot.label = "BOOT";
  PlannedFile part = ready("PART.PRG", 3, 0x2000);
  part.label = "Part1";
  const DiskBuild build = buildDisk(planOf({boot, ready("PLAIN", 1), part}));
  ASSERT_EQ(build.status, DiskBuild::Status::Built);
  const auto lines = includeTextLines(build.includeFiles);
  auto has = [&](const std::string& start) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
  };
  const LoaderInfoEntry p = build.includeFiles[2].facts;
  EXPECT_TRUE(has("STARTTRCK_Part1 = " + dollarHex(p.track, 2)));
  EXPECT_TRUE(has("STARTSECT_Part1 = " + dollarHex(p.sector, 2)));
  EXPECT_TRUE(has("LDADR_Part1 = $2000"));
  EXPECT_TRUE(has("LENBLK_Part1 = 3"));
  EXPECT_TRUE(has("STARTSECT_BOOT = $00"));
  EXPECT_TRUE(has("LDADR_FILE2 = $2000"));  // the index names stay
  for (const auto& l : lines) EXPECT_EQ(l.find("_PLAIN"), std::string::npos) << l;
}

std::vector<std::uint8_t> artOf(const std::string& text) { return {text.begin(), text.end()}; }

// Directory art: DEL entries of 0 blocks in the order given, above and below
// the files of a directory-entries disk, below the template's entries without
// a loader; the listing and the BAM stay sound.
TEST(DiskBuildOfAPlan, DirectoryArtListsItsLinesAroundThePrograms) {
  DiskPlan plan = planOf({ready("INTRO", 2), missing("GONE"), ready("PART", 1)}, DirLoaderMode::DirEntries);
  plan.dirArtAbove = {artOf("----------------"), {0xA0, 0x41, 0xA0}};
  for (int i = 0; i < 6; ++i) plan.dirArtBelow.push_back(artOf("LINE " + std::to_string(i)));
  const DiskBuild build = buildDisk(plan);
  ASSERT_EQ(build.status, DiskBuild::Status::Built) << build.message;
  const DiskInfo info = inspectDisk(DiskImage(build.image));
  EXPECT_TRUE(info.consistent());
  ASSERT_EQ(info.directory.size(), 10u);  // 2 + 2 files + 6: two directory sectors
  const std::vector<std::string> types = {"DEL", "DEL", "PRG", "PRG", "DEL", "DEL", "DEL", "DEL", "DEL", "DEL"};
  for (std::size_t i = 0; i < types.size(); ++i) {
    EXPECT_EQ(info.directory[i].typeName, types[i]) << i;
    if (types[i] == "DEL") EXPECT_EQ(info.directory[i].blocks, 0) << i;
  }
  EXPECT_EQ(info.directory[0].name, "----------------");
  EXPECT_EQ(info.directory[3].name, "PART");
  EXPECT_EQ(info.directory[9].name, "LINE 5");
  DiskImage image(build.image);
  const auto dir = image.sector(kDirectoryTrack, kFirstDirectorySector);
  EXPECT_EQ(dir[kDirEntrySize + kDirEntryNameOffset], 0xA0);  // the codes as given
  EXPECT_EQ(dir[kDirEntrySize + kDirEntryNameOffset + 1], 0x41);

  DiskPlan none = planOf({ready("A", 1)}, DirLoaderMode::WithoutDirLoader);
  none.dirArtAbove = {artOf("MY DEMO")};
  none.dirArtBelow = {artOf("2027")};
  const DiskBuild plain = buildDisk(none);
  ASSERT_EQ(plain.status, DiskBuild::Status::Built);
  const DiskInfo noneInfo = inspectDisk(DiskImage(plain.image));
  EXPECT_TRUE(noneInfo.consistent());
  ASSERT_EQ(noneInfo.directory.size(), static_cast<std::size_t>(kTemplateDirEntries) + 2);
  EXPECT_EQ(noneInfo.directory[1].typeName, "PRG");  // the template's start entry stays entry 1
  EXPECT_EQ(noneInfo.directory[3].name, "MY DEMO");
  EXPECT_EQ(noneInfo.directory[4].name, "2027");

  // Art counts against the 144 entries.
  DiskPlan full = planOf({ready("A", 1)}, DirLoaderMode::DirEntries);
  full.dirArtBelow.assign(kMaxDirEntries, artOf("X"));
  EXPECT_EQ(buildDisk(full).status, DiskBuild::Status::DirectoryFull);
  full.dirArtBelow.pop_back();
  EXPECT_EQ(buildDisk(full).status, DiskBuild::Status::Built);
}

}  // namespace
}  // namespace pw
