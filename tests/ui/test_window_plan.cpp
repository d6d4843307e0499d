#include <gtest/gtest.h>

#include <string>

#include "base/hex.h"
#include "disk/block_table.h"
#include "test_folder.h"
#include "ui/window_plan.h"

namespace pw {
namespace {

struct InterleaveCase {
  const char* text;
  int value;
  const char* normal;
};

void PrintTo(const InterleaveCase& c, std::ostream* os) { *os << "'" << c.text << "'->" << c.value; }

class WindowInterleaveField : public ::testing::TestWithParam<InterleaveCase> {};

TEST_P(WindowInterleaveField, ReadsValueAndNormalForm) {
  const auto& c = GetParam();
  const WindowInterleave r = readWindowInterleave(c.text);
  EXPECT_EQ(r.value, c.value) << c.text;
  EXPECT_EQ(r.normalText, c.normal) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    WindowInterleaveTexts, WindowInterleaveField,
    ::testing::Values(InterleaveCase{"$0a", 10, "$0A"}, InterleaveCase{"10", 10, "$0A"}, InterleaveCase{"7", 7, "$07"},
                      InterleaveCase{"21", 21, "$15"}, InterleaveCase{"$15", 21, "$15"}, InterleaveCase{"22", 1, "$01"},
                      InterleaveCase{"$16", 1, "$01"}, InterleaveCase{"25", 1, "$01"}, InterleaveCase{"abc", 8, "$08"},
                      InterleaveCase{"", 8, "$08"}, InterleaveCase{"$", 8, "$08"}, InterleaveCase{"0", 0, "$00"},
                      InterleaveCase{"$000A", 10, "$0A"}, InterleaveCase{"2147483647", 1, "$01"},
                      InterleaveCase{"2147483648", 8, "$08"}, InterleaveCase{"$7FFFFFFF", 1, "$01"},
                      InterleaveCase{"$100000000", 8, "$08"},
                      InterleaveCase{"10x", 8, "$08"}, InterleaveCase{"$1G", 8, "$08"},
                      // Negative values would step off the track; they are laid out like values above 21.
                      InterleaveCase{"-1", 1, "$01"}, InterleaveCase{"-2147483648", 1, "$01"},
                      InterleaveCase{"-$0A", 1, "$01"}, InterleaveCase{"-2147483649", 8, "$08"},
                      // Eight hex digits are the 32-bit pattern of a signed value: $FFFFFFFB is -5.
                      InterleaveCase{"$FFFFFFFB", 1, "$01"}, InterleaveCase{"$80000000", 1, "$01"}));

TEST(WindowSettingNumber, NegativeCommandLineInterleaveIsLaidOutAsOne) {
  // "-INTERLEAVE -5" leaves the field holding the value's 32-bit pattern,
  // "$FFFFFFFB"; the build must take that as -5 (laid out as 1), not as unreadable.
  const std::string field = dollarHex(-5, 4);
  EXPECT_EQ(parseSettingNumber(field), -5) << field;
  EXPECT_EQ(readWindowInterleave(field).normalText, "$01") << field;
}

TEST(WindowSettingNumber, ReadsSignedDecimalAndDollarHex) {
  EXPECT_EQ(parseSettingNumber("-5"), -5);
  EXPECT_EQ(parseSettingNumber("+5"), 5);
  EXPECT_EQ(parseSettingNumber("$7fffffff"), 2147483647);
  EXPECT_EQ(parseSettingNumber("$ffffffff"), -1);
  EXPECT_EQ(parseSettingNumber("-$ffffffff"), 1);
  EXPECT_FALSE(parseSettingNumber("$1ffffffff"));
  EXPECT_EQ(parseSettingNumber("-2147483648"), -2147483647 - 1);
  EXPECT_FALSE(parseSettingNumber("-"));
  EXPECT_FALSE(parseSettingNumber(" 5"));
  EXPECT_FALSE(parseSettingNumber("0x10"));
}

TEST(WindowInterleaveField, NegativeAndOversizedTextsAreLaidOutAsInterleaveOne) {
  for (const char* text : {"-1", "-21", "-$7FFFFFFF", "99"}) {
    const WindowInterleave read = readWindowInterleave(text);
    EXPECT_EQ(read.normalText, "$01") << text;
    EXPECT_EQ(read.interleave, *Interleave::of(1)) << text;
    const BlockTable table(read.interleave.value());
    for (int n = 1; n <= 21; ++n) EXPECT_EQ(table.block(n).sector, n - 1) << text;
  }
}

// Every accepted form of the field gives the type the disk is laid out with:
// the value itself from 1 to 21, 1 for 0 (the same order), and the window's
// replacements for the rest.
TEST(WindowInterleaveField, TheFieldIsReadOnceIntoTheInterleaveOfThePlan) {
  const struct {
    const char* text;
    int laidOut;
  } cases[] = {{"1", 1}, {"$01", 1}, {"21", 21}, {"$15", 21}, {"$0a", 10}, {"+4", 4}, {"0", 1},
               {"22", 1}, {"-3", 1}, {"junk", 8}, {"", 8}, {"4 ", 8}};
  for (const auto& c : cases) {
    EXPECT_EQ(readWindowInterleave(c.text).interleave.value(), c.laidOut) << '"' << c.text << '"';
    DiskSettings s;
    s.interleave = c.text;
    EXPECT_EQ(windowPlan(FileList{}, s).interleave.value(), c.laidOut) << '"' << c.text << '"';
  }
}

// After a build the window's list selects the last file the build took and
// its facts area shows the last file found up to there; the start-link fields
// follow the last file.
TEST(WindowBuild, SelectionFactsAndStartFieldsFollowTheBuild) {
  test::TestFolder dir;
  FileList list;
  list.paths = {dir.program("a.prg", 254 * 3, 0x0801), dir.path("gone.prg"), dir.program("b.prg", 254 * 2, 0x2000)};
  list.selected = 0;
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  s.interleave = "4";
  s.diskName = "demo";
  const BuildOutcome built = buildDisk(list, s);
  ASSERT_EQ(built.status, BuildOutcome::Status::Built) << built.message;
  EXPECT_EQ(built.selected, 2);
  ASSERT_TRUE(built.facts);
  EXPECT_EQ(built.facts->loadAddress, 0x2000u);
  EXPECT_EQ(built.settings.interleave, "$04");
  EXPECT_EQ(built.settings.diskName, "DEMO");
  EXPECT_EQ(built.settings.track, 1);  // b.prg begins at block 4: 1/12 with interleave 4
  EXPECT_EQ(built.settings.sector, 12);

  // A disk that fills up stops the selection at the file that did not fit;
  // the fields keep their start link unless that file is the last one.
  FileList full;
  full.paths = {dir.program("big.prg", 254 * 600), dir.program("bigger.prg", 254 * 100, 0xC000),
                dir.program("c.prg", 254)};
  s.track = 9;
  s.sector = 4;
  const BuildOutcome stopped = buildDisk(full, s);
  EXPECT_EQ(stopped.status, BuildOutcome::Status::DiskFull);
  EXPECT_EQ(stopped.message, kDiskFullMessage);
  EXPECT_EQ(stopped.selected, 1);
  ASSERT_TRUE(stopped.facts);
  EXPECT_EQ(stopped.facts->loadAddress, 0xC000u);
  EXPECT_EQ(stopped.settings.track, 9);
  EXPECT_EQ(stopped.settings.sector, 4);
  EXPECT_TRUE(stopped.image.empty());
}

}  // namespace
}  // namespace pw
