// The PAL Commodore 64: 6510, 64 KiB RAM, BASIC/KERNAL/character ROMs, CIA 1, CIA 2 and the
// raster unit of the VIC-II, at 985248 Hz.
//
// Modelled:
// - The 6510's processor port at $00 (direction) / $01 (data): LORAM, HIRAM and CHAREN (bits
//   0-2; an input bit reads 1) bank BASIC ($A000), KERNAL ($E000) and I/O or the character
//   ROM ($D000) as the PLA does without a cartridge: $37 all ROMs and I/O, $36 KERNAL and
//   I/O, $35 I/O only, $34 all RAM. Writes always go to RAM, except to I/O when it is banked
//   in; RAM under $00/$01 is not written.
// - I/O: VIC-II raster unit at $D000 (repeated every 64 bytes), colour RAM $D800 (4 bits),
//   CIA 1 at $DC00 and CIA 2 at $DD00 (every 16 bytes). SID ($D400) and $DE00-$DFFF are open:
//   writes are dropped, reads give 0 / $FF.
// - CIA 1: keyboard matrix between port A (column select, driven low) and port B (rows
//   read), both directions; /IRQ with the VIC's. CIA 2: port A bits 0-1 the VIC bank
//   (inverted), bits 3-5 ATN/CLK/DATA out through inverting drivers (a pin high pulls its
//   line), bits 6-7 CLK/DATA in (1 = line high); its /IRQ on the 6510's /NMI, which takes
//   the falling edge: while CIA 2 holds /NMI low (until its ICR is read) no second NMI
//   comes, and the vector at $FFFA is read through the banking (RAM with the KERNAL out).
// - The VIC's bad lines and sprite DMA stop the CPU (see vic_raster.h); a stopped CPU does
//   not tick, so M6502::cycles() counts the cycles the CPU had, cycles() the machine's.
// - The chips run from the machine's cycle counter: per cycle the machine only ticks the CPU
//   and compares the counter with the next chip event (raster line, BA, timer underflow);
//   the interrupt lines are updated at those events and at register accesses.
// - Traps, idle-loop and branch-to-self skipping and the event clock come from
//   MachineCore (machine_core.h). run() of MachinePair may skip idle loops exactly; the
//   registers that change by themselves are those the VIC and the CIAs declare, and CIA 2's
//   ports (the serial lines).
// Not modelled: SID, cassette port, user port, cartridges, RESTORE key, the picture.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "emu/chips/cia6526.h"
#include "emu/chips/vic_raster.h"
#include "emu/cpu/m6502.h"
#include "emu/machines/force_inline.h"
#include "emu/machines/machine_core.h"
#include "emu/machines/serial_bus.h"

namespace pw::emu {

class C64 : public MachineCore<C64> {
 public:

  static constexpr std::size_t kBasicSize = 0x2000, kKernalSize = 0x2000, kCharSize = 0x1000;
  static constexpr uint16_t kBasicBase = 0xA000, kKernalBase = 0xE000, kIoBase = 0xD000;
  static constexpr uint32_t kClockHz = VicRaster::kClockHz;

  VicRaster vic;
  Cia6526 cia1, cia2;
  std::array<uint8_t, 0x10000> ram{};
  std::array<uint8_t, 0x400> colorRam{};
  std::array<uint8_t, kBasicSize> basic{};
  std::array<uint8_t, kKernalSize> kernal{};
  std::array<uint8_t, kCharSize> charRom{};

  explicit C64(SerialBus* bus = nullptr) : bus_(bus) {
    if (!bus_) bus_ = &ownBus_;
    vic.attachClock(&clock_);
    cia1.attachClock(&clock_);
    cia2.attachClock(&clock_);
    reset();
  }
  C64(const C64&) = delete;
  C64& operator=(const C64&) = delete;

  // BASIC and KERNAL (8 KiB each), optionally the character ROM (4 KiB); false for a wrong
  // size (nothing is loaded then).
  bool loadRom(std::span<const uint8_t> basicImage, std::span<const uint8_t> kernalImage,
               std::span<const uint8_t> charImage = {}) {
    if (basicImage.size() != kBasicSize || kernalImage.size() != kKernalSize) return false;
    if (!charImage.empty() && charImage.size() != kCharSize) return false;
    std::copy(basicImage.begin(), basicImage.end(), basic.begin());
    std::copy(kernalImage.begin(), kernalImage.end(), kernal.begin());
    if (!charImage.empty()) std::copy(charImage.begin(), charImage.end(), charRom.begin());
    return true;
  }

  void reset() {
    portDdr_ = 0;
    port_ = 0;
    updateBanks();
    vic.reset();
    cia1.reset();
    cia2.reset();
    cpu.reset();
    serialOutputsChanged();
    chipsChanged();
  }

  // Takes over the other C64's whole state: processor, chips, memories, keys (a snapshot
  // restored). The wiring stays this machine's: its bus, callbacks and traps.
  void copyStateFrom(const C64& other) {
    copyCoreFrom(other);
    vic.copyStateFrom(other.vic);
    cia1.copyStateFrom(other.cia1);
    cia2.copyStateFrom(other.cia2);
    ram = other.ram;
    colorRam = other.colorRam;
    basic = other.basic;
    kernal = other.kernal;
    charRom = other.charRom;
    keys_ = other.keys_;
    portDdr_ = other.portDdr_;
    port_ = other.port_;
    ownBus_ = other.ownBus_;
    updateBanks();
  }

  // The CIAs' chip type (both the same, as in a real C64): the old 6526 by default, or the
  // 6526A whose /IRQ comes one cycle earlier.
  void setCiaModel(Cia6526::Model model) {
    cia1.setModel(model);
    cia2.setModel(model);
  }

  // Keyboard: the key between port A bit `column` and port B bit `row`.
  void setKey(int column, int row, bool down) {
    const auto bit = static_cast<uint8_t>(1u << (row & 7));
    auto& m = keys_[static_cast<std::size_t>(column & 7)];
    m = down ? static_cast<uint8_t>(m | bit) : static_cast<uint8_t>(m & ~bit);
  }
  void releaseAllKeys() { keys_.fill(0); }

  // Memory as the CPU sees it now, without side effects (I/O reads give the chip registers
  // where that is side-effect free, else 0).
  [[nodiscard]] uint8_t peek(uint16_t addr) const {
    if (addr == 0) return portDdr_;
    if (addr == 1) return portRead();
    if (const uint8_t* p = readMap_[addr >> 12]) return p[addr & 0x0FFF];
    if ((addr & 0xFC00) == 0xD000) return vic.read(static_cast<uint8_t>(addr));
    if ((addr & 0xFC00) == 0xD800) return static_cast<uint8_t>(colorRam[addr & 0x3FF] | 0xF0);
    return 0;
  }
  // RAM regardless of banking.
  [[nodiscard]] uint8_t peekRam(uint16_t addr) const { return ram[addr]; }
  void pokeRam(uint16_t addr, uint8_t v) { ram[addr] = v; }

  // A write to a chip register at $D000-$DFFF whatever the banking shows there (the chips
  // see it at the current cycle, as a CPU write).
  void pokeIo(uint16_t addr, uint8_t v) {
    if ((addr & 0xF000) != kIoBase) return;
    noteIoAccess();
    writeSlow(addr, v);
  }

  [[nodiscard]] uint8_t processorPort() const { return static_cast<uint8_t>((port_ | ~portDdr_) & 0x07); }
  // VIC bank base address from CIA 2 port A.
  [[nodiscard]] uint16_t vicBankBase() const {
    return static_cast<uint16_t>((3 - (cia2.paDriven() & 3)) * 0x4000);
  }
  [[nodiscard]] uint16_t screenBase() const {
    return static_cast<uint16_t>(vicBankBase() + ((vic.reg(0x18) >> 4) & 0x0F) * 0x400);
  }

  [[nodiscard]] SerialBus& bus() { return *bus_; }
  // Called when this machine changes ATN (the pair wires the drive to it).
  void (*onAtnChange)(void* ctx) = nullptr;
  void* onAtnChangeCtx = nullptr;
  // Called before the CPU reads or writes the serial port (CIA 2 port A and its direction),
  // so a drive that runs behind can catch up to this cycle first.
  void (*beforeSerialAccess)(void* ctx) = nullptr;
  void* beforeSerialAccessCtx = nullptr;

  // One clock cycle.
  PW_FORCE_INLINE void tick() {
    if (vic.baLow()) [[unlikely]] {
      const VicRaster::Bus owner = vic.bus();
      if (owner == VicRaster::Bus::Cpu || (owner == VicRaster::Bus::WritesOnly && cpu.nextIsWrite())) runCpu();
    } else {
      runCpu();
    }
    if (++clock_ >= nextEvent_) [[unlikely]]
      chipsChanged();
  }

  // The processor's bus (with side effects), used by M6502::tick.
  inline uint8_t read(uint16_t addr) {
    if (addr >= 2) [[likely]] {
      if (const uint8_t* p = readMap_[addr >> 12]) [[likely]]
        return p[addr & 0x0FFF];
      return readIo(addr);
    }
    return addr == 0 ? portDdr_ : portRead();
  }
  inline void write(uint16_t addr, uint8_t v) {
    if (addr >= 2 && !((ioMask_ >> (addr >> 12)) & 1)) [[likely]] {
      noteRamWrite(ram[addr], v);
      ram[addr] = v;
      return;
    }
    noteIoAccess();
    writeSlow(addr, v);
  }

 private:
  friend class MachineCore<C64>;

  // Traps at opcode fetches apply in $A000-$BFFF and $D000-$FFFF only while ROM is banked
  // in there, elsewhere always.
  [[nodiscard]] bool trapLive(uint16_t addr) const { return romAt(addr); }
  // A branch whose three bytes read RAM or ROM (not I/O, not the processor port).
  [[nodiscard]] bool plainMemory(uint16_t pc) const {
    return pc >= 2 && readMap_[pc >> 12] != nullptr && readMap_[static_cast<uint16_t>(pc + 2) >> 12] != nullptr;
  }

  // The chips catch up with the current cycle; the interrupt lines follow them and the next
  // event is found.
  void chipsChanged() {
    vic.sync();
    cia1.sync();
    cia2.sync();
    updateInterrupts();
    nextEvent_ = std::min({vic.nextEvent(), cia1.nextEvent(), cia2.nextEvent()});
    atEvent();
  }

  // Reads an idle loop may not depend on: what the chips declare changes by itself, and
  // CIA 2's ports, whose pins carry the serial lines the drive moves.
  [[nodiscard]] static bool readChangesByItself(uint16_t addr) {
    switch ((addr >> 8) & 0x0F) {
      case 0x0: case 0x1: case 0x2: case 0x3: return VicRaster::changesByItself(static_cast<uint8_t>(addr));
      case 0xC: return Cia6526::changesByItself(static_cast<uint8_t>(addr));
      case 0xD: {
        const auto reg = static_cast<uint8_t>(addr & 0x0F);
        return Cia6526::changesByItself(reg) || reg == Cia6526::kPra || reg == Cia6526::kPrb;
      }
      default: return false;  // SID reads 0, colour RAM, open I/O
    }
  }

  [[nodiscard]] uint8_t portRead() const {
    return static_cast<uint8_t>((port_ & portDdr_) | (~portDdr_ & 0x17));
  }

  void updateBanks() {
    const uint8_t lines = processorPort();
    const bool loram = lines & 1, hiram = lines & 2, charen = lines & 4;
    for (std::size_t page = 0; page < 16; ++page) readMap_[page] = ram.data() + page * 0x1000;
    ioMask_ = 0;
    if (loram && hiram) {
      readMap_[0xA] = basic.data();
      readMap_[0xB] = basic.data() + 0x1000;
    }
    if (hiram) {
      readMap_[0xE] = kernal.data();
      readMap_[0xF] = kernal.data() + 0x1000;
    }
    if (loram || hiram) {
      if (charen) {
        readMap_[0xD] = nullptr;
        ioMask_ = 1u << 0xD;
      } else {
        readMap_[0xD] = charRom.data();
      }
    }
  }

  [[nodiscard]] bool romAt(uint16_t addr) const {
    const unsigned page = addr >> 12;
    if (page < 0xA || page == 0xC) return true;
    return readMap_[page] != ram.data() + page * 0x1000;
  }

  uint8_t readIo(uint16_t addr) {
    noteIoRead(addr);
    switch ((addr >> 8) & 0x0F) {
      case 0x0: case 0x1: case 0x2: case 0x3: return vic.read(static_cast<uint8_t>(addr));
      case 0x4: case 0x5: case 0x6: case 0x7: return 0;  // SID
      case 0x8: case 0x9: case 0xA: case 0xB:
        return static_cast<uint8_t>(colorRam[addr & 0x3FF] | 0xF0);
      case 0xC: {
        keyboardToPorts();
        const uint8_t v = cia1.read(static_cast<uint8_t>(addr));
        if ((addr & 0x0F) == Cia6526::kIcr) chipsChanged();  // /IRQ released, the next one to find
        return v;
      }
      case 0xD: {
        if ((addr & 0x0F) == Cia6526::kPra && beforeSerialAccess) beforeSerialAccess(beforeSerialAccessCtx);
        cia2.paIn = static_cast<uint8_t>(0x3F | (bus_->clkLow() ? 0 : 0x40) | (bus_->dataLow() ? 0 : 0x80));
        const uint8_t v = cia2.read(static_cast<uint8_t>(addr));
        if ((addr & 0x0F) == Cia6526::kIcr) chipsChanged();
        return v;
      }
      default: return 0xFF;
    }
  }

  void writeSlow(uint16_t addr, uint8_t v) {
    if (addr < 2) {
      if (addr == 0) portDdr_ = v;
      else port_ = v;
      updateBanks();
      return;
    }
    switch ((addr >> 8) & 0x0F) {
      case 0x0: case 0x1: case 0x2: case 0x3: vic.write(static_cast<uint8_t>(addr), v); break;
      case 0x8: case 0x9: case 0xA: case 0xB: colorRam[addr & 0x3FF] = v & 0x0F; break;
      case 0xC: cia1.write(static_cast<uint8_t>(addr), v); break;
      case 0xD:
        if ((addr & 0x0D) == 0x00 && beforeSerialAccess) beforeSerialAccess(beforeSerialAccessCtx);
        cia2.write(static_cast<uint8_t>(addr), v);
        if ((addr & 0x0D) == 0x00) serialOutputsChanged();  // PRA or DDRA
        break;
      default: break;
    }
    if (writeMovesEvents(addr)) chipsChanged();
  }

  // Writes to ports, colours and most VIC registers change no timer, flag or raster event.
  [[nodiscard]] static bool writeMovesEvents(uint16_t addr) {
    switch ((addr >> 8) & 0x0F) {
      case 0x0: case 0x1: case 0x2: case 0x3: return VicRaster::writeMovesEvents(static_cast<uint8_t>(addr));
      case 0xC: case 0xD: return (addr & 0x0F) >= Cia6526::kTaLo;
      default: return false;
    }
  }
  void updateInterrupts() {
    cpu.setIrq(vic.irq() || cia1.irq());
    cpu.setNmi(cia2.irq());
  }

  // The keyboard matrix: a column driven low pulls the rows of its pressed keys low, and a
  // row driven low pulls the columns of its pressed keys.
  void keyboardToPorts() {
    const uint8_t cols = cia1.paDriven(), rows = cia1.pbDriven();
    uint8_t rowIn = 0xFF, colIn = 0xFF;
    for (int c = 0; c < 8; ++c) {
      const uint8_t pressed = keys_[static_cast<std::size_t>(c)];
      if (!pressed) continue;
      if (!(cols & (1u << c))) rowIn &= static_cast<uint8_t>(~pressed);
      if (static_cast<uint8_t>(~rows) & pressed) colIn &= static_cast<uint8_t>(~(1u << c));
    }
    cia1.pbIn = rowIn;
    cia1.paIn = colIn;
  }

  void serialOutputsChanged() {
    const uint8_t pins = cia2.paDriven();
    const bool atn = (pins & 0x08) != 0;
    bus_->c64Clk = (pins & 0x10) != 0;
    bus_->c64Data = (pins & 0x20) != 0;
    if (atn != bus_->c64Atn) {
      bus_->c64Atn = atn;
      if (onAtnChange) onAtnChange(onAtnChangeCtx);
    }
  }

  SerialBus ownBus_;
  SerialBus* bus_;
  std::array<const uint8_t*, 16> readMap_{};
  std::array<uint8_t, 8> keys_{};
  uint16_t ioMask_ = 0;
  uint8_t portDdr_ = 0, port_ = 0;
};

}  // namespace pw::emu
