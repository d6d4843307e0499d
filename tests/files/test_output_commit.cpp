// Outputs replaced together survive a kill at their renames and a second
// writer: the next writer (or settleOutputs, which `info` and a build call
// first) finishes a commit whose record is complete and removes what a
// killed writer left otherwise. POSIX: the kills are real, in a child process.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/output_commit.h"
#include "files/output_files.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::bytesOf;
using test::contentOf;
using test::TestFolder;
namespace fs = std::filesystem;

// Names of this module's own files (temporaries, backups, records, locks) in a folder.
std::vector<std::string> leftoversIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(".pw-", 0) == 0) names.push_back(name);
  }
  return names;
}

#if !defined(_WIN32)

// Runs the write in a child that is killed just before the rename of `killAt`.
void writeKilledAt(const std::vector<OutputFile>& outputs, const std::string& killAt) {
  const pid_t pid = fork();
  if (pid == 0) {
    (void)writeOutputsTogether(outputs, [&](const std::string& target) {
      if (target == killAt) ::kill(::getpid(), SIGKILL);
    });
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child was not killed";
}

// Each rename of a pair, with both in one folder and in two: after the kill
// the record stands beside the targets, and settling either target's folder
// gives the new pair with nothing of the writer's left.
TEST(OutputCommit, AKillAtEitherRenameIsFinishedByTheNextRun) {
  for (const bool twoFolders : {false, true}) {
    for (const int killAt : {0, 1}) {
      SCOPED_TRACE(std::string(twoFolders ? "two folders" : "one folder") + ", killed at rename " +
                   std::to_string(killAt));
      TestFolder dir;
      fs::create_directory(dir.path("src"));
      fs::create_directory(dir.path("out"));
      const std::string inc = dir.path(twoFolders ? "src/t.INC" : "out/t.INC");
      const std::string d64 = dir.path("out/d.D64");
      dir.text(twoFolders ? "src/t.INC" : "out/t.INC", "old include");
      dir.text("out/d.D64", "old image");
      const std::string newInc = "new include", newD64 = "new image";
      const std::vector<OutputFile> outputs{{inc, bytesOf(newInc)}, {d64, bytesOf(newD64)}};
      writeKilledAt(outputs, killAt == 0 ? inc : d64);
      EXPECT_TRUE(fs::exists(dir.path("out/.pw-commit")));
      if (killAt == 1) {
        EXPECT_EQ(contentOf(inc), newInc) << "the first rename was done";
      }
      EXPECT_EQ(contentOf(d64), "old image");
      // The image's folder is the one `info` would settle.
      settleOutputs({d64});
      EXPECT_EQ(contentOf(inc), newInc);
      EXPECT_EQ(contentOf(d64), newD64);
      EXPECT_TRUE(leftoversIn(dir.path("out")).empty());
      EXPECT_TRUE(leftoversIn(dir.path("src")).empty());
    }
  }
}

// A record that did not reach every folder of its commit (the writer was
// killed while it wrote them) means the commit never began: its temporary
// files go and the old pair stays, from whichever folder it is settled.
TEST(OutputCommit, ARecordMissingInAFolderOfItsCommitIsDropped) {
  TestFolder dir;
  fs::create_directory(dir.path("a"));
  fs::create_directory(dir.path("b"));
  const std::string inc = dir.text("a/t.INC", "old include");
  const std::string d64 = dir.text("b/d.D64", "old image");
  const std::string tempA = dir.text("a/.pw-0000abcd.tmp", "new include");
  const std::string tempB = dir.text("b/.pw-0000beef.tmp", "new image");
  const std::vector<commit::Rename> renames{{tempA, inc}, {tempB, d64}};
  const std::string folderA = commit::canonicalFolder(dir.path("a"));
  const std::string folderB = commit::canonicalFolder(dir.path("b"));
  ASSERT_EQ(commit::writeRecord(renames, {folderA, folderB}), 0);
  fs::remove(dir.path("b/.pw-commit"));
  settleOutputs({inc});
  EXPECT_EQ(contentOf(inc), "old include");
  EXPECT_EQ(contentOf(d64), "old image");
  EXPECT_TRUE(leftoversIn(dir.path("a")).empty());
  EXPECT_TRUE(leftoversIn(dir.path("b")).empty());
}

#endif

// A record is carried out only where it renames this module's temporary
// files onto targets inside the folders it names: a record someone else put
// into a shared folder moves none of another folder's files and none that
// are not ours, and is dropped.
TEST(OutputCommit, ARecordRenamesOnlyOurTemporaryFilesInsideItsFolders) {
  TestFolder dir;
  fs::create_directory(dir.path("shared"));
  fs::create_directory(dir.path("home"));
  const std::string shared = commit::canonicalFolder(dir.path("shared"));
  const std::string theirsA = dir.text("home/a.txt", "theirs a");
  const std::string theirsB = dir.text("home/b.txt", "theirs b");
  const std::string notes = dir.text("shared/notes.txt", "notes");
  const std::string image = dir.text("shared/d.D64", "old image");
  const std::string temp = dir.text("shared/.pw-0000abcd.tmp", "planted");
  const struct {
    const char* what;
    std::vector<commit::Rename> renames;
  } cases[] = {
      {"both outside", {{theirsA, theirsB}}},
      {"a target outside", {{temp, theirsB}}},
      {"no temporary file of ours", {{notes, image}}},
      {"one of two outside", {{temp, image}, {theirsA, theirsB}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(commit::writeRecord(c.renames, {shared}), 0);
    settleOutputs({image});
    EXPECT_EQ(contentOf(theirsA), "theirs a");
    EXPECT_EQ(contentOf(theirsB), "theirs b");
    EXPECT_EQ(contentOf(notes), "notes");
    EXPECT_EQ(contentOf(image), "old image");
    EXPECT_FALSE(fs::exists(dir.path("shared/.pw-commit")));
    dir.text("shared/.pw-0000abcd.tmp", "planted");
  }
}

// What killed writers leave without a record (temporary files up to a whole
// image, a record cut short) is removed by the next writer of the folder;
// files of other programs that merely look alike stay.
TEST(OutputCommit, TheNextWriterRemovesWhatAKilledOneLeft) {
  TestFolder dir;
  const std::vector<std::uint8_t> image(174848, 0x5A);
  dir.raw(".pw-0badf00d.tmp", image);
  dir.raw(".pw-12345678.tmp", image);
  dir.text(".pw-commit", "PW-COMMIT 1\nF 1\n12:/some/fol");
  dir.text("notes.tmp", "mine");
  dir.text(".pw-notours.tmp", "mine too");
  const std::string d64 = dir.path("d.D64");
  ASSERT_FALSE(writeFileAtomic(d64, std::string("image")));
  EXPECT_EQ(contentOf(d64), "image");
  EXPECT_EQ(leftoversIn(dir.dir()), std::vector<std::string>{".pw-notours.tmp"});
  EXPECT_TRUE(fs::exists(dir.path("notes.tmp")));
}

// Earlier versions named a temporary file after its target and left it when
// killed: the next writer of that target removes them too, and nothing else.
TEST(OutputCommit, TheNextWriterRemovesTheTemporaryFilesOfEarlierVersions) {
  TestFolder dir;
  const std::vector<std::uint8_t> image(174848, 0x5A);
  for (const char* left : {"demo.D64.1f3a.0badf00d.tmp", "demo.D64.7.12345678.tmp"}) dir.raw(left, image);
  for (const char* kept : {"demo.D64.notes.tmp", "demo.D64.1f3a.123.tmp", "other.D64.1f3a.0badf00d.tmp"})
    dir.text(kept, "kept");
  ASSERT_FALSE(writeFileAtomic(dir.path("demo.D64"), std::string("image")));
  EXPECT_EQ(test::filesIn(dir.dir()), (std::vector<std::string>{"demo.D64", "demo.D64.1f3a.123.tmp", "demo.D64.notes.tmp",
                                             "other.D64.1f3a.0badf00d.tmp"}));
}

// A writer of a folder another one has locked waits until the lock is given
// up, then writes; no lock file stays.
TEST(OutputCommit, AWriterWaitsForTheLockOfItsFolder) {
  TestFolder dir;
  const std::string folder = commit::canonicalFolder(dir.dir().string());
  commit::FolderLocks held = commit::FolderLocks::lockAndSettle({folder});
  std::atomic<bool> written{false};
  std::thread writer([&] {
    (void)writeFileAtomic(dir.path("d.D64"), std::string("second"));
    written = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(written) << "the second writer did not wait for the lock";
  EXPECT_FALSE(fs::exists(dir.path("d.D64")));
  held.release();
  writer.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(contentOf(dir.path("d.D64")), "second");
  EXPECT_TRUE(leftoversIn(dir.dir()).empty());
}

}  // namespace
}  // namespace pw
