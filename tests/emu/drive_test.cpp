#include <gtest/gtest.h>

#include "emu/machines/drive1541.h"
#include "test_images.h"

namespace pw::emu {
namespace {

constexpr uint16_t kRomBase = 0xC000;

// A drive whose ROM holds the given code at $C000 (reset vector) and an IRQ handler at $C100.
class DriveTest : public ::testing::Test {
 protected:
  void boot(std::initializer_list<uint8_t> code, std::initializer_list<uint8_t> irq = {0x40}) {
    std::vector<uint8_t> image(Drive1541::kRomSize, 0xEA);
    test::place(image, kRomBase, 0xC000, code);
    test::place(image, kRomBase, 0xC100, irq);
    test::place(image, kRomBase, 0xFFFC, {0x00, 0xC0, 0x00, 0xC1});
    ASSERT_TRUE(drive.loadRom(image));
    drive.reset();
  }
  void runUntil(uint16_t pc, uint64_t limit) {
    for (uint64_t i = 0; i < limit && !(drive.cpu.atFetch() && drive.cpu.pc == pc); ++i) drive.tick();
    ASSERT_EQ(drive.cpu.pc, pc);
  }
  void run(uint64_t cycles) {
    for (uint64_t i = 0; i < cycles; ++i) drive.tick();
  }
  SerialBus bus;
  Drive1541 drive{&bus};
};

// Head, motor and read mode set up for track 18 (zone 2, phase lines left at 3).
#define PW_SETUP_TRACK18                                              \
  0xA9, 0x4F,       /* C000 LDA #$4F  motor, LED, zone 2, phase 3 */  \
  0x8D, 0x00, 0x1C, /* C002 STA $1C00 */                              \
  0xA9, 0x6F,       /* C005 LDA #$6F */                               \
  0x8D, 0x02, 0x1C, /* C007 STA $1C02 */                              \
  0xA9, 0xEE,       /* C00A LDA #$EE  CA2 high: byte-ready on SO */   \
  0x8D, 0x0C, 0x1C  /* C00C STA $1C0C */

// Stores the first byte after each of `count` SYNCs at $0300 onward, then stops at $C029.
#define PW_FIRST_BYTES_AFTER_SYNC(count)                                  \
  0xA2, 0x00,       /* C00F LDX #0 */                                     \
  0x2C, 0x00, 0x1C, /* C011 BIT $1C00 */                                  \
  0x30, 0xFB,       /* C014 BMI C011   wait for SYNC */                   \
  0x2C, 0x00, 0x1C, /* C016 BIT $1C00 */                                  \
  0x10, 0xFB,       /* C019 BPL C016   wait for its end */                \
  0xB8,             /* C01B CLV */                                        \
  0x50, 0xFE,       /* C01C BVC C01C */                                   \
  0xAD, 0x01, 0x1C, /* C01E LDA $1C01 */                                  \
  0x9D, 0x00, 0x03, /* C021 STA $0300,X */                                \
  0xE8,             /* C024 INX */                                        \
  0xE0, (count),    /* C025 CPX #count */                                 \
  0xD0, 0xE8,       /* C027 BNE C011 */                                   \
  0x4C, 0x29, 0xC0  /* C029 JMP C029 */

TEST_F(DriveTest, ReadsTheGcrStreamWithByteReadyOnSo) {
  boot({PW_SETUP_TRACK18,
        0xA2, 0x00,        // C00F LDX #0
        0x50, 0xFE,        // C011 BVC C011
        0xB8,              // C013 CLV
        0xAD, 0x01, 0x1C,  // C014 LDA $1C01
        0x9D, 0x00, 0x03,  // C017 STA $0300,X
        0xE8,              // C01A INX
        0xD0, 0xF4,        // C01B BNE C011
        0x4C, 0x1D, 0xC0}); // C01D JMP C01D
  auto disk = test::makeDisk();
  drive.insertDisk(disk);
  runUntil(0xC01D, 1'000'000);
  // The 256 bytes are 256 consecutive byte-ready bytes of track 18.
  const GcrTrack& track = disk->track(18);
  std::vector<uint8_t> stream;
  for (int pass = 0; pass < 2; ++pass)
    for (std::size_t i = 0; i < track.bytes.size(); ++i)
      if (track.ready[i]) stream.push_back(track.bytes[i]);
  const std::vector<uint8_t> got(drive.ram.begin() + 0x300, drive.ram.begin() + 0x400);
  EXPECT_NE(std::search(stream.begin(), stream.end(), got.begin(), got.end()), stream.end());
  // Waiting took the disk's slide-in time: 100 ms.
  EXPECT_GT(drive.cycles(), 100'000u);
}

TEST_F(DriveTest, FindsHeadersAfterSync) {
  // Collects the first byte after 32 SYNCs into $0300-$031F.
  boot({PW_SETUP_TRACK18, PW_FIRST_BYTES_AFTER_SYNC(0x20)});
  drive.insertDisk(test::makeDisk());
  runUntil(0xC029, 2'000'000);
  int headers = 0, blocks = 0;
  for (int i = 0; i < 32; ++i) {
    const uint8_t b = drive.ram[0x300 + static_cast<std::size_t>(i)];
    headers += b == 0x52;
    blocks += b == 0x55;
    if (i > 0) {
      EXPECT_NE(b, drive.ram[0x300 + static_cast<std::size_t>(i) - 1]);  // alternating
    }
  }
  EXPECT_EQ(headers + blocks, 32);
}

TEST_F(DriveTest, DamageMadeWhileTheDiskIsInShowsUnderTheHead) {
  boot({PW_SETUP_TRACK18, PW_FIRST_BYTES_AFTER_SYNC(0x40)});
  auto disk = test::makeDisk();
  drive.insertDisk(disk);
  run(1000);
  for (int s = 0; s < GcrDisk::sectorsOn(18); ++s) ASSERT_TRUE(disk->damage(18, s, GcrDisk::Damage::NoHeader));
  drive.diskChanged();
  runUntil(0xC029, 3'000'000);
  int headers = 0, lost = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    headers += drive.ram[0x300 + i] == 0x52;
    lost += drive.ram[0x300 + i] == 0x72;
  }
  EXPECT_EQ(headers, 0);
  EXPECT_EQ(lost, 32);
}

TEST_F(DriveTest, NoDiskGivesNoSync) {
  boot({PW_SETUP_TRACK18,
        0x2C, 0x00, 0x1C,  // C00F BIT $1C00
        0x30, 0xFB,        // C012 BMI C00F
        0x4C, 0x14, 0xC0}); // C014 JMP C014
  run(500'000);  // half a second
  EXPECT_NE(drive.cpu.pc, 0xC014);
  EXPECT_LT(drive.cpu.pc, 0xC014);
}

TEST_F(DriveTest, TimerOneOfVia2PacesTheIrq) {
  // Free-running timer 1 with latch $1000: an IRQ every $1002 cycles counts in $10.
  boot({0xA9, 0x40,        // C000 LDA #$40
        0x8D, 0x0B, 0x1C,  // C002 STA $1C0B   ACR: T1 free-running
        0xA9, 0x00,        // C005 LDA #$00
        0x8D, 0x04, 0x1C,  // C007 STA $1C04
        0xA9, 0x10,        // C00A LDA #$10
        0x8D, 0x05, 0x1C,  // C00C STA $1C05   start
        0xA9, 0xC0,        // C00F LDA #$C0
        0x8D, 0x0E, 0x1C,  // C011 STA $1C0E   IER: T1
        0x58,              // C014 CLI
        0x4C, 0x15, 0xC0}, // C015 JMP C015
       {0xE6, 0x10,        // C100 INC $10
        0xAD, 0x04, 0x1C,  // C102 LDA $1C04   acknowledge
        0x40});            // C105 RTI
  // The handler is entered every latch + 2 cycles; each entry may come up to
  // 2 cycles late, as the IRQ waits for the end of the 3-cycle JMP.
  constexpr uint64_t kPeriod = 0x1002;
  constexpr uint64_t kLatency = 2;
  runUntil(0xC100, 2 * kPeriod);
  const uint64_t first = drive.cycles();
  uint64_t previous = first;
  for (int n = 1; n <= 100; ++n) {
    drive.tick();  // off the handler's first fetch
    runUntil(0xC100, 2 * kPeriod);
    const uint64_t at = drive.cycles();
    EXPECT_GE(at - previous, kPeriod - kLatency) << "IRQ " << n;
    EXPECT_LE(at - previous, kPeriod + kLatency) << "IRQ " << n;
    previous = at;
  }
  EXPECT_GE(previous - first, 100 * kPeriod - kLatency);
  EXPECT_LE(previous - first, 100 * kPeriod + kLatency);
  EXPECT_EQ(drive.ram[0x10], 100);  // the 101st entry has not run its INC yet
}

TEST_F(DriveTest, WriteProtectSensorChangesAsDisksGoInAndOut) {
  boot({0x4C, 0x00, 0xC0});  // C000 JMP C000
  auto disk = test::makeDisk();
  auto sensor = [&] { return (drive.read(0x1C00) & 0x10) != 0; };
  EXPECT_TRUE(sensor());  // empty drive: light passes
  drive.insertDisk(disk);
  EXPECT_FALSE(sensor());
  run(150'000);
  EXPECT_TRUE(sensor());  // notched disk in place
  drive.removeDisk();
  EXPECT_FALSE(sensor());
  run(150'000);
  EXPECT_TRUE(sensor());
  disk->writeProtected = true;
  drive.insertDisk(disk);
  run(150'000);
  EXPECT_FALSE(sensor());
}

TEST_F(DriveTest, TrapsRunAtOpcodeFetch) {
  boot({0xA9, 0x01,        // C000 LDA #1
        0x20, 0x00, 0xD0,  // C002 JSR D000
        0x85, 0x20,        // C005 STA $20
        0x4C, 0x07, 0xC0}); // C007 JMP C007
  // $D000 holds NOPs; the trap does the routine's work and returns.
  int calls = 0;
  drive.setTrap(0xD000, [](void* ctx, Drive1541& d) {
    ++*static_cast<int*>(ctx);
    d.cpu.a = 0x42;
    const uint8_t lo = d.peek(static_cast<uint16_t>(0x100 + ++d.cpu.s));
    const uint8_t hi = d.peek(static_cast<uint16_t>(0x100 + ++d.cpu.s));
    d.cpu.jumpTo(static_cast<uint16_t>(((hi << 8) | lo) + 1));
    return true;
  }, &calls);
  runUntil(0xC007, 1000);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(drive.ram[0x20], 0x42);
}

TEST_F(DriveTest, SerialPortDrivesTheLinesWithAtnAcknowledge) {
  boot({0x4C, 0x00, 0xC0});
  // At power-on every port pin floats high: the drive pulls CLK and DATA.
  EXPECT_TRUE(bus.clkLow());
  EXPECT_TRUE(bus.dataLow());
  drive.write(0x1802, 0x1A);  // PB1, PB3, PB4 outputs, all 0: nothing pulled
  drive.write(0x1800, 0x00);
  EXPECT_FALSE(bus.clkLow());
  EXPECT_FALSE(bus.dataLow());
  EXPECT_EQ(drive.read(0x1800) & 0x85, 0x00);
  drive.write(0x1800, 0x08);  // CLK out
  EXPECT_TRUE(bus.clkLow());
  EXPECT_EQ(drive.read(0x1800) & 0x04, 0x04);  // CLK in reads 1 while low
  drive.write(0x1800, 0x00);
  // ATN from the C64: the gate pulls DATA until the drive acknowledges with PB4.
  bus.c64Atn = true;
  drive.atnChanged();
  EXPECT_TRUE(bus.dataLow());
  EXPECT_EQ(drive.read(0x1800) & 0x81, 0x81);
  drive.write(0x1800, 0x10);
  EXPECT_FALSE(bus.dataLow());
  bus.c64Atn = false;
  drive.atnChanged();
  EXPECT_TRUE(bus.dataLow());  // ATNA set with ATN released pulls DATA too
  drive.write(0x1800, 0x00);
  EXPECT_FALSE(bus.dataLow());
  // The C64 pulling DATA is seen by the drive.
  bus.c64Data = true;
  EXPECT_EQ(drive.read(0x1800) & 0x01, 0x01);
}

TEST_F(DriveTest, CaOneOfVia1FlagsAtn) {
  boot({0x4C, 0x00, 0xC0});
  drive.write(0x180C, 0x01);  // CA1 positive edge
  bus.c64Atn = true;
  drive.atnChanged();
  EXPECT_NE(drive.read(0x180D) & Via6522::kIrqCa1, 0);
}

TEST_F(DriveTest, FastClockOfA1571HalvesTheCycleTime) {
  boot({0xA9, 0x20,        // C000 LDA #$20
        0x8D, 0x01, 0x18,  // C002 STA $1801
        0x4C, 0x05, 0xC0}); // C005 JMP C005
  runUntil(0xC005, 100);
  EXPECT_FALSE(drive.fastClock());  // a 1541 ignores the bit
  drive.setModel(Drive1541::Model::D1571);
  EXPECT_TRUE(drive.fastClock());
  const uint64_t t0 = drive.time();
  run(1000);
  EXPECT_EQ(drive.time() - t0, 1000u);  // 1000 cycles = 500 us
  drive.write(0x1801, 0x00);
  EXPECT_FALSE(drive.fastClock());
}

// The address decoding: with A15 clear, A13-A14 are not decoded and A10-A12 pick RAM and the
// VIAs; with A15 set, the ROM (A14 not decoded either).
TEST_F(DriveTest, MemoryMapRepeatsRamViasAndRomWhereTheDecodingIgnoresLines) {
  std::vector<uint8_t> image(Drive1541::kRomSize);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  ASSERT_TRUE(drive.loadRom(image));
  struct Alias {
    uint16_t mirror, base;
  };
  const Alias ram[] = {{0x2000, 0x0000}, {0x27FF, 0x07FF}, {0x4123, 0x0123}, {0x6456, 0x0456}, {0x67FF, 0x07FF}};
  uint8_t value = 0x11;
  for (const Alias& a : ram) {
    SCOPED_TRACE(a.mirror);
    drive.write(a.mirror, value);
    EXPECT_EQ(drive.ram[a.base], value);
    drive.ram[a.base] = static_cast<uint8_t>(value + 1);
    EXPECT_EQ(drive.read(a.mirror), value + 1);
    value = static_cast<uint8_t>(value + 0x22);
  }
  // VIA registers through their mirrors: DDR A of each VIA.
  struct ViaAlias {
    uint16_t addr;
    Via6522* via;
  };
  const ViaAlias vias[] = {{0x1803, &drive.via1}, {0x1813, &drive.via1}, {0x1BF3, &drive.via1}, {0x3803, &drive.via1},
                           {0x7BF3, &drive.via1}, {0x1C03, &drive.via2}, {0x1C13, &drive.via2}, {0x1FF3, &drive.via2},
                           {0x5C03, &drive.via2}, {0x7FF3, &drive.via2}};
  for (const ViaAlias& a : vias) {
    SCOPED_TRACE(a.addr);
    drive.write(a.addr, value);
    EXPECT_EQ(a.via->ddra(), value);
    EXPECT_EQ(drive.read(a.addr), value);
    value = static_cast<uint8_t>(value + 0x35);
  }
  // Open bus between RAM and VIA 1.
  EXPECT_EQ(drive.read(0x0800), 0x08);
  EXPECT_EQ(drive.read(0x17FF), 0x17);
  EXPECT_EQ(drive.read(0x3456), 0x14);
  // The ROM at $C000-$FFFF and at $8000-$BFFF.
  for (uint32_t offset : {0x0000u, 0x0001u, 0x1802u, 0x1FFFu, 0x2000u, 0x3FFFu}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(drive.read(static_cast<uint16_t>(0xC000 + offset)), image[offset]);
    EXPECT_EQ(drive.read(static_cast<uint16_t>(0x8000 + offset)), image[offset]);
  }
}

TEST_F(DriveTest, WritesToTheRomAddressesChangeNothing) {
  // The CPU stores to ROM addresses whose low bits name RAM, VIA 1 and VIA 2.
  boot({0xA9, 0x5A,        // C000 LDA #$5A
        0x8D, 0x00, 0xC0,  // C002 STA $C000   low bits: RAM $0000
        0x8D, 0x10, 0xC0,  // C005 STA $C010   RAM $0010
        0x8D, 0xFF, 0xC7,  // C008 STA $C7FF   RAM $07FF
        0x8D, 0x02, 0x98,  // C00B STA $9802   VIA 1 DDR B
        0x8D, 0x03, 0xD8,  // C00E STA $D803   VIA 1 DDR A
        0x8D, 0x02, 0x9C,  // C011 STA $9C02   VIA 2 DDR B
        0x8D, 0x0E, 0xFC,  // C014 STA $FC0E   VIA 2 IER
        0x8D, 0xFF, 0xFF,  // C017 STA $FFFF
        0x8D, 0x00, 0x80,  // C01A STA $8000
        0x4C, 0x1D, 0xC0}); // C01D JMP C01D
  const std::vector<uint8_t> romBefore(drive.rom.begin(), drive.rom.end());
  drive.ram.fill(0);
  runUntil(0xC01D, 200);
  EXPECT_EQ(drive.ram[0x0000], 0);
  EXPECT_EQ(drive.ram[0x0010], 0);
  EXPECT_EQ(drive.ram[0x07FF], 0);
  EXPECT_EQ(drive.via1.ddrb(), 0);
  EXPECT_EQ(drive.via1.ddra(), 0);
  EXPECT_EQ(drive.via2.ddrb(), 0);
  EXPECT_EQ(drive.read(0x1C0E), 0x80);  // no interrupt enabled
  EXPECT_TRUE(std::equal(romBefore.begin(), romBefore.end(), drive.rom.begin()));
  EXPECT_EQ(drive.read(0xC000), 0xA9);
  EXPECT_EQ(drive.read(0x8001), 0x5A);
}

// Timer 1 and timer 2 one-shot interrupts through the drive's clock: written (high byte)
// in cycle W with N, the flag rises in W + N + 2 (N + 1.5 cycles after the write) and the
// processor's poll of that cycle sees /IRQ. The NOPs after the write end in W + 2 + 2k;
// the first whose poll is at or after W + N + 2 is followed by the 7-cycle sequence.
TEST_F(DriveTest, TimerInterruptsEnterAtTheirCycle) {
  struct Case {
    uint16_t low, high;  // the timer's low and high byte registers
    uint8_t enable;      // IER bit
    uint8_t n;
    uint64_t entry;      // handler's first fetch, cycles after W
  };
  const Case cases[] = {
      {0x1C04, 0x1C05, 0xC0, 9, 20},  {0x1C04, 0x1C05, 0xC0, 10, 22}, {0x1C04, 0x1C05, 0xC0, 11, 22},
      {0x1C04, 0x1C05, 0xC0, 12, 24}, {0x1C08, 0x1C09, 0xA0, 9, 20},  {0x1C08, 0x1C09, 0xA0, 10, 22},
      {0x1C08, 0x1C09, 0xA0, 11, 22}, {0x1C08, 0x1C09, 0xA0, 12, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.high << " N=" << std::dec << int{c.n});
    boot({0xA9, c.enable,                                                   // C000 LDA #enable
          0x8D, 0x0E, 0x1C,                                                 // C002 STA $1C0E
          0x58,                                                             // C005 CLI
          0xA9, c.n,                                                        // C006 LDA #N
          0x8D, static_cast<uint8_t>(c.low), static_cast<uint8_t>(c.low >> 8),    // C008 STA low
          0xA9, 0x00,                                                       // C00B LDA #0
          0x8D, static_cast<uint8_t>(c.high), static_cast<uint8_t>(c.high >> 8)}, // C00D STA high
         {0x4C, 0x00, 0xC1});  // then NOPs; C100 JMP C100
    uint64_t w = 0;
    for (int i = 0; i < 100 && w == 0; ++i) {
      if (drive.cpu.nextIsWrite() && drive.cpu.nextAddress() == c.high) w = drive.cycles();
      else drive.tick();
    }
    ASSERT_NE(w, 0u);
    runUntil(0xC100, 200);
    EXPECT_EQ(drive.cycles() - w, c.entry);
  }
}

// Timer 1's mode through ACR, seen by reads of IFR from outside in the cycle the flag rises:
// one-shot flags once per T1C-H write; switched to free-running it flags every underflow
// without a new write; switched back it stays quiet until T1C-H is written again.
TEST_F(DriveTest, TimerOneModeFollowsAcr) {
  boot({0x4C, 0x00, 0xC0});
  constexpr uint64_t kN = 20, kPeriod = kN + 2;
  drive.write(0x1C04, kN);
  const uint64_t w = drive.cycles();
  drive.write(0x1C05, 0x00);  // one-shot (ACR 0): underflows in W + 22 + 22 k
  auto flagAt = [&](uint64_t cycle) {
    while (drive.cycles() < w + cycle) drive.tick();
    return (drive.read(0x1C0D) & 0x40) != 0;
  };
  auto acknowledge = [&] { (void)drive.read(0x1C04); };
  EXPECT_FALSE(flagAt(kPeriod - 1));
  EXPECT_TRUE(flagAt(kPeriod));
  acknowledge();
  EXPECT_FALSE(flagAt(2 * kPeriod + 5));  // one-shot: the second underflow is quiet
  drive.write(0x1C0B, 0x40);              // free-running from now on
  EXPECT_FALSE(flagAt(3 * kPeriod - 1));
  EXPECT_TRUE(flagAt(3 * kPeriod));
  acknowledge();
  EXPECT_FALSE(flagAt(4 * kPeriod - 1));
  EXPECT_TRUE(flagAt(4 * kPeriod));
  acknowledge();
  drive.write(0x1C0B, 0x00);  // one-shot again, after its flag: nothing until T1C-H
  EXPECT_FALSE(flagAt(6 * kPeriod + 3));
  const uint64_t w2 = drive.cycles();
  drive.write(0x1C05, 0x00);
  while (drive.cycles() < w2 + kPeriod - 1) drive.tick();
  EXPECT_FALSE(drive.read(0x1C0D) & 0x40);
  drive.tick();
  EXPECT_TRUE(drive.read(0x1C0D) & 0x40);
}

// What clears a timer flag and what does not; with the interrupt enabled, /IRQ goes high in
// the cycle of the clearing access.
TEST_F(DriveTest, TimerFlagsClearByTheirAccesses) {
  struct Case {
    const char* what;
    uint8_t flag;
    bool write;
    uint16_t addr;
    bool clears;
  };
  const Case cases[] = {
      {"read T1C-L", 0x40, false, 0x1C04, true},  {"read T1C-H", 0x40, false, 0x1C05, false},
      {"write T1C-H", 0x40, true, 0x1C05, true},  {"write T1L-H", 0x40, true, 0x1C07, true},
      {"write T1L-L", 0x40, true, 0x1C06, false}, {"write IFR", 0x40, true, 0x1C0D, true},
      {"read T2C-L", 0x20, false, 0x1C08, true},  {"read T2C-H", 0x20, false, 0x1C09, false},
      {"write T2C-H", 0x20, true, 0x1C09, true},  {"write T2C-L", 0x20, true, 0x1C08, false},
      {"read IFR", 0x40, false, 0x1C0D, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boot({0x4C, 0x00, 0xC0});
    drive.write(0x1C0E, static_cast<uint8_t>(0x80 | c.flag));
    const uint16_t timer = c.flag == 0x40 ? 0x1C04 : 0x1C08;
    drive.write(timer, 5);
    drive.write(static_cast<uint16_t>(timer + 1), 0);
    run(20);
    ASSERT_TRUE(drive.via2.irq());
    if (c.write) drive.write(c.addr, c.flag);
    else (void)drive.read(c.addr);
    EXPECT_EQ((drive.read(0x1C0D) & c.flag) == 0, c.clears);
    EXPECT_EQ(drive.via2.irq(), !c.clears);
  }
}

}  // namespace
}  // namespace pw::emu
