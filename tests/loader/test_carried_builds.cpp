// The builds the program carries (four per transfer), and what relocation
// makes of them at every page it offers.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/hex.h"
#include "loader/carried_builds.h"
#include "loader/export.h"
#include "loader/pages.h"
#include "loader/relocate.h"
#include "resources/loader_builds.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes assembled(const std::string& name) {
  std::ifstream in(std::string(PW_LOADER_BUILDS_DIR) + "/" + name + ".prg", std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(CarriedLoaderBuildNames, AreTheAssembledBuildsFoundByNameInAnyCase) {
  for (const char* name : {"inst_0900", "inst_0a00", "ldr_0900", "ldr_0a00", "inst_paced_0900", "inst_paced_0a00",
                           "ldr_paced_0900", "ldr_paced_0a00"}) {
    const Bytes expected = assembled(name);
    ASSERT_GT(expected.size(), 2u) << name;
    std::string upper = upperCaseAscii(name);
    std::string mixed = name;
    mixed[0] = static_cast<char>(mixed[0] - 'a' + 'A');
    for (const std::string& asked : {std::string(name), upper, mixed}) {
      const auto found = findLoaderBuild(asked);
      EXPECT_EQ(Bytes(found.begin(), found.end()), expected) << asked;
    }
  }
  for (const char* unknown : {"inst_0b00", "ldr", "", "inst_0900.prg", "diskd64"})
    EXPECT_TRUE(findLoaderBuild(unknown).empty()) << unknown;
}

struct Program {
  const char* name;
  BuildPair LoaderPairs::*pair;
  std::vector<unsigned> (*pages)(std::size_t);
};
const Program kPrograms[] = {
    {"installer", &LoaderPairs::installer, &installerPages},
    {"loader", &LoaderPairs::loader, &loaderPages},
};

// Every test below holds for the builds of both transfers.
class CarriedLoaderBuilds : public ::testing::TestWithParam<Transfer> {};

TEST_P(CarriedLoaderBuilds, RelocatedToTheirOwnPagesTheyAreTheBuildsByteForByte) {
  const auto pairs = carriedLoaderPairs(GetParam());
  ASSERT_TRUE(pairs.has_value());
  for (const Program& p : kPrograms) {
    const BuildPair& pair = (*pairs).*p.pair;
    EXPECT_EQ(relocateToPage(pair, 0x0900).image, pair.first) << p.name;
    EXPECT_EQ(relocateToPage(pair, 0x0A00).image, pair.second) << p.name;
  }
}

// The moved bytes are high bytes of addresses in the program (or the buffer
// page below the loader): at every offered page each stays within $01..$FF
// and the same distance from the page as in the $0900 build.
TEST_P(CarriedLoaderBuilds, NoMovedByteWrapsOrBecomesZeroAtAnyOfferedPage) {
  const auto pairs = carriedLoaderPairs(GetParam());
  ASSERT_TRUE(pairs.has_value());
  for (const Program& p : kPrograms) {
    const BuildPair& pair = (*pairs).*p.pair;
    const auto positions = relocationPositions(pair);
    const auto pages = p.pages(pair.first.size());
    ASSERT_FALSE(pages.empty()) << p.name;
    for (unsigned start : pages) {
      const Relocated r = relocateToPage(pair, start);
      ASSERT_TRUE(r.ok()) << p.name << " at " << addressText(start) << ": " << r.error;
      for (std::size_t i : positions) {
        const int fromPage = static_cast<int>(pair.first[i]) - 0x09;
        ASSERT_NE(r.image[i], 0x00) << p.name << " at " << addressText(start) << " offset " << i;
        ASSERT_EQ(r.image[i], (start >> 8) + fromPage) << p.name << " at " << addressText(start) << " offset " << i;
      }
    }
  }
}

// A demo that runs the loader under the KERNAL keeps its hardware vectors at
// $FFFA-$FFFF in RAM; the installer stays below the BASIC ROM and the I/O area.
TEST_P(CarriedLoaderBuilds, TheHighestPagesEndBelowTheRomsTheIoAreaAndTheVectors) {
  const auto pairs = carriedLoaderPairs(GetParam());
  ASSERT_TRUE(pairs.has_value());
  const std::size_t instCode = pairs->installer.first.size() - 2;
  const std::size_t ldrCode = pairs->loader.first.size() - 2;
  struct Run {
    const char* what;
    unsigned lastStart;
    std::size_t code;
    unsigned end;  // first address the program must not reach
  };
  const auto inst = installerPages(pairs->installer.first.size());
  const auto ldr = loaderPages(pairs->loader.first.size());
  auto lastBelow = [](const std::vector<unsigned>& pages, unsigned limit) {
    unsigned last = 0;
    for (unsigned p : pages)
      if (p < limit) last = p;
    return last;
  };
  const std::vector<Run> runs = {
      {"installer under BASIC", lastBelow(inst, 0xA000), instCode, 0xA000},
      {"installer at $C000", inst.back(), instCode, 0xD000},
      {"loader below I/O", lastBelow(ldr, 0xD000), ldrCode, 0xD000},
      {"loader under the KERNAL", ldr.back(), ldrCode, 0xFFFA},
  };
  for (const Run& r : runs) {
    EXPECT_LE(r.lastStart + r.code, r.end) << r.what << " at " << addressText(r.lastStart);
    EXPECT_GE(r.lastStart + 0x100 + r.code, r.end - 2) << r.what << ": the next page would fit too";
  }
}

unsigned operandAt(const Bytes& image, std::size_t offset) { return image[offset] | (image[offset + 1] << 8); }

// Where a JMP of the first bytes points, as an offset into the program's code.
long jumpTarget(const Bytes& image, std::size_t entry, unsigned start) {
  const std::size_t at = 2 + 3 * entry;
  if (image.size() < at + 3 || image[at] != 0x4C) return -1;
  return static_cast<long>(operandAt(image, at + 1)) - static_cast<long>(start);
}

TEST_P(CarriedLoaderBuilds, FirstBytesJumpIntoTheRelocatedCode) {
  const auto pairs = carriedLoaderPairs(GetParam());
  ASSERT_TRUE(pairs.has_value());
  const long installerCode = static_cast<long>(pairs->installer.first.size()) - 2;
  const long loaderCode = static_cast<long>(pairs->loader.first.size()) - 2;
  // The installer's entry is one JMP; the loader's table holds four (+0, +3, +6, +9).
  for (unsigned start : {0x0900u, 0xC000u, installerPages(pairs->installer.first.size()).back()}) {
    const Bytes image = relocateToPage(pairs->installer, start).image;
    ASSERT_EQ(image[1], start >> 8);
    const long target = jumpTarget(image, 0, start);
    EXPECT_GE(target, 3) << "installer at " << addressText(start);
    EXPECT_LT(target, installerCode) << "installer at " << addressText(start);
    EXPECT_EQ(target, jumpTarget(pairs->installer.first, 0, 0x0900));
  }
  for (unsigned start : {0x0300u, 0xE100u, loaderPages(pairs->loader.first.size()).back()}) {
    const Bytes image = relocateToPage(pairs->loader, start).image;
    ASSERT_EQ(image[1], start >> 8);
    for (std::size_t entry = 0; entry < 4; ++entry) {
      const long target = jumpTarget(image, entry, start);
      EXPECT_GE(target, 12) << "loader at " << addressText(start) << " entry " << entry;
      EXPECT_LT(target, loaderCode) << "loader at " << addressText(start) << " entry " << entry;
      EXPECT_EQ(target, jumpTarget(pairs->loader.first, entry, 0x0900)) << "entry " << entry;
    }
  }
}

// The installer's drive code switches a 1570/1571 to 2 MHz with LDA $1801 /
// ORA #$20, once, on bytes that relocation leaves alone: the patch changes
// exactly the ORA into AND #$DF at every page.
TEST_P(CarriedLoaderBuilds, TheTwoMhzPatchChangesExactlyTwoBytesOfTheInstallerAtEveryPage) {
  const auto pairs = carriedLoaderPairs(GetParam());
  ASSERT_TRUE(pairs.has_value());
  EXPECT_EQ(twoMhzSwitchFault(pairs->installer), std::nullopt);
  const auto at = twoMhzSwitchOffsets(pairs->installer.first);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(pairs->twoMhzOffset, at[0]) << "the installer's label list names the switch the search finds";
  EXPECT_TRUE(twoMhzSwitchOffsets(pairs->loader.first).empty()) << "the loader has no 2 MHz switch";
  for (unsigned start : installerPages(pairs->installer.first.size())) {
    const Bytes image = relocateToPage(pairs->installer, start).image;
    Bytes patched = image;
    ASSERT_EQ(disableTwoMhz(patched), 1u) << addressText(start);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < image.size(); ++i)
      if (image[i] != patched[i]) changed.push_back(i);
    ASSERT_EQ(changed, (std::vector<std::size_t>{at[0] + 3, at[0] + 4})) << addressText(start);
    EXPECT_EQ(patched[at[0] + 3], 0x29);
    EXPECT_EQ(patched[at[0] + 4], 0xDF);
  }
}

INSTANTIATE_TEST_SUITE_P(Transfers, CarriedLoaderBuilds, ::testing::Values(Transfer::Timed, Transfer::Paced),
                         [](const auto& info) { return std::string(transferName(info.param)); });

// The paced loader is no longer than the timed one, and the sample demo's
// layout holds both builds: the loader at $1B00 below its change-disk engine
// at $1F00, the installer from $2000 below $2800.
TEST(CarriedLoaderBuildSizes, ThePacedLoaderIsNoLongerAndBothFitTheSampleDemosLayout) {
  const auto timed = carriedLoaderPairs(Transfer::Timed);
  const auto paced = carriedLoaderPairs(Transfer::Paced);
  ASSERT_TRUE(timed && paced);
  EXPECT_LE(paced->loader.first.size(), timed->loader.first.size());
  for (const LoaderPairs* pairs : {&*timed, &*paced}) {
    EXPECT_LE(0x1B00 + pairs->loader.first.size() - 2, 0x1F00u);
    EXPECT_LE(0x2000 + pairs->installer.first.size() - 2, 0x2800u);
  }
  std::cout << "[ sizes ] resident loader: timed " << timed->loader.first.size() - 2 << ", paced "
            << paced->loader.first.size() - 2 << " bytes; installer: timed " << timed->installer.first.size() - 2
            << ", paced " << paced->installer.first.size() - 2 << " bytes\n";
}

}  // namespace
}  // namespace pw
