// The test and simulation harness: a C64 and a drive with our ROM layers, and the handful of
// operations tests and the `simulate` command need: disks, programs, calls of 6502 routines
// with a cycle limit, keys, the screen, both memories, cycle counts and a trace, and the
// demo conditions a program can be run under (demo_conditions.h):
//
//   Harness h;  ...boot, insert a disk, load the program...
//   DemoConditions demo;                 // a raster interrupt at line $80, screen on, scroll 3
//   demo.sprites = 0xFF;                 // plus eight sprites on lines $80-$94
//   demo.nmiEvery = 4000;                // and an NMI from CIA 2 every 4000 cycles
//   h.setDemoConditions(demo);           // ROMs out ($35), handlers in RAM, CPU parked
//   CallResult r = h.call(entry, a, x, y, limit);   // runs beside the interrupts
//   DemoCounts n = h.demoCounts();       // interrupts served so far
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emu/harness/demo_conditions.h"
#include "emu/machines/machine_pair.h"
#include "emu/rom/serial_link.h"

namespace pw::emu {

// Result of calling a C64 routine.
struct CallResult {
  bool returned = false;  // the routine's RTS came back before the cycle limit
  uint64_t cycles = 0;    // C64 cycles run
  uint8_t a = 0, x = 0, y = 0, p = 0;
};

// What the trace writes, one line per event.
struct TraceOptions {
  bool c64Instructions = false;    // "C64  <cycle> <pc> <opcode> A.. X.. Y.. S.. P.."
  bool driveInstructions = false;  // "1541 <cycle> ..."
  bool lines = false;              // "LINE <c64 cycle> ATN/CLK/DATA" on every change
};

class Harness {
 public:
  // The return address a called routine's RTS goes to; never executed.
  static constexpr uint16_t kReturnAddress = 0xFFFF;

  explicit Harness(Drive1541::Model model = Drive1541::Model::D1541);
  // A copy of another harness as it stands (a booted machine, say): both machines, the disk
  // (a copy of its own), the byte link and the demo conditions; no trace, and traps a test
  // added with setTrap are not copied (the ROM layers' own are in place).
  Harness(const Harness& other);
  Harness& operator=(const Harness&) = delete;
  // The same into this harness (of the same drive model's wiring): a snapshot restored.
  void copyStateFrom(const Harness& other);
  ~Harness();

  // False when the ROM layers could not be loaded (the harness is then unusable).
  [[nodiscard]] bool ready() const { return ready_; }

  [[nodiscard]] MachinePair& pair() { return *pair_; }
  [[nodiscard]] C64& c64() { return pair_->c64; }
  [[nodiscard]] Drive1541& drive() { return pair_->drive; }
  [[nodiscard]] SerialByteLink& link() { return link_; }

  // Runs both machines for n C64 cycles.
  void run(uint64_t c64Cycles);
  // Runs until the C64 is about to fetch an opcode at pc; false if limit cycles passed.
  [[nodiscard]] bool runUntilC64Pc(uint16_t pc, uint64_t limit);
  [[nodiscard]] bool runUntilDrivePc(uint16_t pc, uint64_t limit);

  // Disks: a D64 image (174848 or 175531 bytes) or a surface built before.
  [[nodiscard]] bool insertDisk(std::span<const uint8_t> d64, std::string* error = nullptr);
  void insertDisk(std::shared_ptr<GcrDisk> disk);
  void removeDisk();
  [[nodiscard]] std::shared_ptr<GcrDisk> disk() const { return pair_->drive.mechanism.disk(); }

  // A C64 program file (load address first) into RAM; its load address, or nothing when
  // the file is shorter than 2 bytes or runs past $FFFF.
  [[nodiscard]] std::optional<uint16_t> loadProgram(std::span<const uint8_t> prg);
  void loadAt(uint16_t addr, std::span<const uint8_t> bytes);

  // Calls the routine at addr with A/X/Y like a JSR; runs until it returns or limit C64
  // cycles passed. The CPU goes on where it was afterwards. Under demo conditions the call
  // first waits (uncounted) until no interrupt handler is running.
  CallResult call(uint16_t addr, uint8_t a, uint8_t x, uint8_t y, uint64_t limit);
  // Runs the C64 to where call() starts a routine: an instruction fetch outside the demo
  // conditions' handlers. There its stack pointer is the caller's. The cycles run after
  // the handlers were left.
  uint64_t toCallPoint();

  // Keys by the character on their cap: letters, digits, space, return ('\n'), and a few
  // symbols; false for a character with no key.
  bool setKey(char key, bool down);
  void releaseKeys() { pair_->c64.releaseAllKeys(); }

  // Screen RAM (1000 codes) where the VIC reads it now, and as text: 25 lines of 40,
  // screen codes turned into ASCII, trailing blanks cut.
  [[nodiscard]] std::vector<uint8_t> screenRam() const;
  [[nodiscard]] std::string screenText() const;

  // Memory: the C64's RAM (ignoring banking) and the drive's RAM.
  [[nodiscard]] std::vector<uint8_t> c64Ram(uint16_t addr, std::size_t length) const;
  [[nodiscard]] std::vector<uint8_t> driveRam(uint16_t addr, std::size_t length) const;
  [[nodiscard]] uint64_t c64Cycles() const { return pair_->c64.cycles(); }
  [[nodiscard]] uint64_t driveCycles() const { return pair_->drive.cycles(); }

  // Sets the demo conditions up at once: the handlers and their counters at
  // c.codeAddress, the RAM vectors at $FFFA and $FFFE pointing at them, the KERNAL and BASIC
  // banked out ($01 = $35), CIA 1's interrupts off, CIA 2's timer A running for the NMI,
  // the VIC's $D011, raster line and sprites set, I clear. The CPU waits in a loop inside
  // the handlers' code (call() comes back there). The KERNAL is then out: calls that need
  // it bank it in themselves.
  void setDemoConditions(const DemoConditions& c);
  // The code set up last (its counters' addresses), and what its handlers counted.
  [[nodiscard]] const DemoCode& demoCode() const { return demo_; }
  [[nodiscard]] DemoCounts demoCounts() const;

  // Trace to out (nullptr: off). Slows the run down.
  void setTrace(std::ostream* out, TraceOptions what = {true, true, true});

 private:
  void step();
  void stepC64();
  void traceStep();

  std::unique_ptr<MachinePair> pair_;
  SerialByteLink link_;
  bool ready_ = false;
  std::ostream* trace_ = nullptr;
  TraceOptions traceWhat_;
  bool lastAtn_ = false, lastClk_ = false, lastData_ = false;
  DemoCode demo_;
};

// ASCII for a screen code (upper case / graphics set); '?' where there is none.
[[nodiscard]] char screenCodeToAscii(uint8_t code);

}  // namespace pw::emu
