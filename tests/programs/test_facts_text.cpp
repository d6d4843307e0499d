/*
 * Checks the texts shown for a program file, worked out from nothing but its length and load
 * address. A table row goes through factsFor and then factsTexts, and the results are compared
 * with the strings written in the row. The end address is the load address plus the length less
 * the two load-address bytes, so it names the first address after the data.
 */
#include <gtest/gtest.h>

#include "programs/facts_text.h"
#include "programs/file_facts.h"

namespace pw {
namespace {

struct FactsCase {
  long long bytes;
  unsigned load;
  long long blocks;
  const char* lastBlock;
  const char* loadText;
  const char* endText;
};

// gtest finds this by the argument's type, so a failing row is named by size and load address
// instead of a dump of its bytes.
void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.bytes << " bytes at " << c.load; }

class FileFactsTable : public ::testing::TestWithParam<FactsCase> {};

TEST_P(FileFactsTable, ShowsBlocksAddressesAndLastBlockBytes) {
  const FactsCase& c = GetParam();
  const FactsTexts t = factsTexts(factsFor(c.bytes, c.load));
  EXPECT_EQ(t.bytes, std::to_string(c.bytes));
  EXPECT_EQ(t.blocks, std::to_string(c.blocks));
  EXPECT_EQ(t.lastBlockBytes, c.lastBlock);
  EXPECT_EQ(t.loadAddress, c.loadText);
  EXPECT_EQ(t.endAddress, c.endText);
}

// The 255-byte row is one byte over a block: 2 blocks with 1 byte in the last, and $0801 + 255 - 2
// = $08FE.
INSTANTIATE_TEST_SUITE_P(
    Files, FileFactsTable,
    ::testing::Values(
        // A full block reports 254, never 0.
        FactsCase{254, 0x0801, 1, "Last block bytes: 254", "$0801", "$08FD"},
        FactsCase{255, 0x0801, 2, "Last block bytes: 1", "$0801", "$08FE"},
        FactsCase{508, 0x0801, 2, "Last block bytes: 254", "$0801", "$09FB"},
        FactsCase{100, 0x0801, 1, "Last block bytes: 100", "$0801", "$0863"},
        // The end address is not cut to 16 bits.
        FactsCase{100, 0xFFF0, 1, "Last block bytes: 100", "$FFF0", "$10052"},
        // Low addresses keep four digits.
        FactsCase{2, 0x00FF, 1, "Last block bytes: 2", "$00FF", "$00FF"}));

TEST(FileFactsTexts, EmptyFileTakesNoBlock) { EXPECT_EQ(factsFor(0, 0).blocks, 0); }

TEST(FileFactsTexts, InitialAndFactsLastBlockTextsDifferByTheBlankBeforeTheColon) {
  EXPECT_STREQ(kLastBlockBytesInitialText, "Last block bytes : 0");
  EXPECT_EQ(lastBlockBytesText(5), "Last block bytes: 5");
  EXPECT_EQ(partLastBlockBytesText(254), "Last block bytes : 254");
}

TEST(FileFactsTexts, FileCount) {
  EXPECT_EQ(filesCountText(0), kFilesInitialText);
  EXPECT_EQ(filesCountText(12), "Files 12");
}

}  // namespace
}  // namespace pw
