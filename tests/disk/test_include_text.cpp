#include <gtest/gtest.h>

#include <algorithm>

#include "disk/include_text.h"
#include "files/file_io.h"
#include "program_files.h"

namespace pw {
namespace {

const std::vector<std::string> kHead = {
    ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO",
    ";ON THE TRACK $12 SECT $02 IN ORDER:",
    ";OFFSET 0 - STARTTRACK FILES",
    ";OFFSET 50 - STARTSECT FILES",
    ";OFFSET 100 - BLOCKS LENGTH FILES",
    ";OFFSET 150 - LO BYTE LOAD ADRESS OF FILE",
    ";OFFSET 200 - HI BYTE LOAD ADRESS OF FILE",
    ";OFFSET 250 - \"PWIL=\" AND AT 255 THE INTERLEAVE OF THE DISK",
    ";HOW YOU SEE - 50 FILES PER ONE SIDE FOR TRACKMO",
    ";WOULD IT BE SAVED - THATS ENOUGHT I HOPE :)",
    ";YOU CAN USE THIS DATA FROM THIS FILE - OR FROM DISK TRACK 18 SECTOR 2",
    ";GOOD LUCK! :)",
    "",
    "TBTRCK",
    "",
};

std::vector<std::string> withHead(std::vector<std::string> rest) {
  std::vector<std::string> all = kHead;
  all.insert(all.end(), rest.begin(), rest.end());
  return all;
}

TEST(DiskIncludeText, OneFileIntro) {
  const std::vector<IncludeFile> files = {{{1, 0, 3, 0x0801}, "INTRO.PRG"}};
  const std::vector<std::string> expected = withHead({
      ";        .BYTE $01   ; START TRACK FROM : INTRO.PRG",
      "", "", "",
      "TBSECT",
      "",
      ";        .BYTE $00   ; START SECTOR FROM : INTRO.PRG",
      "", "", "",
      "TBLENBLCK",
      "",
      ";        .BYTE 3   ; LENGTH BLOCKS OF FILE : INTRO.PRG",
      "", "", "",
      ";LOADADDRES OF FILES",
      "",
      "TBLOWLDAD",
      "",
      ";        .BYTE $01  ; ($0801) LOW BYTE OF LOAD ADRESS FILE0 -> INTRO.PRG",
      "",
      "TBHILDAD",
      "",
      ";        .BYTE $08  ; ($0801)  HI BYTE OF LOAD ADRESS FILE0 -> INTRO.PRG",
      "", "", "", "",
      "STARTTRCK_FILE0 = $01  ; INTRO.PRG",
      "",
      "STARTSECT_FILE0 = $00  ; INTRO.PRG",
      "",
      "LDADR_FILE0 = $0801  ; INTRO.PRG",
      "",
      "LENBLK_FILE0 = 3   ; LENGTH BLOCKS OF FILE : INTRO.PRG",
  });
  EXPECT_EQ(includeTextLines(files), expected);
}

TEST(DiskIncludeText, EmptyListKeepsLabelsAndSpacing) {
  const std::vector<std::string> expected = withHead({
      "", "", "", "TBSECT", "", "", "", "", "TBLENBLCK", "", "", "", "", ";LOADADDRES OF FILES", "", "TBLOWLDAD", "",
      "", "TBHILDAD", "", "", "", "", "", "", "", "",
  });
  EXPECT_EQ(includeTextLines({}), expected);
}

TEST(DiskIncludeText, JoinedTextSavesWithCrLfAfterEveryLine) {
  const std::vector<IncludeFile> files = {{{2, 5, 44, 0xC000}, "BIG.PRG"}};
  const std::string text = includeText(files);
  EXPECT_EQ(splitLines(text), includeTextLines(files));
  EXPECT_EQ(joinLinesCrLf(splitLines(text)).substr(0, 48), ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO\r\n");
  EXPECT_NE(text.back(), '\n');
}

TEST(DiskIncludeText, ElevenFilesNumberTheirVariablesWithoutLeadingZeros) {
  std::vector<IncludeFile> files;
  for (int i = 0; i < 11; ++i)
    files.push_back({{static_cast<std::uint8_t>(1 + i), static_cast<std::uint8_t>(i), 1, static_cast<std::uint16_t>(0x1000 + i)},
                     test::numbered("F", i, ".PRG")});
  const auto lines = includeTextLines(files);
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("STARTTRCK_FILE0 = $01  ; F0.PRG"));
  EXPECT_TRUE(has("STARTTRCK_FILE10 = $0B  ; F10.PRG"));
  EXPECT_TRUE(has("STARTSECT_FILE10 = $0A  ; F10.PRG"));
  EXPECT_TRUE(has("LDADR_FILE10 = $100A  ; F10.PRG"));
  EXPECT_TRUE(has("LENBLK_FILE9 = 1   ; LENGTH BLOCKS OF FILE : F9.PRG"));
  EXPECT_TRUE(has(";        .BYTE $0A  ; ($100A) LOW BYTE OF LOAD ADRESS FILE10 -> F10.PRG"));
  EXPECT_TRUE(has(";        .BYTE $10  ; ($100A)  HI BYTE OF LOAD ADRESS FILE10 -> F10.PRG"));
  EXPECT_FALSE(has("STARTTRCK_FILE01 = $02  ; F1.PRG"));
  // Fixed lines plus nine per file: five table lines and four variables.
  EXPECT_EQ(lines.size(), includeTextLines({}).size() + 9 * files.size());
}

// The exact KickAssembler text of a small list, line by line.
TEST(DiskIncludeText, KickAssemblerTextOfTwoFiles) {
  const std::vector<IncludeFile> files{{{1, 0, 3, 0x0801}, "INTRO.PRG"}, {{2, 7, 44, 0xC000}, "MUSIC.PRG"}};
  const std::vector<std::string> expected{
      "//SOME INFO FOR LOADER...  THIS DATA ADDED ALSO",
      "//ON THE TRACK $12 SECT $02 IN ORDER:",
      "//OFFSET 0 - STARTTRACK FILES",
      "//OFFSET 50 - STARTSECT FILES",
      "//OFFSET 100 - BLOCKS LENGTH FILES",
      "//OFFSET 150 - LO BYTE LOAD ADRESS OF FILE",
      "//OFFSET 200 - HI BYTE LOAD ADRESS OF FILE",
      "//OFFSET 250 - \"PWIL=\" AND AT 255 THE INTERLEAVE OF THE DISK",
      "//HOW YOU SEE - 50 FILES PER ONE SIDE FOR TRACKMO",
      "//WOULD IT BE SAVED - THATS ENOUGHT I HOPE :)",
      "//YOU CAN USE THIS DATA FROM THIS FILE - OR FROM DISK TRACK 18 SECTOR 2",
      "//GOOD LUCK! :)",
      "",
      "//TBTRCK",
      "",
      "//        .byte $01   // START TRACK FROM : INTRO.PRG",
      "//        .byte $02   // START TRACK FROM : MUSIC.PRG",
      "", "", "",
      "//TBSECT",
      "",
      "//        .byte $00   // START SECTOR FROM : INTRO.PRG",
      "//        .byte $07   // START SECTOR FROM : MUSIC.PRG",
      "", "", "",
      "//TBLENBLCK",
      "",
      "//        .byte 3   // LENGTH BLOCKS OF FILE : INTRO.PRG",
      "//        .byte 44   // LENGTH BLOCKS OF FILE : MUSIC.PRG",
      "", "", "",
      "//LOADADDRES OF FILES",
      "",
      "//TBLOWLDAD",
      "",
      "//        .byte $01  // ($0801) LOW BYTE OF LOAD ADRESS FILE0 -> INTRO.PRG",
      "//        .byte $00  // ($C000) LOW BYTE OF LOAD ADRESS FILE1 -> MUSIC.PRG",
      "",
      "//TBHILDAD",
      "",
      "//        .byte $08  // ($0801)  HI BYTE OF LOAD ADRESS FILE0 -> INTRO.PRG",
      "//        .byte $C0  // ($C000)  HI BYTE OF LOAD ADRESS FILE1 -> MUSIC.PRG",
      "", "", "", "",
      ".const STARTTRCK_FILE0 = $01  // INTRO.PRG",
      ".const STARTTRCK_FILE1 = $02  // MUSIC.PRG",
      "",
      ".const STARTSECT_FILE0 = $00  // INTRO.PRG",
      ".const STARTSECT_FILE1 = $07  // MUSIC.PRG",
      "",
      ".const LDADR_FILE0 = $0801  // INTRO.PRG",
      ".const LDADR_FILE1 = $C000  // MUSIC.PRG",
      "",
      ".const LENBLK_FILE0 = 3   // LENGTH BLOCKS OF FILE : INTRO.PRG",
      ".const LENBLK_FILE1 = 44   // LENGTH BLOCKS OF FILE : MUSIC.PRG",
  };
  EXPECT_EQ(includeTextLines(files, IncludeSyntax::KickAss), expected);
}

// Whatever the assembler, the text defines the four variables of every file
// and nothing else (the classic text also its five table labels): every other
// line is empty or a comment of that assembler.
TEST(DiskIncludeText, EverySyntaxDefinesOnlyTheFourVariablesPerFile) {
  const std::vector<IncludeFile> files{{{1, 0, 3, 0x0801}, "INTRO.PRG"},
                                       {{2, 7, 44, 0xC000}, "MUSIC.PRG"},
                                       {{19, 4, 255, 0x0000}, "LAST ONE.PRG"}};
  for (const IncludeSyntax syntax : kIncludeSyntaxes) {
    SCOPED_TRACE(includeSyntaxName(syntax));
    const std::string comment = syntax == IncludeSyntax::KickAss ? "//" : ";";
    std::vector<std::string> live;
    for (const auto& l : includeTextLines(files, syntax)) {
      if (l.empty() || l.starts_with(comment)) continue;
      live.push_back(l.substr(0, l.find(comment)));
    }
    std::vector<std::string> wanted;
    if (syntax == IncludeSyntax::Tass64) wanted = {"TBTRCK", "TBSECT", "TBLENBLCK", "TBLOWLDAD", "TBHILDAD"};
    const std::string before = syntax == IncludeSyntax::KickAss ? ".const " : "";
    const std::string is = syntax == IncludeSyntax::Dasm ? " EQU " : " = ";
    const std::vector<std::pair<std::string, std::vector<std::string>>> variables{
        {"STARTTRCK_FILE", {"$01  ", "$02  ", "$13  "}},
        {"STARTSECT_FILE", {"$00  ", "$07  ", "$04  "}},
        {"LDADR_FILE", {"$0801  ", "$C000  ", "$0000  "}},
        {"LENBLK_FILE", {"3   ", "44   ", "255   "}}};
    for (const auto& [name, values] : variables)
      for (std::size_t i = 0; i < values.size(); ++i) wanted.push_back(before + name + std::to_string(i) + is + values[i]);
    EXPECT_EQ(live, wanted);
  }
  EXPECT_EQ(includeText(files), includeText(files, IncludeSyntax::Tass64));  // the classic text is the default
}

TEST(DiskIncludeText, SyntaxNames) {
  for (const IncludeSyntax syntax : kIncludeSyntaxes) EXPECT_EQ(includeSyntaxNamed(includeSyntaxName(syntax)), syntax);
  EXPECT_EQ(includeSyntaxNamed("KickAss"), IncludeSyntax::KickAss);
  EXPECT_FALSE(includeSyntaxNamed("tasm"));
}

}  // namespace
}  // namespace pw
