#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/output_files.h"
#include "test_folder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace pw {
namespace {

using test::bytesOf;
using test::contentOf;
using test::filesIn;
using test::TestFolder;
namespace fs = std::filesystem;

TEST(OutputFiles, BothReplaceTheirTargets) {
  TestFolder dir;
  const auto inc = dir.text("t.INC", "old include");
  const auto d64 = dir.text("d.D64", "old image");
  const std::string newInc = "new include", newD64 = "new image, longer than before";
  const std::vector<OutputFile> outputs{{inc, bytesOf(newInc)}, {d64, bytesOf(newD64)}};
  const OutputsWritten w = writeOutputsTogether(outputs);
  ASSERT_FALSE(w.error) << w.error->text;
  EXPECT_EQ(w.replaced, (std::vector<std::string>{inc, d64}));
  EXPECT_EQ(contentOf(inc), newInc);
  EXPECT_EQ(contentOf(d64), newD64);
  EXPECT_EQ(filesIn(dir.dir()), (std::vector<std::string>{"d.D64", "t.INC"}));
}

// Every way the second output can fail before anything is replaced leaves both old.
TEST(OutputFiles, AFailureBeforeTheRenamesLeavesEveryTargetAsItWas) {
  struct Case {
    const char* name;
    std::string secondTarget;  // relative to the folder; prepared below
  };
  const std::vector<Case> cases = {{"missing folder", "no/such/d.D64"},
                                   {"a folder in the way", "folder.D64"},
                                   {"through a regular file", "plain/d.D64"},
                                   {"name too long for the file system", std::string(252, 'n') + ".D64"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder dir;
    const auto inc = dir.text("t.INC", "old include");
    fs::create_directory(dir.path("folder.D64"));
    dir.text("plain", "a file");
    const std::string second = dir.path(c.secondTarget);
    const std::string text = "new";
    const std::vector<OutputFile> outputs{{inc, bytesOf(text)}, {second, bytesOf(text)}};
    const OutputsWritten w = writeOutputsTogether(outputs);
    ASSERT_TRUE(w.error);
    EXPECT_NE(w.error->text.find(c.secondTarget.substr(0, 20)), std::string::npos) << w.error->text;
    EXPECT_FALSE(w.mismatched());
    EXPECT_TRUE(w.replaced.empty());
    EXPECT_EQ(contentOf(inc), "old include");
    EXPECT_EQ(filesIn(dir.dir()), (std::vector<std::string>{"folder.D64", "plain", "t.INC"}));
  }
}

// Two outputs that land in one file would leave only the later one, the earlier
// lost without a word: refused before anything is written, whether the names
// are equal, spelled differently, or one is a link to the other's file.
TEST(OutputFiles, TwoOutputsInOneFileAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::string first;   // relative to the folder
    std::string second;
  };
  const std::vector<Case> cases = {{"the same name", "one.prg", "one.prg"},
                                   {"another spelling", "one.prg", "./sub/../one.prg"},
                                   {"a name not there yet, twice", "new.prg", "sub/../new.prg"},
                                   {"a link to the other", "one.prg", "link.prg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder dir;
    dir.text("one.prg", "earlier");
    fs::create_directory(dir.path("sub"));
    fs::create_symlink(dir.path("one.prg"), dir.path("link.prg"));
    const std::vector<std::string> before = filesIn(dir.dir());
    const std::string a = "first part", b = "second part";
    const std::vector<OutputFile> outputs{{dir.path(c.first), bytesOf(a)}, {dir.path(c.second), bytesOf(b)}};
    const OutputsWritten w = writeOutputsTogether(outputs);
    ASSERT_TRUE(w.error);
    EXPECT_NE(w.error->text.find("name the same file"), std::string::npos) << w.error->text;
    EXPECT_TRUE(w.replaced.empty());
    EXPECT_EQ(contentOf(dir.path("one.prg")), "earlier");
    EXPECT_EQ(filesIn(dir.dir()), before);
  }
  // Different files in one folder, and a device named twice, are written as before.
  TestFolder dir;
  const std::string a = "first part", b = "second part";
  const std::vector<OutputFile> distinct{{dir.path("one.prg"), bytesOf(a)}, {dir.path("two.prg"), bytesOf(b)}};
  EXPECT_FALSE(writeOutputsTogether(distinct).error);
  EXPECT_EQ(contentOf(dir.path("two.prg")), b);
#if !defined(_WIN32)
  const std::vector<OutputFile> discarded{{"/dev/null", bytesOf(a)}, {"/dev/null", bytesOf(b)}};
  EXPECT_FALSE(writeOutputsTogether(discarded).error);
#endif
}

// A rename that fails after another: the target replaced before it gets its
// old file back (or loses its new name when it had none), so nothing changed.
TEST(OutputFiles, ARenameThatFailsAfterAnotherPutsTheFirstTargetBack) {
  for (const bool includeExisted : {true, false}) {
    SCOPED_TRACE(includeExisted ? "the include file was there" : "the include file is new");
    TestFolder dir;
    const auto inc = dir.path("t.INC");
    if (includeExisted) dir.text("t.INC", "old include");
    const auto d64 = dir.path("d.D64");
    const std::string text = "new";
    const std::vector<OutputFile> outputs{{inc, bytesOf(text)}, {d64, bytesOf(text)}};
    // Something puts a folder where the image goes after both files were written.
    const OutputsWritten w = writeOutputsTogether(outputs, [&](const std::string& target) {
      if (target == d64) fs::create_directory(d64);
    });
    ASSERT_TRUE(w.error);
    EXPECT_FALSE(w.mismatched());
    EXPECT_TRUE(w.replaced.empty());
    EXPECT_EQ(w.unchanged, (std::vector<std::string>{inc, d64}));
    EXPECT_NE(w.error->text.find("d.D64"), std::string::npos) << w.error->text;
    EXPECT_NE(w.error->text.find("nothing was changed"), std::string::npos) << w.error->text;
    if (includeExisted) {
      EXPECT_EQ(contentOf(inc), "old include");
    }
    EXPECT_EQ(fs::exists(inc), includeExisted);
    EXPECT_EQ(filesIn(dir.dir()), includeExisted ? (std::vector<std::string>{"d.D64", "t.INC"})
                                           : (std::vector<std::string>{"d.D64"}))
        << "no temporary file, backup or record stays";
  }
}

// When the first target cannot be put back either, the message says exactly
// which target is new and which is old.
TEST(OutputFiles, ARenameThatFailsAfterAnotherSaysWhatIsNewWhenTheFirstCannotGoBack) {
  TestFolder dir;
  const auto inc = dir.text("t.INC", "old include");
  const auto d64 = dir.path("d.D64");
  const std::string text = "new";
  const std::vector<OutputFile> outputs{{inc, bytesOf(text)}, {d64, bytesOf(text)}};
  const OutputsWritten w = writeOutputsTogether(outputs, [&](const std::string& target) {
    if (target != d64) return;
    fs::create_directory(d64);
    // The include file, new by now, turns into a folder with something in it.
    fs::remove(inc);
    fs::create_directories(inc + "/inside");
  });
  ASSERT_TRUE(w.error);
  EXPECT_TRUE(w.mismatched());
  EXPECT_EQ(w.replaced, std::vector<std::string>{inc});
  EXPECT_EQ(w.unchanged, std::vector<std::string>{d64});
  const std::string message = mismatchMessage(w);
  EXPECT_NE(message.find("\"" + inc + "\" is new"), std::string::npos) << message;
  EXPECT_NE(message.find("\"" + d64 + "\" is old"), std::string::npos) << message;
  EXPECT_EQ(filesIn(dir.dir()), (std::vector<std::string>{"d.D64", "t.INC"})) << "no temporary file stays";
}

// Temporary files have short names of their own: a target may use every
// character of a file name.
TEST(OutputFiles, TargetNamesUpToTheFileSystemsLimitAreWritten) {
  for (const std::size_t length : {std::size_t{234}, std::size_t{251}, std::size_t{255}}) {
    TestFolder dir;
    const std::string inc = dir.path(std::string(length - 4, 'i') + ".INC");
    const std::string d64 = dir.path(std::string(length - 4, 'd') + ".D64");
    const std::string a = "include", b = "image";
    const std::vector<OutputFile> outputs{{inc, bytesOf(a)}, {d64, bytesOf(b)}};
    const OutputsWritten w = writeOutputsTogether(outputs);
    ASSERT_FALSE(w.error) << length << ": " << w.error->text;
    EXPECT_EQ(contentOf(inc), a);
    EXPECT_EQ(contentOf(d64), b);
    EXPECT_EQ(filesIn(dir.dir()).size(), 2u);
  }
}

#if !defined(_WIN32)
TEST(OutputFiles, AReplacedFileKeepsItsPermissions) {
  TestFolder dir;
  for (const mode_t mode : {0600, 0640, 0755, 0444}) {
    const auto p = dir.text("keep.D64", "old");
    ASSERT_EQ(::chmod(p.c_str(), mode), 0);
    const std::string text = "new";
    const std::vector<OutputFile> outputs{{p, bytesOf(text)}};
    ASSERT_FALSE(writeOutputsTogether(outputs).error);
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_EQ(contentOf(p), "new");
    ::chmod(p.c_str(), 0644);
  }
}

TEST(OutputFiles, ALinkToAFileStaysALink) {
  TestFolder dir;
  const auto real = dir.text("real.D64", "old");
  fs::create_symlink(real, dir.path("link.D64"));
  const std::string text = "new";
  const std::vector<OutputFile> outputs{{dir.path("link.D64"), bytesOf(text)}};
  ASSERT_FALSE(writeOutputsTogether(outputs).error);
  EXPECT_TRUE(fs::is_symlink(dir.path("link.D64")));
  EXPECT_EQ(contentOf(real), "new");
}

TEST(OutputFiles, ADeviceIsWrittenInPlaceAndAFullOneFailsBeforeAnyRename) {
  TestFolder dir;
  const auto inc = dir.text("t.INC", "old include");
  const std::string text = "new";
  std::vector<OutputFile> outputs{{inc, bytesOf(text)}, {"/dev/full", bytesOf(text)}};
  OutputsWritten w = writeOutputsTogether(outputs);
  ASSERT_TRUE(w.error);
  EXPECT_NE(w.error->text.find("No space left"), std::string::npos) << w.error->text;
  EXPECT_EQ(contentOf(inc), "old include");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));

  outputs[1].path = "/dev/null";
  w = writeOutputsTogether(outputs);
  ASSERT_FALSE(w.error) << w.error->text;
  EXPECT_EQ(contentOf(inc), "new");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}
#endif

}  // namespace
}  // namespace pw
