#include <gtest/gtest.h>

#include "files/display_text.h"
#include "files/file_facts.h"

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

TEST(FileFactsTexts, FileCountAndNegativeHex) {
  EXPECT_EQ(filesCountText(0), kFilesInitialText);
  EXPECT_EQ(filesCountText(12), "Files 12");
  EXPECT_EQ(dollarHex(-1, 4), "$FFFFFFFF");
  EXPECT_EQ(dollarHex(10, 2), "$0A");
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

TEST(TerminalText, ControlCharactersAreShownEscapedAndTheRestStays) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {{"plain/path.prg", "plain/path.prg"},
               {"a\x1b[2Jb", "a\\x1B[2Jb"},
               {std::string("nul\0bel\x07", 8), "nul\\x00bel\\x07"},
               {"del\x7f", "del\\x7F"},
               {"cr\rlf\ntab\t", "cr\\x0Dlf\ntab\t"},
               {"csi\xc2\x9b" "1m", "csi\\u009B1m"},
               {"\xc3\xa4rger \xc2\xa0", "\xc3\xa4rger \xc2\xa0"},  // UTF-8 letters and a no-break space stay
               {"end\xc2", "end\xc2"}};
  for (const auto& c : cases) EXPECT_EQ(terminalText(c.in), c.out) << c.out;
}

}  // namespace
}  // namespace pw
