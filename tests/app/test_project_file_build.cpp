// `platterwright build demo.pwproj`: a project file's sides built by the real
// program, from the project's folder and from another one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "test_folder.h"

namespace pw::test {
namespace {

constexpr const char* kProject = R"(mode = "none"
interleave = 4
[[side]]
d64 = "out/side1.d64"
inc = "out/side1.inc"
dir_art = ["{$A0} MY DEMO 2027{$A0}"]
[[side.file]]
path = "parts/boot.prg"
label = "BOOT"
[[side.file]]
path = "parts/intro.prg"
label = "INTRO"
new_track = true
[[side]]
d64 = "out/side2.d64"
inc = "out/side2.inc"
[[side.file]]
path = "parts/side2.prg"
)";

// kProject with every `from` replaced by `to`.
std::string projectWith(const std::string& from, const std::string& to) {
  std::string t = kProject;
  for (auto p = t.find(from); p != std::string::npos; p = t.find(from, p + to.size())) t.replace(p, from.size(), to);
  return t;
}

class ProjectFileBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.dir() / "parts");
    fs::create_directories(dir.dir() / "out");
    fs::create_directories(dir.dir() / "elsewhere");
    dir.program("parts/boot.prg", 254 * 2 + 10, 0x0801);
    dir.program("parts/intro.prg", 254 * 5, 0x2000);
    dir.program("parts/side2.prg", 254 * 3, 0x4000);
  }
  TestFolder dir;
};

// Byte offset of track/sector in a D64, for tracks 1-18 (the tracks before have 21 sectors).
std::size_t at(int track, int sector) { return static_cast<std::size_t>((track - 1) * 21 + sector) * 256; }

TEST_F(ProjectFileBuild, BuildsEverySideTheSameFromAnyFolder) {
  dir.text("demo.pwproj", kProject);
  const ProgramRun here = runIn(dir.dir(), {"build", "demo.pwproj"});
  ASSERT_EQ(here.exitCode, 0) << here.err;
  const auto side1 = TestFolder::read(dir.path("out/side1.d64"));
  const auto side2 = TestFolder::read(dir.path("out/side2.d64"));
  ASSERT_EQ(side1.size(), 174848u);
  ASSERT_EQ(side2.size(), 174848u);
  const std::string inc = slurp(dir.path("out/side1.inc"));
  // The intro starts at sector 0 of track 2; its label says so, and 18/2 agrees.
  EXPECT_NE(inc.find("STARTTRCK_INTRO = $02"), std::string::npos) << inc;
  EXPECT_NE(inc.find("STARTSECT_INTRO = $00"), std::string::npos) << inc;
  EXPECT_NE(inc.find("LDADR_BOOT = $0801"), std::string::npos) << inc;
  const std::size_t info = at(18, 2);  // the loader info block
  EXPECT_EQ(side1[info + 1], 2);        // start track of file 1
  EXPECT_EQ(side1[info + 50 + 1], 0);   // start sector of file 1
  EXPECT_EQ(side1[at(2, 0) + 2], 0x00);  // the intro's load address, low byte, at 2/0
  EXPECT_EQ(side1[at(2, 0) + 3], 0x20);
  EXPECT_EQ(side2[at(1, 0) + 3], 0x40);
  // Side 2's indicator lies where its include file says, the text from offset 4.
  const std::string inc2 = slurp(dir.path("out/side2.inc"));
  const auto value = [&](const std::string& name) {
    const auto p = inc2.find(name + " = $");
    return p == std::string::npos ? -1 : std::stoi(inc2.substr(p + name.size() + 4, 2), nullptr, 16);
  };
  const int track = value("TRACK_INDICATOR"), sector = value("SECT_INDICATOR");
  ASSERT_GT(track, 0) << inc2;
  EXPECT_EQ(track, 1);
  EXPECT_EQ(sector, 4 * 3 % 21);  // behind the 3 blocks of side2.prg at interleave 4: 1/0, 1/4, 1/8, then 1/12
  const std::string text(side2.begin() + static_cast<long>(at(track, sector) + 4),
                         side2.begin() + static_cast<long>(at(track, sector) + 11));
  EXPECT_EQ(text, std::string("SIDE 2") + '\0');
  EXPECT_NE(inc2.find("INDICATOR_LENGTH = 7"), std::string::npos) << inc2;

  // Both sides read back sound, the art a DEL line below the template's entries.
  for (const char* side : {"out/side1.d64", "out/side2.d64"}) {
    const ProgramRun info = runIn(dir.dir(), {"info", side});
    EXPECT_EQ(info.exitCode, 0) << side << ": " << info.err;
  }
  EXPECT_EQ(side1[at(18, 1) + 3 * 32 + 2], 0x80);  // entry 3: a closed DEL
  EXPECT_EQ(side1[at(18, 1) + 3 * 32 + 5], 0xA0);
  EXPECT_EQ(side1[at(18, 1) + 3 * 32 + 6], ' ');
  EXPECT_EQ(side1[at(18, 1) + 3 * 32 + 7], 'M');

  fs::remove_all(dir.dir() / "out");
  fs::create_directories(dir.dir() / "out");
  const ProgramRun there = runIn(dir.dir() / "elsewhere", {"build", "--project", dir.path("demo.pwproj")});
  ASSERT_EQ(there.exitCode, 0) << there.err;
  EXPECT_EQ(TestFolder::read(dir.path("out/side1.d64")), side1);
  EXPECT_EQ(TestFolder::read(dir.path("out/side2.d64")), side2);
  EXPECT_EQ(slurp(dir.path("out/side1.inc")), inc);
}

// The include loop of a boot part broken in two runs: --inc-only writes every
// side's include file and no image; the whole build then gives the same text.
TEST_F(ProjectFileBuild, IncludeOnlyWritesTheIncludeFilesAlone) {
  dir.text("demo.pwproj", kProject);
  const ProgramRun first = runIn(dir.dir(), {"build", "demo.pwproj", "--inc-only"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(fs::exists(dir.path("out/side1.inc")));
  EXPECT_FALSE(fs::exists(dir.path("out/side1.d64")));
  EXPECT_FALSE(fs::exists(dir.path("out/side2.d64")));
  const std::string inc = slurp(dir.path("out/side1.inc"));
  ASSERT_EQ(runIn(dir.dir(), {"build", "demo.pwproj"}).exitCode, 0);
  EXPECT_EQ(slurp(dir.path("out/side1.inc")), inc);
  EXPECT_TRUE(fs::exists(dir.path("out/side1.d64")));
}

// A fault in the file stops the build with the file, the line and the key;
// no side is written.
TEST_F(ProjectFileBuild, AFaultWritesNoSide) {
  std::string bad = kProject;
  bad += "[[side.file]]\npath = \"parts/gone.prg\"\n";
  dir.text("demo.pwproj", bad);
  const ProgramRun r = runIn(dir.dir(), {"build", "demo.pwproj"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("demo.pwproj:20: the listed file"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path("out/side1.d64")));
  EXPECT_FALSE(fs::exists(dir.path("out/side2.d64")));

  // Each kind of fault: exit 1, its line and text on stderr, no side written.
  std::string many = "mode = \"none\"\n[[side]]\nd64 = \"out/side1.d64\"\n";
  for (int i = 0; i < 51; ++i) many += "[[side.file]]\npath = \"parts/boot.prg\"\n";
  const struct {
    std::string text;
    std::string error;
  } faults[] = {
      {"colour = 1\n" + std::string(kProject), "demo.pwproj:1: unknown key \"colour\"."},
      {projectWith("label = \"INTRO\"", "label = \"boot\""), "demo.pwproj:12: the label \"boot\" is given twice on this side."},
      {projectWith("label = \"INTRO\"", "label = \"9LIVES\""), "demo.pwproj:12: the label \"9LIVES\" is no name"},
      {many, "demo.pwproj:2: 51 files are listed, but a side with the loader holds 50."},
  };
  for (const auto& f : faults) {
    dir.text("demo.pwproj", f.text);
    const ProgramRun run = runIn(dir.dir(), {"build", "demo.pwproj"});
    EXPECT_EQ(run.exitCode, 1) << f.error;
    EXPECT_NE(run.err.find(f.error), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.path("out/side1.d64"))) << f.error;
    EXPECT_FALSE(fs::exists(dir.path("out/side2.d64"))) << f.error;
  }

  const ProgramRun mixed = runIn(dir.dir(), {"build", "demo.pwproj", "--d64", "x"});
  EXPECT_EQ(mixed.exitCode, 2);
  EXPECT_NE(mixed.err.find("--d64 is not taken beside it"), std::string::npos) << mixed.err;
  const ProgramRun stray = runIn(dir.dir(), {"build", "other.txt"});
  EXPECT_EQ(stray.exitCode, 2);
  EXPECT_NE(stray.err.find("Unexpected argument other.txt for build."), std::string::npos) << stray.err;
}

// The sides are written together: when one side's outputs cannot be written
// (its folder is missing), or two sides name the same file, every side keeps
// what it held, the ones before it too.
TEST_F(ProjectFileBuild, ASideThatCannotBeWrittenLeavesEverySideAsItWas) {
  const struct {
    const char* what;
    std::string project;
  } cases[] = {
      {"side 2's folder is missing", projectWith("out/side2", "gone/side2")},
      {"both sides write one image", projectWith("out/side2.d64", "out/side1.d64")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.text("out/side1.d64", "old image");
    dir.text("out/side1.inc", "old include");
    dir.text("demo.pwproj", c.project);
    const ProgramRun r = runIn(dir.dir(), {"build", "demo.pwproj"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(slurp(dir.path("out/side1.d64")), "old image");
    EXPECT_EQ(slurp(dir.path("out/side1.inc")), "old include");
    EXPECT_EQ(filesIn(dir.path("out")), (std::vector<std::string>{"side1.d64", "side1.inc"}));
  }
}

}  // namespace
}  // namespace pw::test
