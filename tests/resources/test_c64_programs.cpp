// The C64 programs of c64/ that run on their own from BASIC: the directory
// loader stand-ins and the example's boot part. Each is run on the 6502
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

ProgramRun runFromBasic(const Bytes& prg, std::uint64_t maxCycles = 200000) {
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
      if (cpu.pc == kChrout) run.printed += static_cast<char>(cpu.a);
    }
    cpu.tick(ram);
  }
  run.ioWrites = ram.lastWrite;
  return run;
}

TEST(ResourceC64Programs, DirectoryLoaderStandInsPrintTheirLineAndReturnToBasic) {
  struct Case {
    const char* path;
    const char* line;
  };
  for (const Case& c : {Case{PW_DIRLOADER_V1_PRG, "\rPLATTERWRIGHT: DIRECTORY LOADER V1 NOT BUILT IN YET\r"},
                        Case{PW_DIRLOADER_V2_PRG, "\rPLATTERWRIGHT: DIRECTORY LOADER V2 NOT BUILT IN YET\r"}}) {
    SCOPED_TRACE(c.path);
    const Bytes prg = readFile(c.path);
    ASSERT_GT(sysAddress(prg), 0x0801);
    const ProgramRun run = runFromBasic(prg);
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.printed, c.line);
  }
}

TEST(ResourceC64Programs, ExampleBootPartSetsTheColoursAndPrintsTheTitle) {
  const Bytes prg = readFile(PW_EXAMPLE_BOOT_PRG);
  ASSERT_GT(sysAddress(prg), 0x0801);
  const ProgramRun run = runFromBasic(prg);
  EXPECT_TRUE(run.returned);
  EXPECT_EQ(run.printed.substr(0, 28), "\x93PLATTERWRIGHT EXAMPLE DISK\r");  // clear screen, title
  EXPECT_EQ(run.ioWrites.at(0xD020), 0);                                     // black border
  EXPECT_EQ(run.ioWrites.at(0xD021), 0);                                     // black background
}

}  // namespace
}  // namespace pw
