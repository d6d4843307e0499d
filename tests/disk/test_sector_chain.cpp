#include <gtest/gtest.h>

#include <fstream>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "ui/window_plan.h"
#include "disk/sector_chain.h"
#include "project/plan_files.h"
#include "files/file_io.h"
#include "program_files.h"

namespace pw {
namespace {

using test::listOf;
using test::ProgramFolder;

class DiskPlannedFile : public ::testing::Test {
 protected:
  ProgramFolder files;
};

TEST_F(DiskPlannedFile, FileThatFitsIsTakenWholeWithItsFacts) {
  for (long long size : {2LL, 254LL, 255LL, kLargestFittingFile}) {
    const std::string p = files.program(test::numbered("F", size, ".PRG"), size, 0x2000);
    const PlannedFile f = readPlannedFile(p);
    ASSERT_EQ(f.state, PlannedFile::State::Ready) << size << " " << f.error;
    EXPECT_EQ(f.bytes, readWholeFile(p).bytes) << size;
    EXPECT_EQ(f.facts.bytes, size);
    EXPECT_EQ(f.facts.blocks, blocksForSize(size));
    EXPECT_EQ(f.facts.loadAddress, 0x2000u);
  }
}

TEST_F(DiskPlannedFile, FileLargerThanTheDiskIsNotReadButHasItsFacts) {
  for (long long size : {kLargestFittingFile + 1, 1000000LL}) {
    const std::string p = files.program(test::numbered("HUGE", size, ".PRG"), size, 0xC000);
    const PlannedFile f = readPlannedFile(p);
    EXPECT_EQ(f.state, PlannedFile::State::TooLarge) << size;
    EXPECT_TRUE(f.bytes.empty()) << size;
    EXPECT_EQ(f.facts.bytes, size);
    EXPECT_EQ(f.facts.blocks, blocksForSize(size));
    EXPECT_EQ(f.facts.loadAddress, 0xC000u);
    EXPECT_EQ(f.facts.endAddress, 0xC000 + size - 2);
  }
}

TEST_F(DiskPlannedFile, MissingShortAndOtherNonFiles) {
  EXPECT_EQ(readPlannedFile(files.missing("GONE.PRG")).state, PlannedFile::State::Missing);
  EXPECT_EQ(readPlannedFile(files.dir().string()).state, PlannedFile::State::Missing);
  EXPECT_EQ(readPlannedFile("").state, PlannedFile::State::Missing);
  const std::string shortFile = files.program("ONE.PRG", 1);
  const PlannedFile f = readPlannedFile(shortFile);
  EXPECT_EQ(f.state, PlannedFile::State::Unreadable);
  EXPECT_EQ(f.error, "Read error in file \"" + shortFile + "\": it is shorter than its two load-address bytes.");
}

#if !defined(_WIN32)
// A named pipe in the list (a generator's output left in the folder) takes no
// blocks like a missing file; the build does not wait for a writer.
TEST_F(DiskPlannedFile, NamedPipeInTheListIsTakenAsMissing) {
  const std::string pipe = files.path("PIPE.PRG");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_EQ(readPlannedFile(pipe).state, PlannedFile::State::Missing);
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
