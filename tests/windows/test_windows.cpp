// The Windows build under wine, from outside: platterwright.exe gets the same
// inputs as the Linux program, with Windows paths (drive letters, backslashes),
// and must write the same bytes and end with the same exit status. Wine shows
// the Linux file system as drive Z:, so /tmp/x/a.prg is Z:\tmp\x\a.prg there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "output_pairs.h"
#include "project/assoc/file_association.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using pw::test::TestFolder;
using Bytes = std::vector<std::uint8_t>;

constexpr auto kRunLimit = std::chrono::seconds(60);  // one program run; wine's start-up included

struct ProgramRun {
  int exitCode = -1;  // -1: killed at the time limit or not started
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& p) {
  const auto b = TestFolder::read(p.string());
  return std::string(b.begin(), b.end());
}

// The environment of a program run under wine: the private prefix, no display.
void wineEnvironment() {
  setenv("WINEPREFIX", PW_WINEPREFIX, 1);
  setenv("WINESERVER", PW_WINESERVER, 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", "mscoree=;mshtml=", 1);
  // Wine reads the arguments and file names as UTF-8 and hands the
  // program its ANSI code page (1252 for this locale).
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

// Runs argv[0] with the rest in `folder`, stdout and stderr captured; killed
// when it runs past kRunLimit. `underWine` sets the private prefix up.
ProgramRun runIn(const fs::path& folder, const std::vector<std::string>& argv, bool underWine) {
  const fs::path outPath = folder / ".stdout";
  const fs::path errPath = folder / ".stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0) _exit(121);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (underWine) wineEnvironment();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(122);
  }
  ProgramRun r;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  r.out = slurp(outPath);
  r.err = slurp(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return r;
}

std::vector<std::string> with(std::string first, const std::vector<std::string>& rest) {
  std::vector<std::string> v{std::move(first)};
  v.insert(v.end(), rest.begin(), rest.end());
  return v;
}

ProgramRun runWindows(const fs::path& folder, const std::vector<std::string>& args, const std::string& exe = PW_WINDOWS_EXE) {
  return runIn(folder, with(PW_WINE, with(exe, args)), true);
}
ProgramRun runLinux(const fs::path& folder, const std::vector<std::string>& args) {
  return runIn(folder, with(PW_APP_BINARY, args), false);
}

// The path wine's programs use for a Linux path: drive Z: and backslashes.
std::string winePath(const fs::path& p) {
  std::string s = fs::absolute(p).string();
  std::replace(s.begin(), s.end(), '/', '\\');
  return "Z:" + s;
}

// Each argument spelled "@name" becomes the path of `name` in the run's
// folder: the Linux path for the Linux run, the Z: path for the Windows run.
std::vector<std::string> linuxArgs(const std::vector<std::string>& args, const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& a : args) out.push_back(a.starts_with("@") ? (folder / a.substr(1)).string() : a);
  return out;
}
std::vector<std::string> windowsArgs(const std::vector<std::string>& args, const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& a : args) out.push_back(a.starts_with("@") ? winePath(folder / a.substr(1)) : a);
  return out;
}

// Two folders with the same program files: one for each program. The project
// lists the files by full path, Linux paths in one, Z: paths in the other.
struct TwinFolders {
  TestFolder linux{"pw_win_l_"};
  TestFolder windows{"pw_win_w_"};

  explicit TwinFolders(const std::vector<std::pair<std::string, long long>>& programs, unsigned loadAddress = 0x0801) {
    std::string linuxProject, windowsProject;
    unsigned address = loadAddress;
    for (const auto& [name, bytes] : programs) {
      linux.program(name, bytes, address);
      windows.program(name, bytes, address);
      linuxProject += linux.path(name) + "\r\n";
      windowsProject += winePath(windows.dir() / name) + "\r\n";
      address += 0x1000;
    }
    linux.text("demo.C64LINK", linuxProject);
    windows.text("demo.C64LINK", windowsProject);
  }
};

// Every file the run left, name and bytes, in name order.
std::vector<std::pair<std::string, Bytes>> contents(const fs::path& folder) {
  std::vector<std::pair<std::string, Bytes>> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    files.emplace_back(fs::relative(e.path(), folder).string(), TestFolder::read(e.path().string()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> names(const std::vector<std::pair<std::string, Bytes>>& files) {
  std::vector<std::string> n;
  for (const auto& f : files) n.push_back(f.first);
  return n;
}

const std::vector<std::pair<std::string, long long>> kDemo{
    {"intro.prg", 2000}, {"part one.prg", 70000}, {"end.prg", 254}, {"music.prg", 9001}};

// ---- Disk builds --------------------------------------------------------------

struct BuildCase {
  const char* what;
  std::vector<std::string> args;  // "@name" is a path in the run's folder
  int exitCode;
};

class WindowsBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(WindowsBuild, WritesTheSameFilesAsTheLinuxProgram) {
  const BuildCase& c = GetParam();
  TwinFolders twins(kDemo);
  const ProgramRun l = runLinux(twins.linux.dir(), linuxArgs(c.args, twins.linux.dir()));
  const ProgramRun w = runWindows(twins.windows.dir(), windowsArgs(c.args, twins.windows.dir()));
  EXPECT_EQ(l.exitCode, c.exitCode) << l.err;
  EXPECT_EQ(w.exitCode, c.exitCode) << w.err;
  const auto lf = contents(twins.linux.dir());
  const auto wf = contents(twins.windows.dir());
  ASSERT_EQ(names(wf), names(lf));
  EXPECT_GT(lf.size(), kDemo.size() + 1) << "the build wrote nothing";
  for (std::size_t i = 0; i < lf.size(); ++i) {
    if (lf[i].first == "demo.C64LINK") continue;  // the paths differ by design
    EXPECT_TRUE(wf[i].second == lf[i].second) << lf[i].first << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, WindowsBuild,
    ::testing::Values(
        BuildCase{"v1_first", {"@demo.C64LINK", "-L1", "-FF", "-D64", "@disk.d64", "-INC", "@tracks.inc"}, 0},
        BuildCase{"dirent_with_an_include_name", {"@demo.C64LINK", "-D64", "@disk.d64", "-INC", "@tracks.inc"}, 0},
        BuildCase{"none_last_interleave",
                  {"@demo.C64LINK", "-L0", "-LF", "-INTERLEAVE", "$0A", "-D64", "@disk", "-INC", "@tracks DATA"}, 0},
        BuildCase{"v2_named", {"@demo.C64LINK", "-L2", "-DISKNAME", "WINE DISK", "-DISKID", "W8", "-D64", "@d.d64"}, 0},
        BuildCase{"dirent", {"@demo.C64LINK", "-DIRENT", "-D64", "@entries.d64"}, 0},
        BuildCase{"subcommand_build",
                  {"build", "--project", "@demo.C64LINK", "--d64", "@sub.d64", "--inc", "@sub.inc", "--mode", "v1",
                   "--start", "5/3", "--interleave", "7"},
                  0},
        BuildCase{"include_for_acme", {"build", "--project", "@demo.C64LINK", "--d64", "@a.d64", "--inc", "@a.inc",
                                       "--mode", "none", "--inc-syntax", "acme"}, 0},
        BuildCase{"include_for_kickass", {"build", "--project", "@demo.C64LINK", "--inc", "@k", "--mode", "v2",
                                          "--inc-syntax", "kickass"}, 0},
        BuildCase{"loader_export", {"export-loader", "--installer", "$C000", "--loader", "0xE100", "--output-dir", "@."},
                  0},
        BuildCase{"engine_export", {"export-engine", "wp", "--at", "$9400", "--loader", "0xE100", "--output-dir", "@."},
                  0},
        BuildCase{"sources_export", {"export-sources", "--transfer", "paced", "--output-dir", "@."}, 0}),
    [](const auto& info) { return std::string(info.param.what); });

// The same build with the output named in the ways a Windows makefile or
// prompt names it; the image must land where the name says.
struct PathCase {
  const char* what;
  std::string (*name)(const fs::path& folder);  // the -D64 value for a run in `folder`
  const char* landsAt;                          // relative to the folder
};

class WindowsPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsPaths, OutputLandsWhereTheNameSays) {
  const PathCase& c = GetParam();
  TwinFolders twins(kDemo);
  fs::create_directories(twins.windows.dir() / "out" / "side a");
  const ProgramRun l = runLinux(twins.linux.dir(), {twins.linux.path("demo.C64LINK"), "-D64", "reference.d64"});
  ASSERT_EQ(l.exitCode, 0) << l.err;
  const ProgramRun w = runWindows(twins.windows.dir(), {"demo.C64LINK", "-D64", c.name(twins.windows.dir())});
  EXPECT_EQ(w.exitCode, 0) << w.err;
  const fs::path landed = twins.windows.dir() / c.landsAt;
  ASSERT_TRUE(fs::exists(landed)) << c.name(twins.windows.dir());
  EXPECT_TRUE(TestFolder::read(landed.string()) == TestFolder::read(twins.linux.path("reference.d64")));
  // Nothing else appeared: no file named with a backslash, no temporary file left.
  std::vector<std::string> found;
  for (const auto& e : fs::recursive_directory_iterator(twins.windows.dir()))
    if (e.is_regular_file()) found.push_back(fs::relative(e.path(), twins.windows.dir()).string());
  std::sort(found.begin(), found.end());
  std::vector<std::string> expected{"demo.C64LINK", c.landsAt};
  for (const auto& p : kDemo) expected.push_back(p.first);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
}

std::string driveLetterBackslashes(const fs::path& f) { return winePath(f / "out" / "side a" / "disk.d64"); }
std::string driveLetterForwardSlashes(const fs::path& f) {
  std::string s = driveLetterBackslashes(f);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}
std::string lowerCaseDriveMixedSlashes(const fs::path& f) {
  std::string s = driveLetterBackslashes(f);
  s[0] = 'z';
  s[s.rfind('\\')] = '/';
  return s;
}
std::string relativeBackslashes(const fs::path&) { return "out\\side a\\disk.d64"; }
std::string dotRelative(const fs::path&) { return ".\\out\\..\\out\\side a\\disk"; }
std::string rootOfCurrentDrive(const fs::path& f) { return driveLetterBackslashes(f).substr(2); }

INSTANTIATE_TEST_SUITE_P(Names, WindowsPaths,
                         ::testing::Values(PathCase{"drive_backslashes", driveLetterBackslashes, "out/side a/disk.d64"},
                                           PathCase{"drive_slashes", driveLetterForwardSlashes, "out/side a/disk.d64"},
                                           PathCase{"lower_drive_mixed", lowerCaseDriveMixedSlashes, "out/side a/disk.d64"},
                                           PathCase{"relative", relativeBackslashes, "out/side a/disk.d64"},
                                           PathCase{"dot_relative_no_extension", dotRelative, "out/side a/disk.D64"},
                                           PathCase{"root_of_drive", rootOfCurrentDrive, "out/side a/disk.d64"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(WindowsFiles, ImageReplacesAnOlderOneAndAFailedBuildKeepsIt) {
  TwinFolders twins(kDemo);
  const fs::path target = twins.windows.dir() / "disk.d64";
  twins.windows.text("disk.d64", "an older image");
  const ProgramRun built = runWindows(twins.windows.dir(), {winePath(twins.windows.dir() / "demo.C64LINK"), "-D64",
                                                      winePath(target)});
  ASSERT_EQ(built.exitCode, 0) << built.err;
  const ProgramRun reference = runLinux(twins.linux.dir(), {twins.linux.path("demo.C64LINK"), "-D64", "disk.d64"});
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const Bytes image = TestFolder::read(target.string());
  EXPECT_TRUE(image == TestFolder::read(twins.linux.path("disk.d64")));

  // Too much for one disk: the build fails and the image from before stays.
  twins.windows.program("huge.prg", 200000);
  twins.windows.text("full.C64LINK",
                     winePath(twins.windows.dir() / "huge.prg") + "\r\n" + winePath(twins.windows.dir() / "intro.prg") +
                         "\r\n");
  const ProgramRun full = runWindows(twins.windows.dir(), {"full.C64LINK", "-D64", winePath(target)});
  EXPECT_EQ(full.exitCode, 1) << full.err;
  EXPECT_FALSE(full.err.empty());
  EXPECT_TRUE(TestFolder::read(target.string()) == image);
  for (const auto& e : fs::directory_iterator(twins.windows.dir()))
    EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
}

// A folder where the image should go: the replace step is refused, the run
// fails with the system's reason, and the temporary file is gone again.
TEST(WindowsFiles, AFolderInTheImagesPlaceFailsTheBuildAndLeavesNoTemporaryFile) {
  TwinFolders twins(kDemo);
  for (TestFolder* f : {&twins.linux, &twins.windows}) fs::create_directories(f->dir() / "busy.d64");
  const ProgramRun l = runLinux(twins.linux.dir(), {"demo.C64LINK", "-L0", "-D64", "busy.d64"});
  const ProgramRun w = runWindows(twins.windows.dir(), {"demo.C64LINK", "-L0", "-D64", "busy.d64"});
  EXPECT_EQ(l.exitCode, 1) << l.err;
  EXPECT_EQ(w.exitCode, 1) << w.err;
  EXPECT_NE(w.err.find("busy.d64"), std::string::npos) << w.err;
  EXPECT_TRUE(fs::is_directory(twins.windows.dir() / "busy.d64"));
  EXPECT_EQ(names(contents(twins.windows.dir())), names(contents(twins.linux.dir())));
}

// A folder name outside ASCII: the program gets it in the ANSI code page (as
// the C runtime hands over the command line), reads the project's relative
// lines from that folder and writes beside them.
TEST(WindowsFiles, ProjectInAFolderNamedOutsideAscii) {
  TwinFolders twins(kDemo);
  const std::string folderName = "\xC3\x9C" "bung \xC3\xA9t\xC3\xA9";  // "Übung été" in UTF-8, as Linux names it
  std::string relativeProject;
  for (const auto& p : kDemo) relativeProject += p.first + "\r\n";
  for (TestFolder* f : {&twins.linux, &twins.windows}) {
    fs::create_directories(f->dir() / folderName);
    for (const auto& p : kDemo) fs::copy_file(f->dir() / p.first, f->dir() / folderName / p.first);
    f->text(folderName + "/side.C64LINK", relativeProject);
  }
  const ProgramRun l = runLinux(twins.linux.dir(), {(twins.linux.dir() / folderName / "side.C64LINK").string(), "-L0",
                                                    "-D64", (twins.linux.dir() / folderName / "side").string()});
  ASSERT_EQ(l.exitCode, 0) << l.err;
  const std::string windowsFolder = winePath(twins.windows.dir() / folderName);
  const ProgramRun w = runWindows(twins.windows.dir(),
                                  {windowsFolder + "\\side.C64LINK", "-L0", "-D64", windowsFolder + "\\side"});
  EXPECT_EQ(w.exitCode, 0) << w.err;
  const fs::path image = twins.windows.dir() / folderName / "side.D64";
  ASSERT_TRUE(fs::exists(image)) << w.err;
  EXPECT_TRUE(TestFolder::read(image.string()) == TestFolder::read((twins.linux.dir() / folderName / "side.D64").string()))
      << w.err;

  // The utilities with such names, in and out.
  const ProgramRun split = runWindows(twins.windows.dir(), {"split", windowsFolder + "\\intro.prg", "--at", "300",
                                                            "--first", windowsFolder + "\\t\xC3\xAAte.prg"});
  EXPECT_EQ(split.exitCode, 0) << split.err;
  EXPECT_EQ(fs::file_size(twins.windows.dir() / folderName / "t\xC3\xAAte.prg"), 300u);
}

// ---- The two file utilities -----------------------------------------------------

struct UtilityCase {
  const char* what;
  std::vector<std::string> args;  // "@name" is a path in the run's folder
};

class WindowsUtilities : public ::testing::TestWithParam<UtilityCase> {};

TEST_P(WindowsUtilities, ChangeTheFilesAsTheLinuxProgramDoes) {
  const UtilityCase& c = GetParam();
  TwinFolders twins(kDemo, 0x2000);
  const auto before = contents(twins.windows.dir());
  const ProgramRun l = runLinux(twins.linux.dir(), linuxArgs(c.args, twins.linux.dir()));
  const ProgramRun w = runWindows(twins.windows.dir(), windowsArgs(c.args, twins.windows.dir()));
  ASSERT_EQ(l.exitCode, 0) << l.err;
  EXPECT_EQ(w.exitCode, 0) << w.err;
  const auto lf = contents(twins.linux.dir());
  const auto wf = contents(twins.windows.dir());
  EXPECT_NE(wf, before) << "nothing was changed";
  ASSERT_EQ(names(wf), names(lf));
  for (std::size_t i = 0; i < lf.size(); ++i) {
    if (lf[i].first == "demo.C64LINK") continue;
    EXPECT_TRUE(wf[i].second == lf[i].second) << lf[i].first << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Subcommands, WindowsUtilities,
    ::testing::Values(UtilityCase{"split_both", {"split", "@part one.prg", "--at", "$1234", "--first", "@a.prg",
                                                 "--second", "@b.prg"}},
                      UtilityCase{"split_first_relative", {"split", "intro.prg", "--at", "100", "--first", "head.prg"}},
                      UtilityCase{"load_address", {"load-address", "@music.prg", "$C000"}},
                      UtilityCase{"load_address_relative", {"load-address", "end.prg", "4096"}}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- Exit statuses --------------------------------------------------------------

struct StatusCase {
  const char* what;
  std::vector<std::string> args;  // "@name" is a path in the run's folder
  int exitCode;                   // 0 done, 1 something asked for failed, 2 the line is wrong
};

class WindowsExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(WindowsExitStatus, IsTheLinuxProgramsStatus) {
  const StatusCase& c = GetParam();
  TwinFolders twins(kDemo);
  const ProgramRun l = runLinux(twins.linux.dir(), linuxArgs(c.args, twins.linux.dir()));
  const ProgramRun w = runWindows(twins.windows.dir(), windowsArgs(c.args, twins.windows.dir()));
  EXPECT_EQ(l.exitCode, c.exitCode) << l.err;
  EXPECT_EQ(w.exitCode, c.exitCode) << w.err;
  if (c.exitCode != 0) {
    EXPECT_FALSE(w.err.empty()) << "a failure without a message";
    EXPECT_EQ(names(contents(twins.windows.dir())), names(contents(twins.linux.dir())));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsExitStatus,
    ::testing::Values(
        StatusCase{"built", {"@demo.C64LINK", "-D64", "@ok.d64"}, 0},
        StatusCase{"project_missing", {"@nothing.C64LINK", "-D64", "@x.d64"}, 1},
        StatusCase{"output_folder_missing", {"@demo.C64LINK", "-D64", "@no folder/x.d64"}, 1},
        StatusCase{"output_below_a_file", {"@demo.C64LINK", "-D64", "@intro.prg/x.d64"}, 1},
        StatusCase{"split_file_missing", {"split", "@gone.prg", "--at", "10", "--first", "@a.prg"}, 1},
        StatusCase{"split_point_beyond_the_end", {"split", "@end.prg", "--at", "5000", "--first", "@a.prg"}, 1},
        StatusCase{"load_address_file_missing", {"load-address", "@gone.prg", "$1000"}, 1},
        StatusCase{"split_without_point", {"split", "@intro.prg", "--first", "@a.prg"}, 2},
        StatusCase{"build_unknown_mode", {"build", "--project", "@demo.C64LINK", "--d64", "@x.d64", "--mode", "v9"}, 2},
        StatusCase{"option_without_value", {"build", "--project"}, 2},
        StatusCase{"build_unknown_option", {"build", "--project", "@demo.C64LINK", "--d64", "@x", "--colour", "red"},
                   2}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- Printed text ------------------------------------------------------------------

// What a subcommand prints on stdout is the Linux text with the console's
// Windows line ends (the C runtime's text mode turns LF into CR LF).
class WindowsPrintedText : public ::testing::TestWithParam<UtilityCase> {};

TEST_P(WindowsPrintedText, IsTheLinuxTextWithCrLf) {
  const UtilityCase& c = GetParam();
  TwinFolders twins(kDemo, 0x3000);
  const ProgramRun l = runLinux(twins.linux.dir(), linuxArgs(c.args, twins.linux.dir()));
  const ProgramRun w = runWindows(twins.windows.dir(), windowsArgs(c.args, twins.windows.dir()));
  ASSERT_EQ(l.exitCode, 0) << l.err;
  EXPECT_EQ(w.exitCode, 0) << w.err;
  ASSERT_FALSE(l.out.empty());
  std::string expected;
  for (char ch : l.out) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  EXPECT_EQ(w.out, expected);
}

INSTANTIATE_TEST_SUITE_P(Subcommands, WindowsPrintedText,
                         ::testing::Values(UtilityCase{"facts_relative", {"facts", "intro.prg", "part one.prg"}},
                                           UtilityCase{"facts_json", {"facts", "end.prg", "music.prg", "--json"}},
                                           UtilityCase{"version", {"--version"}}),
                         [](const auto& info) { return std::string(info.param.what); });

// `info` on a disk each program built itself: the same report, the same status.
TEST(WindowsPrintedText, InfoReportsTheDiskAsOnLinux) {
  TwinFolders twins(kDemo);
  const std::vector<std::string> build{"@demo.C64LINK", "-L1", "-INTERLEAVE", "5", "-D64", "@disk.d64"};
  ASSERT_EQ(runLinux(twins.linux.dir(), linuxArgs(build, twins.linux.dir())).exitCode, 0);
  ASSERT_EQ(runWindows(twins.windows.dir(), windowsArgs(build, twins.windows.dir())).exitCode, 0);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"info", "disk.d64"},
                                               std::vector<std::string>{"info", "disk.d64", "--json"}}) {
    const ProgramRun l = runLinux(twins.linux.dir(), args);
    const ProgramRun w = runWindows(twins.windows.dir(), args);
    ASSERT_EQ(l.exitCode, 0) << l.err;
    EXPECT_EQ(w.exitCode, l.exitCode) << w.err;
    ASSERT_FALSE(l.out.empty());
    std::string expected;
    for (char ch : l.out) expected += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    EXPECT_EQ(w.out, expected) << args.back();
  }
  // A damaged image: both find the same faults.
  for (TestFolder* f : {&twins.linux, &twins.windows}) {
    auto image = TestFolder::read(f->path("disk.d64"));
    image.resize(100000);
    f->raw("short.d64", image);
  }
  const ProgramRun l = runLinux(twins.linux.dir(), {"info", "short.d64"});
  const ProgramRun w = runWindows(twins.windows.dir(), {"info", "short.d64"});
  EXPECT_EQ(l.exitCode, 2);
  EXPECT_EQ(w.exitCode, l.exitCode) << w.err;
}

// ---- The window program beside it ----------------------------------------------------

// Without an output name the line is the window's: platterwright.exe starts
// platterwright-gui.exe from its own folder with its own arguments, as the
// system handed them over, and ends with the window program's exit status.
// A stand-in window program writes down what it got.
class WindowsHandOver : public ::testing::TestWithParam<UtilityCase> {};

TEST_P(WindowsHandOver, PassesTheArgumentsAndTheExitStatus) {
  const UtilityCase& c = GetParam();
  TestFolder dir("pw_win_gui_");
  const fs::path bin = dir.dir() / "program folder";
  fs::create_directories(bin);
  fs::copy_file(PW_WINDOWS_EXE, bin / "platterwright.exe");
  fs::copy_file(PW_WINDOWS_ECHO_EXE, bin / "platterwright-gui.exe");
  const ProgramRun r = runWindows(dir.dir(), c.args, (bin / "platterwright.exe").string());
  EXPECT_EQ(r.exitCode, 3) << r.err;
  std::string expected;
  for (const auto& a : c.args) expected += a + "\n";
  EXPECT_EQ(slurp(dir.dir() / "arguments.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WindowsHandOver,
    ::testing::Values(UtilityCase{"nothing", {}}, UtilityCase{"project", {"demo.C64LINK"}},
                      UtilityCase{"options_and_blanks",
                                  {"Z:\\demo dir\\side a.C64LINK", "-L1", "-INTERLEAVE", "$0A", "-DISKNAME", "MY DEMO"}},
                      UtilityCase{"quotes_and_backslashes", {"say \"hi\"", "end\\", "tab\there", "\\\\server\\x"}}),
    [](const auto& info) { return std::string(info.param.what); });

// ---- File association -------------------------------------------------------------

// The default value of a key under HKEY_CLASSES_ROOT as wine's reg.exe reads it
// back; nullopt when the key or its value is not there.
std::optional<std::string> registryDefault(const fs::path& folder, const std::string& key) {
  const ProgramRun r = runIn(folder, {PW_WINE, "reg", "query", "HKEY_CLASSES_ROOT\\" + key, "/ve"}, true);
  if (r.exitCode != 0) return std::nullopt;
  const std::string type = "REG_SZ";
  for (const auto& line : [&] {
         std::vector<std::string> lines;
         std::string cur;
         for (char ch : r.out) {
           if (ch == '\r' || ch == '\n') {
             if (!cur.empty()) lines.push_back(cur);
             cur.clear();
           } else {
             cur += ch;
           }
         }
         if (!cur.empty()) lines.push_back(cur);
         return lines;
       }()) {
    const auto at = line.find(type);
    if (at == std::string::npos) continue;
    std::size_t from = at + type.size();
    while (from < line.size() && line[from] == ' ') ++from;
    return line.substr(from);
  }
  return std::nullopt;
}

void expectAProgramPathOutsideAsciiKept(const TestFolder& dir);

// One test for every registry check: they share the keys of the prefix.
TEST(WindowsAssociation, WritesTheFiveKeysAndPointsThemAtTheProgramsNewPlace) {
  TestFolder dir("pw_win_reg_");
  // The prefix outlives a test run: start from a registry without the type,
  // so that what is read back was written now.
  for (const char* key : {"HKEY_CLASSES_ROOT\\.C64LINK", "HKEY_CLASSES_ROOT\\C64LINKfile"})
    runIn(dir.dir(), {PW_WINE, "reg", "delete", key, "/f"}, true);
  ASSERT_FALSE(registryDefault(dir.dir(), ".C64LINK").has_value());
  for (const char* place : {"Z:\\Tools\\Platterwright\\platterwright.exe", "Z:\\Tools\\Platterwright\\platterwright.exe",
                            "C:\\Program Files\\Platterwright 2\\platterwright-gui.exe"}) {
    const ProgramRun r = runWindows(dir.dir(), {place}, PW_WINDOWS_REGISTER_EXE);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = pw::windowsAssociationKeys(place);
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows) EXPECT_EQ(registryDefault(dir.dir(), row.key), row.value) << row.key << " for " << place;
  }
  expectAProgramPathOutsideAsciiKept(dir);
}

// The default values under a key and its subkeys, as wine's `reg export`
// writes them: a UTF-16 file, so names outside ASCII come back exactly.
// Keyed by the path below HKEY_CLASSES_ROOT, the values as UTF-8.
std::map<std::string, std::string> exportedDefaults(const fs::path& folder, const std::string& key) {
  const fs::path file = folder / "export.reg";
  const ProgramRun r = runIn(folder, {PW_WINE, "reg", "export", "HKEY_CLASSES_ROOT\\" + key, file.string(), "/y"}, true);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const Bytes raw = TestFolder::read(file.string());
  std::string text;  // UTF-16LE (BMP only) to UTF-8
  for (std::size_t i = 2; i + 1 < raw.size(); i += 2) {
    const unsigned c = raw[i] | (raw[i + 1] << 8);
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  std::map<std::string, std::string> values;
  std::string section;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    const std::string root = "[HKEY_CLASSES_ROOT\\";
    if (line.starts_with(root) && line.ends_with("]")) {
      section = line.substr(root.size(), line.size() - root.size() - 1);
    } else if (line.starts_with("@=\"") && line.ends_with("\"")) {
      std::string value;  // .reg escapes: \\ and \"
      for (std::size_t i = 3; i + 1 < line.size(); ++i) {
        if (line[i] == '\\' && i + 2 < line.size()) ++i;
        value += line[i];
      }
      values[section] = value;
    }
  }
  return values;
}

// A program folder named outside ASCII: the path reaches the program in the
// ANSI code page and must stand in the registry as the same characters.
void expectAProgramPathOutsideAsciiKept(const TestFolder& dir) {
  const std::string place = "Z:\\D\xC3\xA9mos \xC3\xA0 l'\xC3\xA9" "cole\\platterwright.exe";  // UTF-8 here
  const ProgramRun r = runWindows(dir.dir(), {place}, PW_WINDOWS_REGISTER_EXE);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto values = exportedDefaults(dir.dir(), "C64LINKfile");
  for (const std::string& ext : {std::string(".C64LINK")}) values.merge(exportedDefaults(dir.dir(), ext));
  for (const auto& row : pw::windowsAssociationKeys(place)) EXPECT_EQ(values[row.key], row.value) << row.key;
}

}  // namespace

// ---- A build killed, and builds at once -----------------------------------------

namespace {

using pw::test::OutputPairs;
using pw::test::PairState;

std::vector<std::string> underWine(const std::vector<std::string>& args, const std::string& exe = PW_WINDOWS_EXE) {
  return with(PW_WINE, with(exe, args));
}

pid_t startWindows(const OutputPairs& pairs, const std::vector<std::string>& args) {
  return pw::test::spawnIn(pairs.folder().dir(), underWine(args), wineEnvironment);
}

int runWindowsToEnd(const OutputPairs& pairs, const std::vector<std::string>& args) {
  return pw::test::waitFor(startWindows(pairs, args));
}

// The same, and what the run (wine and the program) printed when its status
// is not 0, for the failure message.
struct Finished {
  int status;
  std::string errors;
};
Finished runWindowsKeepingErrors(const OutputPairs& pairs, const std::vector<std::string>& args) {
  const fs::path errPath = fs::temp_directory_path() / ("pw-wine-stderr-" + std::to_string(getpid()));
  Finished f{pw::test::waitFor(pw::test::spawnIn(pairs.folder().dir(), underWine(args), wineEnvironment, errPath)), {}};
  if (f.status != 0) {
    std::ifstream in(errPath);
    f.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ec;
  fs::remove(errPath, ec);
  return f;
}

void prepareWindows(OutputPairs& pairs) {
  for (const char p : {'A', 'B'}) {
    ASSERT_EQ(runWindowsToEnd(pairs, pairs.buildLine(p, true)), 0);
    pairs.keepReference(p);
  }
  ASSERT_EQ(runWindowsToEnd(pairs, pairs.buildLine('A')), 0);
  ASSERT_EQ(pairs.state(), PairState::ProjectA);
}

struct WindowsLayout {
  const char* what;
  const char* includeFolder;
};

class WindowsKilledBuilds : public ::testing::TestWithParam<WindowsLayout> {};

// Builds of platterwright.exe killed at a random moment of their run (wine's
// start-up included): after the next run, `info` or a build, the outputs
// are one whole pair and the folders it settles hold nothing of a run.
TEST_P(WindowsKilledBuilds, LeaveOnePairAfterTheNextRun) {
  OutputPairs pairs(GetParam().includeFolder, winePath, false);
  prepareWindows(pairs);
  std::vector<long> times;
  for (const char p : {'B', 'A', 'B'}) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runWindowsToEnd(pairs, pairs.buildLine(p)), 0);
    times.push_back(static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()));
  }
  std::sort(times.begin(), times.end());
  const long typical = times[1];
  std::mt19937 random(20270102);
  // Much of a run under wine is wine's own start: the kills spread over the rest.
  pw::test::KillMoments moments(std::chrono::microseconds(typical * 9 / 10), 1717, 2.0 / 9);
  constexpr int kRounds = 60;
  int killedMidway = 0;
  int leftRecord = 0;
  int restarted = 0;
  for (int round = 0; round < kRounds; ++round) {
    const char project = (random() & 1) ? 'A' : 'B';
    const pid_t pid = startWindows(pairs, pairs.buildLine(project));
    std::this_thread::sleep_for(moments.next());
    kill(pid, SIGKILL);
    const bool midway = pw::test::waitFor(pid) == -1;
    moments.killedMidway(midway);
    if (midway) ++killedMidway;
    if (fs::exists(pairs.imagePath().parent_path() / ".pw-commit")) ++leftRecord;
    const bool nextBuilds = round % 4 == 3;
    const char next = project == 'A' ? 'B' : 'A';
    const auto nextLine = nextBuilds ? pairs.buildLine(next) : pairs.infoLine();
    Finished after = runWindowsKeepingErrors(pairs, nextLine);
    // Now and then wine itself does not get the next process going after a kill: it ends
    // at once, killed or with status 1, and neither wine nor the program prints a word
    // (the program names every failure). Such a start is made again; what it leaves must
    // still be one whole pair.
    for (int again = 0; again < 3 && after.status != 0 && after.errors.empty(); ++again) {
      ++restarted;
      after = runWindowsKeepingErrors(pairs, nextLine);
    }
    ASSERT_EQ(after.status, 0) << "round " << round << (nextBuilds ? " (build)" : " (info)") << ", output:\n"
                               << after.errors;
    ASSERT_NE(pairs.state(), PairState::Mixed) << "round " << round;
    ASSERT_EQ(pairs.leftovers(nextBuilds ? "" : "out"), std::vector<std::string>{}) << "round " << round;
  }
  std::printf("%d of %d builds (%ld us each; kills within %ld us at last) killed before their end, %d of them with "
              "their commit record standing; %d silent starts of the next run made again\n",
              killedMidway, kRounds, typical, static_cast<long>(moments.window().count()), leftRecord, restarted);
  EXPECT_GT(killedMidway, kRounds / 4);
}

// Two and four builds of platterwright.exe at once, writing the same outputs:
// each succeeds and the outputs are one whole pair after every round.
TEST_P(WindowsKilledBuilds, RunTogetherLeaveOnePair) {
  OutputPairs pairs(GetParam().includeFolder, winePath, true);
  prepareWindows(pairs);
  for (const int writers : {2, 4}) {
    const int rounds = writers == 2 ? 16 : 8;
    for (int round = 0; round < rounds; ++round) {
      std::vector<pid_t> running;
      for (int w = 0; w < writers; ++w) running.push_back(startWindows(pairs, pairs.buildLine((w + round) % 2 ? 'A' : 'B')));
      for (const pid_t pid : running) ASSERT_EQ(pw::test::waitFor(pid), 0) << writers << " writers, round " << round;
      ASSERT_NE(pairs.state(), PairState::Mixed) << writers << " writers, round " << round;
      ASSERT_EQ(pairs.leftovers(), std::vector<std::string>{}) << writers << " writers, round " << round;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, WindowsKilledBuilds,
                         ::testing::Values(WindowsLayout{"one_folder", "out"},
                                           WindowsLayout{"include_in_another_folder", "src"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A Windows writer killed by the system just before either rename of a pair:
// platterwright.exe's `info` on the image finishes the commit, the new pair.
TEST(WindowsKilledAtARename, IsFinishedByTheNextRun) {
  for (const int killAt : {0, 1}) {
    SCOPED_TRACE("killed before rename " + std::to_string(killAt));
    TestFolder dir("pw_win_kill_");
    dir.text("t.INC", "old include");
    dir.text("d.D64", "old image");
    const ProgramRun killed = runWindows(dir.dir(),
                                         {std::to_string(killAt), winePath(dir.dir() / "t.INC"), "new include",
                                          winePath(dir.dir() / "d.D64"), "new image"},
                                         PW_WINDOWS_KILLED_WRITER_EXE);
    EXPECT_EQ(killed.exitCode, 9) << killed.err;
    EXPECT_TRUE(fs::exists(dir.dir() / ".pw-commit"));
    // info finds no disk in "new image" (exit 2), but it settles the folder first.
    const ProgramRun info = runWindows(dir.dir(), {"info", winePath(dir.dir() / "d.D64")});
    EXPECT_EQ(info.exitCode, 2) << info.err;
    EXPECT_EQ(slurp(dir.dir() / "t.INC"), "new include");
    EXPECT_EQ(slurp(dir.dir() / "d.D64"), "new image");
    EXPECT_EQ(names(contents(dir.dir())), (std::vector<std::string>{"d.D64", "t.INC"}));
  }
}

}  // namespace
