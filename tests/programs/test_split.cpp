/*
 * Checks the cutting of one program into two that load one behind the other. splitView works out
 * the figures for display, splitBytes cuts bytes in memory, and saveSplitFiles reads a source file
 * and writes one or both parts. The split point counts bytes of the source file, its two
 * load-address bytes included. The second part gets a load address of its own, so the two parts
 * together are two bytes longer than the source.
 */
#include <gtest/gtest.h>

#include "base/hex.h"
#include "programs/facts_text.h"
#include "programs/split.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

// The first part holds 498 data bytes, so it ends at $2000 + 498 = $21F2, where the second one
// loads. The second has 1000 - 500 + 2 = 502 bytes and ends at $21F2 + 500 = $23E6, the end of the
// whole file. The last blocks hold 500 - 254 = 246 and 502 - 254 = 248 bytes.
TEST(SplitView, ThousandByteFileAtFiveHundred) {
  const SplitView v = splitView(0x2000, 1000, 500);
  EXPECT_EQ(v.first.bytes, 500);
  EXPECT_EQ(v.first.blocks, 2);
  EXPECT_EQ(addressText(v.first.loadAddress), "$2000");
  EXPECT_EQ(addressText(v.first.endAddress), "$21F2");
  EXPECT_EQ(v.first.lastBlockBytes, 246);
  EXPECT_EQ(v.second.bytes, 502);
  EXPECT_EQ(v.second.blocks, 2);
  EXPECT_EQ(addressText(v.second.loadAddress), "$21F2");
  EXPECT_EQ(addressText(v.second.endAddress), "$23E6");
  EXPECT_EQ(v.second.lastBlockBytes, 248);
  EXPECT_EQ(addressText(v.whole.endAddress), "$23E6");
}

// 508 is exactly 2 * 254, so the last block is full and shows 254, not 0.
TEST(SplitView, PartOfWholeBlocksShowsTwoHundredFiftyFour) {
  const SplitView v = splitView(0x1000, 1000, 508);
  EXPECT_EQ(partLastBlockBytesText(v.first.lastBlockBytes), "Last block bytes : 254");
}

// Half the size is rounded down and raised to at least 3, the address and one data byte: 9 gives
// 4, while 4 and 5 would give 2 and get 3. Below 4 bytes no point leaves a data byte for each
// part.
TEST(SplitView, InitialPointIsHalfTheSizeWithinRange) {
  EXPECT_EQ(initialSplitPoint(1000), 500);
  EXPECT_EQ(initialSplitPoint(4), 3);
  EXPECT_EQ(initialSplitPoint(5), 3);
  EXPECT_EQ(initialSplitPoint(7), 3);
  EXPECT_EQ(initialSplitPoint(9), 4);
  EXPECT_FALSE(canSplit(3));
  EXPECT_TRUE(canSplit(4));
}

// Point 3 leaves one data byte on each side, and the second part loads one address higher, at
// $2001. Points 2 and 4 would leave one side without data, and the result is then empty.
TEST(SplitBytes, FourByteFileHasOneSplitPoint) {
  const std::vector<std::uint8_t> src{0x00, 0x20, 0xAA, 0xBB};
  const SplitParts p = splitBytes(src, 3);
  EXPECT_EQ(p.first, (std::vector<std::uint8_t>{0x00, 0x20, 0xAA}));
  EXPECT_EQ(p.second, (std::vector<std::uint8_t>{0x01, 0x20, 0xBB}));
  EXPECT_TRUE(splitBytes(src, 2).first.empty());
  EXPECT_TRUE(splitBytes(src, 4).first.empty());
}

TEST(SplitBytes, SecondLoadAddressKeepsLowSixteenBits) {
  std::vector<std::uint8_t> src(20, 0x55);
  src[0] = 0xFA;
  src[1] = 0xFF;  // $FFFA
  const SplitParts p = splitBytes(src, 12);  // second part at $FFFA + 10 = $10004
  EXPECT_EQ(p.second[0], 0x04);
  EXPECT_EQ(p.second[1], 0x00);
  // The view keeps the full sum $10004, while the bytes in the file have room for $0004 only.
  EXPECT_EQ(splitView(0xFFFA, 20, 12).second.loadAddress, 0x10004u);
}

// The first part is the source's first 500 bytes unchanged, address included. The second is its
// new address $21F2, low byte first, followed by the source from byte 500 on.
TEST(SplitSave, PartsHoldTheSourceBytes) {
  TestFolder dir;
  const auto src = dir.program("src.prg", 1000, 0x2000);
  const auto original = TestFolder::read(src);
  RecordingMessages messages;
  const SplitSave s = saveSplitFiles(src, 500, dir.path("file01.prg"), dir.path("file02.prg"), messages);
  EXPECT_TRUE(s.firstWritten);
  EXPECT_TRUE(s.secondWritten);
  EXPECT_FALSE(s.error);
  const auto first = TestFolder::read(dir.path("file01.prg"));
  const auto second = TestFolder::read(dir.path("file02.prg"));
  EXPECT_EQ(first, std::vector<std::uint8_t>(original.begin(), original.begin() + 500));
  ASSERT_EQ(second.size(), 502u);
  EXPECT_EQ(second[0], 0xF2);
  EXPECT_EQ(second[1], 0x21);
  EXPECT_TRUE(std::equal(second.begin() + 2, second.end(), original.begin() + 500));
  EXPECT_TRUE(messages.messages.empty());
}

// The source's bytes must be in memory before the first part is written over them, or the second
// part could not be made. It has the remaining 50 bytes plus its address, 52 in all.
TEST(SplitSave, FirstPartMayReplaceTheSource) {
  TestFolder dir;
  const auto src = dir.program("src.prg", 100, 0x4000);
  const auto original = TestFolder::read(src);
  RecordingMessages messages;
  const SplitSave s = saveSplitFiles(src, 50, src, dir.path("rest.prg"), messages);
  EXPECT_TRUE(s.secondWritten);
  EXPECT_EQ(TestFolder::read(src), std::vector<std::uint8_t>(original.begin(), original.begin() + 50));
  EXPECT_EQ(TestFolder::read(dir.path("rest.prg")).size(), 52u);
}

// The second name is optional; without it the save ends after the first part, and secondWritten
// stays false.
TEST(SplitSave, WithoutSecondNameOnlyTheFirstPartIsWritten) {
  TestFolder dir;
  const auto src = dir.program("src.prg", 100);
  RecordingMessages messages;
  const SplitSave s = saveSplitFiles(src, 50, dir.path("one.prg"), std::nullopt, messages);
  EXPECT_TRUE(s.firstWritten);
  EXPECT_FALSE(s.secondWritten);
  EXPECT_TRUE(std::filesystem::exists(dir.path("one.prg")));
}

// 100000 bytes are still split. One byte more gives a single message and writes neither part.
TEST(SplitSave, SizeLimitIsOneHundredThousandBytes) {
  TestFolder dir;
  RecordingMessages messages;
  const auto ok = dir.program("ok.prg", 100000);
  EXPECT_TRUE(saveSplitFiles(ok, 50000, dir.path("a.prg"), dir.path("b.prg"), messages).secondWritten);
  EXPECT_TRUE(messages.messages.empty());

  const auto big = dir.program("big.prg", 100001);
  const SplitSave s = saveSplitFiles(big, 50000, dir.path("c.prg"), dir.path("d.prg"), messages);
  EXPECT_EQ(s.status, PreparedSplit::Status::TooBig);
  EXPECT_FALSE(s.firstWritten);
  EXPECT_FALSE(std::filesystem::exists(dir.path("c.prg")));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], "Error - file is to big!!! - 100001 bytes");
}

// A new recorder for each size keeps the count at one message per refusal. The message states the
// actual length.
TEST(SplitSave, FileShorterThanFourBytesIsRefusedWithAMessage) {
  TestFolder dir;
  for (long long size : {0LL, 2LL, 3LL}) {
    std::string name = std::to_string(size);
    name += "s.prg";
    const auto src = dir.program(name, size);
    RecordingMessages messages;
    const SplitSave s = saveSplitFiles(src, 3, dir.path("p1.prg"), dir.path("p2.prg"), messages);
    EXPECT_EQ(s.status, PreparedSplit::Status::TooShort) << size;
    EXPECT_FALSE(std::filesystem::exists(dir.path("p1.prg"))) << size;
    ASSERT_EQ(messages.messages.size(), 1u) << size;
    EXPECT_EQ(messages.messages[0], fileTooShortToSplitMessage(size));
    EXPECT_NE(messages.messages[0].find(std::to_string(size) + " bytes"), std::string::npos);
  }
}

// A missing source is a read error, and a point equal to the length of 10 leaves no data for the
// second part. The last valid point there would be 9.
TEST(SplitSave, MissingSourceAndBadPointWriteNothing) {
  TestFolder dir;
  RecordingMessages messages;
  SplitSave s = saveSplitFiles(dir.path("gone.prg"), 3, dir.path("p1.prg"), dir.path("p2.prg"), messages);
  EXPECT_EQ(s.status, PreparedSplit::Status::ReadError);
  EXPECT_TRUE(s.error);
  const auto src = dir.program("src.prg", 10);
  s = saveSplitFiles(src, 10, dir.path("p1.prg"), dir.path("p2.prg"), messages);
  EXPECT_EQ(s.status, PreparedSplit::Status::BadPoint);
  EXPECT_FALSE(std::filesystem::exists(dir.path("p1.prg")));
}

}  // namespace
}  // namespace pw
