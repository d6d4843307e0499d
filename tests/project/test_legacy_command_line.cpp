#include <gtest/gtest.h>

#include "project/legacy_command_line.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

LegacyCommandLine parse(const std::vector<std::string>& args) {
  RecordingMessages messages;
  return parseLegacyCommandLine(args, messages);
}

TEST(LegacyCommandLine, NoArgumentsKeepTheInitialSettings) {
  RecordingMessages messages;
  const LegacyCommandLine l = parseLegacyCommandLine({}, messages);
  const DiskSettings initial;
  EXPECT_EQ(l.settings.interleave, "$0a");
  EXPECT_EQ(l.settings.diskName, initial.diskName);
  EXPECT_EQ(l.settings.diskId, initial.diskId);
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::DirEntries);
  EXPECT_EQ(l.settings.startLinkMode, StartLinkMode::LastFile);
  EXPECT_FALSE(l.silent);
  EXPECT_FALSE(l.runsBatch());
  EXPECT_TRUE(messages.messages.empty());
}

struct InterleaveCase {
  std::vector<std::string> args;
  const char* interleave;  // the text the window shows
  int laidOut;             // the interleave the batch build lays the disk out with
};

void PrintTo(const InterleaveCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << a << ' ';
}

class LegacyInterleave : public ::testing::TestWithParam<InterleaveCase> {};

// The value is read once: the window gets it as four hexadecimal digits, the
// batch build's plan the interleave it stands for (a value the block table
// cannot take, below 1 or above 21, as 1; one that is no number as 10).
TEST_P(LegacyInterleave, SetsFourDigitHexAndThePlansInterleave) {
  const LegacyCommandLine line = parse(GetParam().args);
  EXPECT_EQ(line.settings.interleave, GetParam().interleave);
  EXPECT_EQ(classicBatchRun(line).plan.interleave.value(), GetParam().laidOut);
}

INSTANTIATE_TEST_SUITE_P(
    Project, LegacyInterleave,
    ::testing::Values(InterleaveCase{{"-INTERLEAVE", "4"}, "$0004", 4}, InterleaveCase{{"-interleave", "$0A"}, "$000A", 10},
                      InterleaveCase{{"-INTERLEAVE", "300"}, "$012C", 1}, InterleaveCase{{"-INTERLEAVE", "abc"}, "$000A", 10},
                      InterleaveCase{{"-INTERLEAVE"}, "$0a", 10},  // last argument: nothing changes
                      InterleaveCase{{"-INTERLEAVE", "3", "-INTERLEAVE", "7"}, "$0007", 7},
                      InterleaveCase{{"-INTERLEAVE", "  12"}, "$000C", 12}, InterleaveCase{{"-INTERLEAVE", "0x1f"}, "$001F", 1},
                      InterleaveCase{{"-INTERLEAVE", "x10"}, "$0010", 16}, InterleaveCase{{"-INTERLEAVE", "-5"}, "$FFFFFFFB", 1},
                      InterleaveCase{{"-INTERLEAVE", "+6"}, "$0006", 6}, InterleaveCase{{"-INTERLEAVE", "9x"}, "$000A", 10},
                      InterleaveCase{{"-INTERLEAVE", "99999999999"}, "$000A", 10},
                      InterleaveCase{{"-INTERLEAVE", ""}, "$000A", 10},
                      InterleaveCase{{"-INTERLEAVE", "0"}, "$0000", 1}, InterleaveCase{{"-INTERLEAVE", "1"}, "$0001", 1},
                      InterleaveCase{{"-INTERLEAVE", "21"}, "$0015", 21}, InterleaveCase{{"-INTERLEAVE", "$15"}, "$0015", 21},
                      InterleaveCase{{"-INTERLEAVE", "22"}, "$0016", 1}));

// The rest of the line goes into the plan as the options say.
TEST(LegacyCommandLine, BatchRunCarriesTheSettingsProjectAndOutputs) {
  RecordingMessages messages;
  const LegacyCommandLine line =
      parseLegacyCommandLine({"-L2", "-FF", "-D64", "out", "-INC", "t", "-DISKNAME", "demo", "-DISKID", "ab", "-SILENT",
                              "gone.C64LINK"},
                             messages);
  const BatchRun run = classicBatchRun(line);
  EXPECT_EQ(run.plan.mode, DirLoaderMode::DirLoaderV2);
  EXPECT_EQ(run.plan.start.mode, StartLinkMode::FirstFile);
  EXPECT_EQ(run.plan.diskName, "DEMO");
  EXPECT_EQ(run.plan.diskId, "AB");
  EXPECT_EQ(run.plan.outputs.d64Name, "out");
  EXPECT_EQ(run.plan.outputs.includeName, "t");
  EXPECT_TRUE(run.plan.files.empty());  // the run reads them from the project
  EXPECT_TRUE(run.silent);
  EXPECT_EQ(run.missingProjects, std::vector<std::string>{"gone.C64LINK"});
  EXPECT_TRUE(run.writesOutput());
}

TEST(LegacyCommandLine, OptionsInAnyCaseAndLastOccurrenceWins) {
  LegacyCommandLine l = parse({"-l1", "-L0", "-ff", "-Lf", "-D64", "first", "-d64", "second", "-Silent"});
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::WithoutDirLoader);
  EXPECT_EQ(l.settings.startLinkMode, StartLinkMode::LastFile);
  EXPECT_EQ(l.d64Name, "second");
  EXPECT_TRUE(l.silent);
  EXPECT_TRUE(l.runsBatch());

  l = parse({"-L2", "-DIRENT", "-L1", "-LF", "-FF"});
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::DirLoaderV1);
  EXPECT_EQ(l.settings.startLinkMode, StartLinkMode::FirstFile);
  EXPECT_EQ(parse({"-L1", "-dirent"}).settings.dirLoaderMode, DirLoaderMode::DirEntries);
  EXPECT_EQ(parse({"-L1", "-l2"}).settings.dirLoaderMode, DirLoaderMode::DirLoaderV2);
  EXPECT_TRUE(parse({"-silent"}).silent);
  EXPECT_TRUE(parse({"-SILENT"}).silent);
}

TEST(LegacyCommandLine, ValuesAreUpperCasedOrKeptAndExaminedAsArguments) {
  LegacyCommandLine l = parse({"-DISKNAME", "demo1", "-diskid", "ab!", "-INC", "Tracks.inc"});
  EXPECT_EQ(l.settings.diskName, "DEMO1");
  EXPECT_EQ(l.settings.diskId, "AB!");
  EXPECT_EQ(l.includeName, "Tracks.inc");

  l = parse({"-DISKNAME", "-L1"});
  EXPECT_EQ(l.settings.diskName, "-L1");
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::DirLoaderV1);

  // A value is not cut to the window's field lengths.
  EXPECT_EQ(parse({"-DISKNAME", "a very long disk name"}).settings.diskName, "A VERY LONG DISK NAME");
}

TEST(LegacyCommandLine, OptionAsLastArgumentHasAnEmptyValue) {
  LegacyCommandLine l = parse({"-D64"});
  EXPECT_EQ(l.d64Name, "");
  EXPECT_FALSE(l.runsBatch());
  l = parse({"-INC", "x", "-INC"});
  EXPECT_EQ(l.includeName, "");
  EXPECT_FALSE(l.runsBatch());
}

TEST(LegacyCommandLine, UnknownArgumentsAreIgnoredQuietly) {
  RecordingMessages messages;
  const LegacyCommandLine l = parseLegacyCommandLine({"--help", "foo.prg", "-X"}, messages);
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_FALSE(l.runsBatch());
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::DirEntries);
}

TEST(LegacyCommandLine, FullExampleLine) {
  TestFolder dir;
  const auto project = dir.text("LINKNEW.C64LINK", "");
  RecordingMessages messages;
  const LegacyCommandLine l = parseLegacyCommandLine(
      {project, "-iNC", "TRACKS DATA.INC", "-L0", "-LF", "-D64", "DETERMINISTICLOAD"}, messages);
  EXPECT_EQ(l.projectPath, project);
  EXPECT_EQ(l.includeName, "TRACKS DATA.INC");
  EXPECT_EQ(l.d64Name, "DETERMINISTICLOAD");
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::WithoutDirLoader);
  EXPECT_EQ(l.settings.startLinkMode, StartLinkMode::LastFile);
  EXPECT_TRUE(l.runsBatch());
  EXPECT_TRUE(messages.messages.empty());
}

TEST(LegacyCommandLine, ProjectArgumentsAreFoundAnywhere) {
  TestFolder dir;
  const auto first = dir.text("one.C64LINK", "");
  const auto second = dir.text("two.c64link", "");
  const auto missing = dir.path("gone.C64LINK");

  RecordingMessages messages;
  LegacyCommandLine l = parseLegacyCommandLine({first, second, missing, "-SILENT"}, messages);
  EXPECT_EQ(l.projectPath, second);  // the later existing one; the missing one replaces nothing
  ASSERT_EQ(messages.messages.size(), 1u);  // shown also with -SILENT
  EXPECT_EQ(messages.messages[0], "Error ! File does not exist : " + missing);
  EXPECT_EQ(l.missingProjects, std::vector<std::string>{missing});

  // The value of -INC is examined too: both include name and project.
  RecordingMessages more;
  l = parseLegacyCommandLine({"-INC", first}, more);
  EXPECT_EQ(l.includeName, first);
  EXPECT_EQ(l.projectPath, first);
  EXPECT_TRUE(more.messages.empty());
}

TEST(LegacyCommandLine, FolderNamedLikeAProjectIsNotOne) {
  TestFolder dir;
  std::filesystem::create_directory(dir.path("folder.C64LINK"));
  RecordingMessages messages;
  const LegacyCommandLine l = parseLegacyCommandLine({dir.path("folder.C64LINK")}, messages);
  EXPECT_TRUE(l.projectPath.empty());
  EXPECT_EQ(messages.messages.size(), 1u);
}

TEST(LegacyCommandLine, InitialSettingsCanComeFromTheCaller) {
  DiskSettings initial;
  initial.diskName = "OWN";
  initial.startLinkMode = StartLinkMode::OtherTrackSector;
  RecordingMessages messages;
  const LegacyCommandLine l = parseLegacyCommandLine({"-L2"}, messages, initial);
  EXPECT_EQ(l.settings.diskName, "OWN");
  EXPECT_EQ(l.settings.startLinkMode, StartLinkMode::OtherTrackSector);
  EXPECT_EQ(l.settings.dirLoaderMode, DirLoaderMode::DirLoaderV2);
}

TEST(CommandLineNumber, Syntax) {
  EXPECT_EQ(parseCommandLineNumber("2147483647"), 2147483647);
  EXPECT_EQ(parseCommandLineNumber("-2147483648"), -2147483647 - 1);
  EXPECT_FALSE(parseCommandLineNumber("2147483648"));
  EXPECT_EQ(parseCommandLineNumber("$FFFFFFFF"), -1);
  EXPECT_FALSE(parseCommandLineNumber("$100000000"));
  EXPECT_FALSE(parseCommandLineNumber("$"));
  EXPECT_FALSE(parseCommandLineNumber("12 "));
  EXPECT_EQ(parseCommandLineNumber("0X0a"), 10);
}

}  // namespace
namespace {

// What the line passes over or replaces is said in a notice; the settings are
// what they always were.
TEST(LegacyCommandLineNotices, NameWhatTheLinePassedOverOrReplaced) {
  const struct {
    std::vector<std::string> args;
    const char* notice;  // "" for none
    const char* interleave;
  } cases[] = {
      {{"-INTERLEAVE", "abc", "-D64", "x"}, "-INTERLEAVE abc is not a number: interleave 10 is used.", "$000A"},
      {{"-interleave", "30", "-D64", "x"}, "-interleave 30 lies outside 0-21: the disk is laid out with interleave 1.",
       "$001E"},
      {{"-INTERLEAVE", "-1", "-D64", "x"}, "lies outside 0-21: the disk is laid out with interleave 1.", "$FFFFFFFF"},
      {{"-INTERLEAVE", "21", "-D64", "x"}, "", "$0015"},
      {{"-INTERLEAVE", "4", "-INTERLEAVE", "40", "-D64", "x"}, "-INTERLEAVE 40 lies outside 0-21", "$0028"},
      {{"-INTERLEAVE", "40", "-INTERLEAVE", "4", "-D64", "x"}, "", "$0004"},
      {{"-X", "-D64", "x"}, "Notice: unknown option -X: ignored.", "$0a"},
      {{"part.prg", "-D64", "x"}, "part.prg is neither an option, nor a value, nor a project", "$0a"},
      {{"-DISKNAME", "-L1", "-D64", "x"}, "", "$0a"},
      {{"-DISKNAME", "-weird", "-D64", "x"}, "", "$0a"},
      {{"-D64", "x", "-INTERLEAVE"}, "-INTERLEAVE is the last argument and has no value: ignored.", "$0a"},
      {{"-INC", "x", "-D64"}, "-D64 is the last argument and has no value", "$0a"},
      {{"-INCSYNTAX", "tasm", "-D64", "x"}, "-INCSYNTAX tasm names no assembler", "$0a"},
  };
  for (const auto& c : cases) {
    RecordingMessages messages;
    const LegacyCommandLine l = parseLegacyCommandLine(c.args, messages);
    std::string all;
    for (const auto& n : l.notices) all += n + "\n";
    if (*c.notice == '\0') {
      EXPECT_TRUE(l.notices.empty()) << c.args[0] << " " << c.args[1] << ": " << all;
    } else {
      EXPECT_NE(all.find(c.notice), std::string::npos) << all;
      EXPECT_EQ(l.notices.size(), 1u) << all;
    }
    EXPECT_EQ(l.settings.interleave, c.interleave) << c.args[1];
    EXPECT_TRUE(messages.messages.empty()) << "notices are no messages";
  }
}

TEST(LegacyCommandLineNotices, IncludeSyntaxIsTakenInAnyLetterCase) {
  const struct {
    std::vector<std::string> args;
    IncludeSyntax syntax;
  } cases[] = {{{"-INCSYNTAX", "acme"}, IncludeSyntax::Acme},
               {{"-incsyntax", "KickAss"}, IncludeSyntax::KickAss},
               {{"-IncSyntax", "ca65", "-INCSYNTAX", "dasm"}, IncludeSyntax::Dasm},
               {{"-INCSYNTAX", "64tass"}, IncludeSyntax::Tass64},
               {{"-INCSYNTAX", "nonsense"}, IncludeSyntax::Tass64}};
  for (const auto& c : cases) {
    RecordingMessages messages;
    EXPECT_EQ(parseLegacyCommandLine(c.args, messages).includeSyntax, c.syntax) << c.args[1];
  }
}

}  // namespace
}  // namespace pw
