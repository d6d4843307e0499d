// The C64 programs of c64/ that run on their own from BASIC: the start of
// the directory loaders and the example's boot part. Each is run on the 6502
// core from the address of its SYS line, with a bus of plain RAM in which
// the KERNAL's CHROUT is caught, until it returns to its caller (BASIC).
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "emu/cpu/m6502.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kChrout = 0xFFD2;
constexpr std::uint16_t kReturnAddress = 0xFF00;  // where the program's final RTS lands
constexpr std::uint8_t kRts = 0x60;
constexpr std::uint8_t kSysToken = 0x9E;

Bytes readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Ram {
  std::array<std::uint8_t, 65536> bytes{};
  std::map<std::uint16_t, std::uint8_t> lastWrite;  // I/O registers written, by address
  std::uint8_t read(std::uint16_t addr) { return bytes[addr]; }
  void write(std::uint16_t addr, std::uint8_t value) {
    bytes[addr] = value;
    if (addr >= 0xD000 && addr < 0xE000) lastWrite[addr] = value;
  }
};

struct ProgramRun {
  std::string printed;  // the PETSCII bytes handed to CHROUT
  bool returned = false;
  bool stopped = false;  // reached the stop address
  std::map<std::uint16_t, std::uint8_t> ioWrites;
};

// The address in the program's first BASIC line "SYS <digits>".
int sysAddress(const Bytes& prg) {
  if (prg.size() < 8 || prg[6] != kSysToken) return -1;
  int address = 0;
  for (std::size_t i = 7; i < prg.size() && prg[i] >= '0' && prg[i] <= '9'; ++i)
    address = address * 10 + (prg[i] - '0');
  return address;
}

ProgramRun runFromBasic(const Bytes& prg, std::uint64_t maxCycles = 200000, int stopAt = -1) {
  Ram ram;
  const std::uint16_t load = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  for (std::size_t i = 2; i < prg.size(); ++i) ram.bytes[static_cast<std::uint16_t>(load + i - 2)] = prg[i];
  ram.bytes[kChrout] = kRts;
  ram.bytes[kReturnAddress] = kRts;  // never run: reaching it ends the run
  emu::M6502 cpu;
  // BASIC's SYS calls the routine with JSR; stand in the return address.
  cpu.s = 0xFB;
  ram.bytes[0x01FC] = static_cast<std::uint8_t>((kReturnAddress - 1) & 0xFF);
  ram.bytes[0x01FD] = static_cast<std::uint8_t>((kReturnAddress - 1) >> 8);
  cpu.jumpTo(static_cast<std::uint16_t>(sysAddress(prg)));
  ProgramRun run;
  for (std::uint64_t c = 0; c < maxCycles; ++c) {
    if (cpu.atFetch()) {
      if (cpu.pc == kReturnAddress) {
        run.returned = true;
        break;
      }
      if (cpu.pc == stopAt) {
        run.stopped = true;
        break;
      }
      if (cpu.pc == kChrout) run.printed += static_cast<char>(cpu.a);
    }
    cpu.tick(ram);
  }
  run.ioWrites = ram.lastWrite;
  return run;
}

// The first instruction of each directory loader's code, reached from the
// address its SYS line calls. V1 is called at $0801 itself: the BASIC line's
// link and number bytes $0B $08 $90 $06 run as ANC #$08 (carry cleared) and
// BCC, which lands on $080B behind the line.
TEST(ResourceC64Programs, DirectoryLoadersReachTheirCodeFromTheSysAddress) {
  struct Case {
    const char* path;
    std::uint16_t code;
  };
  for (const Case& c : {Case{PW_DIRLOADER_V1_PRG, 0x080B}, Case{PW_DIRLOADER_V2_PRG, 0x080D}}) {
    SCOPED_TRACE(c.path);
    const Bytes prg = readFile(c.path);
    ASSERT_GE(sysAddress(prg), 0x0801);
    Ram ram;
    for (std::size_t i = 2; i < prg.size(); ++i) ram.bytes[static_cast<std::uint16_t>(0x0801 + i - 2)] = prg[i];
    emu::M6502 cpu;
    cpu.p |= emu::M6502::C;  // whatever the carry was at the SYS
    cpu.a = 0xFF;
    cpu.jumpTo(static_cast<std::uint16_t>(sysAddress(prg)));
    bool reached = false;
    for (int cycle = 0; cycle < 20 && !reached; ++cycle) {
      if (cpu.atFetch() && cpu.pc == c.code) reached = true;
      cpu.tick(ram);
    }
    EXPECT_TRUE(reached) << "code at $" << std::hex << c.code << " not reached";
  }
}

// The boot part sets its colours and prints the title before it calls the
// installer PROC1 (at $0C00 in its memory map), which needs the KERNAL's
// serial routines this bare processor run does not have.
TEST(ResourceC64Programs, ExampleBootPartSetsTheColoursAndPrintsTheTitle) {
  const Bytes prg = readFile(PW_EXAMPLE_BOOT_PRG);
  ASSERT_GT(sysAddress(prg), 0x0801);
  const ProgramRun run = runFromBasic(prg, 200000, 0x0C00);
  EXPECT_TRUE(run.stopped) << "the installer is called";
  EXPECT_EQ(run.printed.substr(0, 28), "\x93PLATTERWRIGHT EXAMPLE DISK\r");  // clear screen, title
  EXPECT_EQ(run.ioWrites.at(0xD020), 0);                                     // black border
  EXPECT_EQ(run.ioWrites.at(0xD021), 0);                                     // black background
}

}  // namespace
}  // namespace pw
