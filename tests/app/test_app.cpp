#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace pw::test;

constexpr std::size_t kImageSize = 174848;

std::vector<std::string> withInputs(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(App, D64NameWithoutExtensionGetsD64) {
  TestFolder dir;
  const ProgramRun r = runIn(dir.dir(), {"-D64", "DETERMINISTICLOAD"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fs::file_size(dir.path("DETERMINISTICLOAD.D64")), kImageSize);
  EXPECT_EQ(filesIn(dir.dir()), withInputs({"DETERMINISTICLOAD.D64"}));
}

TEST(App, D64NameWithLowerCaseExtensionIsKept) {
  TestFolder dir;
  EXPECT_EQ(runIn(dir.dir(), {"-d64", "disk.d64"}).exitCode, 0);
  EXPECT_EQ(filesIn(dir.dir()), withInputs({"disk.d64"}));
}

TEST(App, OnlyIncludeNameWritesTheIncludeFileAndNoImage) {
  TestFolder dir;
  dir.program("intro.prg", 600);
  dir.text("p.C64LINK", dir.path("intro.prg") + "\r\n");
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-INC", "TRACKS DATA"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(filesIn(dir.dir()), withInputs({"TRACKS DATA.INC", "intro.prg", "p.C64LINK"}));
  const std::string inc = slurp(dir.path("TRACKS DATA.INC"));
  EXPECT_NE(inc.find("intro.prg"), std::string::npos);
  EXPECT_NE(inc.find("\r\n"), std::string::npos);
}

TEST(App, ExampleLineLoadsTheProjectAndWritesBoth) {
  TestFolder dir;
  dir.program("intro.prg", 1000, 0x0801);
  dir.program("part.prg", 300, 0x2000);
  dir.text("LINKNEW.C64LINK", dir.path("intro.prg") + "\r\n" + dir.path("part.prg") + "\r\n");
  const ProgramRun r =
      runIn(dir.dir(), {"LINKNEW.C64LINK", "-iNC", "TRACKS DATA.INC", "-L0", "-LF", "-D64", "DETERMINISTICLOAD"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  EXPECT_EQ(fs::file_size(dir.path("DETERMINISTICLOAD.D64")), kImageSize);
  EXPECT_TRUE(fs::exists(dir.path("TRACKS DATA.INC")));
  // The first file's first block (track 1, sector 0) begins with its link and load address.
  const auto image = TestFolder::read(dir.path("DETERMINISTICLOAD.D64"));
  EXPECT_EQ(image[2], 0x01);
  EXPECT_EQ(image[3], 0x08);
}

// Byte offset of a sector in a 35-track image.
std::size_t sectorOffset(int track, int sector) {
  std::size_t sectors = 0;
  for (int t = 1; t < track; ++t) sectors += t <= 17 ? 21 : t <= 24 ? 19 : t <= 30 ? 18 : 17;
  return 256 * (sectors + static_cast<std::size_t>(sector));
}

// The file stored from track/sector on, following the sector links.
std::vector<std::uint8_t> followChain(const std::vector<std::uint8_t>& image, int track, int sector) {
  std::vector<std::uint8_t> out;
  for (int guard = 0; guard < 700; ++guard) {
    const std::size_t at = sectorOffset(track, sector);
    const int nextTrack = image[at];
    const int nextSector = image[at + 1];
    if (nextTrack == 0) {
      out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(at + 2),
                 image.begin() + static_cast<std::ptrdiff_t>(at + static_cast<std::size_t>(nextSector) + 1));
      return out;
    }
    out.insert(out.end(), image.begin() + static_cast<std::ptrdiff_t>(at + 2),
               image.begin() + static_cast<std::ptrdiff_t>(at + 256));
    track = nextTrack;
    sector = nextSector;
  }
  return {};
}

TEST(App, FileOfOneHundredThousandBytesIsStoredWhole) {
  TestFolder dir;
  const auto big = dir.program("big.prg", 100000, 0x1000);
  dir.text("p.C64LINK", big + "\r\n");
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-FF", "-D64", "big"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(followChain(TestFolder::read(dir.path("big.D64")), 1, 0), TestFolder::read(big));
}

TEST(App, DirectoryEntriesWithIncludeNameWritesTheDiskButNoIncludeFileAndSaysSo) {
  TestFolder dir;
  dir.program("intro.prg", 600);
  dir.text("p.c64link", dir.path("intro.prg") + "\r\n");
  const ProgramRun r = runIn(dir.dir(), {"p.c64link", "-DIRENT", "-INC", "tracks", "-D64", "disk"});
  EXPECT_EQ(r.exitCode, 0) << "the mode writes no include file by design: " << r.err;
  EXPECT_NE(r.err.find("no include file is written"), std::string::npos) << r.err;
  EXPECT_EQ(filesIn(dir.dir()), withInputs({"disk.D64", "intro.prg", "p.c64link"}));
}

TEST(App, FullDiskExitsNonZeroAndWritesNothing) {
  TestFolder dir;
  dir.program("big.prg", 664LL * 254);
  dir.program("more.prg", 10);
  dir.text("p.C64LINK", dir.path("big.prg") + "\r\n" + dir.path("more.prg") + "\r\n");
  dir.text("disk.D64", "good");
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-INC", "t", "-D64", "disk.D64"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("DISK FULL - TO MANY DATA !!!"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path("t.INC")));
  EXPECT_EQ(slurp(dir.path("disk.D64")), "good");
}

TEST(App, MissingProjectArgumentExitsNonZeroAndKeepsTheOldImage) {
  TestFolder dir;
  dir.text("disk.D64", "good");
  const ProgramRun r = runIn(dir.dir(), {"typo.C64LINK", "-D64", "disk.D64", "-SILENT"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("Error ! File does not exist : typo.C64LINK"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(dir.path("disk.D64")), "good");
}

TEST(App, TooManyDirectoryEntriesExitNonZero) {
  TestFolder dir;
  std::string project;
  for (int i = 0; i < 145; ++i) {
    std::string name = std::to_string(i);
    name += ".prg";
    project += dir.program(name, 3) + "\r\n";
  }
  dir.text("p.C64LINK", project);
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-D64", "dir"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("DIRECTORY FULL - TO MANY FILES !!!"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path("dir.D64")));
}

// With the loader every listed file takes one of the 50 places of 18/2 and of
// the include file: a 51st is refused before anything is written.
TEST(App, MoreThanFiftyFilesWithTheLoaderAreRefused) {
  TestFolder dir;
  std::string project;
  for (int i = 0; i < 51; ++i) {
    std::string name = std::to_string(i);
    name += ".prg";
    project += dir.program(name, 3) + "\r\n";
  }
  dir.text("p.C64LINK", project);
  for (const char* mode : {"-L0", "-L1", "-L2"}) {
    const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", mode, "-D64", "many", "-INC", "many"});
    EXPECT_EQ(r.exitCode, 1) << mode << r.err;
    EXPECT_NE(r.err.find("51 files are listed"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.path("many.D64")));
    EXPECT_FALSE(fs::exists(dir.path("many.INC")));
  }
  // Directory entries have room for 144.
  const ProgramRun entries = runIn(dir.dir(), {"p.C64LINK", "-DIRENT", "-D64", "many"});
  EXPECT_EQ(entries.exitCode, 0) << entries.err;
}

TEST(App, UnreadableListedFileExitsNonZero) {
  TestFolder dir;
  dir.program("short.prg", 1);
  dir.text("p.C64LINK", dir.path("short.prg") + "\r\n");
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-D64", "out"});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_FALSE(r.err.empty());
  EXPECT_FALSE(fs::exists(dir.path("out.D64")));
}

TEST(App, FailedWriteLeavesThePreviousFileIntact) {
  TestFolder dir;
  const std::string name = "d.D64";
  dir.text(name, "previous image");
  // No image fits under this cap on file sizes, so the write fails as on a full disk.
  const ProgramRun r = runUnder(dir.dir(), {"-D64", name}, RunConditions{"/dev/null", 0, 1000});
  EXPECT_NE(r.exitCode, 0);
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(dir.path(name)), "previous image");
  EXPECT_EQ(filesIn(dir.dir()), std::vector<std::string>{name}) << "no temporary file stays";
}

// In a folder like /tmp (sticky, everyone writes) an image that another user
// owns cannot be replaced: the include file, already replaced by then, is
// put back, and the run says nothing was changed.
TEST(App, ASecondRenameThatFailsPutsTheIncludeFileBack) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kUser = 65534;  // nobody
  TestFolder dir;
  fs::permissions(dir.dir(), fs::perms::all | fs::perms::sticky_bit);
  dir.text("a.C64LINK", dir.program("a.prg", 3000) + "\r\n");
  dir.text("b.C64LINK", dir.program("b.prg", 5000) + "\r\n");
  const RunConditions asUser{"/dev/null", 0, 0, kUser};
  ProgramRun r = runUnder(dir.dir(), {"a.C64LINK", "-L1", "-D64", "out", "-INC", "out"}, asUser);
  if (r.exitCode == 126 || r.exitCode == 122) GTEST_SKIP() << "the program cannot run as nobody here";
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string include = slurp(dir.path("out.INC"));
  const std::string image = slurp(dir.path("out.D64"));
  // The image now belongs to another user (root, here).
  ASSERT_EQ(::chown(dir.path("out.D64").c_str(), 0, 0), 0);
  r = runUnder(dir.dir(), {"b.C64LINK", "-L1", "-D64", "out", "-INC", "out"}, asUser);
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("out.D64"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(dir.path("out.INC")), include);
  EXPECT_EQ(slurp(dir.path("out.D64")), image);
  EXPECT_EQ(filesIn(dir.dir()), (std::vector<std::string>{"a.C64LINK", "a.prg", "b.C64LINK", "b.prg", "out.D64",
                                                          "out.INC"}));
}

// Temporary files have short names of their own, so an output may have a
// name as long as the file system allows.
TEST(App, OutputNamesUpToTheFileSystemsLimitWork) {
  TestFolder dir;
  for (const std::size_t length : {std::size_t{234}, std::size_t{251}, std::size_t{255}}) {
    const std::string d64 = std::string(length - 4, 'd') + ".D64";
    const std::string inc = std::string(length - 4, 'i') + ".INC";
    const ProgramRun r = runIn(dir.dir(), {"-L1", "-D64", d64, "-INC", inc});
    EXPECT_EQ(r.exitCode, 0) << length << ": " << r.err;
    EXPECT_EQ(fs::file_size(dir.path(d64)), kImageSize) << length;
    EXPECT_TRUE(fs::exists(dir.path(inc))) << length;
  }
}

TEST(App, MessagesWithCarriageReturnsArePrintedAsLines) {
  TestFolder dir;
  dir.text("p.C64LINK", dir.path("gone.prg") + "\r\n");
  const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L0", "-D64", "out"});
  EXPECT_EQ(r.exitCode, 0) << r.err;  // a missing listed file is skipped
  EXPECT_NE(r.err.find("FILE IS NOT EXISTS !!!\n\n" + dir.path("gone.prg")), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\r'), std::string::npos);
}

TEST(AppSubcommands, BuildWritesTheStartLinkAtAnyTrackAndSector) {
  TestFolder dir;
  dir.program("intro.prg", 254 * 120);  // tracks 1 to 6: 5/3 is one of its blocks
  dir.text("p.C64LINK", dir.path("intro.prg") + "\r\n");
  const ProgramRun r = runIn(dir.dir(), {"build", "--project", "p.C64LINK", "--mode", "none", "--start", "5/3",
                                         "--d64", "out", "--inc", "out"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto image = TestFolder::read(dir.path("out.D64"));
  ASSERT_EQ(image.size(), kImageSize);
  EXPECT_EQ(image[sectorOffset(18, 1) + 0x23], 5);
  EXPECT_EQ(image[sectorOffset(18, 1) + 0x24], 3);
  EXPECT_TRUE(fs::exists(dir.path("out.INC")));
}

// A start link must name a block of one of the files: the BAM, the directory
// and a free sector are refused before anything is written, a block of the
// file is taken.
TEST(AppSubcommands, BuildRefusesAStartOutsideTheFiles) {
  TestFolder dir;
  dir.program("intro.prg", 600);
  dir.text("p.C64LINK", dir.path("intro.prg") + "\r\n");
  const struct {
    const char* start;
    int exitCode;
    const char* words;
  } cases[] = {{"18/0", 1, "directory track 18"}, {"18/1", 1, "directory track 18"}, {"30/5", 1, "free sector"},
               {"1/10", 0, ""}, {"1/21", 2, "sectors 0 to 20"}, {"1/22", 2, "sector 0-20"}};
  for (const auto& c : cases) {
    const ProgramRun r =
        runIn(dir.dir(), {"build", "--project", "p.C64LINK", "--mode", "v1", "--start", c.start, "--d64", "out"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.start << ": " << r.err;
    EXPECT_NE(r.err.find(c.words), std::string::npos) << c.start << ": " << r.err;
    EXPECT_EQ(fs::exists(dir.path("out.D64")), c.exitCode == 0) << c.start;
    fs::remove(dir.path("out.D64"));
  }
}

TEST(AppSubcommands, BuildWithMissingProjectFailsAndUsageErrorsExitTwo) {
  TestFolder dir;
  ProgramRun r = runIn(dir.dir(), {"build", "--project", "typo.c64link", "--d64", "out"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir.path("out.D64")));
  r = runIn(dir.dir(), {"build", "--mode", "fast", "--d64", "out"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("platterwright help build"), std::string::npos) << r.err;
  EXPECT_EQ(runIn(dir.dir(), {"help"}).exitCode, 0);
}

TEST(AppSubcommands, SplitLoadAddressAndFacts) {
  TestFolder dir;
  const auto src = dir.program("src.prg", 1000, 0x2000);
  ProgramRun r = runIn(dir.dir(), {"split", "src.prg", "--at", "500", "--first", "a.prg", "--second", "b.prg"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(fs::file_size(dir.path("a.prg")), 500u);
  const auto b = TestFolder::read(dir.path("b.prg"));
  ASSERT_EQ(b.size(), 502u);
  EXPECT_EQ(b[0], 0xF2);
  EXPECT_EQ(b[1], 0x21);

  r = runIn(dir.dir(), {"load-address", "b.prg", "$C000"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(TestFolder::read(dir.path("b.prg"))[1], 0xC0);

  dir.program("tiny.prg", 3);
  r = runIn(dir.dir(), {"split", "tiny.prg", "--at", "3", "--first", "t1.prg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("too short"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.path("t1.prg")));

  r = runIn(dir.dir(), {"facts", "src.prg", "gone.prg"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("FILE IS NOT EXISTS !!!"), std::string::npos) << r.err;
}

// A copy of the program in a folder of its own, so that the window program
// beside it is whatever the test puts there.
std::string copyOfProgram(const TestFolder& dir) {
  const std::string copy = dir.path("platterwright");
  fs::copy_file(PW_APP_BINARY, copy);
  return copy;
}

std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(AppCommandLine, OwnOptionsPrintAndExitZeroWithoutAWindow) {
  TestFolder dir;
  struct Case {
    std::vector<std::string> args;
    std::string printed;  // a piece of what stdout must hold
  };
  const std::vector<Case> cases = {
      {{"--version"}, "platterwright "},
      {{"--help"}, "platterwright build"},
      {{"-h"}, "platterwright split"},
      {{"help"}, "platterwright load-address"},
      {{"help", "facts"}, "platterwright facts FILE"},
      {{"build", "--help"}, "--allow-missing"},
      {{"build", "--d64", "x", "-h"}, "platterwright build"},
      {{"split", "--help"}, "platterwright split FILE"},
      {{"load-address", "--help"}, "platterwright load-address FILE ADDRESS"},
      {{"facts", "--help"}, "platterwright facts FILE"},
      {{"help"}, "platterwright help loader"},
      {{"help", "export-engine"}, "platterwright export-engine sync|wp|silent-dir"},
      {{"export-sources", "-h"}, "platterwright export-sources"},
      {{"help", "--help"}, "platterwright help [SUBCOMMAND]"},  // help asked about itself
      {{"help", "help"}, "platterwright help loader"},
  };
  for (const auto& c : cases) {
    const FullRun r = runCapturingOut(dir.dir(), c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args.front() << ": " << r.err;
    EXPECT_NE(r.out.find(c.printed), std::string::npos) << c.args.front() << ": " << r.out;
    EXPECT_TRUE(r.err.empty()) << c.args.front() << ": " << r.err;
  }
  EXPECT_EQ(filesIn(dir.dir()), std::vector<std::string>{});  // --help ran nothing
}

// `help loader` prints the loader reference, docs/loader.md, as it is.
TEST(AppCommandLine, HelpLoaderPrintsTheLoaderReference) {
  TestFolder dir;
  const FullRun r = runCapturingOut(dir.dir(), {"help", "loader"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  const auto doc = TestFolder::read(PW_LOADER_REFERENCE);
  ASSERT_FALSE(doc.empty());
  EXPECT_EQ(r.out, std::string(doc.begin(), doc.end()));
}

TEST(AppCommandLine, UsageErrorsAreOneLineNamingTheHelpAndExitTwo) {
  TestFolder dir;
  dir.program("a.prg", 100);
  const std::vector<std::vector<std::string>> cases = {
      {"build"},
      {"build", "--d64"},
      {"build", "--d64", "x", "--colour", "red"},
      {"build", "--d64", "x", "--start", "25/18"},  // track 25 has sectors 0-17
      {"build", "--d64", "x", "--interleave", "22"},
      {"split", "a.prg", "--first", "b.prg"},
      {"split", "a.prg", "--at", "many", "--first", "b.prg"},
      {"load-address", "a.prg"},
      {"load-address", "a.prg", "$10000"},
      {"load-address", "a.prg", "-1"},
      {"facts"},
      {"help", "nosuch"},
      {"help", "build", "split"},
  };
  for (const auto& args : cases) {
    const FullRun r = runCapturingOut(dir.dir(), args);
    const std::string what = args.front() + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
    EXPECT_EQ(lineCount(r.err), 1u) << what << ": " << r.err;
    EXPECT_NE(r.err.find("platterwright help"), std::string::npos) << what << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << what;
  }
  EXPECT_EQ(filesIn(dir.dir()), std::vector<std::string>{"a.prg"});
}

TEST(AppCommandLine, WithoutADisplayALineWithoutOutputSaysSoInsteadOfStartingTheWindow) {
  TestFolder dir;
  const std::string program = copyOfProgram(dir);
  // A window program that would leave a trace if it were started.
  const std::string gui = dir.text("platterwright-gui", "#!/bin/sh\ntouch started\nexit 0\n");
  fs::permissions(gui, fs::perms::owner_all);
  const std::vector<std::vector<EnvChange>> displays = {
      kNoDisplay,
      {{"DISPLAY", ":473"}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}},
      {{"DISPLAY", "nonsense"}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}},
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", "wayland-473"}, {"XDG_RUNTIME_DIR", dir.dir().string()},
       {"QT_QPA_PLATFORM", std::nullopt}},
      {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", "xcb"}},
  };
  for (std::size_t i = 0; i < displays.size(); ++i) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"-L1", "-SILENT"}, {"-D64"}}) {
      const ProgramRun r = runIn(dir.dir(), args, program, displays[i]);
      EXPECT_EQ(r.exitCode, 2) << i << ": " << r.err;
      EXPECT_NE(r.err.find("No window can be opened"), std::string::npos) << i << ": " << r.err;
      EXPECT_NE(r.err.find("-D64 NAME"), std::string::npos) << i << ": " << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(dir.path("started")));
  // With a platform that needs no display the window program is started.
  EXPECT_EQ(runIn(dir.dir(), {}, program, kOffscreenDisplay).exitCode, 0);
  EXPECT_TRUE(fs::exists(dir.path("started")));
}


#if defined(PW_GUI_BINARY)
TEST(AppCommandLine, TheWindowProgramWithoutADisplaySaysSoInsteadOfAborting) {
  TestFolder dir;
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"-L1"}, {"x.C64LINK", "-SILENT"}}) {
    const ProgramRun r = runIn(dir.dir(), args, PW_GUI_BINARY);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find("No window can be opened"), std::string::npos) << r.err;
  }
  // With an output it builds headless as before.
  const ProgramRun r = runIn(dir.dir(), {"-D64", "out"}, PW_GUI_BINARY);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path("out.D64")));
}
#endif

// The loader's block count is one byte: 18/2 and the include file hold a
// longer file's count modulo 256, so both command lines warn about it.
TEST(AppCommandLine, AFileOfMoreThan255BlocksInALoaderModeIsWarnedAbout) {
  struct Case {
    std::vector<std::string> args;
    bool warned;
  };
  const std::vector<Case> cases = {
      {{"p.C64LINK", "-L0", "-D64", "out", "-INC", "out"}, true},
      {{"p.C64LINK", "-L1", "-D64", "out"}, true},
      {{"build", "--project", "p.C64LINK", "--mode", "v2", "--d64", "out"}, true},
      {{"p.C64LINK", "-DIRENT", "-D64", "out"}, false},  // no loader tables on such a disk
  };
  for (const auto& c : cases) {
    TestFolder dir;
    const std::string big = dir.program("big.prg", 256LL * 254, 0x1000);    // 256 blocks
    const std::string edge = dir.program("edge.prg", 255LL * 254, 0x1000);  // 255 blocks: fits
    dir.text("p.C64LINK", big + "\r\n" + edge + "\r\n");
    const ProgramRun r = runIn(dir.dir(), c.args);
    EXPECT_EQ(r.exitCode, 0) << c.args[1] << ": " << r.err;
    EXPECT_EQ(r.err.find("big.prg takes 256 blocks") != std::string::npos, c.warned) << c.args[1] << ": " << r.err;
    if (c.warned) EXPECT_NE(r.err.find("give it as 0."), std::string::npos) << "256 mod 256: " << r.err;
    EXPECT_EQ(r.err.find("edge.prg takes"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(dir.path("out.D64")), kImageSize);
  }
}

TEST(AppCommandLine, BuildWithAllowMissingSkipsWhatTheClassicLineSkips) {
  TestFolder dir;
  fs::create_directory(dir.path("folder.prg"));
  dir.text("p.C64LINK", dir.program("a.prg", 600) + "\r\n" + dir.path("gone.prg") + "\r\n" + dir.path("folder.prg") + "\r\n");
  const ProgramRun strict = runIn(dir.dir(), {"build", "--project", "p.C64LINK", "--d64", "out"});
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_FALSE(fs::exists(dir.path("out.D64")));
  const ProgramRun lenient =
      runIn(dir.dir(), {"build", "--project", "p.C64LINK", "--d64", "out", "--allow-missing", "--silent"});
  EXPECT_EQ(lenient.exitCode, 0) << lenient.err;
  EXPECT_EQ(fs::file_size(dir.path("out.D64")), kImageSize);
}

TEST(AppCommandLine, FactsSayWhenAFileEndsPastTheTopOfMemory) {
  struct Case {
    long long bytes;
    unsigned load;
    bool warned;
  };
  // The end address is the one after the last byte: $10000 still fits.
  for (const Case c : {Case{0x1002, 0xF000, false}, Case{0x1003, 0xF000, true}, Case{70000, 0x0000, true},
                       Case{2, 0xFFFF, false}}) {
    TestFolder dir;
    dir.program("f.prg", c.bytes, c.load);
    const FullRun r = runCapturingOut(dir.dir(), {"facts", "f.prg"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("f.prg: " + std::to_string(c.bytes) + " bytes"), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("past $FFFF") != std::string::npos, c.warned) << c.bytes << ": " << r.err;
  }
}

TEST(App, WithoutOutputAndWithoutWindowProgramItSaysSoAndExitsZero) {
  TestFolder dir;
  const std::string program = copyOfProgram(dir);
  const ProgramRun r = runIn(dir.dir(), {"-L1"}, program, kOffscreenDisplay);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("window is not available"), std::string::npos) << r.err;
}

TEST(App, WithoutOutputTheWindowProgramGetsTheSameArguments) {
  TestFolder dir;
  const std::string program = copyOfProgram(dir);
  const std::string gui = dir.text("platterwright-gui", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > args.txt\nexit 7\n");
  fs::permissions(gui, fs::perms::owner_all);
  const ProgramRun r = runIn(dir.dir(), {"my project.C64LINK", "-L2", "-D64"}, program, kOffscreenDisplay);
  EXPECT_EQ(r.exitCode, 7);
  EXPECT_EQ(slurp(dir.path("args.txt")), "my project.C64LINK|-L2|-D64|");
  EXPECT_TRUE(r.err.empty()) << r.err;  // the window shows the messages itself
}

TEST(App, ProgramDoesNotLinkTheWindowToolkit) {
  TestFolder dir;
  const std::string out = dir.path("ldd.txt");
#if defined(__APPLE__)
  const std::string lister = "otool -L '";
  const char* systemLibrary = "libSystem";
#else
  const std::string lister = "ldd '";
  const char* systemLibrary = "libc";
#endif
  const std::string cmd = lister + PW_APP_BINARY + "' > '" + out + "' 2>&1";
  const int listed = std::system(cmd.c_str());
  const std::string libs = slurp(out);
  if (listed != 0 && libs.find("not a dynamic executable") != std::string::npos) {
    // Linked fully static: no shared library at all, and a toolkit linked in
    // would show by its names inside the program.
    const std::string program = slurp(PW_APP_BINARY);
    ASSERT_GT(program.size(), 1000u);
    EXPECT_EQ(program.find("qt_version_tag"), std::string::npos);
    EXPECT_EQ(program.find("QtCore"), std::string::npos);
    EXPECT_EQ(program.find("QCoreApplication"), std::string::npos);
    return;
  }
  ASSERT_EQ(listed, 0) << libs;
  EXPECT_NE(libs.find(systemLibrary), std::string::npos) << libs;  // the libraries were listed
  EXPECT_EQ(libs.find("libQt"), std::string::npos) << libs;
  EXPECT_EQ(libs.find("QtCore"), std::string::npos) << libs;
}

}  // namespace

namespace {

// The classic line says on stderr what it passed over or replaced, and its
// exit status stays what it was: an unknown option, an interleave laid out as
// 1, a listed file skipped as missing.
TEST(AppClassicLine, SaysWhatItPassedOverAndKeepsItsExitStatus) {
  TestFolder dir;
  const std::string part = dir.program("part.prg", 900);
  dir.text("p.C64LINK", part + "\r\n" + dir.path("gone.prg") + "\r\n");
  const ProgramRun r =
      runIn(dir.dir(), {"p.C64LINK", "-L1", "-FAST", "-INTERLEAVE", "30", "-D64", "out", "-INC", "out"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  for (const std::string& notice : std::vector<std::string>{
           "Notice: unknown option -FAST: ignored.",
        "Notice: -INTERLEAVE 30 lies outside 0-21: the disk is laid out with interleave 1.",
        "Notice: the listed file " + dir.path("gone.prg") + " does not exist. It is skipped."})
    EXPECT_NE(r.err.find(notice + "\n"), std::string::npos) << r.err;
  // The notice tells the truth: the second block of 1/0's file is 1/1.
  const auto image = TestFolder::read(dir.path("out.D64"));
  ASSERT_EQ(image.size(), kImageSize);
  EXPECT_EQ(image[sectorOffset(1, 0)], 1);
  EXPECT_EQ(image[sectorOffset(1, 0) + 1], 1);
}

// -INCSYNTAX on the classic line writes the same include file as the build
// subcommand's --inc-syntax.
TEST(AppClassicLine, IncludeSyntaxWritesTheSameFileAsTheBuildSubcommand) {
  TestFolder dir;
  dir.text("p.C64LINK", dir.program("intro.prg", 700) + "\r\n" + dir.program("main.prg", 3000, 0x2000) + "\r\n");
  for (const char* syntax : {"acme", "ca65", "dasm", "kickass"}) {
    const ProgramRun classic = runIn(dir.dir(), {"p.C64LINK", "-L0", "-INCSYNTAX", syntax, "-INC", "classic"});
    ASSERT_EQ(classic.exitCode, 0) << classic.err;
    const ProgramRun sub =
        runIn(dir.dir(), {"build", "--project", "p.C64LINK", "--mode", "none", "--inc-syntax", syntax, "--inc", "sub"});
    ASSERT_EQ(sub.exitCode, 0) << sub.err;
    EXPECT_EQ(slurp(dir.path("classic.INC")), slurp(dir.path("sub.INC"))) << syntax;
  }
  const ProgramRun plain = runIn(dir.dir(), {"p.C64LINK", "-L0", "-INC", "plain"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_NE(slurp(dir.path("plain.INC")), slurp(dir.path("classic.INC"))) << "kickass differs from 64tass";
}

}  // namespace
