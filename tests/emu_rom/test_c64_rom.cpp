// The C64 ROM layer: BASIC's direct mode and RUN, the screen editor, the
// KERNAL's file routines and LOAD over the byte link to our drive ROM.
#include <gtest/gtest.h>

#include <random>

#include "c64_harness.h"
#include "d64_fixture.h"

namespace pw::emu::testing {
namespace {

std::vector<uint8_t> programAt(uint16_t address, std::size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(n);
  b[0] = static_cast<uint8_t>(address);
  b[1] = static_cast<uint8_t>(address >> 8);
  for (std::size_t i = 2; i < n; ++i) b[i] = static_cast<uint8_t>(rng());
  return b;
}

// $C000: SETNAM ($C0F0 bytes at $C080), SETLFS ($C0F1, 8, $C0F2), OPEN,
// CHKIN, CHRIN into $4000... until the status is not 0, CLRCHN, CLOSE, RTS.
// $FB/$FC end up behind the last byte; an error of OPEN/CHKIN lands in $C100.
const std::vector<uint8_t> kReadFileRoutine = {
    0xAD, 0xF0, 0xC0, 0xA2, 0x80, 0xA0, 0xC0, 0x20, 0xBD, 0xFF,  // LDA $C0F0 LDX #$80 LDY #$C0 JSR SETNAM
    0xAD, 0xF1, 0xC0, 0xA2, 0x08, 0xAC, 0xF2, 0xC0, 0x20, 0xBA, 0xFF,  // LDA $C0F1 LDX #8 LDY $C0F2 JSR SETLFS
    0x20, 0xC0, 0xFF, 0xB0, 0x2A,                                // JSR OPEN, BCS fail
    0xAE, 0xF1, 0xC0, 0x20, 0xC6, 0xFF, 0xB0, 0x22,              // LDX $C0F1 JSR CHKIN BCS fail
    0xA0, 0x00, 0x84, 0xFB, 0xA9, 0x40, 0x85, 0xFC,              // pointer $4000
    0x20, 0xCF, 0xFF, 0xA6, 0x90, 0x91, 0xFB, 0xE6, 0xFB,        // loop: JSR CHRIN LDX $90 STA ($FB),Y INC $FB
    0xD0, 0x02, 0xE6, 0xFC, 0x8A, 0xF0, 0xF0,                    // BNE +2 INC $FC TXA BEQ loop
    0x20, 0xCC, 0xFF, 0xAD, 0xF1, 0xC0, 0x20, 0xC3, 0xFF, 0x60,  // JSR CLRCHN LDA $C0F1 JSR CLOSE RTS
    0x8D, 0x00, 0xC1, 0x60,                                      // fail: STA $C100 RTS
};

// A BASIC program of `lines` (number, tokens) stored for `base`, with its
// load address in front.
std::vector<uint8_t> basicProgram(uint16_t base, const std::vector<std::pair<int, std::string>>& lines) {
  std::vector<uint8_t> p = {static_cast<uint8_t>(base), static_cast<uint8_t>(base >> 8)};
  uint16_t at = base;
  for (const auto& [number, text] : lines) {
    const uint16_t next = static_cast<uint16_t>(at + 4 + text.size() + 1);
    p.insert(p.end(), {static_cast<uint8_t>(next), static_cast<uint8_t>(next >> 8), static_cast<uint8_t>(number),
                       static_cast<uint8_t>(number >> 8)});
    p.insert(p.end(), text.begin(), text.end());
    p.push_back(0);
    at = next;
  }
  p.insert(p.end(), {0, 0});
  return p;
}

class C64Rom : public ::testing::Test {
 protected:
  void SetUp() override {
    files = {{"----------------", 0x82, programAt(0x0801, 200, 1)},
             {"SECOND FILE", 0x82, programAt(0x2000, 1000, 2)},
             {"LOW", 0x82, programAt(0x1000, 254 * 2, 3)}};
    h.pair.drive.insertDisk(diskOf(formattedD64("C64 TEST", "AB", files)));
    h.poke(0xC000, kReadFileRoutine);
  }

  // Runs the read routine on `name` with logical file `lf` and secondary
  // address `sa`; the bytes it read.
  std::vector<uint8_t> readFile(const std::string& name, uint8_t lf, uint8_t sa) {
    h.poke(0xC080, std::vector<uint8_t>(name.begin(), name.end()));
    h.poke(0xC0F0, {static_cast<uint8_t>(name.size()), lf, sa});
    h.poke(0xC100, {0});
    EXPECT_TRUE(h.typeLine("SYS 49152\r"));
    EXPECT_EQ(h.peek(0xC100, 1)[0], 0) << "KERNAL error of OPEN / CHKIN";
    const uint16_t end = static_cast<uint16_t>(h.peek(0xFB, 1)[0] | (h.peek(0xFC, 1)[0] << 8));
    return h.peek(0x4000, end - 0x4000u);
  }
  std::string status() {
    const auto b = readFile("", 15, 15);
    return std::string(b.begin(), b.end());
  }

  C64Harness h;
  std::vector<TestFile> files;
};

TEST_F(C64Rom, BootsIntoBasicWithReady) {
  EXPECT_TRUE(h.screenHas("READY.")) << h.screenText();
  EXPECT_EQ(h.c64().peekRam(0x0300) | (h.c64().peekRam(0x0301) << 8), 0xE38B) << "error vector";
  EXPECT_EQ(h.c64().peekRam(0x2B) | (h.c64().peekRam(0x2C) << 8), 0x0801) << "BASIC start";
}

TEST_F(C64Rom, DirectoryThroughOpenChkinChrin) {
  const auto lines = listingLines(readFile("$", 1, 0));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "0 \x12\"C64 TEST        \" AB 2A");
  EXPECT_EQ(lines[1], "1    \"----------------\" PRG  ");
  EXPECT_EQ(lines[2], "4    \"SECOND FILE\"      PRG  ");
  EXPECT_EQ(lines[3], "2    \"LOW\"              PRG  ");
  EXPECT_EQ(lines[4], "657 BLOCKS FREE.             ");
}

TEST_F(C64Rom, FileReadThroughChrinGivesItsBytes) {
  EXPECT_EQ(readFile("SECOND FILE", 2, 2), files[1].bytes);
  EXPECT_EQ(readFile("L?W", 3, 3), files[2].bytes);
}

TEST_F(C64Rom, StatusChannelAfterPowerOnOkAndFileNotFound) {
  EXPECT_EQ(status().substr(0, 3), "73,");
  EXPECT_EQ(status(), "00, OK,00,00\r");
  EXPECT_TRUE(h.typeLine("LOAD\"NOSUCH\",8\r"));
  EXPECT_EQ(status(), "62,FILE NOT FOUND,00,00\r");
}

TEST_F(C64Rom, LoadByNameWithPatternsGivesTheFilesBytes) {
  struct Case {
    const char* line;
    std::size_t file;
  } cases[] = {{"LOAD\"SEC*\",8,1\r", 1}, {"LOAD\"?OW\",8,1\r", 2}, {"LOAD \"SECOND FILE\" ,8,1\r", 1}};
  for (const auto& c : cases) {
    const auto& f = files[c.file].bytes;
    h.poke(static_cast<uint16_t>(f[0] | (f[1] << 8)), std::vector<uint8_t>(f.size() - 2, 0));
    ASSERT_TRUE(h.typeLine(c.line)) << c.line;
    EXPECT_EQ(h.peek(static_cast<uint16_t>(f[0] | (f[1] << 8)), f.size() - 2),
              std::vector<uint8_t>(f.begin() + 2, f.end()))
        << c.line;
    EXPECT_EQ(h.c64().peekRam(0x90) & 0x40, 0x40) << "EOI at the end";
    const uint16_t end = static_cast<uint16_t>(h.c64().peekRam(0xAE) | (h.c64().peekRam(0xAF) << 8));
    EXPECT_EQ(end, (f[0] | (f[1] << 8)) + f.size() - 2) << "end address";
  }
  EXPECT_TRUE(h.screenHas("SEARCHING FOR SEC*")) << h.screenText();
  EXPECT_TRUE(h.screenHas("LOADING"));
}

TEST_F(C64Rom, VerifyComparesWithoutStoring) {
  // $C600: SETNAM "LOW", SETLFS 1,8,1, LOAD with A = 1, $90 -> $C6F0, RTS.
  h.poke(0xC680, {'L', 'O', 'W'});
  h.poke(0xC600, {0xA9, 0x03, 0xA2, 0x80, 0xA0, 0xC6, 0x20, 0xBD, 0xFF, 0xA9, 0x01, 0xA2, 0x08, 0xA0, 0x01,
                  0x20, 0xBA, 0xFF, 0xA9, 0x01, 0x20, 0xD5, 0xFF, 0xA5, 0x90, 0x8D, 0xF0, 0xC6, 0x60});
  const auto& f = files[2].bytes;
  h.poke(0x1000, std::vector<uint8_t>(f.begin() + 2, f.end()));
  ASSERT_TRUE(h.typeLine("SYS 50688\r"));
  EXPECT_EQ(h.peek(0xC6F0, 1)[0], 0x40) << "equal: EOI only";
  h.poke(0x1100, {static_cast<uint8_t>(f[2 + 0x100] ^ 0xFF)});
  ASSERT_TRUE(h.typeLine("SYS 50688\r"));
  EXPECT_EQ(h.peek(0xC6F0, 1)[0], 0x50) << "a difference";
  EXPECT_EQ(h.peek(0x1100, 1)[0], static_cast<uint8_t>(f[2 + 0x100] ^ 0xFF)) << "memory not written";
  EXPECT_TRUE(h.screenHas("VERIFYING"));
}

TEST_F(C64Rom, LoadWithSecondaryAddressZeroGoesToBasicStartRelinked) {
  const std::vector<std::pair<int, std::string>> lines = {{10, "\x8F HELLO"}, {20, "\x9E 4096"}, {30, "\x80"}};
  files.push_back({"FOR 1001", 0x82, basicProgram(0x1001, lines)});
  h.pair.drive.insertDisk(diskOf(formattedD64("C64 TEST", "AB", files)));
  ASSERT_TRUE(h.typeLine("LOAD\"FOR 1001\",8\r"));
  const auto want = basicProgram(0x0801, lines);
  EXPECT_EQ(h.peek(0x0801, want.size() - 2), std::vector<uint8_t>(want.begin() + 2, want.end()))
      << "stored at the BASIC start with its links for $0801";
  EXPECT_EQ(h.c64().peekRam(0x2D) | (h.c64().peekRam(0x2E) << 8), 0x0801 + static_cast<int>(want.size()) - 2)
      << "program end";
}

TEST_F(C64Rom, LoadDollarThenListShowsTheDirectory) {
  ASSERT_TRUE(h.typeLine("LOAD\"$\",8\r"));
  ASSERT_TRUE(h.typeLine("LIST\r"));
  EXPECT_TRUE(h.screenHas("0 \"C64 TEST        \" AB 2A")) << h.screenText();
  EXPECT_TRUE(h.screenHas("4    \"SECOND FILE\"      PRG")) << h.screenText();
  EXPECT_TRUE(h.screenHas("657 BLOCKS FREE."));
}

TEST_F(C64Rom, ListShowsTokensAsKeywordsButNotInQuotes) {
  const std::vector<std::pair<int, std::string>> lines = {{10, "\x9E 4096:\x8F \"\x9E\""}, {1541, "\x80"}};
  const auto prg = basicProgram(0x0801, lines);
  h.poke(0x0801, std::vector<uint8_t>(prg.begin() + 2, prg.end()));
  ASSERT_TRUE(h.typeLine("LIST\r"));
  // The $9E inside the quotes stays a character: the editor shows it as the
  // reversed graphic of quote mode (screen code $DE), not as "SYS".
  EXPECT_TRUE(h.screenHas("10 SYS 4096:REM \"~\"")) << h.screenText();
  EXPECT_TRUE(h.screenHas("1541 END"));
}

TEST_F(C64Rom, LoadErrorsGoThroughTheBasicErrorVector) {
  EXPECT_TRUE(h.typeLine("LOAD\"NOSUCH\",8\r"));
  EXPECT_TRUE(h.screenHas("?FILE NOT FOUND  ERROR")) << h.screenText();
  EXPECT_TRUE(h.typeLine("LOAD\"X\",9\r"));
  EXPECT_TRUE(h.screenHas("?DEVICE NOT PRESENT  ERROR")) << h.screenText();
  h.pair.driveAttached = false;
  EXPECT_TRUE(h.typeLine("LOAD\"X\",8\r"));
  EXPECT_EQ(h.screen()[static_cast<std::size_t>(h.c64().peekRam(0xD6)) - 2], "?DEVICE NOT PRESENT  ERROR")
      << "drive switched off";
  h.pair.driveAttached = true;
  EXPECT_TRUE(h.typeLine("FROB\r"));
  EXPECT_TRUE(h.screenHas("?SYNTAX  ERROR"));
}

TEST_F(C64Rom, ReadErrorInsideAFileIsALoadErrorNotTheEnd) {
  auto disk = diskOf(formattedD64("C64 TEST", "AB", files));
  ASSERT_TRUE(disk->damage(1, 1, GcrDisk::Damage::DataChecksum));  // SECOND FILE's first block
  h.pair.drive.insertDisk(disk);
  ASSERT_TRUE(h.typeLine("LOAD\"SECOND FILE\",8,1\r"));
  EXPECT_TRUE(h.screenHas("?FILE NOT FOUND  ERROR")) << "nothing came: " << h.screenText();
  EXPECT_EQ(status(), "23,READ ERROR,01,01\r");
  auto second = diskOf(formattedD64("C64 TEST", "AB", files));
  ASSERT_TRUE(second->damage(1, 3, GcrDisk::Damage::DataChecksum));  // its third block
  h.pair.drive.insertDisk(second);
  ASSERT_TRUE(h.typeLine("LOAD\"SECOND FILE\",8,1\r"));
  EXPECT_TRUE(h.screenHas("?LOAD  ERROR")) << h.screenText();
  EXPECT_EQ(status(), "23,READ ERROR,01,03\r");
}

TEST_F(C64Rom, RunStartsAProgramWhoseFirstLineIsSys) {
  // 10 SYS 49408 : REM  -> $C100: INC $C1F0 / RTS
  const std::vector<uint8_t> prg = {0x0F, 0x08, 0x0A, 0x00, 0x9E, ' ', '4', '9', '4', '0', '8',
                                    ':',  0x8F, 0x00, 0x00, 0x00, 0x00};
  h.poke(0x0801, prg);
  h.poke(0x2D, {0x12, 0x08});
  h.poke(0xC100, {0xEE, 0xF0, 0xC1, 0x60});
  h.poke(0xC1F0, {0});
  ASSERT_TRUE(h.typeLine("RUN\r"));
  EXPECT_EQ(h.peek(0xC1F0, 1)[0], 1);
  EXPECT_TRUE(h.screenHas("READY."));
}

TEST_F(C64Rom, LoadedProgramRunsAfterRun) {
  // A file for $0801 whose line 1680 is SYS 2061 and whose code at $080D
  // stores a mark: LDA #$5A / STA $C1F1 / RTS.
  std::vector<uint8_t> prg = {0x01, 0x08, 0x0B, 0x08, 0x90, 0x06, 0x9E, '2', '0', '6', '1', 0x00, 0x00, 0x00,
                              0xA9, 0x5A, 0x8D, 0xF1, 0xC1, 0x60};
  files.push_back({"STARTER", 0x82, prg});
  h.pair.drive.insertDisk(diskOf(formattedD64("C64 TEST", "AB", files)));
  ASSERT_TRUE(h.typeLine("LOAD\"STA*\",8,1\r"));
  ASSERT_TRUE(h.typeLine("RUN\r"));
  EXPECT_EQ(h.peek(0xC1F1, 1)[0], 0x5A) << h.screenText();
}

TEST_F(C64Rom, LineInputTakesTheScreenLineUnderTheCursor) {
  // $C200: JSR $A560 (read a line), copy $0200.. to $C300, RTS.
  h.poke(0xC200, {0x20, 0x60, 0xA5, 0xA2, 0x00, 0xBD, 0x00, 0x02, 0x9D, 0x00, 0xC3, 0xF0, 0x03, 0xE8, 0xD0,
                  0xF5, 0x60});
  const auto rows = h.screen();
  int banner = -1, cursor = h.c64().peekRam(0xD6);
  for (int r = 0; r < 25; ++r)
    if (rows[static_cast<std::size_t>(r)].find("PLATTERWRIGHT") != std::string::npos) banner = r;
  ASSERT_GE(banner, 0);
  // SYS moves the cursor one row down; then up to the banner and RETURN.
  std::string keys = "SYS 49664\r";
  keys += std::string(static_cast<std::size_t>(cursor + 1 - banner), '\x91');
  keys += "\r";
  ASSERT_TRUE(h.typeLine(keys));
  const auto got = h.peek(0xC300, 40);
  const std::string line(got.begin(), std::find(got.begin(), got.end(), 0));
  EXPECT_EQ(line, rows[static_cast<std::size_t>(banner)]);
}

TEST_F(C64Rom, KeyboardMatrixKeysReachTheScreen) {
  // Press H and I on the matrix (column 3 row 5, column 4 row 1), one after
  // the other, each for a few interrupts.
  const int row = h.c64().peekRam(0xD6);
  for (auto [col, r] : {std::pair{3, 5}, std::pair{4, 1}}) {
    h.c64().setKey(col, r, true);
    h.pair.run(60'000);
    h.c64().setKey(col, r, false);
    h.pair.run(60'000);
  }
  EXPECT_EQ(h.screen()[static_cast<std::size_t>(row)], "HI");
}

TEST_F(C64Rom, StopKeyAndGetin) {
  // $C500: JSR $FFE1 (STOP) / PHP / PLA / STA $C5F0 / JSR $FFE4 (GETIN) / STA $C5F1 / RTS
  h.poke(0xC500, {0x20, 0xE1, 0xFF, 0x08, 0x68, 0x8D, 0xF0, 0xC5, 0x20, 0xE4, 0xFF, 0x8D, 0xF1, 0xC5, 0x60});
  ASSERT_TRUE(h.typeLine("SYS 50432\r"));
  EXPECT_EQ(h.peek(0xC5F0, 1)[0] & 0x02, 0) << "STOP not pressed: Z clear";
  EXPECT_EQ(h.peek(0xC5F1, 1)[0], 0) << "no key in the buffer";
  h.c64().setKey(7, 7, true);  // RUN/STOP held
  h.pair.run(60'000);
  ASSERT_TRUE(h.typeLine("SYS 50432\r"));
  h.c64().setKey(7, 7, false);
  EXPECT_EQ(h.peek(0xC5F0, 1)[0] & 0x02, 0x02) << "STOP pressed: Z set";
}

TEST_F(C64Rom, ScreenOutputHandlesControlCodes) {
  // $C400: print the string at $C480 with $AB1E, then the number 1541 with $BDCD.
  h.poke(0xC400, {0xA9, 0x80, 0xA0, 0xC4, 0x20, 0x1E, 0xAB, 0xA9, 0x06, 0xA2, 0x05, 0x20, 0xCD, 0xBD, 0x60});
  // CLR, "AB", cursor left, "C", down, RVS ON, "D", RVS OFF, quote "X<down>"
  h.poke(0xC480, {0x93, 'A', 'B', 0x9D, 'C', 0x11, 0x12, 'D', 0x92, '"', 'X', 0x11, '"', 0x0D, 0});
  ASSERT_TRUE(h.typeLine("SYS 50176\r"));
  const auto rows = h.screen();
  EXPECT_EQ(rows[0], "AC");
  EXPECT_EQ(rows[1], "  D\"XQ\"") << "down, reverse D, the code in quotes shown";
  EXPECT_EQ(h.c64().peekRam(0x0400 + 40 + 2), 0x84) << "reversed D";
  EXPECT_EQ(h.c64().peekRam(0x0400 + 40 + 5), 0x91) << "cursor down shown reversed in quote mode";
  EXPECT_EQ(rows[2], "1541");
}

}  // namespace
}  // namespace pw::emu::testing
