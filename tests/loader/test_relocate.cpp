// Moving a pair to another page, the offered pages and the 2 MHz patch.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/hex.h"
#include "loader/pages.h"
#include "loader/relocate.h"
#include "pair_files.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Relocate, ToTheBuildPagesReproducesEachBuildByteForByte) {
  const BuildPair pair = test::fixturePair();
  const Relocated at0900 = relocateToPage(pair, 0x0900);
  const Relocated at0A00 = relocateToPage(pair, 0x0A00);
  ASSERT_TRUE(at0900.ok()) << at0900.error;
  ASSERT_TRUE(at0A00.ok()) << at0A00.error;
  EXPECT_EQ(at0900.image, pair.first);
  EXPECT_EQ(at0A00.image, pair.second);
}

// At every offered page: only the page-dependent bytes change, each by the
// distance in pages, and the load address is the page.
TEST(Relocate, AtEveryOfferedPageOnlyPageDependentBytesMoveByTheDistance) {
  const BuildPair pair = test::fixturePair();
  const auto positions = relocationPositions(pair);
  const std::set<std::size_t> moved(positions.begin(), positions.end());
  std::vector<unsigned> starts = installerPages(pair.first.size());
  const auto loaders = loaderPages(pair.first.size());
  starts.insert(starts.end(), loaders.begin(), loaders.end());
  for (unsigned start : starts) {
    const Relocated r = relocateToPage(pair, start);
    ASSERT_TRUE(r.ok()) << addressText(start) << ": " << r.error;
    ASSERT_EQ(r.image.size(), pair.first.size());
    EXPECT_EQ(r.image[0], 0x00);
    EXPECT_EQ(r.image[1], start >> 8);
    const int distance = static_cast<int>(start >> 8) - 0x09;
    for (std::size_t i = 0; i < r.image.size(); ++i) {
      const int expected = moved.count(i) ? pair.first[i] + distance : pair.first[i];
      ASSERT_EQ(r.image[i], expected) << addressText(start) << " offset " << i;
    }
  }
}

// The jump table at the start points into the moved program: JMP operands
// keep their distance from the start.
TEST(Relocate, JumpTableFollowsTheProgram) {
  const BuildPair pair = test::fixturePair();
  for (unsigned start : {0x0300u, 0x2000u, 0xC000u, 0xE100u}) {
    const Relocated r = relocateToPage(pair, start);
    ASSERT_TRUE(r.ok()) << r.error;
    for (std::size_t entry = 0; entry < 3; ++entry) {
      const std::size_t at = 2 + 3 * entry;
      ASSERT_EQ(r.image[at], 0x4C) << "entry " << entry;
      const unsigned target = r.image[at + 1] | (r.image[at + 2] << 8);
      const unsigned original = pair.first[at + 1] | (pair.first[at + 2] << 8);
      EXPECT_EQ(target - start, original - 0x0900u) << addressText(start) << " entry " << entry;
    }
  }
}

TEST(Relocate, RefusesStartsThatAreNoPageOrWouldWrap) {
  // A byte that is $FE at $0900 ($FF at $0A00) would pass $FF once the program moves up two pages.
  const BuildPair high{{0x00, 0x09, 0xFE}, {0x00, 0x0A, 0xFF}};
  // The buffer page below a program at $0100 would be page $00; below that it wraps.
  const BuildPair low{{0x00, 0x09, 0x08}, {0x00, 0x0A, 0x09}};
  struct Case {
    const char* what;
    const BuildPair& pair;
    unsigned start;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"one page up", high, 0x0A00, true},
      {"two pages up", high, 0x0B00, false},
      {"buffer at $0000", low, 0x0100, true},
      {"buffer below $0000", low, 0x0000, false},
      {"inside a page", low, 0x0980, false},
      {"past $FFFF", low, 0x10000, false},
  };
  for (const Case& c : cases) {
    const Relocated r = relocateToPage(c.pair, c.start);
    EXPECT_EQ(r.ok(), c.ok) << c.what << ": " << r.error;
    EXPECT_EQ(r.image.empty(), !c.ok) << c.what;
  }
  // A moved byte may become $00: the positions come from the comparison, not from the byte.
  const Relocated zero = relocateToPage(low, 0x0100);
  ASSERT_TRUE(zero.ok());
  EXPECT_EQ(zero.image[2], 0x00);
  EXPECT_FALSE(relocateToPage(test::fixturePair(1), 0x2000).ok()) << "a faulty pair";
}

TEST(TwoMhzPatch, ChangesExactlyTheTwoOperandBytes) {
  const BuildPair pair = test::fixturePair();
  for (unsigned start : {0x0900u, 0x4000u, 0xC000u}) {
    const Relocated r = relocateToPage(pair, start);
    ASSERT_TRUE(r.ok());
    Bytes patched = r.image;
    EXPECT_EQ(disableTwoMhz(patched), 1u);
    const auto at = twoMhzSwitchOffsets(r.image);
    ASSERT_EQ(at.size(), 1u);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < patched.size(); ++i)
      if (patched[i] != r.image[i]) changed.push_back(i);
    EXPECT_EQ(changed, (std::vector<std::size_t>{at[0] + 3, at[0] + 4}));
    EXPECT_EQ(patched[at[0] + 3], 0x29);  // AND #
    EXPECT_EQ(patched[at[0] + 4], 0xDF);
    EXPECT_TRUE(twoMhzSwitchOffsets(patched).empty());
    EXPECT_EQ(disableTwoMhz(patched), 0u) << "patching twice changes nothing more";
  }
}

TEST(TwoMhzPatch, ASequenceCutOffByTheEndOfTheImageIsNotTouched) {
  Bytes image{0x00, 0x09, 0xAD, 0x01, 0x18, 0x09};
  const Bytes before = image;
  EXPECT_EQ(disableTwoMhz(image), 0u);
  EXPECT_EQ(image, before);
}

struct PagesCase {
  std::size_t size;
  unsigned installerLast1, installerFirst2, installerLast2;
  unsigned loaderLast1, loaderFirst2, loaderLast2;
};

// A start A is offered while A + S stays below the run's limit.
TEST(OfferedPages, RunsEndWhereTheProgramWouldReachTheLimit) {
  const std::vector<PagesCase> cases = {
      // S = 1435: $9A00 + 1435 = $9F9B < $A000, $9B00 + 1435 > $A000
      {1435, 0x9A00, 0xC000, 0xCA00, 0xCA00, 0xE100, 0xFA00},
      {850, 0x9C00, 0xC000, 0xCC00, 0xCC00, 0xE100, 0xFC00},
      // S = 256: $9F00 + 256 = $A000 is not below the limit
      {256, 0x9E00, 0xC000, 0xCE00, 0xCE00, 0xE100, 0xFE00},
      // The last loader page keeps $FFFA-$FFFF free: $FE00 + 255 - 3 = $FEFC, $FF00 + 255 - 3 = $FFFC.
      {255, 0x9F00, 0xC000, 0xCF00, 0xCF00, 0xE100, 0xFE00},
      {252, 0x9F00, 0xC000, 0xCF00, 0xCF00, 0xE100, 0xFF00},  // last byte at $FFF9
      {253, 0x9F00, 0xC000, 0xCF00, 0xCF00, 0xE100, 0xFE00},  // would reach $FFFA
  };
  for (const PagesCase& c : cases) {
    for (int program = 0; program < 2; ++program) {
      const auto pages = program == 0 ? installerPages(c.size) : loaderPages(c.size);
      const unsigned first1 = program == 0 ? 0x0900 : 0x0300;
      const unsigned last1 = program == 0 ? c.installerLast1 : c.loaderLast1;
      const unsigned first2 = program == 0 ? c.installerFirst2 : c.loaderFirst2;
      const unsigned last2 = program == 0 ? c.installerLast2 : c.loaderLast2;
      std::vector<unsigned> expected;
      for (unsigned a = first1; a <= last1; a += 0x100) expected.push_back(a);
      for (unsigned a = first2; a <= last2; a += 0x100) expected.push_back(a);
      EXPECT_EQ(pages, expected) << "size " << c.size << (program == 0 ? " installer" : " loader");
    }
  }
  EXPECT_EQ(installerPages(1435).size(), 157u);
  EXPECT_EQ(loaderPages(850).size(), 230u);
  EXPECT_TRUE(installerPages(0xD000).empty());
}

TEST(OfferedPages, RangesAreWrittenAsDollarHexRuns) {
  EXPECT_EQ(offeredRangesText(installerPages(1435)), "$0900-$9A00, $C000-$CA00");
  EXPECT_EQ(offeredRangesText(loaderPages(850)), "$0300-$CC00, $E100-$FC00");
  EXPECT_EQ(offeredRangesText({0x0300, 0x0500}), "$0300, $0500");
  EXPECT_EQ(offeredRangesText({}), "none");
  EXPECT_EQ(addressText(0xE100), "$E100");
  EXPECT_EQ(addressText(0x0300), "$0300");
}

}  // namespace
}  // namespace pw
