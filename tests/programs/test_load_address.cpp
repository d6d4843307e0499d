/*
 * Checks the rewriting of a program's load address on real files in a temporary folder.
 * changeLoadAddress edits the file in place and returns a status, and RecordingMessages keeps what
 * the user would have been told. The tests read the file back, and use readFacts to see that its
 * block figures stay while its end address moves. The refused and failed cases must leave the file
 * as it was.
 */
#include <gtest/gtest.h>

#include <iterator>

#include "programs/program_read.h"
#include "programs/load_address.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

TEST(LoadAddressText, SliderTexts) {
  EXPECT_EQ(newLoadAddressText(49152), "$C000");
  EXPECT_EQ(newLoadAddressText(kInitialNewLoadAddress), "$0801");
}

// The address is stored low byte first: $C000 becomes 00 C0 at the head of the file, and the other
// 698 bytes stay as they were.
TEST(LoadAddressChange, RewritesOnlyTheFirstTwoBytes) {
  TestFolder dir;
  const auto path = dir.program("part.prg", 700, 0x2000);
  const auto before = TestFolder::read(path);
  const FileFacts old = *readFacts(path).facts;
  RecordingMessages messages;
  const LoadAddressChange c = changeLoadAddress(path, 0xC000, messages);
  EXPECT_EQ(c.status, LoadAddressChange::Status::Changed);
  const auto after = TestFolder::read(path);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], 0x00);
  EXPECT_EQ(after[1], 0xC0);
  EXPECT_TRUE(std::equal(after.begin() + 2, after.end(), before.begin() + 2));
  const FileFacts now = *readFacts(path).facts;
  EXPECT_EQ(now.blocks, old.blocks);
  EXPECT_EQ(now.lastBlockBytes, old.lastBlockBytes);
  // The end moves by as much as the load address does: $C000 - $2000 = $A000.
  EXPECT_EQ(now.endAddress - old.endAddress, 0xA000);
}

// A file too short for a whole address must not grow. One byte takes just the low byte of $C012,
// which is $12, and an empty file stays empty; both count as changed.
TEST(LoadAddressChange, TinyFilesKeepTheirLength) {
  TestFolder dir;
  RecordingMessages messages;
  const auto one = dir.raw("one.prg", {0x77});
  EXPECT_EQ(changeLoadAddress(one, 0xC012, messages).status, LoadAddressChange::Status::Changed);
  EXPECT_EQ(TestFolder::read(one), (std::vector<std::uint8_t>{0x12}));
  const auto none = dir.raw("none.prg", {});
  EXPECT_EQ(changeLoadAddress(none, 0xC012, messages).status, LoadAddressChange::Status::Changed);
  EXPECT_TRUE(TestFolder::read(none).empty());
}

// The limit is inclusive: 100000 bytes are changed without a message, 100001 are refused with one.
TEST(LoadAddressChange, OverOneHundredThousandBytesIsReportedAndLeftAlone) {
  TestFolder dir;
  RecordingMessages messages;
  const auto ok = dir.program("ok.prg", 100000, 0x1000);
  EXPECT_EQ(changeLoadAddress(ok, 0x3000, messages).status, LoadAddressChange::Status::Changed);
  EXPECT_EQ(TestFolder::read(ok)[1], 0x30);
  EXPECT_TRUE(messages.messages.empty());

  const auto big = dir.program("big.prg", 100001, 0x1000);
  const auto before = TestFolder::read(big);
  const LoadAddressChange c = changeLoadAddress(big, 0x3000, messages);
  EXPECT_EQ(c.status, LoadAddressChange::Status::TooBig);
  EXPECT_EQ(TestFolder::read(big), before);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], "Error - file is to big!!! - 100001 bytes");
}

// A missing file is told by the status alone: no message appears, and no file is created under
// that name.
TEST(LoadAddressChange, MissingFileDoesNothing) {
  TestFolder dir;
  RecordingMessages messages;
  const LoadAddressChange c = changeLoadAddress(dir.path("gone.prg"), 0x3000, messages);
  EXPECT_EQ(c.status, LoadAddressChange::Status::Missing);
  EXPECT_FALSE(std::filesystem::exists(dir.path("gone.prg")));
  EXPECT_TRUE(messages.messages.empty());
}

#if !defined(_WIN32)
TEST(LoadAddressChange, FailedRewriteKeepsThePreviousContent) {
  TestFolder dir;
  const auto path = dir.program("part.prg", 50, 0x2000);
  const auto before = TestFolder::read(path);
  RecordingMessages messages;
  LoadAddressChange c;
  {
    // The new file cannot be written whole: the rewrite fails before the file is touched.
    const test::FileSizeCap cap(10);
    // The cap of 10 bytes is below the 50 the file needs, and it ends with this block, before the
    // checks read the folder.
    c = changeLoadAddress(path, 0xC000, messages);
  }
  EXPECT_EQ(c.status, LoadAddressChange::Status::WriteError);
  EXPECT_TRUE(c.error);
  EXPECT_EQ(TestFolder::read(path), before);
  // Counts the folder's entries, so a temporary file left behind by the failed rewrite would show
  // up as a second one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), std::filesystem::directory_iterator()), 1)
      << "only the file itself is left";
}
#endif

}  // namespace
}  // namespace pw
