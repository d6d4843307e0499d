/*
 * Checks the two ways of reading a program file: readFacts gives the figures alone, readProgram
 * gives them together with the bytes when the file is within a limit. Both keep three outcomes
 * apart: facts, an error, or neither of them when there is no file. The tests also hold the two
 * against each other, so that they agree on facts and error texts.
 */
#include <gtest/gtest.h>

#include "programs/program_read.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

TEST(ProgramRead, MissingFileGivesNeitherFactsNorError) {
  TestFolder dir;
  const FactsResult r = readFacts(dir.path("gone.prg"));
  EXPECT_FALSE(r.facts);
  EXPECT_FALSE(r.error);
}

// The load address takes two bytes, so with 0 or 1 byte the file exists but has no facts. That is
// an error, unlike a missing file.
TEST(ProgramRead, FilesShorterThanTheLoadAddressAreReadErrors) {
  TestFolder dir;
  for (long long size : {0LL, 1LL}) {
    std::string name = std::to_string(size);
    name += "short.prg";
    const FactsResult r = readFacts(dir.program(name, size));
    EXPECT_FALSE(r.facts) << size;
    ASSERT_TRUE(r.error) << size;
    EXPECT_NE(r.error->text.find("short"), std::string::npos);
  }
}

// With no data after the address, the end equals the load address, yet the file still takes one
// block.
TEST(ProgramRead, LoadAddressOnlyFileHasFacts) {
  TestFolder dir;
  const FactsResult r = readFacts(dir.program("two.prg", 2, 0xC000));
  ASSERT_TRUE(r.facts);
  EXPECT_EQ(r.facts->loadAddress, 0xC000u);
  EXPECT_EQ(r.facts->endAddress, 0xC000);
  EXPECT_EQ(r.facts->blocks, 1);
}

// The 600 bytes are tried against a limit one below, equal and far above. The facts are the same
// each time, with 3 blocks since 600 = 2 * 254 + 92.
TEST(ProgramRead, ProgramReadTakesAFileLargerThanTheLimitFromItsLengthAndLoadAddress) {
  TestFolder dir;
  const auto p = dir.program("big.prg", 600, 0x4000);
  const auto all = TestFolder::read(p);
  for (long long limit : {599LL, 600LL, 100000LL}) {
    const ProgramRead r = readProgram(p, limit);
    ASSERT_TRUE(r.facts) << limit;
    EXPECT_FALSE(r.error) << limit;
    EXPECT_EQ(r.facts->bytes, 600) << limit;
    EXPECT_EQ(r.facts->blocks, 3) << limit;
    EXPECT_EQ(r.facts->loadAddress, 0x4000u) << limit;
    // A file exactly as long as the limit is still read whole.
    EXPECT_EQ(r.whole, limit >= 600) << limit;
    if (r.whole) {
      EXPECT_EQ(r.bytes, all) << limit;
    } else {
      EXPECT_TRUE(r.bytes.empty()) << limit;  // not kept, not read beyond the load address
    }
  }
  // The same facts the facts area shows.
  const FactsResult shown = readFacts(p);
  ASSERT_TRUE(shown.facts);
  EXPECT_EQ(shown.facts->endAddress, readProgram(p, 599).facts->endAddress);
}

TEST(ProgramRead, ProgramReadOfMissingAndShortFilesMatchesTheFacts) {
  TestFolder dir;
  const ProgramRead missing = readProgram(dir.path("gone.prg"), 1000);
  EXPECT_FALSE(missing.facts);
  EXPECT_FALSE(missing.error);
  EXPECT_FALSE(readProgram(dir.dir().string(), 1000).facts);  // a folder is no file either
  EXPECT_FALSE(readProgram(dir.dir().string(), 1000).error);
  for (long long size : {0LL, 1LL}) {
    const auto p = dir.program(std::to_string(size) + "short.prg", size);
    // Even a limit of -1, which any file exceeds, must not hide the error for a short file.
    for (long long limit : {-1LL, 1000LL}) {
      const ProgramRead r = readProgram(p, limit);
      EXPECT_FALSE(r.facts) << size;
      ASSERT_TRUE(r.error) << size;
      EXPECT_EQ(r.error->text, readFacts(p).error->text);
      EXPECT_NE(r.error->text.find("shorter than its two load-address bytes"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace pw
