#include <gtest/gtest.h>

#include <fstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "disk/builder.h"
#include "disk/sector_chain.h"
#include "files/file_io.h"
#include "program_files.h"

namespace pw {
namespace {

using test::listOf;
using test::ProgramFolder;

class DiskListedFile : public ::testing::Test {
 protected:
  ProgramFolder files;
};

TEST_F(DiskListedFile, FileThatFitsIsTakenWholeWithItsFacts) {
  for (long long size : {2LL, 254LL, 255LL, kLargestFittingFile}) {
    const std::string p = files.program(test::numbered("F", size, ".PRG"), size, 0x2000);
    const ListedFile f = takeListedFile(p);
    ASSERT_EQ(f.kind, ListedFile::Kind::Ready) << size << " " << f.error;
    EXPECT_EQ(f.bytes, readWholeFile(p).bytes) << size;
    EXPECT_EQ(f.facts.bytes, size);
    EXPECT_EQ(f.facts.blocks, blocksForSize(size));
    EXPECT_EQ(f.facts.loadAddress, 0x2000u);
  }
}

TEST_F(DiskListedFile, FileLargerThanTheDiskIsNotReadButHasItsFacts) {
  for (long long size : {kLargestFittingFile + 1, 1000000LL}) {
    const std::string p = files.program(test::numbered("HUGE", size, ".PRG"), size, 0xC000);
    const ListedFile f = takeListedFile(p);
    EXPECT_EQ(f.kind, ListedFile::Kind::TooLarge) << size;
    EXPECT_TRUE(f.bytes.empty()) << size;
    EXPECT_EQ(f.facts.bytes, size);
    EXPECT_EQ(f.facts.blocks, blocksForSize(size));
    EXPECT_EQ(f.facts.loadAddress, 0xC000u);
    EXPECT_EQ(f.facts.endAddress, 0xC000 + size - 2);
  }
}

TEST_F(DiskListedFile, MissingShortAndOtherNonFiles) {
  EXPECT_EQ(takeListedFile(files.missing("GONE.PRG")).kind, ListedFile::Kind::Missing);
  EXPECT_EQ(takeListedFile(files.dir().string()).kind, ListedFile::Kind::Missing);
  EXPECT_EQ(takeListedFile("").kind, ListedFile::Kind::Missing);
  const std::string shortFile = files.program("ONE.PRG", 1);
  const ListedFile f = takeListedFile(shortFile);
  EXPECT_EQ(f.kind, ListedFile::Kind::Failed);
  EXPECT_EQ(f.error, "Read error in file \"" + shortFile + "\": it is shorter than its two load-address bytes.");
}

#if !defined(_WIN32)
// A named pipe in the list (a generator's output left in the folder) takes no
// blocks like a missing file; the build does not wait for a writer.
TEST_F(DiskListedFile, NamedPipeInTheListIsTakenAsMissing) {
  const std::string pipe = files.path("PIPE.PRG");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(takeListedFile(pipe).kind, ListedFile::Kind::Missing);
  DiskSettings s;
  s.dirLoaderMode = DirLoaderMode::DirEntries;
  const BuildOutcome out = buildDisk(listOf({files.blocks("A.PRG", 3), pipe}), s);
  ASSERT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  EXPECT_EQ(std::count(out.blockOwner.begin() + 1, out.blockOwner.end(), 0), 3);
  EXPECT_EQ(std::count(out.blockOwner.begin() + 1, out.blockOwner.end(), 1), 0);
}
#endif

}  // namespace
}  // namespace pw
