// Disks built by platterwright, read and extended by cc1541, the disk tool
// many demo builds use next to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tool_run.h"

namespace pw::it {
namespace {

constexpr int kDirTrack = 18;

std::vector<std::string> someFiles(ScratchFolder& dir, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i)
    paths.push_back(dir.program("PART" + std::to_string(i) + ".PRG", 0x1000u + 0x100u * static_cast<unsigned>(i),
                                static_cast<std::size_t>(300 + 1234 * i), static_cast<unsigned>(i)));
  return paths;
}

TEST(IntegrationCc1541, ValidatesADiskBuiltWithDirectoryEntries) {
  ScratchFolder dir;
  // Ten files: the directory needs a second sector (18/4).
  const auto paths = someFiles(dir, 10);
  const std::string image = dir.path("dirent.d64");
  const RunResult build = run(PW_PLATTERWRIGHT, {dir.project("d.C64LINK", paths), "-DIRENT", "-D64", image});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  ASSERT_EQ(readBytes(image).size(), 174848u);
  // -V refuses to touch an image that is not in valid CBM DOS format: the
  // BAM must agree with the files' chains and the directory must be sound.
  const std::string extra = dir.program("EXTRA.PRG", 0x0801, 500, 99);
  const RunResult check = run(PW_CC1541, {"-V", "-f", "extra", "-w", extra, image});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  EXPECT_EQ(check.output.find("ERROR"), std::string::npos) << check.output;
}

struct ModeCase {
  const char* option;
  const char* name;
  std::vector<int> loaderSectors;  // track-18 sectors of the template's directory loader
};

void PrintTo(const ModeCase& mode, std::ostream* os) { *os << mode.option; }

class IntegrationCc1541AddsAFile : public ::testing::TestWithParam<ModeCase> {};

// Adding a file with cc1541 to one of our disks must leave every sector our
// build wrote as it was: the blocks of our files (found by following each
// chain from its start in 18/2), the loader info block 18/2, the template's
// directory loader, and in 18/1 the template's three entries with the start
// link in entry 1. cc1541 may take only sectors that our BAM shows free, mark
// them used in 18/0 and add its entry behind the template's (18/1 from
// offset 96). Beyond that, every sector our BAM marks used stays byte for
// byte, and nothing our BAM marks used becomes free.
TEST_P(IntegrationCc1541AddsAFile, LeavesEverySectorOfOurBuildUnchanged) {
  ScratchFolder dir;
  const auto paths = someFiles(dir, 6);
  const std::string image = dir.path("ours.d64");
  const RunResult build = run(PW_PLATTERWRIGHT, {dir.project("m.C64LINK", paths), GetParam().option, "-LF", "-D64",
                                                 image, "-INC", dir.path("ours.inc")});
  ASSERT_EQ(build.exitCode, 0) << build.output;
  const Bytes before = readBytes(image);
  ASSERT_EQ(before.size(), 174848u);

  const std::string added = dir.program("ADDED.PRG", 0x3000, 3000, 42);
  const std::string extended = dir.path("extended.d64");
  std::filesystem::copy_file(image, extended);
  // -m: the loader templates hold two entries of the same name, which cc1541
  // would otherwise refuse for the sake of hash-based loaders.
  // cc1541 takes the name as ASCII: small letters become the capitals of
  // the C64's character set.
  const RunResult add = run(PW_CC1541, {"-m", "-f", "added", "-w", added, extended});
  ASSERT_EQ(add.exitCode, 0) << add.output;
  const Bytes after = readBytes(extended);
  ASSERT_EQ(after.size(), before.size());

  // The sectors our build wrote, found without the BAM.
  std::set<std::pair<int, int>> ours{{kDirTrack, 2}};
  for (int s : GetParam().loaderSectors) ours.emplace(kDirTrack, s);
  const auto info = sectorOf(before, kDirTrack, 2);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const auto chain = chainSectors(before, info[i], info[50 + i]);
    ASSERT_EQ(readChain(before, info[i], info[50 + i]), readBytes(paths[i])) << paths[i];
    ours.insert(chain.begin(), chain.end());
  }
  for (const auto& [t, s] : ours) {
    EXPECT_TRUE(bamUsed(before, t, s)) << t << "/" << s << " written but free in our BAM";
    const auto a = sectorOf(before, t, s);
    const auto b = sectorOf(after, t, s);
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "our sector " << t << "/" << s << " changed";
  }

  int used = 0;
  for (int t = 1; t <= 35; ++t) {
    for (int s = 0; s < sectorsOnTrack(t); ++s) {
      if (!bamUsed(before, t, s)) continue;
      EXPECT_TRUE(bamUsed(after, t, s)) << t << "/" << s << " was freed";
      if (t == kDirTrack && s <= 1) continue;
      ++used;
      const auto a = sectorOf(before, t, s);
      const auto b = sectorOf(after, t, s);
      EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin())) << "sector " << t << "/" << s << " changed";
    }
  }
  EXPECT_EQ(used, static_cast<int>(ours.size())) << "our BAM marks used exactly the sectors we wrote";

  const auto bamBefore = sectorOf(before, kDirTrack, 0);
  const auto bamAfter = sectorOf(after, kDirTrack, 0);
  EXPECT_TRUE(std::equal(bamBefore.begin(), bamBefore.begin() + 4, bamAfter.begin())) << "link and DOS version";
  EXPECT_TRUE(std::equal(bamBefore.begin() + 0x90, bamBefore.end(), bamAfter.begin() + 0x90)) << "name and ID";

  const auto dirBefore = sectorOf(before, kDirTrack, 1);
  const auto dirAfter = sectorOf(after, kDirTrack, 1);
  EXPECT_TRUE(std::equal(dirBefore.begin(), dirBefore.begin() + 96, dirAfter.begin()))
      << "the template's entries and the start link";

  // The added file is entered behind them and reads back whole.
  const auto entry = dirAfter.subspan(3 * 32, 32);
  EXPECT_EQ(entry[2], 0x82);
  EXPECT_EQ(std::string(entry.begin() + 5, entry.begin() + 10), "ADDED");
  EXPECT_EQ(readChain(after, entry[3], entry[4]), readBytes(added));
  for (const auto& ts : chainSectors(after, entry[3], entry[4]))
    EXPECT_FALSE(ours.contains(ts)) << "cc1541 wrote into " << ts.first << "/" << ts.second;
}

INSTANTIATE_TEST_SUITE_P(EachLoaderMode, IntegrationCc1541AddsAFile,
                         ::testing::Values(ModeCase{"-L0", "WithoutDirLoader", {}},
                                           ModeCase{"-L1", "DirLoaderV1", {8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
                                           ModeCase{"-L2", "DirLoaderV2", {11, 12, 13, 14, 15, 16, 17, 18}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw::it
