// Speed of the emulated C64 + 1541 pair on one core, as a multiple of real time.
//
// The C64 runs a loop with the screen on (bad lines), reading the serial port, with a
// raster interrupt every frame; the drive has a disk spinning under the head and reads GCR
// bytes with byte-ready on SO while its VIA 2 timer interrupt runs, the shape of a loader's
// read loop. Both CPUs run cycle by cycle on the shared timeline.
//
// With "sprites" eight sprites are on, on lines $80-$94 (their DMA stops the C64's CPU for
// 19 cycles on each of those lines).
//
// Usage: pair_bench [emulated seconds] [1571] [sprites]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "emu/machines/machine_pair.h"
#ifdef PW_BENCH_WITH_ROMS
#include "emu/rom/rom_traps.h"
#endif

namespace {

using pw::emu::Drive1541;
using pw::emu::GcrDisk;
using pw::emu::MachinePair;

void place(uint8_t* mem, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) *mem++ = b;
}

std::shared_ptr<GcrDisk> benchDisk() {
  std::vector<uint8_t> image(GcrDisk::kD64Size);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  auto disk = GcrDisk::fromD64(image);
  return std::make_shared<GcrDisk>(std::move(*disk));
}

void setUpDrive(Drive1541& drive) {
  std::vector<uint8_t> rom(Drive1541::kRomSize, 0xEA);
  uint8_t* r = rom.data();
  place(r + 0x0000, {
      0x78,              // C000 SEI
      0xA9, 0x4F,        // C001 LDA #$4F   motor, LED, zone 2 (track 18)
      0x8D, 0x00, 0x1C,  // C003 STA $1C00
      0xA9, 0x6F,        // C006 LDA #$6F
      0x8D, 0x02, 0x1C,  // C008 STA $1C02
      0xA9, 0xEE,        // C00B LDA #$EE   byte-ready on SO
      0x8D, 0x0C, 0x1C,  // C00D STA $1C0C
      0xA9, 0x41,        // C010 LDA #$41
      0x8D, 0x0B, 0x1C,  // C012 STA $1C0B   timer 1 free-running
      0xA9, 0x10,        // C015 LDA #$10
      0x8D, 0x05, 0x1C,  // C017 STA $1C05   about 4 ms
      0xA9, 0xC0,        // C01A LDA #$C0
      0x8D, 0x0E, 0x1C,  // C01C STA $1C0E
      0xA9, 0x1A,        // C01F LDA #$1A
      0x8D, 0x02, 0x18,  // C021 STA $1802
      0x58,              // C024 CLI
      0xA2, 0x00,        // C025 LDX #0
      0x50, 0xFE,        // C027 BVC C027
      0xB8,              // C029 CLV
      0xAD, 0x01, 0x1C,  // C02A LDA $1C01
      0x9D, 0x00, 0x03,  // C02D STA $0300,X
      0xE8,              // C030 INX
      0xAD, 0x00, 0x18,  // C031 LDA $1800
      0x29, 0x05,        // C034 AND #$05
      0x4C, 0x27, 0xC0,  // C036 JMP C027
  });
  place(r + 0x0100, {0xAD, 0x04, 0x1C,  // C100 LDA $1C04
                     0xE6, 0x10,        // C103 INC $10
                     0x40});            // C105 RTI
  place(r + 0x3FFC, {0x00, 0xC0, 0x00, 0xC1});
  (void)drive.loadRom(rom);
}

void setUpC64(pw::emu::C64& c64) {
  uint8_t* m = c64.ram.data();
  place(m + 0x1000, {
      0x78,              // 1000 SEI
      0xA9, 0x2F, 0x85, 0x00,  // 1001 LDA #$2F : STA $00
      0xA9, 0x35, 0x85, 0x01,  // 1005 LDA #$35 : STA $01
      0xA9, 0x00, 0x8D, 0xFE, 0xFF,  // 1009 IRQ vector $1100
      0xA9, 0x11, 0x8D, 0xFF, 0xFF,
      0xA9, 0x3F, 0x8D, 0x02, 0xDD,  // 1013 DDR of CIA 2
      0xA9, 0x1B, 0x8D, 0x11, 0xD0,  // 1018 screen on
      0xA9, 0x80, 0x8D, 0x12, 0xD0,  // 101D raster line $80
      0xA9, 0x01, 0x8D, 0x1A, 0xD0,  // 1022 raster IRQ on
      0x58,              // 1027 CLI
      0xAD, 0x00, 0xDD,  // 1028 LDA $DD00
      0x29, 0xC0,        // 102B AND #$C0
      0xE6, 0x20,        // 102D INC $20
      0xEA,              // 102F NOP
      0x4C, 0x28, 0x10,  // 1030 JMP $1028
  });
  place(m + 0x1100, {0xA9, 0x01, 0x8D, 0x19, 0xD0,  // 1100 acknowledge
                     0xEE, 0x20, 0xD0,              // 1105 INC $D020
                     0x40});                        // 1108 RTI
  c64.cpu.jumpTo(0x1000);
}

// Eight sprites on lines $80-$94 (I/O is banked in where the benchmarks write this).
void eightSprites(pw::emu::C64& c64) {
  for (uint16_t r = 0xD001; r <= 0xD00F; r = static_cast<uint16_t>(r + 2)) c64.write(r, 0x80);
  c64.write(0xD015, 0xFF);
}

#ifdef PW_BENCH_WITH_ROMS
// The same pair running our ROM layers from power-on: BASIC waiting for input, the DOS in
// its job loop with the disk in and the motor stopping.
void benchWithRoms(double seconds, bool is1571, bool sprites) {
  MachinePair pair(is1571 ? Drive1541::Model::D1571 : Drive1541::Model::D1541);
  pw::emu::SerialByteLink link;
  if (!pw::emu::attachRomLayers(pair, link)) {
    std::printf("ROM layers refused\n");
    return;
  }
  pair.drive.insertDisk(benchDisk());
  if (sprites) {
    pair.run(pw::emu::C64::kClockHz);  // past the KERNAL's VIC set-up
    eightSprites(pair.c64);
  }
  const auto c64Cycles = static_cast<uint64_t>(seconds * pw::emu::C64::kClockHz);
  const uint64_t c64Start = pair.c64.cycles();
  const uint64_t skippedStart = pair.c64.idleProbe().skipped();
  const auto t0 = std::chrono::steady_clock::now();
  pair.run(c64Cycles);
  const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double emulated = static_cast<double>(pair.c64.cycles() - c64Start) / pw::emu::C64::kClockHz;
  std::printf("with our ROMs   : %.1fx real time (%.2f s emulated in %.3f s; C64 %.1f%% skipped)\n",
              emulated / host, emulated, host,
              100.0 * static_cast<double>(pair.c64.idleProbe().skipped() - skippedStart) /
                  static_cast<double>(pair.c64.cycles() - c64Start));
}
#endif

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
  bool is1571 = false, sprites = false;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "1571") == 0) is1571 = true;
    if (std::strcmp(argv[i], "sprites") == 0) sprites = true;
  }
  auto pair = std::make_unique<MachinePair>(is1571 ? Drive1541::Model::D1571 : Drive1541::Model::D1541);
  setUpDrive(pair->drive);
  pair->reset();
  setUpC64(pair->c64);
  if (sprites) eightSprites(pair->c64);
  pair->drive.insertDisk(benchDisk());
  const auto c64Cycles = static_cast<uint64_t>(seconds * pw::emu::C64::kClockHz);

  const auto t0 = std::chrono::steady_clock::now();
  pair->run(c64Cycles);
  const auto t1 = std::chrono::steady_clock::now();
  const double host = std::chrono::duration<double>(t1 - t0).count();

  const double emulated = static_cast<double>(pair->c64.cycles()) / pw::emu::C64::kClockHz;
  std::printf("emulated time   : %.2f s (C64 %llu cycles, drive %llu cycles)\n", emulated,
              static_cast<unsigned long long>(pair->c64.cycles()),
              static_cast<unsigned long long>(pair->drive.cycles()));
  std::printf("host time       : %.3f s\n", host);
  std::printf("cycles per sec  : %.1f M (both machines)\n",
              static_cast<double>(pair->c64.cycles() + pair->drive.cycles()) / host / 1e6);
  std::printf("idle loops      : C64 %.1f%%, drive %.1f%% of the cycles skipped\n",
              100.0 * static_cast<double>(pair->c64.idleProbe().skipped()) / static_cast<double>(pair->c64.cycles()),
              100.0 * static_cast<double>(pair->drive.idleProbe().skipped()) / static_cast<double>(pair->drive.cycles()));
  std::printf("branch to self  : drive %.1f%% of the cycles skipped\n",
              100.0 * static_cast<double>(pair->drive.selfLoopSkipped()) / static_cast<double>(pair->drive.cycles()));
  std::printf("speed           : %.1fx real time (target 200x)%s\n", emulated / host, sprites ? ", eight sprites on" : "");
#ifdef PW_BENCH_WITH_ROMS
  benchWithRoms(seconds, is1571, sprites);
#endif
  return 0;
}
