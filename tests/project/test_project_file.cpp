#include <gtest/gtest.h>
#include <filesystem>

#include "project/project_file.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

TEST(ProjectFile, SavedTextIsOnePathPerLineWithCrLf) {
  FileList list;
  list.paths = {"C:\\demo\\intro.prg", " /blank ends/second half.prg "};
  EXPECT_EQ(projectText(list), "C:\\demo\\intro.prg\r\n /blank ends/second half.prg \r\n");
}

TEST(ProjectFile, SaveThenLoadGivesTheSameListWithFirstEntrySelected) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("b.prg", 300, 0x1000), dir.program("a.prg", 20), dir.program("b.prg", 300, 0x1000)};
  const auto path = dir.path("demo.C64LINK");
  ASSERT_FALSE(saveProject(list, path));
  const auto bytes = TestFolder::read(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), projectText(list));

  RecordingMessages messages;
  const ProjectLoad load = loadProject(path, false, messages);
  EXPECT_FALSE(load.error);
  EXPECT_EQ(load.list.paths, list.paths);  // the duplicate stays: loading does not refuse it
  EXPECT_EQ(load.list.selected, 0);
  ASSERT_TRUE(load.usage);
  EXPECT_EQ(load.usage->allocated, 2 + 1 + 2);
  EXPECT_TRUE(messages.messages.empty());
}

TEST(ProjectFile, EmptyListIsNeverWritten) {
  TestFolder dir;
  const auto path = dir.text("old.C64LINK", "keep\r\n");
  EXPECT_FALSE(saveProject(FileList{}, path));
  const auto bytes = TestFolder::read(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "keep\r\n");
}

struct ReadCase {
  const char* name;
  std::string text;
  std::vector<std::string> paths;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ProjectFileReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ProjectFileReading, Lines) { EXPECT_EQ(projectPaths(GetParam().text), GetParam().paths); }

INSTANTIATE_TEST_SUITE_P(
    Project, ProjectFileReading,
    ::testing::Values(ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                      ReadCase{"NoFinalBreak", "a\r\nb", {"a", "b"}},
                      ReadCase{"LoneLf", "a\nb\n", {"a", "b"}},
                      ReadCase{"LoneCr", "a\rb\r", {"a", "b"}},
                      ReadCase{"EmptyLineInTheMiddle", "a\r\n\r\nb\r\n", {"a", "", "b"}},
                      ReadCase{"StopsAtNul", std::string("a\r\nb\0c\r\nd\r\n", 11), {"a", "b"}},
                      ReadCase{"BlanksBelongToThePath", "  a b  \r\n", {"  a b  "}},
                      ReadCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ProjectFile, MissingFileIsReportedTwiceUnlessSilent) {
  TestFolder dir;
  const auto gone = dir.path("gone.prg");
  const auto present = dir.program("here.prg", 600);
  const auto path = dir.text("p.C64LINK", gone + "\r\n" + present + "\r\n");

  RecordingMessages loud;
  const ProjectLoad load = loadProject(path, false, loud);
  ASSERT_EQ(loud.messages.size(), 2u);
  EXPECT_EQ(loud.messages[0], "ERROR - FILE DOES NO EXISTS : " + gone);
  EXPECT_EQ(loud.messages[1], "FILE IS NOT EXISTS !!!\r\r" + gone);
  EXPECT_EQ(load.list.size(), 2);  // the missing entry stays
  EXPECT_EQ(load.usage->allocated, 3);

  RecordingMessages quiet;
  const ProjectLoad silent = loadProject(path, true, quiet);
  EXPECT_TRUE(quiet.messages.empty());
  EXPECT_FALSE(silent.usage);  // no recount: the display stays at 0 allocated
  EXPECT_EQ(silent.list.size(), 2);
  EXPECT_EQ(silent.list.selected, 0);
}

TEST(ProjectFile, LoadReportsAllMissingFilesFirstThenTheRecount) {
  TestFolder dir;
  const auto a = dir.path("a.prg");
  const auto big = dir.program("big.prg", 254 * 665);
  const auto b = dir.path("b.prg");
  const auto path = dir.text("p.C64LINK", a + "\r\n" + big + "\r\n" + b + "\r\n" + dir.dir().string() + "\r\n");
  RecordingMessages loud;
  const ProjectLoad load = loadProject(path, false, loud);
  const std::vector<std::string> expected{
      "ERROR - FILE DOES NO EXISTS : " + a,        "ERROR - FILE DOES NO EXISTS : " + b,
      "ERROR - FILE DOES NO EXISTS : " + dir.dir().string(), "FILE IS NOT EXISTS !!!\r\r" + a,
      "FILE IS NOT EXISTS !!!\r\r" + b,            "FILE IS NOT EXISTS !!!\r\r" + dir.dir().string(),
      "ERROR !!! DISK FULL..."};
  EXPECT_EQ(loud.messages, expected);
  ASSERT_TRUE(load.usage);
  EXPECT_EQ(load.usage->allocated, 665);
  EXPECT_EQ(load.list.size(), 4);
}

TEST(ProjectFile, UnreadableProjectLeavesAnEmptyList) {
  TestFolder dir;
  RecordingMessages messages;
  const ProjectLoad load = loadProject(dir.path("nothing.C64LINK"), false, messages);
  EXPECT_TRUE(load.error);
  EXPECT_TRUE(load.list.empty());
  EXPECT_EQ(load.list.selected, -1);
}

TEST(ProjectFile, ExtensionIsComparedWithoutCase) {
  EXPECT_TRUE(hasProjectExtension("x.c64link"));
  EXPECT_TRUE(hasProjectExtension("/a.b/X.C64Link"));
  EXPECT_FALSE(hasProjectExtension("x.C64LINK.bak"));
  EXPECT_FALSE(hasProjectExtension("dir.C64LINK/file"));
  EXPECT_EQ(extensionOf("C:\\a.b\\name"), "");
  EXPECT_EQ(extensionOf("a/TRACKS DATA.txt"), ".txt");
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

using test::TestFolder;

// Which project lines name their file in full and which are taken from the
// project's folder.
TEST(ProjectFile, FullAndRelativeLines) {
  struct Case {
    std::string line;
    bool full;
  };
  const std::vector<Case> cases{{"/home/demo/intro.prg", true}, {"C:\\demo\\intro.prg", true},
                                {"d:/parts/a.prg", true},       {"\\\\server\\share\\a.prg", true},
                                {"intro.prg", false},           {"parts/intro.prg", false},
                                {"../music/tune.prg", false},   {" /blank first.prg", false},
                                {"1:intro.prg", false},         {"", false}};
  for (const auto& c : cases) EXPECT_EQ(isFullPath(c.line), c.full) << c.line;
  EXPECT_EQ(resolvedProjectPath("/work/demo", "parts/a.prg"), "/work/demo/parts/a.prg");
  EXPECT_EQ(resolvedProjectPath("/work/demo", "/elsewhere/a.prg"), "/elsewhere/a.prg");
  EXPECT_EQ(resolvedProjectPath("/work/demo", ""), "");  // an empty line names no file, not the folder
}

// A project with relative lines lists the same files whether it is loaded by
// a full path or by a path relative to the working directory.
TEST(ProjectFile, RelativeLinesAreTakenFromTheProjectsFolder) {
  TestFolder dir;
  std::filesystem::create_directories(dir.dir() / "demo" / "parts");
  const auto a = dir.program("demo/parts/a.prg", 600);
  const auto b = dir.program("b.prg", 300);
  const auto full = dir.program("demo/full.prg", 100);
  const auto project = dir.text("demo/p.C64LINK", "parts/a.prg\r\n../b.prg\r\n" + full + "\r\nparts/gone.prg\r\n");

  const auto here = std::filesystem::current_path();
  std::vector<std::vector<std::string>> listed;
  for (const auto& [cwd, name] : std::vector<std::pair<std::filesystem::path, std::string>>{
           {dir.dir() / "demo", "p.C64LINK"}, {dir.dir(), "demo/p.C64LINK"}, {here, project}}) {
    std::filesystem::current_path(cwd);
    RecordingMessages messages;
    const ProjectLoad load = loadProject(name, false, messages);
    std::filesystem::current_path(here);
    ASSERT_FALSE(load.error) << cwd;
    ASSERT_EQ(load.list.size(), 4) << cwd;
    EXPECT_TRUE(std::filesystem::equivalent(load.list.paths[0], a)) << load.list.paths[0];
    EXPECT_TRUE(std::filesystem::equivalent(load.list.paths[1], b)) << load.list.paths[1];
    EXPECT_EQ(load.list.paths[2], full);
    EXPECT_EQ(load.list.name(3), "gone.prg");
    ASSERT_TRUE(load.usage);
    EXPECT_EQ(load.usage->allocated, 3 + 2 + 1) << cwd;
    // Only the missing file is reported, under the name the list now holds.
    ASSERT_EQ(messages.messages.size(), 2u);
    EXPECT_EQ(messages.messages[0], kProjectFileMissingText + load.list.paths[3]);
    listed.push_back(load.list.paths);
  }
  EXPECT_EQ(listed[0], listed[1]);
  EXPECT_EQ(listed[0], listed[2]);
}

}  // namespace
}  // namespace pw
