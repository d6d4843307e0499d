#include <gtest/gtest.h>

#include <algorithm>

#include "files/file_io.h"
#include "test_folder.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
  EXPECT_FALSE(fileSize(dir.dir().string()));
  EXPECT_FALSE(fileSize(dir.path("gone")));
  EXPECT_TRUE(readWholeFile(dir.dir().string()).error);  // a folder has no bytes to give
}

TEST(FileIo, AtomicWritesInARowEachReplaceTheTarget) {
  TestFolder dir;
  const auto p = dir.path("side.d64");
  for (int i = 0; i < 20; ++i) {
    const std::string content(static_cast<std::size_t>(100 - i), static_cast<char>('a' + i));
    ASSERT_FALSE(writeFileAtomic(p, content)) << i;
    const auto bytes = TestFolder::read(p);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content) << i;
  }
  ASSERT_FALSE(writeFileAtomic(p, std::string()));
  EXPECT_EQ(fileSize(p), 0);
  EXPECT_EQ(entriesIn(dir), 1u);
}

// A file of n bytes counting up from 0, so a head can be told from the rest.
std::string countingFile(TestFolder& dir, const std::string& name, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
  return dir.raw(name, bytes);
}

TEST(FileIo, HeadOrWholeReadsAllUpToTheLimitAndOnlyTheHeadBeyond) {
  TestFolder dir;
  const auto p = countingFile(dir, "part.prg", 1000);
  const auto all = TestFolder::read(p);
  struct Case {
    long long limit;
    std::size_t head;
    bool whole;
    std::size_t bytes;
  };
  for (const Case& c : {Case{1000, 2, true, 1000}, Case{5000, 2, true, 1000}, Case{999, 2, false, 2},
                        Case{-1, 2, false, 2}, Case{0, 5000, false, 1000}, Case{-1, 0, false, 0}}) {
    const HeadOrWholeRead r = readHeadOrWhole(p, c.limit, c.head);
    EXPECT_TRUE(r.found) << c.limit;
    EXPECT_TRUE(r.opened) << c.limit;
    EXPECT_FALSE(r.error) << c.limit;
    EXPECT_EQ(r.size, 1000) << c.limit;
    EXPECT_EQ(r.whole, c.whole) << c.limit;
    ASSERT_EQ(r.bytes.size(), c.bytes) << c.limit << " " << c.head;
    EXPECT_TRUE(std::equal(r.bytes.begin(), r.bytes.end(), all.begin())) << c.limit;
  }
  const HeadOrWholeRead empty = readHeadOrWhole(countingFile(dir, "empty.prg", 0), 100, 2);
  EXPECT_TRUE(empty.found);
  EXPECT_TRUE(empty.whole);
  EXPECT_TRUE(empty.bytes.empty());
  EXPECT_FALSE(empty.error);
}

TEST(FileIo, HeadOrWholeFindsNothingWhereNoRegularFileIs) {
  TestFolder dir;
  std::vector<std::string> paths{"", dir.path("gone.prg"), dir.dir().string(), dir.path("gone/deeper.prg")};
#if !defined(_WIN32)
  // A named pipe without a writer: looking at it must not wait for one.
  const auto pipe = dir.path("pipe.prg");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  paths.push_back(pipe);
#endif
  for (const auto& p : paths) {
    const HeadOrWholeRead r = readHeadOrWhole(p, 100000, 2);
    EXPECT_FALSE(r.found) << p;
    EXPECT_FALSE(r.opened) << p;
    EXPECT_FALSE(r.error) << p;
    EXPECT_TRUE(r.bytes.empty()) << p;
  }
}

#if !defined(_WIN32)
// Runs `read` while the process has no file descriptor left, so that open()
// fails with EMFILE whoever runs the test (the superuser opens files without
// regard to their permissions, but not past the descriptor limit).
template <typename Read>
auto withoutFreeDescriptors(Read read) {
  rlimit saved{};
  EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 64;
  EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
  const int openError = errno;
  auto result = read();
  for (int fd : held) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(openError, EMFILE);
  return result;
}

TEST(FileIo, HeadOrWholeReportsAFileThatCannotBeOpened) {
  TestFolder dir;
  const auto p = countingFile(dir, "locked.prg", 10);
  auto check = [&p](const HeadOrWholeRead& r, const char* cause) {
    SCOPED_TRACE(cause);
    EXPECT_TRUE(r.found);
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(r.bytes.empty());
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->text.rfind("Cannot open file \"" + p + "\". ", 0), 0u) << r.error->text;
  };
  check(withoutFreeDescriptors([&] { return readHeadOrWhole(p, 100, 2); }), "no descriptor left");
  // A file without read permission; the superuser reads it all the same.
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(p.c_str(), 0), 0);
    check(readHeadOrWhole(p, 100, 2), "no read permission");
    ::chmod(p.c_str(), 0600);
  }
  // Once it can be opened again, the same file reads whole.
  const HeadOrWholeRead again = readHeadOrWhole(p, 100, 2);
  EXPECT_TRUE(again.opened);
  EXPECT_EQ(again.bytes.size(), 10u);
}

TEST(FileIo, WholeFileReadReportsAFileThatCannotBeOpened) {
  TestFolder dir;
  const auto p = countingFile(dir, "busy.prg", 10);
  const ReadResult r = withoutFreeDescriptors([&] { return readWholeFile(p); });
  ASSERT_TRUE(r.error);
  EXPECT_EQ(r.error->text.rfind("Cannot open file \"" + p + "\". ", 0), 0u) << r.error->text;
  EXPECT_TRUE(r.bytes.empty());
}
#endif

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
