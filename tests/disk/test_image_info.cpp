// Reading built disks back: every disk the builder writes is consistent, and
// each kind of damage a demo's disk can suffer (a BAM that frees a used
// sector, chains that run into each other or loop, a trackmo file that leaves
// the block order the drive code follows) is found, naming file and sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "disk/bam.h"
#include "disk/block_table.h"
#include "disk/image_info.h"
#include "disk/loader_info_block.h"
#include "program_files.h"

namespace pw {
namespace {

using test::imageOf;
using test::listOf;
using test::ProgramFolder;

std::string findingsText(const DiskInfo& info) {
  std::string s;
  for (const auto& f : info.findings) s += f.file + " @" + sectorText(f.at) + ": " + f.text + "\n";
  return s;
}

struct BuildCase {
  const char* label;
  DirLoaderMode mode;
  StartLinkMode start;
  const char* interleave;
};

void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.label; }

class ImageInfoOfOurDisks : public ::testing::TestWithParam<BuildCase> {};

// Files of every shape: one block, a block's worth exactly, crossing track
// 17 to 19, more than 255 blocks, a missing one, and more than fit in 18/2.
TEST_P(ImageInfoOfOurDisks, EveryDiskTheBuilderWritesIsConsistent) {
  ProgramFolder dir;
  std::vector<std::string> paths{dir.blocks("EXACT.PRG", 4, 0x1000), dir.program("ONE.PRG", 100),
                                 dir.missing("GONE.PRG"),               dir.blocks("BIG.PRG", 300, 0x2000),
                                 dir.program("ODD.PRG", 9999, 0xC000)};
  for (int i = 0; i < 52; ++i) paths.push_back(dir.program(test::numbered("F", i, ".PRG"), 300 + 40 * i, 0x4000));
  DiskSettings s;
  s.dirLoaderMode = GetParam().mode;
  s.startLinkMode = GetParam().start;
  s.interleave = GetParam().interleave;
  s.track = 1;
  s.sector = 0;
  const BuildOutcome out = buildDisk(listOf(paths), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  const DiskInfo info = inspectDisk(imageOf(out));
  EXPECT_TRUE(info.consistent()) << findingsText(info);
  EXPECT_EQ(info.name, "PLATTERWRIGHT");
  EXPECT_EQ(info.id, "V1.2!");

  const bool loaderMode = GetParam().mode != DirLoaderMode::DirEntries;
  EXPECT_EQ(info.hasLoaderTable, loaderMode);
  if (loaderMode) {
    ASSERT_EQ(info.loaderTable.size(), 50u);
    EXPECT_EQ(info.loaderTable[3].blocks, 300 % 256);
    EXPECT_EQ(info.loaderTable[3].loadAddress, 0x2000u);
    ASSERT_TRUE(info.interleave);
    EXPECT_EQ(*info.interleave, readWindowInterleave(GetParam().interleave).value);
    EXPECT_TRUE(info.interleaveMarked) << "18/2 marks the interleave";
  } else {
    // One entry per file that exists, eight to a directory sector.
    EXPECT_EQ(info.directory.size(), paths.size() - 1);
    EXPECT_EQ(info.directorySectors.size(), (paths.size() - 1 + 7) / 8);
  }
  // The free blocks are those the files leave.
  int used = 0;
  for (int b = 1; b <= kDataBlockCount; ++b) used += out.blockOwner[static_cast<std::size_t>(b)] >= 0 ? 1 : 0;
  EXPECT_EQ(info.blocksFree, kDataBlockCount - used);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ImageInfoOfOurDisks,
    ::testing::Values(BuildCase{"DirEntries", DirLoaderMode::DirEntries, StartLinkMode::LastFile, "$0a"},
                      BuildCase{"DirEntriesIl1", DirLoaderMode::DirEntries, StartLinkMode::FirstFile, "1"},
                      BuildCase{"NoDirLoaderFirst", DirLoaderMode::WithoutDirLoader, StartLinkMode::FirstFile, "$0a"},
                      BuildCase{"NoDirLoaderLastIl4", DirLoaderMode::WithoutDirLoader, StartLinkMode::LastFile, "4"},
                      BuildCase{"V1Last", DirLoaderMode::DirLoaderV1, StartLinkMode::LastFile, "$0a"},
                      BuildCase{"V1Il8", DirLoaderMode::DirLoaderV1, StartLinkMode::FirstFile, "8"},
                      BuildCase{"V2First", DirLoaderMode::DirLoaderV2, StartLinkMode::FirstFile, "$0a"},
                      BuildCase{"V2Il17", DirLoaderMode::DirLoaderV2, StartLinkMode::LastFile, "17"},
                      // 21 links 1/0 to 1/1 as 1 does; the files beyond track 17 tell them apart.
                      BuildCase{"V1Il21", DirLoaderMode::DirLoaderV1, StartLinkMode::FirstFile, "21"},
                      BuildCase{"NoDirLoaderIl21", DirLoaderMode::WithoutDirLoader, StartLinkMode::LastFile, "21"},
                      BuildCase{"V2Il1", DirLoaderMode::DirLoaderV2, StartLinkMode::FirstFile, "1"},
                      BuildCase{"NoDirLoaderIl20", DirLoaderMode::WithoutDirLoader, StartLinkMode::FirstFile, "20"},
                      BuildCase{"V2StartAt1_0", DirLoaderMode::DirLoaderV2, StartLinkMode::OtherTrackSector, "$0a"}),
    [](const ::testing::TestParamInfo<BuildCase>& info) { return std::string(info.param.label); });

// A trackmo disk of three files laid out with the default interleave, to be damaged.
class ImageInfoFindings : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> paths{dir.blocks("A.PRG", 30), dir.blocks("B.PRG", 10, 0x2000),
                                         dir.blocks("C.PRG", 5, 0x4000)};
    DiskSettings s;
    s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
    s.startLinkMode = StartLinkMode::FirstFile;
    const BuildOutcome out = buildDisk(listOf(paths), s);
    ASSERT_EQ(out.status, BuildOutcome::Status::Built);
    image = imageOf(out);
    const DiskInfo info = inspectDisk(image);
    ASSERT_TRUE(info.consistent()) << findingsText(info);
    for (int f = 0; f < 3; ++f) chains.push_back(chainOf(info, f));
  }

  static std::vector<SectorRef> chainOf(const DiskInfo& info, int tableFile) {
    for (const auto& f : info.files) {
      if (std::find(f.tableEntries.begin(), f.tableEntries.end(), tableFile) != f.tableEntries.end()) return f.chain;
    }
    return {};
  }

  void link(SectorRef from, SectorRef to) {
    auto s = image.sector(from.track, from.sector);
    s[0] = static_cast<std::uint8_t>(to.track);
    s[1] = static_cast<std::uint8_t>(to.sector);
  }

  void setFree(SectorRef s, bool free) {
    auto bam = image.sector(kDirectoryTrack, kBamSector);
    const auto entry = static_cast<std::size_t>(bamEntryOffset(s.track));
    auto& bits = bam[entry + kBamBitmapByte + static_cast<std::size_t>(s.sector / 8)];
    const bool was = (bits & sectorBitMask(s.sector)) != 0;
    if (was == free) return;
    bits = static_cast<std::uint8_t>(free ? bits | sectorBitMask(s.sector) : bits & ~sectorBitMask(s.sector));
    bam[entry] = static_cast<std::uint8_t>(bam[entry] + (free ? 1 : -1));
  }

  // Whether one finding names the file and the sector.
  static bool hasFinding(const DiskInfo& info, const std::string& file, SectorRef at, const std::string& words) {
    return std::any_of(info.findings.begin(), info.findings.end(), [&](const InfoFinding& f) {
      return f.file.find(file) != std::string::npos && f.at == at && f.text.find(words) != std::string::npos;
    });
  }

  ProgramFolder dir;
  DiskImage image;
  std::vector<std::vector<SectorRef>> chains;
};

TEST_F(ImageInfoFindings, BamThatFreesAUsedSector) {
  const SectorRef s = chains[1][4];
  setFree(s, true);  // count and bitmap agree with each other, not with the chain
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 1", s, "free in the BAM")) << findingsText(info);
  EXPECT_EQ(info.findings.size(), 1u) << findingsText(info);
}

TEST_F(ImageInfoFindings, BamCountThatDisagreesWithItsBitmap) {
  auto bam = image.sector(kDirectoryTrack, kBamSector);
  ++bam[static_cast<std::size_t>(bamEntryOffset(20))];
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "BAM", SectorRef{20, 0}, "counts 20 free sectors, its bitmap shows 19"))
      << findingsText(info);
}

TEST_F(ImageInfoFindings, ChainThatRunsIntoAnotherFile) {
  // The last block of C links into the middle of A instead of ending.
  const SectorRef last = chains[2].back();
  const SectorRef intoA = chains[0][12];
  link(last, intoA);
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 2", intoA, "into 18/2 file 0")) << findingsText(info);
}

TEST_F(ImageInfoFindings, ChainThatLoops) {
  link(chains[1].back(), chains[1][3]);
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 1", chains[1][3], "loops back from " + sectorText(chains[1].back())))
      << findingsText(info);
}

TEST_F(ImageInfoFindings, ChainThatRunsIntoTheDirectory) {
  link(chains[2][1], SectorRef{18, 1});
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 2", SectorRef{18, 1}, "the directory")) << findingsText(info);
}

TEST_F(ImageInfoFindings, ChainThatLeavesTheDisk) {
  link(chains[0][2], SectorRef{36, 0});
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 0", chains[0][2], "36/0")) << findingsText(info);
}

// B's third block moves to a free sector far away: the chain and the BAM
// still agree, but the drive code, which follows the block order of the
// interleave, would read the old sector.
TEST_F(ImageInfoFindings, TrackmoFileThatLeavesItsBlockOrderRun) {
  const SectorRef moved = chains[1][2];
  const SectorRef elsewhere{30, 5};
  ASSERT_TRUE(test::sectorFree(image, 30, 5));
  const auto old = image.sector(moved.track, moved.sector);
  std::copy(old.begin(), old.end(), image.sector(elsewhere.track, elsewhere.sector).begin());
  link(chains[1][1], elsewhere);
  setFree(elsewhere, false);
  setFree(moved, true);
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 1", elsewhere, "leaves the block order of interleave $0A"))
      << findingsText(info);
  EXPECT_EQ(info.findings.size(), 1u) << findingsText(info);
  // The same disk with directory entries only would be sound: the order binds
  // only a disk with a loader table.
}

TEST_F(ImageInfoFindings, LengthInTheLoaderTableThatDisagreesWithTheChain) {
  image.sector(kDirectoryTrack, kLoaderInfoSector)[kInfoBlocksTable + 1] = 11;
  const DiskInfo info = inspectDisk(image);
  EXPECT_TRUE(hasFinding(info, "18/2 file 1", chains[1][0], "18/2 gives 11 blocks")) << findingsText(info);
}

// A sector of a file's chain whose error byte tells of a read error cannot be
// loaded, however sound its link; the same error on a free sector is no finding.
TEST_F(ImageInfoFindings, ChainSectorThatCarriesAnErrorCode) {
  const struct {
    int file;
    std::size_t block;
    std::uint8_t code;
    const char* words;
  } cases[] = {{1, 3, 5, "error code 5 (23, READ ERROR: data checksum)"},
               {0, 0, 2, "error code 2 (20, READ ERROR: header not found)"},
               {2, 4, 23, "error code 23"}};
  for (const auto& c : cases) {
    const SectorRef s = chains[static_cast<std::size_t>(c.file)][c.block];
    std::vector<std::uint8_t> errors(kSectorCount, 1);
    errors[static_cast<std::size_t>(trackOffset(s.track) / kSectorSize + s.sector)] = c.code;
    const DiskInfo info = inspectDisk(image, errors);
    EXPECT_TRUE(hasFinding(info, "18/2 file " + std::to_string(c.file), s, c.words)) << findingsText(info);
    EXPECT_EQ(info.findings.size(), 1u) << findingsText(info);
  }
  std::vector<std::uint8_t> errors(kSectorCount, 0);
  errors[static_cast<std::size_t>(trackOffset(30) / kSectorSize + 5)] = 5;
  ASSERT_TRUE(test::sectorFree(image, 30, 5));
  EXPECT_TRUE(inspectDisk(image, errors).consistent());
}

// The last-byte index of a file's last block: 0 and 1 leave it no byte.
TEST_F(ImageInfoFindings, LastBlockThatHoldsNoBytes) {
  const SectorRef last = chains[1].back();
  for (const std::uint8_t index : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{255}}) {
    image.sector(last.track, last.sector)[1] = index;
    const DiskInfo info = inspectDisk(image);
    EXPECT_EQ(hasFinding(info, "18/2 file 1", last, "would hold no bytes"), index < 2)
        << int{index} << "\n" << findingsText(info);
    EXPECT_EQ(info.consistent(), index >= 2) << int{index};
  }
}

// A first file of one block links 1/0 to nothing: the interleave is then the
// one the other files of the table follow.
// With the marker of 18/2 the interleave is the marked one; without it (a disk
// of an earlier build), the best fit.
TEST(ImageInfo, FirstFileOfOneBlockShowsNoInterleave) {
  ProgramFolder dir;
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::DirLoaderV1;
  s.interleave = "4";
  const BuildOutcome out =
      buildDisk(listOf({dir.program("ONE.PRG", 100), dir.blocks("A.PRG", 40), dir.blocks("B.PRG", 7)}), s);
  const DiskInfo marked = inspectDisk(imageOf(out));
  EXPECT_TRUE(marked.consistent()) << findingsText(marked);
  EXPECT_TRUE(marked.interleaveMarked);
  EXPECT_EQ(marked.interleave, 4);
  std::vector<std::uint8_t> bytes = out.image;
  const auto info = static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector));
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(info) + kInfoMarkerOffset,
            bytes.begin() + static_cast<std::ptrdiff_t>(info) + kLoaderInfoBlockSize, 0);
  const ImageBytes unmarked = imageFromBytes(bytes);
  ASSERT_TRUE(unmarked.image);
  const DiskInfo guessed = inspectDisk(*unmarked.image);
  EXPECT_TRUE(guessed.consistent()) << findingsText(guessed);
  EXPECT_FALSE(guessed.interleaveMarked);
  EXPECT_FALSE(guessed.interleaveShown);
  EXPECT_EQ(guessed.interleave, 4);
}

// The signature with 0 or an interleave above 21 behind it: a finding (the
// drive code would take the byte as it is); the table is still read.
TEST(ImageInfo, AMarkerWithAnInterleaveOutside1To21IsAFinding) {
  ProgramFolder dir;
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  s.interleave = "4";
  const BuildOutcome out = buildDisk(listOf({dir.blocks("A.PRG", 30), dir.blocks("B.PRG", 7)}), s);
  for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{22}, std::uint8_t{0xFF}}) {
    SCOPED_TRACE(int(value));
    std::vector<std::uint8_t> bytes = out.image;
    bytes[static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector) + kInfoInterleaveOffset)] = value;
    const ImageBytes r = imageFromBytes(bytes);
    ASSERT_TRUE(r.image);
    const DiskInfo info = inspectDisk(*r.image);
    EXPECT_TRUE(info.hasLoaderTable);
    EXPECT_FALSE(info.interleaveMarked);
    EXPECT_FALSE(info.consistent());
    EXPECT_TRUE(std::any_of(info.findings.begin(), info.findings.end(), [](const InfoFinding& f) {
      return f.text.find("18/2 marks interleave") != std::string::npos;
    })) << findingsText(info);
  }
}

// A marker that names another interleave than the files were laid out with:
// the files leave the block order the drive would follow.
TEST(ImageInfo, AMarkerThatDisagreesWithTheLayoutIsAFinding) {
  ProgramFolder dir;
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  s.interleave = "4";
  const BuildOutcome out = buildDisk(listOf({dir.blocks("A.PRG", 30), dir.blocks("B.PRG", 7)}), s);
  std::vector<std::uint8_t> bytes = out.image;
  bytes[static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector) + kInfoInterleaveOffset)] = 10;
  const ImageBytes r = imageFromBytes(bytes);
  ASSERT_TRUE(r.image);
  const DiskInfo info = inspectDisk(*r.image);
  EXPECT_TRUE(info.interleaveMarked);
  EXPECT_EQ(info.interleave, 10);
  EXPECT_FALSE(info.consistent());
}

TEST(ImageInfo, ImageSizes) {
  const struct {
    std::size_t size;
    bool image;
    bool errorBytes;
  } cases[] = {{174848, true, false}, {175531, true, true},  {0, false, false},
               {174847, false, false}, {175532, false, false}, {196608, false, false}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> bytes(c.size, 1);
    const ImageBytes r = imageFromBytes(bytes);
    EXPECT_EQ(r.image.has_value(), c.image) << c.size;
    EXPECT_EQ(r.errorBytes.size(), c.errorBytes ? 683u : 0u) << c.size;
    EXPECT_EQ(r.error.empty(), c.image) << c.size;
  }
}

// Error bytes of another tool's image are read and listed; a sector marked
// "no error" (1) is not among them.
TEST(ImageInfo, ErrorBytesAreListed) {
  ProgramFolder dir;
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  const BuildOutcome out = buildDisk(listOf({dir.blocks("A.PRG", 3)}), s);
  std::vector<std::uint8_t> bytes = out.image;
  bytes.resize(kDiskImageWithErrorsSize, 1);
  bytes[kDiskImageSize + 683 - 1] = 5;  // 35/16: a data checksum error
  const ImageBytes r = imageFromBytes(bytes);
  ASSERT_TRUE(r.image);
  const DiskInfo info = inspectDisk(*r.image, r.errorBytes);
  EXPECT_TRUE(info.errorBytes);
  EXPECT_EQ(info.sectorsWithErrorCodes, (std::vector<SectorRef>{{35, 16}}));
  EXPECT_TRUE(info.consistent()) << findingsText(info);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// Interleave 21 links 1/0 to 1/1 as 1 does; here 19/0 ends a file (357 blocks
// fill tracks 1-17), so only 20/0 tells the two apart, as the drive reads it.
TEST(ImageInfoInterleave21, ASector0EndingAFileIsPassedForTheNextTracks) {
  test::ProgramFolder dir;
  const std::vector<std::string> paths{dir.blocks("A.PRG", 200, 0x0800), dir.blocks("B.PRG", 158, 0x0800),
                                       dir.blocks("C.PRG", 30, 0x4000)};
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  s.interleave = "21";
  const BuildOutcome out = buildDisk(test::listOf(paths), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  ASSERT_EQ(out.image.at(static_cast<std::size_t>(sectorOffset(19, 0))), 0) << "19/0 ends a file";
  const DiskInfo info = inspectDisk(test::imageOf(out));
  EXPECT_TRUE(info.consistent()) << findingsText(info);
  ASSERT_TRUE(info.interleave);
  EXPECT_EQ(*info.interleave, 21);
  EXPECT_TRUE(info.interleaveMarked);
  // Without the marker (a disk of an earlier build) the links tell the same.
  std::vector<std::uint8_t> bytes = out.image;
  const auto block = static_cast<std::ptrdiff_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector));
  std::fill(bytes.begin() + block + kInfoMarkerOffset, bytes.begin() + block + kLoaderInfoBlockSize, 0);
  const ImageBytes unmarked = imageFromBytes(bytes);
  ASSERT_TRUE(unmarked.image);
  const DiskInfo linked = inspectDisk(*unmarked.image);
  EXPECT_TRUE(linked.consistent()) << findingsText(linked);
  EXPECT_EQ(linked.interleave, 21);
  EXPECT_FALSE(linked.interleaveMarked);
}

}  // namespace
}  // namespace pw
