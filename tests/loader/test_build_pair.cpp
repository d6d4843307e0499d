// The pair check that guards relocation by comparison: equal lengths, the two
// load addresses, every difference +1; and the 2 MHz switch of the installer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loader/build_pair.h"
#include "pair_files.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BuildPair, TheAssembledTestPairIsSoundAndItsPositionsAreExactlyTheDifferingBytes) {
  const BuildPair pair = test::fixturePair();
  ASSERT_GT(pair.first.size(), 300u);
  EXPECT_EQ(pairFault(pair), std::nullopt);
  const auto positions = relocationPositions(pair);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.front(), 1u);  // the load address high byte
  std::size_t next = 0;
  for (std::size_t i = 0; i < pair.first.size(); ++i) {
    const bool listed = next < positions.size() && positions[next] == i;
    EXPECT_EQ(listed, pair.first[i] != pair.second[i]) << "offset " << i;
    if (listed) ++next;
  }
  EXPECT_EQ(next, positions.size());
}

struct PairCase {
  const char* what;
  Bytes first;
  Bytes second;
  const char* says;  // nullptr: sound
};

TEST(BuildPair, FaultsAreNamedWithTheirOffset) {
  const std::vector<PairCase> cases = {
      {"sound", {0x00, 0x09, 0x4C, 0x03, 0x09}, {0x00, 0x0A, 0x4C, 0x03, 0x0A}, nullptr},
      {"a byte of $FF that would have to become $100", {0x00, 0x09, 0xFF}, {0x00, 0x0A, 0x00}, "offset 2"},
      {"moved by two", {0x00, 0x09, 0x4C, 0x03, 0x09}, {0x00, 0x0A, 0x4C, 0x03, 0x0B}, "offset 4"},
      {"moved down", {0x00, 0x09, 0x4C, 0x03, 0x09}, {0x00, 0x0A, 0x4C, 0x03, 0x08}, "offset 4"},
      {"lengths differ", {0x00, 0x09, 0xEA}, {0x00, 0x0A, 0xEA, 0xEA}, "differ in length"},
      {"first at another page", {0x00, 0x08, 0xEA}, {0x00, 0x0A, 0xEA}, "does not load at $0900"},
      {"second at another page", {0x00, 0x09, 0xEA}, {0x00, 0x0B, 0xEA}, "does not load at $0A00"},
      {"not at a page start", {0x01, 0x09, 0xEA}, {0x01, 0x0A, 0xEA}, "does not load at $0900"},
      {"no code", {0x00, 0x09}, {0x00, 0x0A}, "no code"},
      {"empty", {}, {}, "no code"},
  };
  for (const PairCase& c : cases) {
    const auto fault = pairFault(BuildPair{c.first, c.second});
    if (c.says == nullptr) {
      EXPECT_EQ(fault, std::nullopt) << c.what;
    } else {
      ASSERT_TRUE(fault.has_value()) << c.what;
      EXPECT_NE(fault->find(c.says), std::string::npos) << c.what << ": " << *fault;
    }
  }
}

TEST(BuildPair, AssembledFaultyPairsAreRefused) {
  EXPECT_NE(pairFault(test::fixturePair(1)), std::nullopt) << "a byte moving by two";
  EXPECT_NE(pairFault(test::fixturePair(2)), std::nullopt) << "lengths differ";
}

TEST(BuildPair, TwoMhzSwitchMustBeThereOnceOnFixedBytes) {
  const Bytes seq(std::begin(kTwoMhzSequence), std::end(kTwoMhzSequence));
  auto with = [&](Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  struct Case {
    const char* what;
    BuildPair pair;
    const char* says;
  };
  Bytes twice = with(seq, seq);
  Bytes overlapping = seq;
  overlapping[2] = 0x19;  // "$1901" in the $0A00 build: the sequence would lie on a moved byte
  const std::vector<Case> cases = {
      {"once", {with({0x00, 0x09}, seq), with({0x00, 0x0A}, seq)}, nullptr},
      {"missing", {{0x00, 0x09, 0xEA}, {0x00, 0x0A, 0xEA}}, "0 times"},
      {"twice", {with({0x00, 0x09}, twice), with({0x00, 0x0A}, twice)}, "2 times"},
      {"on a page-dependent byte", {with({0x00, 0x09}, seq), with({0x00, 0x0A}, overlapping)}, "same offset"},
  };
  for (const Case& c : cases) {
    const auto fault = twoMhzSwitchFault(c.pair);
    if (c.says == nullptr) {
      EXPECT_EQ(fault, std::nullopt) << c.what;
    } else {
      ASSERT_TRUE(fault.has_value()) << c.what;
      EXPECT_NE(fault->find(c.says), std::string::npos) << c.what << ": " << *fault;
    }
  }
  EXPECT_EQ(twoMhzSwitchFault(test::fixturePair()), std::nullopt);
  EXPECT_NE(twoMhzSwitchFault(test::fixturePair(3)), std::nullopt);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// Values out of a 64tass label list: hexadecimal and decimal, the name matched
// whole (a longer name that begins the same is another label), absent names.
TEST(LabelList, ValuesAreReadByTheirWholeName) {
  const std::string labels =
      "INTERLV\t\t= $05ec\n"
      "TWOMHZ_OFFSET2\t= 17\n"
      "TWOMHZ_OFFSET\t= 692\n"
      "PROC1\t\t= $0900\r\n"
      "BROKEN\t\t= \n";
  struct Case {
    const char* name;
    std::optional<unsigned> value;
  };
  for (const Case& c : {Case{"INTERLV", 0x05EC}, Case{"TWOMHZ_OFFSET", 692}, Case{"TWOMHZ_OFFSET2", 17},
                        Case{"PROC1", 0x0900}, Case{"BROKEN", std::nullopt}, Case{"TWOMHZ", std::nullopt},
                        Case{"MISSING", std::nullopt}})
    EXPECT_EQ(labelValue(labels, c.name), c.value) << c.name;
}

}  // namespace
}  // namespace pw
