// The line the "Build CMD" button composes is meant to be pasted into a build
// script. On Linux and macOS that is a shell or a makefile: pasted into either
// with its placeholder names standing for real files, it builds the disk the
// window builds with the same settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ui/window_plan.h"
#include "base/message_port.h"
#include "project/command_line_text.h"
#include "project/project_file.h"
#include "tool_run.h"

namespace pw::it {
namespace {

struct PasteCase {
  const char* label;
  DiskSettings settings;
};

DiskSettings with(const char* name, const char* id, const char* interleave, DirLoaderMode mode, StartLinkMode start) {
  DiskSettings s;
  s.diskName = name;
  s.diskId = id;
  s.interleave = interleave;
  s.dirLoaderMode = mode;
  s.startLinkMode = start;
  return s;
}

// Names with every character a shell or make would read: dollar signs (also
// "$0", which bash expands to its own name), quotes of both kinds, a
// backslash, backquotes, "!" and blanks; interleaves typed in hex ("$04") and
// beyond the button's limit. (The option line has no start link at another
// track and sector, so that setting is not among them.)
const std::vector<PasteCase> kCases{
    {"Initial", DiskSettings{}},
    {"HexInterleaveAndDollarNames", with("demo $0 $1", "$$!", "$04", DirLoaderMode::WithoutDirLoader,
                                         StartLinkMode::FirstFile)},
    {"QuotesAndBackslash", with("it's \"ours\"", "a\\b", "7", DirLoaderMode::DirLoaderV1, StartLinkMode::LastFile)},
    {"BackquotesAndClampedInterleave", with("`id` $(ls)", "v`2", "30", DirLoaderMode::DirLoaderV2,
                                            StartLinkMode::FirstFile)},
};

void PrintTo(const PasteCase& c, std::ostream* os) { *os << c.label; }

class IntegrationCommandLinePaste : public ::testing::TestWithParam<PasteCase> {};

std::string binFolder() { return std::filesystem::path(PW_PLATTERWRIGHT).parent_path().string(); }

TEST_P(IntegrationCommandLinePaste, BuildsTheWindowsDiskInBashAndInMake) {
  ScratchFolder dir;
  const std::vector<std::string> paths{dir.program("INTRO.PRG", 0x0801, 2000, 1), dir.program("PART.PRG", 0x2000, 9000, 2),
                                       dir.program("END.PRG", 0xC000, 300, 3)};
  // The placeholders name files in the working directory: the project
  // "project.C64LINK", the image "myd64" (.D64 appended) and the include
  // file "tracksdata" (.INC appended).
  (void)dir.project("project.C64LINK", paths);

  const CommandLineText composed =
      composeCommandLineText(GetParam().settings, commandLineProgramName(), CommandLineShell::Posix);
  // The window builds with its fields as the button left them.
  RecordingMessages messages;
  const ProjectLoad load = loadProject(dir.path("project.C64LINK"), true, messages);
  const BuildOutcome window = buildDisk(load.list, composed.settings);
  ASSERT_EQ(window.status, BuildOutcome::Status::Built);

  // A disk with directory entries has no include file: the run writes the
  // image, says so in a notice and succeeds, so the same line serves every mode.
  const int status = 0;
  const std::string path = "PATH=" + shellQuoted(binFolder()) + ":\"$PATH\"";
  const RunResult bash = runIn(dir.path(""), "/bin/bash", {"-c", path + " && " + composed.text});
  EXPECT_EQ(bash.exitCode, status) << composed.text << "\n" << bash.output;
  EXPECT_EQ(readBytes(dir.path("myd64.D64")), window.image) << composed.text;
  std::filesystem::remove(dir.path("myd64.D64"));

  (void)dir.text("Makefile", "disk:\n\t" + composed.text + "\n");
  const RunResult make =
      runIn(dir.path(""), "/usr/bin/env", {"PATH=" + binFolder() + ":/usr/bin:/bin", "make", "-s"});
  EXPECT_EQ(make.exitCode == 0, status == 0) << composed.text << "\n" << make.output;
  EXPECT_EQ(readBytes(dir.path("myd64.D64")), window.image) << composed.text << "\n" << make.output;
}

INSTANTIATE_TEST_SUITE_P(Settings, IntegrationCommandLinePaste, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.label); });

// A project kept beside its parts names them relative to its own folder; run
// from that folder, from its parent and from anywhere else it builds one disk,
// the disk of the same project written with full paths.
TEST(IntegrationRelativeProject, BuildsTheSameDiskFromAnyWorkingDirectory) {
  ScratchFolder dir;
  std::filesystem::create_directories(dir.path("demo/parts"));
  std::filesystem::create_directories(dir.path("elsewhere"));
  const std::vector<std::string> full{dir.program("demo/parts/intro.prg", 0x0801, 3000, 1),
                                      dir.program("music.prg", 0x1000, 4000, 2),
                                      dir.program("demo/main.prg", 0x2000, 20000, 3)};
  (void)dir.text("demo/demo.C64LINK", "parts/intro.prg\r\n../music.prg\r\n" + full[2] + "\r\n");
  (void)dir.project("full.C64LINK", full);

  const RunResult reference = run(PW_PLATTERWRIGHT, {dir.path("full.C64LINK"), "-L0", "-FF", "-D64", dir.path("ref.d64")});
  ASSERT_EQ(reference.exitCode, 0) << reference.output;
  const Bytes expected = readBytes(dir.path("ref.d64"));
  ASSERT_EQ(expected.size(), 174848u);

  struct From {
    std::string folder, project;
  };
  const std::vector<From> froms{{dir.path("demo"), "demo.C64LINK"},
                                {dir.path(""), "demo/demo.C64LINK"},
                                {dir.path("elsewhere"), "../demo/demo.C64LINK"},
                                {dir.path("elsewhere"), dir.path("demo/demo.C64LINK")}};
  for (const From& f : froms) {
    SCOPED_TRACE(f.folder + " " + f.project);
    std::filesystem::remove(dir.path("out.d64"));
    const RunResult r = runIn(f.folder, PW_PLATTERWRIGHT, {f.project, "-L0", "-FF", "-D64", dir.path("out.d64")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readBytes(dir.path("out.d64")), expected);
  }
}

}  // namespace
}  // namespace pw::it
