// The drive ROM layer: job queue on the emulated disk surface, head moves,
// the command channel, files and the "$" listing through the byte link.
#include <gtest/gtest.h>

#include <random>

#include "d64_fixture.h"
#include "drive_harness.h"
#include "emu/rom/roms.h"

namespace pw::emu::testing {
namespace {

constexpr uint8_t kRead = 0x80, kSeek = 0xB0, kBump = 0xC0, kExecute = 0xE0;
constexpr uint16_t kGcrHigh = 0xF8A0, kGcrLow = 0xF8C0;
constexpr uint8_t kGcrCodes[16] = {0x0A, 0x0B, 0x12, 0x13, 0x0E, 0x0F, 0x16, 0x17,
                                   0x09, 0x19, 0x1A, 0x1B, 0x0D, 0x1D, 0x1E, 0x15};

TEST(DriveRomImage, HasTheSizesOfTheRealRoms) {
  EXPECT_EQ(driveRomImage().size(), 16384u);
  EXPECT_EQ(c64BasicRomImage().size(), 8192u);
  EXPECT_EQ(c64KernalRomImage().size(), 8192u);
}

TEST(DriveRomImage, GcrTablesTurnEveryCodeIntoItsNybble) {
  const auto rom = driveRomImage();
  auto at = [&](uint16_t addr) { return rom[addr - 0xC000]; };
  bool valid[32] = {};
  for (int n = 0; n < 16; ++n) {
    valid[kGcrCodes[n]] = true;
    EXPECT_EQ(at(kGcrHigh + kGcrCodes[n]), n << 4) << "code " << int(kGcrCodes[n]);
    EXPECT_EQ(at(kGcrLow + kGcrCodes[n]), n) << "code " << int(kGcrCodes[n]);
  }
  for (int c = 0; c < 32; ++c)
    if (!valid[c]) {
      EXPECT_EQ(at(kGcrHigh + c), 0xFF);
      EXPECT_EQ(at(kGcrLow + c), 0xFF);
    }
}

class DriveJobs : public ::testing::Test {
 protected:
  DriveHarness h;
};

TEST_F(DriveJobs, ReadJobReadsEverySectorOfARandomDiskUnchanged) {
  const auto image = randomD64(0x1541);
  h.drive.insertDisk(diskOf(image));
  int wrong = 0;
  for (int t = 1; t <= 35; ++t) {
    for (int s = 0; s < sectorsOnTrack(t); ++s) {
      // Two buffers at once, so the job loop takes the next sector in the
      // same revolution where it can.
      const int buf = (t + s) & 1;
      ASSERT_EQ(h.job(buf, kRead, t, s), 1) << "track " << t << " sector " << s;
      const auto got = h.buffer(buf);
      const auto want = std::vector<uint8_t>(image.begin() + sectorOffset(t, s), image.begin() + sectorOffset(t, s) + 256);
      if (got != want) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(h.drive.peek(0x43), 17) << "sectors of track 35";
  EXPECT_EQ(h.drive.peek(0x18), 35) << "track of the last header";
}

struct DamageCase {
  GcrDisk::Damage damage;
  int result;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << "result " << c.result; }

class DriveDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DriveDamage, DamagedSectorGivesItsErrorResult) {
  DriveHarness h;
  auto disk = diskOf(randomD64(7));
  ASSERT_TRUE(disk->damage(5, 3, GetParam().damage));
  h.drive.insertDisk(disk);
  EXPECT_EQ(h.job(0, kRead, 5, 3), GetParam().result);
  EXPECT_EQ(h.job(0, kRead, 5, 4), 1) << "the next sector still reads";
}

INSTANTIATE_TEST_SUITE_P(Results, DriveDamage,
                         ::testing::Values(DamageCase{GcrDisk::Damage::DataChecksum, 5},
                                           DamageCase{GcrDisk::Damage::NoDataBlock, 4},
                                           DamageCase{GcrDisk::Damage::HeaderChecksum, 9},
                                           DamageCase{GcrDisk::Damage::NoHeader, 2}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           switch (info.param.damage) {
                             case GcrDisk::Damage::DataChecksum: return std::string("DataChecksum");
                             case GcrDisk::Damage::NoDataBlock: return std::string("NoDataBlock");
                             case GcrDisk::Damage::HeaderChecksum: return std::string("HeaderChecksum");
                             case GcrDisk::Damage::NoHeader: return std::string("NoHeader");
                           }
                           return std::string("Other");
                         });

TEST_F(DriveJobs, SeekAndBumpMoveTheHead) {
  h.drive.insertDisk(diskOf(randomD64(3)));
  EXPECT_EQ(h.job(1, kSeek, 35), 1);
  EXPECT_EQ(h.drive.mechanism.track(), 35);
  EXPECT_EQ(h.drive.peek(0x22), 35);
  EXPECT_EQ(h.drive.peek(0x43), 17);
  EXPECT_EQ(h.drive.mechanism.zone(), 0);
  EXPECT_EQ(h.job(1, kSeek, 19), 1);
  EXPECT_EQ(h.drive.mechanism.track(), 19);
  EXPECT_EQ(h.drive.mechanism.zone(), 2);
  EXPECT_EQ(h.job(1, kBump), 1);
  EXPECT_EQ(h.drive.mechanism.halfTrack(), 0);
  EXPECT_EQ(h.drive.peek(0x22), 1);
  EXPECT_EQ(h.job(2, kSeek, 36), 2) << "no track 36";
}

TEST_F(DriveJobs, ReadFindsTheTrackWhenTheHeadIsNotWhereTheDosThinks) {
  const auto image = randomD64(13);
  h.drive.insertDisk(diskOf(image));
  ASSERT_EQ(h.job(0, kSeek, 20), 1);
  h.drive.poke(0x22, 26);  // the DOS believes the head is on track 26
  ASSERT_EQ(h.job(0, kRead, 20, 5), 1);
  EXPECT_EQ(h.drive.mechanism.track(), 20);
  EXPECT_EQ(h.buffer(0), std::vector<uint8_t>(image.begin() + sectorOffset(20, 5), image.begin() + sectorOffset(20, 5) + 256));
}

TEST_F(DriveJobs, SeekWithoutDiskReportsNoSync) {
  EXPECT_EQ(h.job(0, kSeek, 10), 3);
  EXPECT_EQ(h.job(0, kRead, 10, 0), 3);
}

TEST_F(DriveJobs, ExecuteJobMovesTheHeadThenRunsTheBuffer) {
  h.drive.insertDisk(diskOf(randomD64(9)));
  // $0400: LDA $43 / STA $04F0 / LDA $22 / STA $04F1 / JMP $F505
  const uint8_t code[] = {0xA5, 0x43, 0x8D, 0xF0, 0x04, 0xA5, 0x22, 0x8D, 0xF1, 0x04, 0x4C, 0x05, 0xF5};
  for (std::size_t i = 0; i < sizeof code; ++i) h.drive.poke(static_cast<uint16_t>(0x400 + i), code[i]);
  EXPECT_EQ(h.job(1, kExecute, 27), 1);
  EXPECT_EQ(h.drive.peek(0x4F0), 18);
  EXPECT_EQ(h.drive.peek(0x4F1), 27);
  EXPECT_EQ(h.drive.mechanism.track(), 27);
  // An error exit from the buffer's code ends the job with that error.
  const uint8_t fail[] = {0x4C, 0x1B, 0xF4};  // JMP $F41B
  for (std::size_t i = 0; i < sizeof fail; ++i) h.drive.poke(static_cast<uint16_t>(0x400 + i), fail[i]);
  EXPECT_EQ(h.job(1, kExecute, 27), 2);
}

TEST_F(DriveJobs, DecodeHeaderEntryGivesTheSectorAt54) {
  // What our loader does: SYNC ($F556), a header's first GCR bytes into a
  // page, $31 = that page, Y = offset, JSR $F7E8, the sector from $54.
  h.drive.insertDisk(diskOf(randomD64(11)));
  const uint8_t code[] = {
      0x20, 0x56, 0xF5,  // $0400 JSR $F556
      0x50, 0xFE,        //       BVC *
      0xB8,              //       CLV
      0xAD, 0x01, 0x1C,  //       LDA $1C01
      0xC5, 0x24,        //       CMP $24
      0xD0, 0xF3,        //       BNE $0400
      0xA2, 0x00,        //       LDX #0
      0x9D, 0xE0, 0x04,  // loop  STA $04E0,X
      0xE8,              //       INX
      0xE0, 0x05,        //       CPX #5
      0xF0, 0x08,        //       BEQ done
      0x50, 0xFE,        //       BVC *
      0xB8,              //       CLV
      0xAD, 0x01, 0x1C,  //       LDA $1C01
      0xD0, 0xF0,        //       BNE loop (a GCR byte is never 0)
      0xA9, 0x04,        // done  LDA #$04
      0x85, 0x31,        //       STA $31
      0xA0, 0xE0,        //       LDY #$E0
      0x20, 0xE8, 0xF7,  //       JSR $F7E8
      0xA5, 0x54,        //       LDA $54
      0x8D, 0xF0, 0x04,  //       STA $04F0
      0xA5, 0x55,        //       LDA $55
      0x8D, 0xF1, 0x04,  //       STA $04F1
      0x4C, 0x05, 0xF5,  //       JMP $F505
  };
  for (std::size_t i = 0; i < sizeof code; ++i) h.drive.poke(static_cast<uint16_t>(0x400 + i), code[i]);
  h.drive.poke(0x4F0, 0xEE);
  EXPECT_EQ(h.job(1, kExecute, 21), 1);
  EXPECT_LT(h.drive.peek(0x4F0), 19) << "a sector number of track 21";
  EXPECT_EQ(h.drive.peek(0x4F1), 21) << "the header's track";
}

// ---- command channel ---------------------------------------------------

class DriveCommands : public ::testing::Test {
 protected:
  DriveHarness h;
};

TEST_F(DriveCommands, StatusAfterPowerOnThenOk) {
  const std::string first = h.status();
  EXPECT_EQ(first.substr(0, 3), "73,");
  EXPECT_EQ(first.back(), '\r');
  EXPECT_EQ(h.status(), "00, OK,00,00\r");
}

TEST_F(DriveCommands, MemoryWriteThenExecuteRunsCodeInTheDrive) {
  // M-W $0500: LDA #$42 / STA $0480 / RTS
  h.send(0x6F, std::vector<uint8_t>{'M', '-', 'W', 0x00, 0x05, 6, 0xA9, 0x42, 0x8D, 0x80, 0x04, 0x60});
  EXPECT_EQ(h.drive.peek(0x0502), 0x8D);
  h.send(0x6F, std::vector<uint8_t>{'M', '-', 'E', 0x00, 0x05});
  EXPECT_EQ(h.drive.peek(0x0480), 0x42);
  h.status();
  EXPECT_EQ(h.status(), "00, OK,00,00\r");
}

TEST_F(DriveCommands, CodeBehindMemoryExecuteRunsInTheCommandBuffer) {
  // "M-E" $0205 followed by LDA #$99 / STA $0481 / RTS: stored from $0200.
  h.send(0x6F, std::vector<uint8_t>{'M', '-', 'E', 0x05, 0x02, 0xA9, 0x99, 0x8D, 0x81, 0x04, 0x60});
  EXPECT_EQ(h.drive.peek(0x0481), 0x99);
}

TEST_F(DriveCommands, MemoryReadAnswersOnTheCommandChannel) {
  h.status();
  h.drive.poke(0x0490, 0x12);
  h.drive.poke(0x0491, 0x34);
  h.send(0x6F, std::vector<uint8_t>{'M', '-', 'R', 0x90, 0x04, 2});
  EXPECT_EQ(h.read(0x6F), (std::vector<uint8_t>{0x12, 0x34}));
}

TEST_F(DriveCommands, InitialiseReadsTheBamAndUnknownCommandIsSyntaxError) {
  h.drive.insertDisk(diskOf(formattedD64("TESTDISK", "ZX", {})));
  h.status();
  h.send(0x6F, "I");
  h.run(3'000'000);
  EXPECT_EQ(h.status(), "00, OK,00,00\r");
  EXPECT_EQ(h.drive.peek(0x12), 'Z');
  EXPECT_EQ(h.drive.peek(0x13), 'X');
  EXPECT_EQ(h.drive.peek(0x0700 + 0x90), 'T');
  h.send(0x6F, "Q");
  EXPECT_EQ(h.status(), "31,SYNTAX ERROR,00,00\r");
}

TEST_F(DriveCommands, InitialiseWithoutDiskReportsReadError) {
  h.status();
  h.send(0x6F, "I");
  h.run(3'000'000);
  EXPECT_EQ(h.status(), "21,READ ERROR,18,00\r");
}

// Writes code into drive RAM with M-W commands of up to 32 bytes and runs it
// with M-E.
void runInDrive(DriveHarness& h, uint16_t addr, const std::vector<uint8_t>& code) {
  for (std::size_t at = 0; at < code.size(); at += 32) {
    const std::size_t n = std::min<std::size_t>(32, code.size() - at);
    const auto a = static_cast<uint16_t>(addr + at);
    std::vector<uint8_t> cmd = {'M', '-', 'W', static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8),
                                static_cast<uint8_t>(n)};
    cmd.insert(cmd.end(), code.begin() + static_cast<std::ptrdiff_t>(at),
               code.begin() + static_cast<std::ptrdiff_t>(at + n));
    h.send(0x6F, cmd);
  }
  h.send(0x6F, std::vector<uint8_t>{'M', '-', 'E', static_cast<uint8_t>(addr), static_cast<uint8_t>(addr >> 8)});
}

TEST_F(DriveCommands, DriveCodeRunsAJobThroughStartAndWait) {
  h.drive.insertDisk(diskOf(formattedD64("JOBS", "JB", {})));
  // As our loaders do: $0298 = job, JSR $D57D with X = 4, $6A = 5, CLI,
  // JSR $D599; then the result and the BAM's first name byte.
  runInDrive(h, 0x0500,
             {0x78, 0xA9, 0x12, 0x85, 0x0E, 0xA9, 0x00, 0x85, 0x0F,  // SEI, 18/0 for buffer 4
              0xA9, 0x80, 0x8D, 0x98, 0x02, 0xA2, 0x04, 0x20, 0x7D, 0xD5,  // $80 -> $0298, X = 4, JSR $D57D
              0xA9, 0x05, 0x85, 0x6A, 0x58, 0x20, 0x99, 0xD5,              // $6A = 5, CLI, JSR $D599
              0x8D, 0xF0, 0x04, 0xAD, 0x90, 0x07, 0x8D, 0xF1, 0x04, 0x60});  // results, RTS
  h.run(3'000'000);
  EXPECT_EQ(h.drive.peek(0x04F0), 1);
  EXPECT_EQ(h.drive.peek(0x04F1), 'J');
}

TEST_F(DriveCommands, InitialiseEntryTakesTheDiskId) {
  h.drive.insertDisk(diskOf(formattedD64("INIT", "Q7", {})));
  runInDrive(h, 0x0500, {0x20, 0x42, 0xD0, 0xA5, 0x12, 0x8D, 0xF0, 0x04, 0xA5, 0x13, 0x8D, 0xF1, 0x04, 0x60});
  h.run(3'000'000);
  EXPECT_EQ(h.drive.peek(0x04F0), 'Q');
  EXPECT_EQ(h.drive.peek(0x04F1), '7');
}

TEST_F(DriveCommands, ErrorRoutinesSetTheStatusAndReturnToTheDos) {
  h.status();
  runInDrive(h, 0x0500, {0xA9, 0x21, 0x4C, 0xC8, 0xC1});  // LDA #$21 / JMP $C1C8
  EXPECT_EQ(h.status(), "21,READ ERROR,00,00\r");
  runInDrive(h, 0x0500, {0xA9, 0x05, 0x4C, 0x0A, 0xE6});  // LDA #5 (job result) / JMP $E60A
  EXPECT_EQ(h.status(), "23,READ ERROR,00,00\r");
  EXPECT_EQ(h.drive.cpu.s, 0x45) << "stack reset for the DOS's loop";
  EXPECT_EQ(h.status(), "00, OK,00,00\r") << "the DOS answers again";
}

TEST_F(DriveCommands, ChecksumEntryLeavesYZero) {
  for (int i = 0; i < 256; ++i) h.drive.poke(static_cast<uint16_t>(0x0600 + i), static_cast<uint8_t>(i * 7));
  uint8_t x = 0;
  for (int i = 0; i < 256; ++i) x = static_cast<uint8_t>(x ^ (i * 7));
  // $30/$31 = $0600, JSR $F5E9, store A and Y.
  runInDrive(h, 0x0500, {0xA9, 0x00, 0x85, 0x30, 0xA9, 0x06, 0x85, 0x31, 0xA0, 0x33, 0x20, 0xE9, 0xF5, 0x8D,
                         0xF0, 0x04, 0x8C, 0xF1, 0x04, 0x60});
  EXPECT_EQ(h.drive.peek(0x04F0), x);
  EXPECT_EQ(h.drive.peek(0x04F1), 0);
}

TEST_F(DriveJobs, DiskChangeSetsTheFlag) {
  h.drive.insertDisk(diskOf(randomD64(5)));
  h.run(1'000'000);
  h.drive.poke(0x1C, 0);
  h.run(100'000);
  EXPECT_EQ(h.drive.peek(0x1C), 0) << "a disk in place changes nothing";
  h.drive.removeDisk();
  h.run(300'000);
  EXPECT_EQ(h.drive.peek(0x1C), 1);
}

TEST_F(DriveJobs, JobLoopRunsAtTheTimerLatch) {
  EXPECT_EQ(h.drive.via2.read(0x07), 0x3A) << "default latch high byte";
  // A job is taken at the next tick: with the loader's $10 sooner than with
  // $3A. The jump job ($D0) runs the buffer's code ($0500: RTS) at once.
  h.drive.insertDisk(diskOf(randomD64(6)));
  h.drive.poke(0x0500, 0x60);
  ASSERT_EQ(h.job(2, 0xD0), 1);
  auto ticksFor = [&](uint8_t latch) {
    h.drive.via2.write(0x07, latch);
    h.run(40'000);
    uint64_t total = 0;
    for (int i = 0; i < 8; ++i) {
      const uint64_t start = h.drive.cycles();
      EXPECT_EQ(h.job(2, 0xD0), 1);
      total += h.drive.cycles() - start;
    }
    return total;
  };
  const uint64_t slow = ticksFor(0x3A), fast = ticksFor(0x10);
  EXPECT_GT(slow, fast * 5 / 2) << slow << " vs " << fast;
  EXPECT_LT(slow, 8 * 0x3C00u);
}

// ---- files and directory --------------------------------------------------

std::vector<uint8_t> programBytes(std::size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(n);
  b[0] = 0x00;
  b[1] = 0x20;
  for (std::size_t i = 2; i < n; ++i) b[i] = static_cast<uint8_t>(rng());
  return b;
}

class DriveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    files = {{"FIRST", 0x82, programBytes(300, 1)},
             {"SECOND FILE", 0x82, programBytes(1000, 2)},
             {"NOTES", 0x81, programBytes(40, 3)},
             {"GONE", 0x00, programBytes(10, 4)},
             {"ENDS ON BLOCK", 0x82, programBytes(254 * 3, 5)}};
    h.drive.insertDisk(diskOf(formattedD64("MY DISK", "42", files)));
    h.status();
  }
  std::vector<uint8_t> load(const std::string& name, bool* timedOut = nullptr) {
    h.send(0xF0, name);
    return h.read(0x60, timedOut);
  }
  DriveHarness h;
  std::vector<TestFile> files;
};

TEST_F(DriveFiles, FileReadByNameGivesItsBytes) {
  EXPECT_EQ(load("SECOND FILE"), files[1].bytes);
  EXPECT_EQ(h.status(), "00, OK,00,00\r");
  EXPECT_EQ(load("ENDS ON BLOCK"), files[4].bytes) << "last block full";
  EXPECT_EQ(h.drive.peek(0x18), 1) << "track of the last block read";
  EXPECT_EQ(h.drive.peek(0x19), 10) << "sector of the last block read";
}

TEST_F(DriveFiles, PatternsAndTypesSelectTheFile) {
  struct Case {
    const char* name;
    int file;
  } cases[] = {{"*", 0},      {"SEC*", 1},     {"S?COND FILE", 1}, {"0:FIRST", 0},
               {"NOTES,S", 2}, {"N*,S", 2},    {"ENDS ON BLOCK,P", 4}, {"?????", 0},
               {"SECOND FILE*", 1}};
  for (const auto& c : cases) EXPECT_EQ(load(c.name), files[static_cast<std::size_t>(c.file)].bytes) << c.name;
}

TEST_F(DriveFiles, MissingFileTimesOutAndReportsFileNotFound) {
  for (const char* name : {"NOSUCH", "FIRS", "NOTES,P", "GONE", "FIRST?"}) {
    bool timedOut = false;
    EXPECT_TRUE(load(name, &timedOut).empty()) << name;
    EXPECT_TRUE(timedOut) << name;
    EXPECT_EQ(h.status(), "62,FILE NOT FOUND,00,00\r") << name;
  }
}

TEST_F(DriveFiles, DollarListingIsABasicProgramOfTheDirectory) {
  const auto prg = load("$");
  const auto lines = listingLines(prg);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "0 \x12\"MY DISK         \" 42 2A");
  EXPECT_EQ(lines[1], "2    \"FIRST\"            PRG  ");
  EXPECT_EQ(lines[2], "4    \"SECOND FILE\"      PRG  ");
  EXPECT_EQ(lines[3], "1    \"NOTES\"            SEQ  ");
  EXPECT_EQ(lines[4], "3    \"ENDS ON BLOCK\"    PRG  ");
  EXPECT_EQ(lines[5], "653 BLOCKS FREE.             ");
  // The quote in the sixth column and the type letter in column 25, as the
  // directory loaders take them from the screen.
  for (std::size_t l = 1; l <= 4; ++l) {
    EXPECT_EQ(lines[l][5], '"');
    EXPECT_EQ(lines[l][24], l == 3 ? 'S' : 'P');
  }
  EXPECT_EQ(prg[prg.size() - 1], 0);
  EXPECT_EQ(prg[prg.size() - 2], 0);
}

TEST_F(DriveFiles, DollarWithPatternListsTheMatchingEntries) {
  const auto none = listingLines(load("$:X*"));
  EXPECT_EQ(none.size(), 2u) << "header and blocks free only";
  const auto lines = listingLines(load("$:*FILE*"));
  EXPECT_EQ(lines.size(), 6u) << "a leading * matches every name";
  const auto second = listingLines(load("$0:S*"));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_NE(second[1].find("SECOND FILE"), std::string::npos);
}

}  // namespace
}  // namespace pw::emu::testing
