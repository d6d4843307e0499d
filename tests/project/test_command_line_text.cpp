#include <gtest/gtest.h>

#include "project/command_line_text.h"
#include "project/legacy_command_line.h"

namespace pw {
namespace {

TEST(CommandLineText, InitialSettings) {
  const CommandLineText t = composeCommandLineText(DiskSettings{}, "platterwright.exe");
  EXPECT_EQ(t.text,
            "platterwright.exe -INC \"tracksdata\" \"project.C64LINK\" -D64 \"myd64\" -diskname \"PLATTERWRIGHT\" "
            "-diskID \"V1.2!\" -DIRENT -LF -INTERLEAVE $0A");
  EXPECT_EQ(t.settings.interleave, "$0A");
}

TEST(CommandLineText, OtherTrackSectorHasNoStartOptionAndLoaderOptionsMap) {
  DiskSettings s;
  s.startLinkMode = StartLinkMode::OtherTrackSector;
  s.dirLoaderMode = DirLoaderMode::WithoutDirLoader;
  EXPECT_NE(composeCommandLineText(s, "pw").text.find("\"V1.2!\" -L0 -INTERLEAVE $0A"), std::string::npos);
  s.startLinkMode = StartLinkMode::FirstFile;
  s.dirLoaderMode = DirLoaderMode::DirLoaderV1;
  EXPECT_NE(composeCommandLineText(s, "pw").text.find(" -L1 -FF -INTERLEAVE"), std::string::npos);
  s.dirLoaderMode = DirLoaderMode::DirLoaderV2;
  EXPECT_NE(composeCommandLineText(s, "pw").text.find(" -L2 -FF -INTERLEAVE"), std::string::npos);
}

TEST(CommandLineText, InterleaveIsNormalised) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"4", "$04"}, {"$0A", "$0A"}, {"30", "$15"}, {"$20", "$15"}, {"abc", "$0A"}, {"21", "$15"}, {"-1", "$FFFFFFFF"}};
  for (const auto& [typed, shown] : cases) {
    EXPECT_EQ(normalisedCommandLineInterleave(typed), shown) << typed;
  }
  DiskSettings s;
  s.interleave = "4";
  const CommandLineText t = composeCommandLineText(s, "pw");
  EXPECT_EQ(t.settings.interleave, "$04");
  EXPECT_TRUE(t.text.ends_with("-INTERLEAVE $04"));
}

TEST(CommandLineText, NameAndIdAreUpperCasedInTheFieldsAndCopiedUnescaped) {
  DiskSettings s;
  s.diskName = "my \"demo\"";
  s.diskId = "ab1";
  const CommandLineText t = composeCommandLineText(s, "pw");
  EXPECT_EQ(t.settings.diskName, "MY \"DEMO\"");
  EXPECT_EQ(t.settings.diskId, "AB1");
  EXPECT_NE(t.text.find("-diskname \"MY \"DEMO\"\" -diskID \"AB1\" "), std::string::npos);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// On Linux and macOS the line is pasted into a shell or a makefile: a value
// either of them would change is protected, the rest reads as on Windows.
TEST(CommandLineText, PosixLineKeepsPlainValuesAndLeavesNoDollarSign) {
  const CommandLineText plain = composeCommandLineText(DiskSettings{}, "platterwright", CommandLineShell::Posix);
  EXPECT_EQ(plain.text,
            "platterwright -INC \"tracksdata\" \"project.C64LINK\" -D64 \"myd64\" -diskname \"PLATTERWRIGHT\" "
            "-diskID 'V1.2!' -DIRENT -LF -INTERLEAVE 0x0A")
      << "an interactive bash expands \"!\" between double quotes; \"$\" is expanded by both";
  EXPECT_EQ(plain.settings.interleave, "$0A");  // the field keeps its normal form

  for (const char* name : {"DEMO$1", "$$", "IT'S", "A\"B", "BACK\\SLASH", "`ID`", "WOW!", "$(RM)"}) {
    DiskSettings s;
    s.diskName = name;
    s.diskId = name;
    s.interleave = "-1";
    const std::string text = composeCommandLineText(s, "platterwright", CommandLineShell::Posix).text;
    EXPECT_EQ(text.find('$'), std::string::npos) << text;
    EXPECT_NE(composeCommandLineText(s, "platterwright.exe", CommandLineShell::Windows).text.find(
                  std::string("-diskname \"") + name + "\""),
              std::string::npos)
        << "Windows copies the name as it stands";
  }
  EXPECT_EQ(posixCommandLineInterleave("$FFFFFFFF"), "0xFFFFFFFF");
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

TEST(CommandLineText, ShellFollowsTheProgramName) {
  const std::vector<std::pair<std::string, CommandLineShell>> cases{
      {"platterwright.exe", CommandLineShell::Windows}, {"PLATTERWRIGHT.EXE", CommandLineShell::Windows},
      {"platterwright", CommandLineShell::Posix},       {"test_ui", CommandLineShell::Posix},
      {"platterwright.exe.sh", CommandLineShell::Posix}};
  for (const auto& [name, shell] : cases) EXPECT_EQ(commandLineShellFor(name), shell) << name;
}

}  // namespace
namespace {

// The composed line names the include syntax, and the classic line reads it back.
TEST(CommandLineTextSyntax, AnotherAssemblerIsNamedAndReadBack) {
  for (const IncludeSyntax syntax : kIncludeSyntaxes) {
    const CommandLineText t = composeCommandLineText(DiskSettings{}, "pw", CommandLineShell::Posix, syntax);
    const bool named = t.text.find("-INCSYNTAX") != std::string::npos;
    EXPECT_EQ(named, syntax != IncludeSyntax::Tass64) << t.text;
    // The words of the line as a shell splits them (no value here holds a blank).
    std::vector<std::string> words;
    std::string word;
    for (const char ch : t.text + " ") {
      if (ch != ' ') {
        if (ch != '"') word += ch;
        continue;
      }
      if (!word.empty()) words.push_back(word);
      word.clear();
    }
    RecordingMessages messages;
    const LegacyCommandLine back = parseLegacyCommandLine({words.begin() + 1, words.end()}, messages);
    EXPECT_EQ(back.includeSyntax, syntax) << t.text;
    EXPECT_EQ(back.includeName, "tracksdata") << t.text;
  }
}

// The files of the user's take the placeholders' places, written for the shell
// as the other values are; the line of a project file names the file alone.
TEST(CommandLineText, NamedFilesAreWrittenForTheShell) {
  const CommandLineFiles files{"out/$demo.inc", "my demo.C64LINK", "out/demo.d64"};
  const CommandLineText win = composeCommandLineText(DiskSettings{}, "pw.exe", CommandLineShell::Windows,
                                                     IncludeSyntax::Tass64, files);
  EXPECT_EQ(win.text.rfind("pw.exe -INC \"out/$demo.inc\" \"my demo.C64LINK\" -D64 \"out/demo.d64\" ", 0), 0u)
      << win.text;
  const CommandLineText posix =
      composeCommandLineText(DiskSettings{}, "pw", CommandLineShell::Posix, IncludeSyntax::Tass64, files);
  EXPECT_NE(posix.text.find("-INC " + posixCommandLineValue("out/$demo.inc") + " "), std::string::npos) << posix.text;
  EXPECT_EQ(posix.text.find("$demo"), std::string::npos) << posix.text;  // make would expand it
  // Only the empty ones keep their placeholders.
  const CommandLineText some = composeCommandLineText(DiskSettings{}, "pw", CommandLineShell::Windows,
                                                      IncludeSyntax::Tass64, {"", "p.C64LINK", ""});
  EXPECT_NE(some.text.find("-INC \"tracksdata\" \"p.C64LINK\" -D64 \"myd64\""), std::string::npos) << some.text;

  EXPECT_EQ(composeProjectBuildLine("pw.exe", "C:/demos/set.pwproj", CommandLineShell::Windows),
            "pw.exe build \"C:/demos/set.pwproj\"");
  EXPECT_EQ(composeProjectBuildLine("pw", "/d/$x.pwproj", CommandLineShell::Posix),
            "pw build " + posixCommandLineValue("/d/$x.pwproj"));
}

}  // namespace
}  // namespace pw
