#include <gtest/gtest.h>

#include "project/command_line_text.h"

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
