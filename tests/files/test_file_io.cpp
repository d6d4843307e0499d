#include <gtest/gtest.h>

#include "files/file_io.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

std::size_t entriesIn(const TestFolder& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.dir())) {
    (void)e;
    ++n;
  }
  return n;
}

TEST(FileIo, AtomicWriteReplacesTheWholeFile) {
  TestFolder dir;
  const auto p = dir.text("out.bin", "a much longer previous content");
  ASSERT_FALSE(writeFileAtomic(p, std::string("new")));
  const auto bytes = TestFolder::read(p);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "new");
  EXPECT_EQ(entriesIn(dir), 1u);  // no temporary file left beside it
}

TEST(FileIo, FailedRenameLeavesNoTemporaryFile) {
  TestFolder dir;
  std::filesystem::create_directory(dir.path("taken"));
  std::filesystem::create_directory(dir.path("taken/inside"));
  EXPECT_TRUE(writeFileAtomic(dir.path("taken"), std::string("x")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("taken")));
  EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(FileIo, MissingFolderIsAnError) {
  TestFolder dir;
  const auto err = writeFileAtomic(dir.path("no/such/folder/x.d64"), std::string("x"));
  ASSERT_TRUE(err);
  EXPECT_NE(err->text.find("x.d64"), std::string::npos);
}

TEST(FileIo, ReadingAndExistence) {
  TestFolder dir;
  const auto p = dir.raw("bytes.prg", {0x01, 0x08, 0x00, 0xFF});
  const ReadResult r = readWholeFile(p);
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.bytes, (std::vector<std::uint8_t>{0x01, 0x08, 0x00, 0xFF}));
  EXPECT_TRUE(readWholeFile(dir.path("gone")).error);
  EXPECT_TRUE(fileExists(p));
  EXPECT_FALSE(fileExists(dir.dir().string()));  // a folder is not a file
  EXPECT_FALSE(fileExists(""));
  EXPECT_EQ(fileSize(p), 4);
}

TEST(FileIo, LinesAndNames) {
  EXPECT_EQ(joinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
  EXPECT_EQ(splitLines("a\r\n\r\nb"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(fileNamePart("C:\\demo\\intro.prg"), "intro.prg");
  EXPECT_EQ(fileNamePart("C:intro.prg"), "intro.prg");
  EXPECT_EQ(fileNamePart("/home/me/intro.prg"), "intro.prg");
  EXPECT_EQ(fileNamePart("intro.prg"), "intro.prg");
}

}  // namespace
}  // namespace pw
