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

}  // namespace
}  // namespace pw
