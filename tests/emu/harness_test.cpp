#include <gtest/gtest.h>

#include <sstream>

#include "emu/harness/harness.h"
#include "test_images.h"

namespace pw::emu {
namespace {

class HarnessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(h.ready()); }
  Harness h;
};

TEST_F(HarnessTest, CallsARoutineWithRegistersAndComesBack) {
  // $C000: STX $02 / CLC / ADC $02 / TAY / RTS
  const std::vector<uint8_t> prg = {0x00, 0xC0, 0x86, 0x02, 0x18, 0x65, 0x02, 0xA8, 0x60};
  ASSERT_EQ(h.loadProgram(prg), 0xC000);
  h.run(1000);
  const CallResult r = h.call(0xC000, 0x20, 0x22, 0x00, 10'000);
  EXPECT_TRUE(r.returned);
  EXPECT_EQ(r.a, 0x42);
  EXPECT_EQ(r.y, 0x42);
  EXPECT_GE(r.cycles, 16u);  // 3 + 2 + 3 + 2 + 6
  EXPECT_EQ(h.c64Ram(0x0002, 1)[0], 0x22);
}

TEST_F(HarnessTest, ACallThatNeverReturnsStopsAtTheLimit) {
  const std::vector<uint8_t> prg = {0x00, 0xC0, 0x4C, 0x00, 0xC0};  // JMP $C000
  ASSERT_TRUE(h.loadProgram(prg).has_value());
  const uint64_t before = h.c64Cycles();
  const CallResult r = h.call(0xC000, 0, 0, 0, 5000);
  EXPECT_FALSE(r.returned);
  EXPECT_EQ(h.c64Cycles() - before, r.cycles);
  EXPECT_GE(r.cycles, 5000u);
  EXPECT_LE(r.cycles, 5000u + 128);
}

TEST_F(HarnessTest, RefusesProgramsThatDoNotFit) {
  EXPECT_FALSE(h.loadProgram(std::vector<uint8_t>{0x01}).has_value());
  EXPECT_FALSE(h.loadProgram(std::vector<uint8_t>{0xFF, 0xFF, 1, 2}).has_value());
  EXPECT_TRUE(h.loadProgram(std::vector<uint8_t>{0xFF, 0xFF, 1}).has_value());
}

TEST_F(HarnessTest, ReadsTheScreenWhereTheVicLooks) {
  C64& c = h.c64();
  c.write(0x0000, 0x2F);
  c.write(0x0001, 0x37);
  c.write(0xDD02, 0x3F);
  c.write(0xDD00, 0x03);
  c.write(0xD018, 0x14);
  const std::vector<uint8_t> hello = {0x08, 0x05, 0x0C, 0x0C, 0x0F, 0x20, 0x31};  // "HELLO 1"
  h.loadAt(0x0400, std::vector<uint8_t>(80, 0x20));
  h.loadAt(0x0400, hello);
  EXPECT_EQ(h.screenText().substr(0, 9), "HELLO 1\n\n");
  EXPECT_EQ(h.screenRam().size(), 1000u);
}

TEST_F(HarnessTest, KeysReachTheKeyboardMatrix) {
  C64& c = h.c64();
  EXPECT_TRUE(h.setKey('a', true));
  EXPECT_FALSE(h.setKey('~', true));
  c.write(0xDC02, 0xFF);
  c.write(0xDC03, 0x00);
  c.write(0xDC00, static_cast<uint8_t>(~0x02));
  EXPECT_EQ(c.read(0xDC01), static_cast<uint8_t>(~0x04));
  h.releaseKeys();
  EXPECT_EQ(c.read(0xDC01), 0xFF);
}

TEST_F(HarnessTest, InsertsDisksAndReportsBadImages) {
  std::string error;
  EXPECT_FALSE(h.insertDisk(std::vector<uint8_t>(100), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(h.insertDisk(test::makeD64()));
  ASSERT_NE(h.disk(), nullptr);
  EXPECT_EQ(h.disk()->id()[0], 'P');
  h.removeDisk();
  EXPECT_EQ(h.disk(), nullptr);
}

TEST_F(HarnessTest, TracesInstructionsAndLines) {
  std::ostringstream out;
  h.setTrace(&out);
  h.run(200);
  h.c64().write(0xDD02, 0x3F);
  h.c64().write(0xDD00, 0x0B);  // ATN
  h.run(10);
  h.setTrace(nullptr);
  const std::string text = out.str();
  EXPECT_NE(text.find("C64 "), std::string::npos);
  EXPECT_NE(text.find("1541 "), std::string::npos);
  EXPECT_NE(text.find("LINE"), std::string::npos);
  EXPECT_NE(text.find("ATN=low"), std::string::npos);
}

// A program that looks for drives 8-11 as demos do: LISTEN, SECOND with the N flag kept,
// UNLSN, then the status; and the same with TALK / TKSA / UNTLK.
TEST_F(HarnessTest, DevicesThatDoNotAnswerAreReportedByTheSerialRoutines) {
  const std::vector<uint8_t> prg = {
      0x00, 0xC0,
      0x85, 0xFB,        // C000 STA $FB       device
      0xA9, 0x00,        // C002 LDA #0
      0x85, 0x90,        // C004 STA $90
      0xA5, 0xFB,        // C006 LDA $FB
      0x20, 0xB1, 0xFF,  // C008 JSR LISTEN
      0xA9, 0x6F,        // C00B LDA #$6F
      0x20, 0x93, 0xFF,  // C00D JSR SECOND
      0x08,              // C010 PHP
      0x68,              // C011 PLA
      0x8D, 0x00, 0xC1,  // C012 STA $C100    P after SECOND
      0x20, 0xAE, 0xFF,  // C015 JSR UNLSN
      0xA5, 0x90,        // C018 LDA $90
      0x8D, 0x01, 0xC1,  // C01A STA $C101    status after LISTEN/SECOND/UNLSN
      0xA9, 0x00,        // C01D LDA #0
      0x85, 0x90,        // C01F STA $90
      0xA5, 0xFB,        // C021 LDA $FB
      0x20, 0xB4, 0xFF,  // C023 JSR TALK
      0xA9, 0x6F,        // C026 LDA #$6F
      0x20, 0x96, 0xFF,  // C028 JSR TKSA
      0x20, 0xAB, 0xFF,  // C02B JSR UNTLK
      0xA5, 0x90,        // C02E LDA $90
      0x8D, 0x02, 0xC1,  // C030 STA $C102    status after TALK/TKSA/UNTLK
      0x60,              // C033 RTS
  };
  ASSERT_EQ(h.loadProgram(prg), 0xC000);
  h.run(2'000'000);  // the DOS has started
  struct Probe {
    uint8_t device;
    bool present;
  };
  for (const Probe& p : {Probe{8, true}, Probe{9, false}, Probe{10, false}, Probe{11, false}}) {
    SCOPED_TRACE(p.device);
    h.loadAt(0xC100, std::vector<uint8_t>{0x55, 0x55, 0x55});
    const CallResult r = h.call(0xC000, p.device, 0, 0, 5'000'000);
    ASSERT_TRUE(r.returned);
    const std::vector<uint8_t> got = h.c64Ram(0xC100, 3);
    EXPECT_EQ((got[0] & M6502::N) != 0, !p.present) << "N after SECOND";
    EXPECT_EQ(got[1] & 0x80, p.present ? 0 : 0x80) << "status after LISTEN";
    EXPECT_EQ(got[2] & 0x80, p.present ? 0 : 0x80) << "status after TALK";
  }
}

}  // namespace
}  // namespace pw::emu
