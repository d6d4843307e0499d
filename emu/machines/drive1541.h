// The 1541 disk drive (and a 1571 in 1541 mode): 6502, 2 KiB RAM, 16 KiB ROM, VIA 1 on the
// serial bus, VIA 2 on the disk mechanism.
//
// Modelled:
// - Memory map as the address decoding gives it: A15 set selects the 16 KiB ROM, at
//   $C000-$FFFF and again at $8000-$BFFF (A14 is not decoded); a write there reaches no
//   chip. With A15 clear, A13-A14 are not decoded ($2000-$7FFF repeat $0000-$1FFF) and
//   A10-A12 pick RAM $0000-$07FF, VIA 1 at $1800-$1BFF and VIA 2 at $1C00-$1FFF (each
//   register repeated every 16 bytes). $0800-$17FF is open bus (reads give the high byte
//   of the address, the last byte the processor fetched for an absolute access).
// - VIA 1 port B: PB0 DATA in, PB2 CLK in, PB7 ATN in (1 = line low), PB1 DATA out, PB3 CLK
//   out, PB4 ATN acknowledge (1 pulls / drives the gate), PB5-6 the device number jumpers
//   (00 = device 8). CA1 sees ATN (high while asserted). Port A bit 5 selects the 2 MHz
//   clock on a 1571 (the ORA bit is taken as the clock select; on a 1541 it does nothing).
// - VIA 2 port B: PB0-1 stepper, PB2 motor, PB3 LED, PB4 write-protect sensor, PB5-6
//   density, PB7 SYNC (0 = in sync). Port A: the GCR byte of the last byte-ready. Byte-ready
//   pulses CA1 and, while CA2 is a high output (PCR bits 3-1 = 111), the 6502's /SO.
// - Both VIAs' /IRQ on the 6502's /IRQ.
// - The VIAs are clocked with the processor (2 MHz in a 1571's fast mode); the disk turns
//   in real time (DiskMechanism ticks of 0.5 us). Per cycle the machine ticks the CPU and
//   compares its cycle counter with the next event (a VIA flag, a byte under the head).
// - Traps, idle-loop and branch-to-self skipping and the event clock come from
//   MachineCore (machine_core.h). runFor() may skip idle loops exactly; the registers that
//   change by themselves are those the VIAs declare, and VIA 2's ports (the mechanism).
// Not modelled: the 1571's own hardware (its CIA, WD1770, side select), writing to disk.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "emu/cpu/m6502.h"
#include "emu/chips/via6522.h"
#include "emu/disk/disk_mechanism.h"
#include "emu/machines/force_inline.h"
#include "emu/machines/machine_core.h"
#include "emu/machines/serial_bus.h"

namespace pw::emu {

class Drive1541 : public MachineCore<Drive1541> {
 public:
  enum class Model { D1541, D1571 };

  static constexpr std::size_t kRamSize = 0x0800;
  static constexpr std::size_t kRomSize = 0x4000;
  static constexpr uint16_t kVia1Base = 0x1800;
  static constexpr uint16_t kVia2Base = 0x1C00;
  // Ticks of DiskMechanism (0.5 us) per processor cycle.
  static constexpr uint32_t kTicksSlow = 2, kTicksFast = 1;

  Via6522 via1, via2;
  DiskMechanism mechanism;
  std::array<uint8_t, kRamSize> ram{};
  std::array<uint8_t, kRomSize> rom{};

  explicit Drive1541(SerialBus* bus = nullptr, Model model = Model::D1541) : bus_(bus), model_(model) {
    if (!bus_) bus_ = &ownBus_;
    via1.attachClock(&clock_);
    via2.attachClock(&clock_);
    reset();
  }
  Drive1541(const Drive1541&) = delete;
  Drive1541& operator=(const Drive1541&) = delete;

  // Takes over the other drive's whole state: processor, VIAs, mechanism with a copy of its
  // disk, memories, model and clock (a snapshot restored). The wiring stays this drive's.
  void copyStateFrom(const Drive1541& other) {
    copyCoreFrom(other);
    via1.copyStateFrom(other.via1);
    via2.copyStateFrom(other.via2);
    mechanism.copyStateFrom(other.mechanism);
    ram = other.ram;
    rom = other.rom;
    ownBus_ = other.ownBus_;
    model_ = other.model_;
    nextViaEvent_ = other.nextViaEvent_;
    timeBase_ = other.timeBase_;
    clockBase_ = other.clockBase_;
    ticksPerCycle_ = other.ticksPerCycle_;
    latchedByte_ = other.latchedByte_;
    deviceBits_ = other.deviceBits_;
  }

  [[nodiscard]] Model model() const { return model_; }
  void setModel(Model m) { model_ = m; updateClock(); }
  // Device number 8-11 on the jumpers.
  void setDeviceNumber(int device) { deviceBits_ = static_cast<uint8_t>(((device - 8) & 3) << 5); }

  // The 16 KiB ROM for $C000-$FFFF; false for a wrong size.
  bool loadRom(std::span<const uint8_t> image) {
    if (image.size() != kRomSize) return false;
    std::copy(image.begin(), image.end(), rom.begin());
    return true;
  }

  // Power-on / reset line: chips reset, the CPU runs its reset sequence.
  void reset() {
    via1.reset();
    via2.reset();
    via1.initCa1(bus_->atnLow());
    cpu.reset();
    outputsChanged();
    controlChanged();
    updateClock();
    chipsChanged();
  }

  // Runs up to n cycles, skipping idle loops (see idle_loop.h); stops early after a cycle
  // that changed the clock speed. Returns the cycles run.
  uint64_t runFor(uint64_t n) {
    const uint64_t start = clock_, end = clock_ + n;
    const uint32_t speed = ticksPerCycle_;
    allowIdleSkip(end);
    while (clock_ < end && ticksPerCycle_ == speed) tick();
    forbidIdleSkip();
    return clock_ - start;
  }

  // Memory without side effects.
  [[nodiscard]] uint8_t peek(uint16_t addr) const {
    if (addr & 0x8000) return rom[addr & 0x3FFF];
    addr &= 0x1FFF;
    if (addr < kRamSize) return ram[addr];
    return static_cast<uint8_t>(addr >> 8);
  }
  void poke(uint16_t addr, uint8_t v) {
    if (addr & 0x8000) rom[addr & 0x3FFF] = v;
    else if ((addr & 0x1FFF) < kRamSize) ram[addr & 0x7FF] = v;
  }

  // Disk change at the current time.
  void insertDisk(std::shared_ptr<GcrDisk> disk) {
    mechanism.insert(std::move(disk), time());
    scheduleEvents();
  }
  void removeDisk() {
    mechanism.remove(time());
    scheduleEvents();
  }
  // After damaging the disk in place.
  void diskChanged() {
    mechanism.update(time());
    scheduleEvents();
  }

  // The C64 changed ATN: CA1 of VIA 1 follows the line.
  void atnChanged() {
    via1.setCa1(bus_->atnLow());
    chipsChanged();
  }

  [[nodiscard]] SerialBus& bus() { return *bus_; }
  // Time in 0.5 us ticks since power-on.
  [[nodiscard]] uint64_t time() const { return timeBase_ + (clock_ - clockBase_) * ticksPerCycle_; }
  [[nodiscard]] bool fastClock() const { return ticksPerCycle_ == kTicksFast; }
  [[nodiscard]] uint32_t ticksPerCycle() const { return ticksPerCycle_; }
  [[nodiscard]] bool ledOn() const { return (via2.pbPins() & 0x08) != 0; }

  // One processor cycle.
  PW_FORCE_INLINE void tick() {
    runCpu();
    if (++clock_ >= nextEvent_) [[unlikely]]
      events();
  }

  // The processor's bus (with side effects), used by M6502::tick.
  inline uint8_t read(uint16_t addr) {
    if (addr < kRamSize) return ram[addr];
    if (addr & 0x8000) return rom[addr & 0x3FFF];
    return readIo(addr);
  }
  inline void write(uint16_t addr, uint8_t v) {
    if (addr < kRamSize) {
      noteRamWrite(ram[addr], v);
      ram[addr] = v;
      return;
    }
    noteIoAccess();
    writeIo(addr, v);
  }

 private:
  friend class MachineCore<Drive1541>;

  // Traps apply at any address (ROM or RAM).
  [[nodiscard]] static bool trapLive(uint16_t) { return true; }
  // A branch in plain RAM or ROM (its bytes and the one after read no VIA).
  [[nodiscard]] static bool plainMemory(uint16_t pc) { return pc < kRamSize - 2 || (pc & 0x8000); }

  // Reads an idle loop may not depend on: what the VIAs declare changes by itself, and
  // VIA 2's port B (SYNC and the write-protect sensor follow the turning disk). The GCR byte
  // on VIA 2's port A changes only at byte-ready, an event; VIA 1's port B is steady while
  // the drive catches up with the C64, which then stands still.
  [[nodiscard]] static bool readChangesByItself(uint16_t addr) {
    const auto reg = static_cast<uint8_t>(addr & 0x0F);
    if (Via6522::changesByItself(reg)) return true;
    return (addr & 0x1C00) == 0x1C00 && reg == Via6522::kOrb;
  }

  uint8_t readIo(uint16_t addr) {
    noteIoRead(addr);
    addr &= 0x1FFF;
    if (addr < kRamSize) return ram[addr];
    if (addr < kVia1Base) return static_cast<uint8_t>(addr >> 8);
    if (addr < kVia2Base) {
      // VIA 1: the serial port. Inputs read 1 while their line is low.
      via1.pbIn = static_cast<uint8_t>((bus_->dataLow() ? 0x01 : 0) | (bus_->clkLow() ? 0x04 : 0) |
                                       (bus_->atnLow() ? 0x80 : 0) | deviceBits_ | 0x1A);
      const uint8_t v = via1.read(static_cast<uint8_t>(addr));
      if (readClearsFlags(addr)) chipsChanged();  // /IRQ released, the next flag to find
      return v;
    }
    // VIA 2: the disk mechanism.
    const uint64_t now = time();
    via2.pbIn = static_cast<uint8_t>(~((mechanism.writeProtectLight(now) ? 0 : 0x10) |
                                       (mechanism.sync(now) ? 0x80 : 0)));
    via2.paIn = latchedByte_;
    const uint8_t v = via2.read(static_cast<uint8_t>(addr));
    if (readClearsFlags(addr)) chipsChanged();  // /IRQ released, the next flag to find
    return v;
  }

  // ORA, T1C-L and T2C-L reads clear interrupt flags (and a timer event may follow).
  [[nodiscard]] static bool readClearsFlags(uint16_t addr) {
    const unsigned reg = addr & 0x0F;
    return reg == Via6522::kOra || reg == Via6522::kT1cl || reg == Via6522::kT2cl;
  }
  // Port and direction writes change neither the timers nor the flags.
  [[nodiscard]] static bool writeIsPortOnly(uint16_t addr) {
    const unsigned reg = addr & 0x0F;
    return reg == Via6522::kOrb || reg == Via6522::kDdrb || reg == Via6522::kDdra;
  }
  void updateIrq() { cpu.setIrq(via1.irq() || via2.irq()); }

  void writeIo(uint16_t addr, uint8_t v) {
    if (addr & 0x8000) return;  // ROM: the write reaches no chip
    addr &= 0x1FFF;
    if (addr < kRamSize) {
      ram[addr] = v;
    } else if (addr >= kVia2Base) {
      via2.write(static_cast<uint8_t>(addr), v);
      if ((addr & 0x0D) == 0x00) controlChanged();  // ORB or DDRB
    } else if (addr >= kVia1Base) {
      via1.write(static_cast<uint8_t>(addr), v);
      if ((addr & 0x0D) == 0x00) outputsChanged();       // ORB or DDRB
      else if ((addr & 0x0D) == 0x01) updateClock();     // ORA or DDRA
    }
    if (!writeIsPortOnly(addr)) chipsChanged();
  }

  // The VIAs catch up with the current cycle; /IRQ follows them, the next event is found.
  void chipsChanged() {
    via1.sync();
    via2.sync();
    updateIrq();
    nextViaEvent_ = std::min(via1.nextEvent(), via2.nextEvent());
    nextEvent_ = std::min(nextEvent_, nextViaEvent_);
  }

  void outputsChanged() {
    const uint8_t pins = via1.pbPins();
    bus_->driveData = (pins & 0x02) != 0;
    bus_->driveClk = (pins & 0x08) != 0;
    bus_->driveAtna = (pins & 0x10) != 0;
  }
  void controlChanged() {
    const uint8_t pins = via2.pbPins();
    mechanism.setControl(pins & 0x03, (pins & 0x04) != 0, static_cast<uint8_t>((pins >> 5) & 3), time());
    scheduleEvents();
  }
  // The clock select follows the ORA bit the program wrote (whatever DDRA says).
  void updateClock() {
    const bool fast = model_ == Model::D1571 && (via1.ora() & 0x20) != 0;
    timeBase_ = time();
    clockBase_ = clock_;
    ticksPerCycle_ = fast ? kTicksFast : kTicksSlow;
    scheduleEvents();
  }

  void events() {
    if (clock_ >= nextViaEvent_) chipsChanged();
    if (time() >= mechanism.nextEvent()) diskEvent();
    scheduleEvents();
    atEvent();
  }

  // The first cycle at which a VIA or the disk has something to do.
  void scheduleEvents() {
    uint64_t next = nextViaEvent_;
    const uint64_t disk = mechanism.nextEvent();
    if (disk != DiskMechanism::kNever) {
      const uint64_t now = time();
      const uint64_t at = disk <= now ? clock_ : clockBase_ + (disk - timeBase_ + ticksPerCycle_ - 1) / ticksPerCycle_;
      next = std::min(next, at);
    }
    nextEvent_ = next;
  }

  void diskEvent() {
    uint8_t byte = 0;
    if (mechanism.onEvent(time(), &byte)) {
      latchedByte_ = byte;
      via2.pulseCa1();
      nextViaEvent_ = std::min(nextViaEvent_, via2.nextEvent());  // an enabled CA1 reaches /IRQ
      if (via2.ca2High()) {
        cpu.setSo(true);
        cpu.setSo(false);
      }
    }
  }

  SerialBus ownBus_;
  SerialBus* bus_;
  Model model_;
  uint64_t nextViaEvent_ = 0;  // the next cycle where a VIA raises a flag
  uint64_t timeBase_ = 0;      // time() at clockBase_ (0.5 us ticks)
  uint64_t clockBase_ = 0;
  uint32_t ticksPerCycle_ = kTicksSlow;
  uint8_t latchedByte_ = 0;
  uint8_t deviceBits_ = 0;
};

}  // namespace pw::emu
