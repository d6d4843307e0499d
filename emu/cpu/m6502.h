// NMOS 6502 core (6510 in the C64, 6502 in the 1541), stepped one clock cycle at a time.
//
// Modelled:
// - Every bus cycle of the 151 documented opcodes, in order, with the dummy reads and dummy
//   writes the NMOS chip does: the discarded operand read of one-byte instructions, the read
//   of the unfixed address by indexed modes, the double write of read-modify-write
//   instructions, the stack reads of RTS/RTI/PLA/PLP/JSR, the extra reads of taken branches.
// - NMOS decimal mode for ADC/SBC, invalid BCD digits included; N, V and Z of ADC follow the
//   chip's intermediate results, SBC's flags are the binary ones.
// - The JMP ($xxFF) page wrap of the pointer's high byte.
// - /IRQ (level) and /NMI (falling edge, held low fires once). The interrupt lines are
//   polled at the end of each instruction's second-to-last cycle: a line change made between
//   tick k-1 and tick k counts as having happened during cycle k-1, so an instruction whose
//   last cycle is tick k sees it. A taken branch that stays in its page does not poll in its
//   third cycle (an interrupt arriving then waits one more instruction). CLI, SEI and PLP
//   change I after the poll (the next instruction runs first); RTI's flags count at once.
//   The BRK/IRQ/NMI sequence is 7 cycles; an NMI edge seen before the vector fetch of a
//   BRK or IRQ sequence takes it over (NMI vector, B as pushed). One instruction of a
//   handler always runs before the next interrupt.
// - RDY: while low, a read cycle is repeated (same address on the bus) and the CPU stands
//   still; write cycles go on. This is how the VIC's BA stalls the 6510 on a bad line.
// - /SO: a falling edge (setSo(true) after false) sets V at once, as the 1541's byte-ready
//   does.
// - Reset: 7 cycles (three stack reads instead of pushes, S down by 3, I set), then PC from
//   $FFFC/$FFFD.
// - Undocumented opcodes, with the bus cycles of their addressing modes: SLO RLA SRE RRA
//   DCP ISC (all seven modes), LAX, SAX, ANC, ALR, ARR (decimal mode included), SBX, the
//   SBC twin $EB and all the NOPs (they do their reads). The unstable ones are modelled as
//   most chips behave: XAA/LXA use the constant $EE; SHA/SHX/SHY/TAS store the value ANDed
//   with the base address's high byte + 1, and on a page cross that value becomes the high
//   byte of the address; LAS = memory AND S into A, X, S.
// - The twelve JAM opcodes ($02 $12 ... $F2) stop the CPU: jammed() turns true and it reads
//   $FFFF on every cycle; reset() or jumpTo() frees it.
//
// Not modelled:
// - The unstable opcodes' dependence on the chip, temperature and RDY (the SHx "& H+1"
//   dropping out when RDY falls in their last cycles).
// - The 6510's processor port ($00/$01) belongs to the C64 machine's bus, not here.
// - Exact sub-cycle phases: the data bus value of a cycle is what Bus::read returns.
//
// Usage: call tick(bus) once per clock; Bus is any type with
//   uint8_t read(uint16_t addr);  void write(uint16_t addr, uint8_t value);
// tick() makes exactly one of these calls. The core is a template so the machine's bus is
// inlined: no virtual calls, no allocation. Keep the machine's own per-cycle step inlined
// into its run loop too: a function call per cycle halves the speed (bench/emu/cpu_bench
// shows both). Line changes (setIrq/setNmi/setRdy/setSo) are made between ticks.
#pragma once

#include <cstdint>

// tick() is one big switch; it is forced inline so it melts into the machine's cycle loop
// (one call site per machine) instead of costing a call per clock.
// A sanitizer build (PW_SANITIZE) instruments every inlined copy, which makes
// the forced inlining cost minutes per file to compile: there it is left to the compiler.
#if defined(PW_NO_FORCE_INLINE)
#define PW_M6502_INLINE inline
#elif defined(_MSC_VER)
#define PW_M6502_INLINE __forceinline
#elif defined(__GNUC__)
#define PW_M6502_INLINE inline __attribute__((always_inline))
#else
#define PW_M6502_INLINE inline
#endif

namespace pw::emu {

class M6502 {
 public:
  enum Flag : uint8_t { C = 0x01, Z = 0x02, I = 0x04, D = 0x08, B = 0x10, U = 0x20, V = 0x40, N = 0x80 };

  uint16_t pc = 0;
  uint8_t a = 0, x = 0, y = 0, s = 0xFD, p = 0x24;

  // The next 7 ticks run the reset sequence, then the CPU fetches at the reset vector.
  void reset() {
    ab_ = pc;
    wr_ = false;
    step_ = resetStep(0);
    p |= I;
    nmiPending_ = false;
    intPending_ = false;
  }
  // Abandon the current instruction; the next tick fetches the opcode at addr.
  void jumpTo(uint16_t addr) {
    pc = addr;
    ab_ = addr;
    wr_ = false;
    step_ = kFetchStep;
  }
  // /IRQ level: true while any source pulls the line low.
  void setIrq(bool asserted) { irqLine_ = asserted; }
  // /NMI: the false->true change (line going low) latches one NMI.
  void setNmi(bool asserted) {
    if (asserted && !nmiLine_) nmiPending_ = true;
    nmiLine_ = asserted;
  }
  // RDY: false stalls the CPU on its next read cycle (writes go on).
  void setRdy(bool ready) { rdy_ = ready; }
  // /SO: the false->true change (line going low) sets V.
  void setSo(bool asserted) {
    if (asserted && !soLine_) p |= V;
    soLine_ = asserted;
  }
  // True when the next tick is an opcode fetch (SYNC high), i.e. between instructions.
  [[nodiscard]] bool atFetch() const { return step_ == kFetchStep; }
  // True at a fetch that will start an IRQ/NMI sequence instead of running the opcode at pc.
  [[nodiscard]] bool startsInterrupt() const { return step_ == kFetchStep && intPending_; }
  // True after a JAM opcode stopped the CPU.
  [[nodiscard]] bool jammed() const { return step_ == kJamStep; }
  [[nodiscard]] uint64_t cycles() const { return cycles_; }
  // The address and direction of the cycle the next tick performs.
  [[nodiscard]] uint16_t nextAddress() const { return ab_; }
  [[nodiscard]] bool nextIsWrite() const { return wr_; }
  // True when an interrupt will start at the next fetch or after the next poll with the
  // lines as they are (a pending NMI edge, or /IRQ low with I clear).
  [[nodiscard]] bool interruptDue() const { return intPending_ || nmiPending_ || (irqLine_ && !(p & I)); }

  template <class Bus>
  PW_M6502_INLINE void tick(Bus& bus);

 private:
  // step_ = opcode * 8 + n: the work that follows bus cycle n + 1 of that opcode (cycle 1 is
  // the opcode fetch). The n = 0 slots are never reached from a fetch; they hold the fetch
  // itself and the interrupt, reset and jam sequences, so every step fits in 0..2047.
  static constexpr uint16_t kFetchStep = 0;
  static constexpr uint16_t intStep(int n) { return static_cast<uint16_t>(n << 3); }  // n = 1..6: IRQ/NMI
  static constexpr uint16_t resetStep(int n) { return static_cast<uint16_t>((8 + n) << 3); }  // n = 0..6
  static constexpr uint16_t kJamStep = 16 << 3;
  static constexpr uint16_t kStepMask = 0x7FF;
  static constexpr uint16_t kNmiVector = 0xFFFA;
  static constexpr uint16_t kResetVector = 0xFFFC;
  static constexpr uint16_t kIrqVector = 0xFFFE;
  static constexpr uint16_t kStackPage = 0x0100;

  // A taken branch to itself (BVC * waiting for byte-ready, BNE * waiting for an interrupt)
  // has ended its pass with the CPU at the branch's fetch again, its condition still true
  // (SO may have set V during the pass). A bus type that offers branchToSelf() hears of it:
  // every further pass is the same three cycles until a line changes, which lets a machine
  // skip them (the call itself changes nothing in the CPU).
  template <class Bus>
  PW_M6502_INLINE static void branchedToSelf(Bus& bus) {
    if constexpr (requires { bus.branchToSelf(); }) bus.branchToSelf();
  }

  // The next bus cycle.
  PW_M6502_INLINE void rd(uint16_t addr) {
    ab_ = addr;
    wr_ = false;
  }
  PW_M6502_INLINE void wt(uint16_t addr, uint8_t value) {
    ab_ = addr;
    db_ = value;
    wr_ = true;
  }
  PW_M6502_INLINE void poll() { intPending_ = nmiPending_ || (irqLine_ && !(p & I)); }
  // End of instruction: poll the interrupt lines, fetch the next opcode.
  PW_M6502_INLINE void done() {
    poll();
    doneNoPoll();
  }
  PW_M6502_INLINE void doneNoPoll() {
    ab_ = pc;
    wr_ = false;
    step_ = kFetchStep;
  }
  PW_M6502_INLINE void push(uint8_t value) {
    wt(kStackPage | s, value);
    --s;
  }
  PW_M6502_INLINE void indexLow(uint8_t high, uint8_t index) {
    const unsigned low = (ea_ & 0xFFu) + index;
    pageCross_ = low > 0xFF;
    ea_ = static_cast<uint16_t>((high << 8) | (low & 0xFFu));
  }

  // Operations.
  PW_M6502_INLINE void nz(uint8_t v) { p = static_cast<uint8_t>((p & ~(N | Z)) | (v & N) | (v == 0 ? Z : 0)); }
  PW_M6502_INLINE void setFlag(uint8_t f, bool on) { p = static_cast<uint8_t>(on ? (p | f) : (p & ~f)); }
  PW_M6502_INLINE void lda(uint8_t v) { nz(a = v); }
  PW_M6502_INLINE void ldx(uint8_t v) { nz(x = v); }
  PW_M6502_INLINE void ldy(uint8_t v) { nz(y = v); }
  PW_M6502_INLINE void ora(uint8_t v) { nz(a |= v); }
  PW_M6502_INLINE void and_(uint8_t v) { nz(a &= v); }
  PW_M6502_INLINE void eor(uint8_t v) { nz(a ^= v); }
  PW_M6502_INLINE void compare(uint8_t r, uint8_t v) {
    setFlag(C, r >= v);
    nz(static_cast<uint8_t>(r - v));
  }
  PW_M6502_INLINE void cmp(uint8_t v) { compare(a, v); }
  PW_M6502_INLINE void cpx(uint8_t v) { compare(x, v); }
  PW_M6502_INLINE void cpy(uint8_t v) { compare(y, v); }
  PW_M6502_INLINE void bit(uint8_t v) {
    p = static_cast<uint8_t>((p & ~(N | V | Z)) | (v & (N | V)) | ((a & v) == 0 ? Z : 0));
  }
  PW_M6502_INLINE void adcBinary(uint8_t v) {
    const unsigned sum = a + v + (p & C);
    setFlag(C, sum > 0xFF);
    setFlag(V, (~(a ^ v) & (a ^ sum) & 0x80) != 0);
    nz(a = static_cast<uint8_t>(sum));
  }
  PW_M6502_INLINE void adc(uint8_t v) {
    if (!(p & D)) {
      adcBinary(v);
      return;
    }
    // NMOS decimal add: the low digit is adjusted first, N and V come from the sum before
    // the high digit's adjustment, Z from the binary sum.
    const unsigned carry = p & C;
    unsigned low = (a & 0x0Fu) + (v & 0x0Fu) + carry;
    if (low >= 0x0A) low = ((low + 0x06) & 0x0Fu) + 0x10;
    unsigned sum = (a & 0xF0u) + (v & 0xF0u) + low;
    setFlag(Z, ((a + v + carry) & 0xFFu) == 0);
    setFlag(N, (sum & 0x80) != 0);
    setFlag(V, (~(a ^ v) & (a ^ sum) & 0x80) != 0);
    if (sum >= 0xA0) sum += 0x60;
    setFlag(C, sum >= 0x100);
    a = static_cast<uint8_t>(sum);
  }
  PW_M6502_INLINE void sbc(uint8_t v) {
    if (!(p & D)) {
      adcBinary(static_cast<uint8_t>(~v));
      return;
    }
    // NMOS decimal subtract: all flags are those of the binary subtraction.
    const int borrow = (p & C) ? 0 : 1;
    int low = (a & 0x0F) - (v & 0x0F) - borrow;
    if (low < 0) low = ((low - 0x06) & 0x0F) - 0x10;
    int diff = (a & 0xF0) - (v & 0xF0) + low;
    if (diff < 0) diff -= 0x60;
    const uint8_t result = static_cast<uint8_t>(diff);
    adcBinary(static_cast<uint8_t>(~v));
    a = result;
  }
  PW_M6502_INLINE uint8_t asl(uint8_t v) {
    setFlag(C, (v & 0x80) != 0);
    v = static_cast<uint8_t>(v << 1);
    nz(v);
    return v;
  }
  PW_M6502_INLINE uint8_t lsr(uint8_t v) {
    setFlag(C, (v & 0x01) != 0);
    v = static_cast<uint8_t>(v >> 1);
    nz(v);
    return v;
  }
  PW_M6502_INLINE uint8_t rol(uint8_t v) {
    const uint8_t in = p & C;
    setFlag(C, (v & 0x80) != 0);
    v = static_cast<uint8_t>((v << 1) | in);
    nz(v);
    return v;
  }
  PW_M6502_INLINE uint8_t ror(uint8_t v) {
    const uint8_t in = static_cast<uint8_t>((p & C) << 7);
    setFlag(C, (v & 0x01) != 0);
    v = static_cast<uint8_t>((v >> 1) | in);
    nz(v);
    return v;
  }
  PW_M6502_INLINE uint8_t inc(uint8_t v) {
    nz(++v);
    return v;
  }
  PW_M6502_INLINE uint8_t dec(uint8_t v) {
    nz(--v);
    return v;
  }

  // Undocumented operations (combinations the NMOS decoder produces).
  PW_M6502_INLINE void nopRead(uint8_t) {}
  PW_M6502_INLINE void lax(uint8_t v) { nz(a = x = v); }
  PW_M6502_INLINE uint8_t slo(uint8_t v) { v = asl(v); ora(v); return v; }
  PW_M6502_INLINE uint8_t rla(uint8_t v) { v = rol(v); and_(v); return v; }
  PW_M6502_INLINE uint8_t sre(uint8_t v) { v = lsr(v); eor(v); return v; }
  PW_M6502_INLINE uint8_t rra(uint8_t v) { v = ror(v); adc(v); return v; }
  PW_M6502_INLINE uint8_t dcp(uint8_t v) { --v; cmp(v); return v; }
  PW_M6502_INLINE uint8_t isc(uint8_t v) { ++v; sbc(v); return v; }
  PW_M6502_INLINE void anc(uint8_t v) {
    and_(v);
    setFlag(C, (a & 0x80) != 0);
  }
  PW_M6502_INLINE void alr(uint8_t v) { a = lsr(static_cast<uint8_t>(a & v)); }
  PW_M6502_INLINE void arr(uint8_t v) {
    const uint8_t t = a & v;
    uint8_t r = static_cast<uint8_t>((t >> 1) | ((p & C) << 7));
    nz(r);
    setFlag(V, ((t ^ r) & 0x40) != 0);
    if (!(p & D)) {
      setFlag(C, (r & 0x40) != 0);
      a = r;
      return;
    }
    // Decimal mode: each digit of the AND result is fixed up like a BCD add.
    if ((t & 0x0F) + (t & 0x01) > 0x05) r = static_cast<uint8_t>((r & 0xF0) | ((r + 0x06) & 0x0F));
    const bool high = (t & 0xF0) + (t & 0x10) > 0x50;
    if (high) r = static_cast<uint8_t>(r + 0x60);
    setFlag(C, high);
    a = r;
  }
  PW_M6502_INLINE void sbx(uint8_t v) {
    const uint8_t t = a & x;
    setFlag(C, t >= v);
    nz(x = static_cast<uint8_t>(t - v));
  }
  // XAA and LXA mix A with a chip-dependent constant; $EE is the common value.
  static constexpr uint8_t kUnstableMagic = 0xEE;
  PW_M6502_INLINE void xaa(uint8_t v) { nz(a = static_cast<uint8_t>((a | kUnstableMagic) & x & v)); }
  PW_M6502_INLINE void lxa(uint8_t v) { nz(a = x = static_cast<uint8_t>((a | kUnstableMagic) & v)); }
  PW_M6502_INLINE void las(uint8_t v) { nz(a = x = s = static_cast<uint8_t>(v & s)); }

  uint16_t step_ = kFetchStep;
  uint16_t ab_ = 0;   // address of the next bus cycle
  uint16_t ea_ = 0;   // effective address being formed
  uint16_t ptr_ = 0;  // zero-page pointer / JMP indirect low byte
  uint8_t db_ = 0;    // data of the last bus cycle (or the value to write next)
  bool wr_ = false;   // next bus cycle is a write
  bool pageCross_ = false;
  bool irqLine_ = false, nmiLine_ = false, soLine_ = false, rdy_ = true;
  bool nmiPending_ = false;  // NMI edge seen, not yet taken
  bool intPending_ = false;  // the poll found an interrupt: the next fetch starts it
  uint64_t cycles_ = 0;
};

}  // namespace pw::emu

#include "emu/cpu/m6502_steps.h"
