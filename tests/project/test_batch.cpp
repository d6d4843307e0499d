#include <gtest/gtest.h>

#include "disk/builder.h"
#include "project/batch.h"
#include "project/disk_settings.h"
#include "project/legacy_command_line.h"
#include "project/plan_files.h"
#include "project/project_file.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

constexpr DirLoaderMode kTrackmo = DirLoaderMode::WithoutDirLoader;

// The plan of a list as a command line gives it: every file read, the outputs named.
DiskPlan planOf(const FileList& list, DirLoaderMode mode, const std::string& d64Name, const std::string& includeName) {
  DiskPlan plan;
  plan.files = readPlannedFiles(list);
  plan.mode = mode;
  plan.outputs = DiskOutputs{d64Name, includeName, IncludeSyntax::Tass64};
  return plan;
}

bool exists(const std::string& p) { return std::filesystem::exists(p); }

TEST(BatchNames, ExtensionIsAppendedWhenItDiffersInCapitals) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"DETERMINISTICLOAD", ".D64", "DETERMINISTICLOAD.D64"},
      {"disk.d64", ".D64", "disk.d64"},
      {"TRACKS DATA", ".INC", "TRACKS DATA.INC"},
      {"tracks.txt", ".INC", "tracks.txt.INC"},
      {"a.Inc", ".INC", "a.Inc"},
      {"out.d64/x", ".D64", "out.d64/x.D64"},
  };
  for (const auto& [name, ext, expected] : cases) EXPECT_EQ(withExtension(name, ext), expected) << name;
}

TEST(BatchBuild, WritesIncludeWithCrLfAndTheImage) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("intro.prg", 1000, 0x0801), dir.program("part.prg", 300, 0x2000)};
  RecordingMessages messages;
  const BatchResult r =
      silentCreate(planOf(list, kTrackmo, dir.path("DETERMINISTICLOAD"), dir.path("TRACKS DATA")), messages);
  ASSERT_TRUE(r.succeeded) << (r.errors.empty() ? "" : r.errors[0]);
  EXPECT_EQ(r.written, (std::vector<std::string>{dir.path("TRACKS DATA.INC"), dir.path("DETERMINISTICLOAD.D64")}));

  const DiskBuild expected = buildDisk(planOf(list, kTrackmo, "", ""));
  EXPECT_EQ(TestFolder::read(dir.path("DETERMINISTICLOAD.D64")), expected.image);
  const auto inc = TestFolder::read(dir.path("TRACKS DATA.INC"));
  const std::string text(inc.begin(), inc.end());
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // the first line ends with CR LF
  std::string lf;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lf += text[i];
  }
  EXPECT_EQ(lf, expected.includeText + "\n");  // every line, the last included, ends with CR LF
}

TEST(BatchBuild, OnlyIncludeNameWritesNoImage) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("intro.prg", 100)};
  RecordingMessages messages;
  const BatchResult r = silentCreate(planOf(list, kTrackmo, "", dir.path("only")), messages);
  EXPECT_TRUE(r.succeeded);
  EXPECT_TRUE(exists(dir.path("only.INC")));
  EXPECT_EQ(r.written.size(), 1u);
  EXPECT_TRUE(r.d64Name.empty());
}

TEST(BatchBuild, DirectoryEntriesModeWritesNoIncludeFile) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("intro.prg", 100)};
  DiskSettings s;  // DirEntries
  RecordingMessages messages;
  BatchResult r = silentCreate(planOf(list, s.dirLoaderMode, dir.path("disk"), dir.path("tracks")), messages);
  EXPECT_TRUE(r.succeeded) << "the mode writes no include file by design";
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("no include file is written"), std::string::npos) << messages.messages[0];
  EXPECT_TRUE(exists(dir.path("disk.D64")));
  EXPECT_FALSE(exists(dir.path("tracks.INC")));
  EXPECT_FALSE(exists(dir.path("tracks")));

  r = silentCreate(planOf(list, s.dirLoaderMode, "", dir.path("alone")), messages);
  EXPECT_TRUE(r.written.empty());
  EXPECT_FALSE(exists(dir.path("alone.INC")));
}

TEST(BatchBuild, FullDiskWritesNothingAndKeepsTheOldImage) {
  TestFolder dir;
  const auto oldImage = dir.text("disk.d64", "a good disk from yesterday");
  FileList list;
  list.paths = {dir.program("big.prg", 664LL * 254), dir.program("one.prg", 3)};
  RecordingMessages messages;
  const BatchResult r = silentCreate(planOf(list, kTrackmo, oldImage, dir.path("tracks")), messages);
  EXPECT_FALSE(r.succeeded);
  EXPECT_TRUE(r.written.empty());
  EXPECT_FALSE(exists(dir.path("tracks.INC")));
  const auto bytes = TestFolder::read(oldImage);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "a good disk from yesterday");
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_EQ(messages.messages[0], "DISK FULL - TO MANY DATA !!!");
}

TEST(BatchBuild, ExactlyFullDiskIsWritten) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("big.prg", 664LL * 254)};
  RecordingMessages messages;
  EXPECT_TRUE(silentCreate(planOf(list, kTrackmo, dir.path("full"), ""), messages).succeeded);
  EXPECT_TRUE(exists(dir.path("full.D64")));
}

TEST(BatchBuild, MoreThan144DirectoryEntriesFailWithoutWriting) {
  TestFolder dir;
  FileList list;
  for (int i = 0; i < 145; ++i) {
    std::string name = std::to_string(i);
    name += ".prg";
    list.paths.push_back(dir.program(name, 10));
  }
  RecordingMessages messages;
  const BatchResult r = silentCreate(planOf(list, DirLoaderMode::DirEntries, dir.path("dir"), ""), messages);
  EXPECT_FALSE(r.succeeded);
  EXPECT_FALSE(exists(dir.path("dir.D64")));
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_EQ(messages.messages.back(), "DIRECTORY FULL - TO MANY FILES !!!");

  list.paths.pop_back();  // 144 fit
  EXPECT_TRUE(silentCreate(planOf(list, DirLoaderMode::DirEntries, dir.path("dir"), ""), messages).succeeded);
}

TEST(BatchBuild, MoreFilesThanTheLoadersTablesHoldWriteNothing) {
  TestFolder dir;
  FileList list;
  for (int i = 0; i < 51; ++i) {
    std::string name = std::to_string(i);
    name += ".prg";
    list.paths.push_back(dir.program(name, 10));
  }
  RecordingMessages messages;
  const BatchResult r = silentCreate(planOf(list, kTrackmo, dir.path("many"), dir.path("many")), messages);
  EXPECT_FALSE(r.succeeded);
  EXPECT_FALSE(exists(dir.path("many.D64")));
  EXPECT_FALSE(exists(dir.path("many.INC")));
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_NE(messages.messages[0].find("holds 50"), std::string::npos) << messages.messages[0];
  list.paths.pop_back();
  EXPECT_TRUE(silentCreate(planOf(list, kTrackmo, dir.path("many"), dir.path("many")), messages).succeeded);
}

TEST(BatchBuild, ListedFileTooShortToReadFailsWithoutWriting) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("ok.prg", 100), dir.program("broken.prg", 1)};
  RecordingMessages messages;
  const BatchResult r = silentCreate(planOf(list, kTrackmo, dir.path("out"), dir.path("out")), messages);
  EXPECT_FALSE(r.succeeded);
  EXPECT_FALSE(exists(dir.path("out.D64")));
  EXPECT_FALSE(exists(dir.path("out.INC")));
  EXPECT_FALSE(messages.messages.empty());
}

TEST(BatchBuild, MissingListedFileIsSkipped) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.path("gone.prg"), dir.program("ok.prg", 100)};
  RecordingMessages messages;
  EXPECT_TRUE(silentCreate(planOf(list, kTrackmo, dir.path("out"), ""), messages).succeeded);
  EXPECT_TRUE(exists(dir.path("out.D64")));
}

#if !defined(_WIN32)
TEST(BatchBuild, FailedImageWriteFailsTheRunAndKeepsThePreviousFile) {
  TestFolder dir;
  const auto target = dir.text("d.D64", "previous");
  FileList list;
  list.paths = {dir.program("ok.prg", 100)};
  RecordingMessages messages;
  BatchResult r;
  {
    // No image fits under this cap on file sizes: the write fails as on a full disk.
    const test::FileSizeCap cap(1000);
    r = silentCreate(planOf(list, kTrackmo, target, ""), messages);
  }
  EXPECT_FALSE(r.succeeded);
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(messages.messages.back(), r.errors[0]);
  const auto bytes = TestFolder::read(target);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "previous");
}
#endif

TEST(BatchRun, MissingProjectArgumentWritesNothing) {
  TestFolder dir;
  const auto good = dir.text("disk.D64", "good");
  RecordingMessages messages;
  const LegacyCommandLine line =
      parseLegacyCommandLine({dir.path("typo.C64LINK"), "-L0", "-D64", good, "-INC", dir.path("t")}, messages);
  const BatchResult r = runBatch(classicBatchRun(line), messages);
  EXPECT_FALSE(r.succeeded);
  EXPECT_FALSE(exists(dir.path("t.INC")));
  const auto bytes = TestFolder::read(good);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "good");
  EXPECT_EQ(messages.messages.front(), "Error ! File does not exist : " + dir.path("typo.C64LINK"));
}

TEST(BatchRun, LoadsTheProjectAndBuilds) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("a.prg", 500, 0x1000), dir.path("gone.prg")};
  const auto project = dir.path("p.C64LINK");
  ASSERT_FALSE(saveProject(list, project));
  RecordingMessages messages;
  const LegacyCommandLine line = parseLegacyCommandLine({project, "-L1", "-D64", dir.path("out")}, messages);
  const BatchResult r = runBatch(classicBatchRun(line), messages);
  EXPECT_TRUE(r.succeeded);
  EXPECT_EQ(r.list.paths, list.paths);
  EXPECT_TRUE(exists(dir.path("out.D64")));
  // Not silent: the missing file is named by the load, by the recount and by
  // the build that skips it.
  ASSERT_EQ(messages.messages.size(), 3u);
  EXPECT_EQ(messages.messages[2], "Notice: the listed file " + dir.path("gone.prg") + " does not exist. It is skipped.");

  RecordingMessages quiet;
  const LegacyCommandLine silentLine =
      parseLegacyCommandLine({project, "-SILENT", "-L1", "-D64", dir.path("out")}, quiet);
  EXPECT_TRUE(runBatch(classicBatchRun(silentLine), quiet).succeeded);
  EXPECT_TRUE(quiet.messages.empty());
}

TEST(BatchRun, ProjectThatVanishedBeforeLoadingFails) {
  TestFolder dir;
  const auto project = dir.text("p.C64LINK", "");
  RecordingMessages messages;
  const LegacyCommandLine line = parseLegacyCommandLine({project, "-D64", dir.path("out")}, messages);
  std::filesystem::remove(project);
  const BatchResult r = runBatch(classicBatchRun(line), messages);
  EXPECT_FALSE(r.succeeded);
  EXPECT_FALSE(exists(dir.path("out.D64")));
}

}  // namespace
}  // namespace pw
