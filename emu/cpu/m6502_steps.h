// The cycle steps of the NMOS 6502: one switch over (opcode, cycle). Included by m6502.h.
//
// Each tick first performs the bus cycle prepared by the previous tick (ab_/wr_/db_), then
// runs the step that consumes its data and prepares the next cycle. A step named
// (op, n) runs after bus cycle n + 1 of the instruction (cycle 1 is the opcode fetch).
#pragma once

#include "emu/cpu/m6502.h"

namespace pw::emu {

// clang-format off
#define PW_ST(op, n) (((op) << 3) | (n))

// Read instructions: FN(value) at the last cycle.
#define PW_R_IMM(op, FN) \
  case PW_ST(op, 1): ++pc; FN(db_); done(); break;
#define PW_R_ZP(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(ea_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): FN(db_); done(); break;
#define PW_R_ZPI(op, FN, IDX) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(ea_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ea_ = static_cast<uint8_t>(ea_ + IDX); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): FN(db_); done(); break;
#define PW_R_ABS(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): FN(db_); done(); break;
#define PW_R_ABI(op, FN, IDX) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; indexLow(db_, IDX); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): \
    if (pageCross_) { ea_ = static_cast<uint16_t>(ea_ + 0x100); rd(ea_); step_ = PW_ST(op, 4); break; } \
    FN(db_); done(); break; \
  case PW_ST(op, 4): FN(db_); done(); break;
#define PW_R_IZX(op, FN) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ptr_ = static_cast<uint8_t>(ptr_ + x); rd(ptr_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); rd(ea_); step_ = PW_ST(op, 5); break; \
  case PW_ST(op, 5): FN(db_); done(); break;
#define PW_R_IZY(op, FN) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): indexLow(db_, y); rd(ea_); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): \
    if (pageCross_) { ea_ = static_cast<uint16_t>(ea_ + 0x100); rd(ea_); step_ = PW_ST(op, 5); break; } \
    FN(db_); done(); break; \
  case PW_ST(op, 5): FN(db_); done(); break;

// Store instructions: VAL written in the last cycle; indexed modes always read the unfixed
// address first.
#define PW_W_ZP(op, VAL) \
  case PW_ST(op, 1): ++pc; wt(db_, VAL); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): done(); break;
#define PW_W_ZPI(op, VAL, IDX) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(ea_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): wt(static_cast<uint8_t>(ea_ + IDX), VAL); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): done(); break;
#define PW_W_ABS(op, VAL) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); wt(ea_, VAL); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): done(); break;
#define PW_W_ABI(op, VAL, IDX) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; indexLow(db_, IDX); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): if (pageCross_) ea_ = static_cast<uint16_t>(ea_ + 0x100); \
    wt(ea_, VAL); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): done(); break;
#define PW_W_IZX(op, VAL) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ptr_ = static_cast<uint8_t>(ptr_ + x); rd(ptr_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); wt(ea_, VAL); step_ = PW_ST(op, 5); break; \
  case PW_ST(op, 5): done(); break;
#define PW_W_IZY(op, VAL) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): indexLow(db_, y); rd(ea_); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): if (pageCross_) ea_ = static_cast<uint16_t>(ea_ + 0x100); \
    wt(ea_, VAL); step_ = PW_ST(op, 5); break; \
  case PW_ST(op, 5): done(); break;

// Read-modify-write: read, write the old value back, write the new one.
#define PW_M_ACC(op, FN) \
  case PW_ST(op, 1): a = FN(a); done(); break;
#define PW_M_TAIL(op, n, FN) \
  case PW_ST(op, n): wt(ea_, db_); step_ = PW_ST(op, n + 1); break; \
  case PW_ST(op, n + 1): wt(ea_, FN(db_)); step_ = PW_ST(op, n + 2); break; \
  case PW_ST(op, n + 2): done(); break;
#define PW_M_ZP(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(ea_); step_ = PW_ST(op, 2); break; \
  PW_M_TAIL(op, 2, FN)
#define PW_M_ZPX(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(ea_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ea_ = static_cast<uint8_t>(ea_ + x); rd(ea_); step_ = PW_ST(op, 3); break; \
  PW_M_TAIL(op, 3, FN)
#define PW_M_ABS(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); rd(ea_); step_ = PW_ST(op, 3); break; \
  PW_M_TAIL(op, 3, FN)
#define PW_M_ABX(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; indexLow(db_, x); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): if (pageCross_) ea_ = static_cast<uint16_t>(ea_ + 0x100); \
    rd(ea_); step_ = PW_ST(op, 4); break; \
  PW_M_TAIL(op, 4, FN)

// Read-modify-write in the modes only undocumented opcodes have: (zp,x), (zp),y, abs,y.
#define PW_M_IZX(op, FN) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ptr_ = static_cast<uint8_t>(ptr_ + x); rd(ptr_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); rd(ea_); step_ = PW_ST(op, 5); break; \
  PW_M_TAIL(op, 5, FN)
#define PW_M_IZY(op, FN) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): indexLow(db_, y); rd(ea_); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): if (pageCross_) ea_ = static_cast<uint16_t>(ea_ + 0x100); \
    rd(ea_); step_ = PW_ST(op, 5); break; \
  PW_M_TAIL(op, 5, FN)
#define PW_M_ABY(op, FN) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; indexLow(db_, y); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): if (pageCross_) ea_ = static_cast<uint16_t>(ea_ + 0x100); \
    rd(ea_); step_ = PW_ST(op, 4); break; \
  PW_M_TAIL(op, 4, FN)
// The seven modes of SLO RLA SRE RRA DCP ISC.
#define PW_RMW_GROUP(base, FN) \
  PW_M_IZX((base) + 0x03, FN) PW_M_ZP((base) + 0x07, FN) PW_M_ABS((base) + 0x0F, FN) \
  PW_M_IZY((base) + 0x13, FN) PW_M_ZPX((base) + 0x17, FN) PW_M_ABY((base) + 0x1B, FN) \
  PW_M_ABX((base) + 0x1F, FN)
// SHA SHX SHY TAS: the value stored is ANDed with the base address's high byte + 1
// (variable hi); when the index crosses a page, that value also replaces the high byte of
// the address written.
#define PW_W_SH_ABI(op, IDX, VALUE) \
  case PW_ST(op, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ++pc; ptr_ = db_; indexLow(db_, IDX); rd(ea_); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): { \
    const uint8_t hi = static_cast<uint8_t>(ptr_ + 1); \
    const uint8_t value = static_cast<uint8_t>(VALUE); \
    if (pageCross_) ea_ = static_cast<uint16_t>((value << 8) | (ea_ & 0xFF)); \
    wt(ea_, value); step_ = PW_ST(op, 4); break; } \
  case PW_ST(op, 4): done(); break;
#define PW_W_SH_IZY(op, VALUE) \
  case PW_ST(op, 1): ++pc; ptr_ = db_; rd(ptr_); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): ea_ = db_; rd(static_cast<uint8_t>(ptr_ + 1)); step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): ptr_ = db_; indexLow(db_, y); rd(ea_); step_ = PW_ST(op, 4); break; \
  case PW_ST(op, 4): { \
    const uint8_t hi = static_cast<uint8_t>(ptr_ + 1); \
    const uint8_t value = static_cast<uint8_t>(VALUE); \
    if (pageCross_) ea_ = static_cast<uint16_t>((value << 8) | (ea_ & 0xFF)); \
    wt(ea_, value); step_ = PW_ST(op, 5); break; } \
  case PW_ST(op, 5): done(); break;

// One-byte instructions: the second cycle reads the next byte and discards it.
#define PW_IMP(op, STMT) \
  case PW_ST(op, 1): STMT; done(); break;
// CLI, SEI, PLP: the interrupt poll sees I as it was before the change.
#define PW_IMP_LATE_I(op, STMT) \
  case PW_ST(op, 1): poll(); STMT; doneNoPoll(); break;

// Branches: 2 cycles not taken, 3 taken, 4 taken across a page. The poll is in the operand
// cycle; a taken branch that stays in its page does not poll again.
#define PW_BRANCH(op, COND) \
  case PW_ST(op, 1): \
    ++pc; \
    if (!(COND)) { done(); break; } \
    poll(); ea_ = static_cast<uint16_t>(pc + static_cast<int8_t>(db_)); rd(pc); step_ = PW_ST(op, 2); break; \
  case PW_ST(op, 2): \
    if (((ea_ ^ pc) & 0xFF00) == 0) { \
      const bool self = ea_ == static_cast<uint16_t>(pc - 2) && (COND); /* V may have come by SO */ \
      pc = ea_; doneNoPoll(); \
      if (self) branchedToSelf(bus); \
      break; \
    } \
    rd(static_cast<uint16_t>((pc & 0xFF00) | (ea_ & 0x00FF))); pc = ea_; step_ = PW_ST(op, 3); break; \
  case PW_ST(op, 3): done(); break;

// Group of the eight-mode ALU instructions.
#define PW_ALU(base, FN) \
  PW_R_IZX((base) + 0x01, FN) PW_R_ZP((base) + 0x05, FN) PW_R_IMM((base) + 0x09, FN) \
  PW_R_ABS((base) + 0x0D, FN) PW_R_IZY((base) + 0x11, FN) PW_R_ZPI((base) + 0x15, FN, x) \
  PW_R_ABI((base) + 0x19, FN, y) PW_R_ABI((base) + 0x1D, FN, x)
// Group of the shifts and rotates.
#define PW_SHIFT(base, FN) \
  PW_M_ZP((base) + 0x06, FN) PW_M_ACC((base) + 0x0A, FN) PW_M_ABS((base) + 0x0E, FN) \
  PW_M_ZPX((base) + 0x16, FN) PW_M_ABX((base) + 0x1E, FN)
// clang-format on

template <class Bus>
PW_M6502_INLINE void M6502::tick(Bus& bus) {
  ++cycles_;
  if (wr_) {
    bus.write(ab_, db_);
  } else {
    const uint8_t value = bus.read(ab_);
    if (!rdy_) [[unlikely]]
      return;  // RDY low: this read cycle repeats
    db_ = value;
  }

  // The opcode fetch, a third of all cycles, is tested before the big switch: a
  // conditional branch is cheaper than an indirect jump through the step table.
  if (step_ == kFetchStep) {
    if (intPending_) [[unlikely]] {
      // IRQ/NMI: the fetched opcode is dropped, PC stays; the next cycle reads it again.
      intPending_ = false;
      rd(pc);
      step_ = intStep(1);
      return;
    }
    ++pc;
    rd(pc);
    step_ = static_cast<uint16_t>(PW_ST(db_, 1));
    return;
  }

  switch (step_ & kStepMask) {
    // BRK: the padding byte is skipped, P is pushed with B set.
    case PW_ST(0x00, 1): ++pc; push(static_cast<uint8_t>(pc >> 8)); step_ = PW_ST(0x00, 2); break;
    case PW_ST(0x00, 2): push(static_cast<uint8_t>(pc)); step_ = PW_ST(0x00, 3); break;
    case PW_ST(0x00, 3): push(p | B | U); step_ = PW_ST(0x00, 4); break;
    case PW_ST(0x00, 4):
    case intStep(4):
      p |= I;
      // An NMI edge seen by now takes over the vector of a BRK or IRQ.
      if (nmiPending_) {
        nmiPending_ = false;
        ea_ = kNmiVector;
      } else {
        ea_ = kIrqVector;
      }
      rd(ea_);
      step_ = intStep(5);
      break;
    case intStep(1): push(static_cast<uint8_t>(pc >> 8)); step_ = intStep(2); break;
    case intStep(2): push(static_cast<uint8_t>(pc)); step_ = intStep(3); break;
    case intStep(3): push(static_cast<uint8_t>((p & ~B) | U)); step_ = intStep(4); break;
    case intStep(5): ptr_ = db_; rd(static_cast<uint16_t>(ea_ + 1)); step_ = intStep(6); break;
    case intStep(6):
      pc = static_cast<uint16_t>(ptr_ | (db_ << 8));
      doneNoPoll();  // the handler's first instruction always runs
      break;

    // Reset: two reads at PC, three stack reads (S goes down as if pushing), the vector.
    case resetStep(0): rd(pc); step_ = resetStep(1); break;
    case resetStep(1): rd(kStackPage | s); step_ = resetStep(2); break;
    case resetStep(2): --s; rd(kStackPage | s); step_ = resetStep(3); break;
    case resetStep(3): --s; rd(kStackPage | s); step_ = resetStep(4); break;
    case resetStep(4): --s; rd(kResetVector); step_ = resetStep(5); break;
    case resetStep(5): ptr_ = db_; rd(kResetVector + 1); step_ = resetStep(6); break;
    case resetStep(6): pc = static_cast<uint16_t>(ptr_ | (db_ << 8)); doneNoPoll(); break;

    case kJamStep: rd(0xFFFF); break;

    // ORA AND EOR ADC LDA CMP SBC: (zp,x) zp #imm abs (zp),y zp,x abs,y abs,x
    PW_ALU(0x00, ora)
    PW_ALU(0x20, and_)
    PW_ALU(0x40, eor)
    PW_ALU(0x60, adc)
    PW_ALU(0xA0, lda)
    PW_ALU(0xC0, cmp)
    PW_ALU(0xE0, sbc)

    // STA: (zp,x) zp abs (zp),y zp,x abs,y abs,x
    PW_W_IZX(0x81, a) PW_W_ZP(0x85, a) PW_W_ABS(0x8D, a) PW_W_IZY(0x91, a)
    PW_W_ZPI(0x95, a, x) PW_W_ABI(0x99, a, y) PW_W_ABI(0x9D, a, x)
    // STX zp, zp,y, abs; STY zp, zp,x, abs
    PW_W_ZP(0x86, x) PW_W_ZPI(0x96, x, y) PW_W_ABS(0x8E, x)
    PW_W_ZP(0x84, y) PW_W_ZPI(0x94, y, x) PW_W_ABS(0x8C, y)

    // LDX #imm zp zp,y abs abs,y; LDY #imm zp zp,x abs abs,x
    PW_R_IMM(0xA2, ldx) PW_R_ZP(0xA6, ldx) PW_R_ZPI(0xB6, ldx, y) PW_R_ABS(0xAE, ldx) PW_R_ABI(0xBE, ldx, y)
    PW_R_IMM(0xA0, ldy) PW_R_ZP(0xA4, ldy) PW_R_ZPI(0xB4, ldy, x) PW_R_ABS(0xAC, ldy) PW_R_ABI(0xBC, ldy, x)
    // CPX, CPY: #imm zp abs; BIT zp abs
    PW_R_IMM(0xE0, cpx) PW_R_ZP(0xE4, cpx) PW_R_ABS(0xEC, cpx)
    PW_R_IMM(0xC0, cpy) PW_R_ZP(0xC4, cpy) PW_R_ABS(0xCC, cpy)
    PW_R_ZP(0x24, bit) PW_R_ABS(0x2C, bit)

    // ASL ROL LSR ROR: zp A abs zp,x abs,x
    PW_SHIFT(0x00, asl)
    PW_SHIFT(0x20, rol)
    PW_SHIFT(0x40, lsr)
    PW_SHIFT(0x60, ror)
    // DEC, INC: zp abs zp,x abs,x
    PW_M_ZP(0xC6, dec) PW_M_ABS(0xCE, dec) PW_M_ZPX(0xD6, dec) PW_M_ABX(0xDE, dec)
    PW_M_ZP(0xE6, inc) PW_M_ABS(0xEE, inc) PW_M_ZPX(0xF6, inc) PW_M_ABX(0xFE, inc)

    // Flags, transfers, register steps, NOP.
    PW_IMP(0x18, p &= ~C)
    PW_IMP(0x38, p |= C)
    PW_IMP_LATE_I(0x58, p &= ~I)
    PW_IMP_LATE_I(0x78, p |= I)
    PW_IMP(0xB8, p &= ~V)
    PW_IMP(0xD8, p &= ~D)
    PW_IMP(0xF8, p |= D)
    PW_IMP(0xAA, nz(x = a))
    PW_IMP(0x8A, nz(a = x))
    PW_IMP(0xA8, nz(y = a))
    PW_IMP(0x98, nz(a = y))
    PW_IMP(0xBA, nz(x = s))
    PW_IMP(0x9A, s = x)
    PW_IMP(0xE8, nz(++x))
    PW_IMP(0xC8, nz(++y))
    PW_IMP(0xCA, nz(--x))
    PW_IMP(0x88, nz(--y))
    PW_IMP(0xEA, (void)0)

    // PHA, PHP: dummy read, push.
    case PW_ST(0x48, 1): push(a); step_ = PW_ST(0x48, 2); break;
    case PW_ST(0x48, 2): done(); break;
    case PW_ST(0x08, 1): push(p | B | U); step_ = PW_ST(0x08, 2); break;
    case PW_ST(0x08, 2): done(); break;
    // PLA, PLP: dummy read, dummy stack read, pull.
    case PW_ST(0x68, 1): rd(kStackPage | s); step_ = PW_ST(0x68, 2); break;
    case PW_ST(0x68, 2): ++s; rd(kStackPage | s); step_ = PW_ST(0x68, 3); break;
    case PW_ST(0x68, 3): lda(db_); done(); break;
    case PW_ST(0x28, 1): rd(kStackPage | s); step_ = PW_ST(0x28, 2); break;
    case PW_ST(0x28, 2): ++s; rd(kStackPage | s); step_ = PW_ST(0x28, 3); break;
    case PW_ST(0x28, 3): poll(); p = static_cast<uint8_t>((db_ & ~B) | U); doneNoPoll(); break;

    // JSR: low byte, dummy stack read, push PC (pointing at the high byte), high byte.
    case PW_ST(0x20, 1): ++pc; ea_ = db_; rd(kStackPage | s); step_ = PW_ST(0x20, 2); break;
    case PW_ST(0x20, 2): push(static_cast<uint8_t>(pc >> 8)); step_ = PW_ST(0x20, 3); break;
    case PW_ST(0x20, 3): push(static_cast<uint8_t>(pc)); step_ = PW_ST(0x20, 4); break;
    case PW_ST(0x20, 4): rd(pc); step_ = PW_ST(0x20, 5); break;
    case PW_ST(0x20, 5): pc = static_cast<uint16_t>(ea_ | (db_ << 8)); done(); break;
    // RTS: dummy read, dummy stack read, pull PC, dummy read at it, then PC + 1.
    case PW_ST(0x60, 1): rd(kStackPage | s); step_ = PW_ST(0x60, 2); break;
    case PW_ST(0x60, 2): ++s; rd(kStackPage | s); step_ = PW_ST(0x60, 3); break;
    case PW_ST(0x60, 3): ea_ = db_; ++s; rd(kStackPage | s); step_ = PW_ST(0x60, 4); break;
    case PW_ST(0x60, 4): pc = static_cast<uint16_t>(ea_ | (db_ << 8)); rd(pc); step_ = PW_ST(0x60, 5); break;
    case PW_ST(0x60, 5): ++pc; done(); break;
    // RTI: dummy read, dummy stack read, pull P, PC low, PC high.
    case PW_ST(0x40, 1): rd(kStackPage | s); step_ = PW_ST(0x40, 2); break;
    case PW_ST(0x40, 2): ++s; rd(kStackPage | s); step_ = PW_ST(0x40, 3); break;
    case PW_ST(0x40, 3): p = static_cast<uint8_t>((db_ & ~B) | U); ++s; rd(kStackPage | s); step_ = PW_ST(0x40, 4); break;
    case PW_ST(0x40, 4): ea_ = db_; ++s; rd(kStackPage | s); step_ = PW_ST(0x40, 5); break;
    case PW_ST(0x40, 5): pc = static_cast<uint16_t>(ea_ | (db_ << 8)); done(); break;
    // JMP abs; JMP (ind) with the NMOS page wrap of the pointer's high byte.
    case PW_ST(0x4C, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(0x4C, 2); break;
    case PW_ST(0x4C, 2): pc = static_cast<uint16_t>(ea_ | (db_ << 8)); done(); break;
    case PW_ST(0x6C, 1): ++pc; ea_ = db_; rd(pc); step_ = PW_ST(0x6C, 2); break;
    case PW_ST(0x6C, 2): ea_ = static_cast<uint16_t>(ea_ | (db_ << 8)); rd(ea_); step_ = PW_ST(0x6C, 3); break;
    case PW_ST(0x6C, 3):
      ptr_ = db_;
      rd(static_cast<uint16_t>((ea_ & 0xFF00) | ((ea_ + 1) & 0x00FF)));
      step_ = PW_ST(0x6C, 4);
      break;
    case PW_ST(0x6C, 4): pc = static_cast<uint16_t>(ptr_ | (db_ << 8)); done(); break;

    // BPL BMI BVC BVS BCC BCS BNE BEQ
    PW_BRANCH(0x10, !(p & N))
    PW_BRANCH(0x30, (p & N))
    PW_BRANCH(0x50, !(p & V))
    PW_BRANCH(0x70, (p & V))
    PW_BRANCH(0x90, !(p & C))
    PW_BRANCH(0xB0, (p & C))
    PW_BRANCH(0xD0, !(p & Z))
    PW_BRANCH(0xF0, (p & Z))

    // Undocumented opcodes.
    // SLO RLA SRE RRA DCP ISC: (zp,x) zp abs (zp),y zp,x abs,y abs,x
    PW_RMW_GROUP(0x00, slo)
    PW_RMW_GROUP(0x20, rla)
    PW_RMW_GROUP(0x40, sre)
    PW_RMW_GROUP(0x60, rra)
    PW_RMW_GROUP(0xC0, dcp)
    PW_RMW_GROUP(0xE0, isc)
    // SAX (zp,x) zp abs zp,y; LAX (zp,x) zp abs (zp),y zp,y abs,y
    PW_W_IZX(0x83, a & x) PW_W_ZP(0x87, a & x) PW_W_ABS(0x8F, a & x) PW_W_ZPI(0x97, a & x, y)
    PW_R_IZX(0xA3, lax) PW_R_ZP(0xA7, lax) PW_R_ABS(0xAF, lax) PW_R_IZY(0xB3, lax)
    PW_R_ZPI(0xB7, lax, y) PW_R_ABI(0xBF, lax, y)
    // ANC ANC ALR ARR XAA LXA SBX SBC: #imm; LAS abs,y
    PW_R_IMM(0x0B, anc) PW_R_IMM(0x2B, anc) PW_R_IMM(0x4B, alr) PW_R_IMM(0x6B, arr)
    PW_R_IMM(0x8B, xaa) PW_R_IMM(0xAB, lxa) PW_R_IMM(0xCB, sbx) PW_R_IMM(0xEB, sbc)
    PW_R_ABI(0xBB, las, y)
    // SHA (zp),y and abs,y; SHX abs,y; SHY abs,x; TAS abs,y (also sets S = A & X)
    PW_W_SH_IZY(0x93, a & x & hi)
    PW_W_SH_ABI(0x9F, y, a & x & hi)
    PW_W_SH_ABI(0x9E, y, x & hi)
    PW_W_SH_ABI(0x9C, x, y & hi)
    PW_W_SH_ABI(0x9B, y, (s = a & x) & hi)
    // NOPs: implied; #imm; zp; zp,x; abs; abs,x (they do their reads)
    PW_IMP(0x1A, (void)0) PW_IMP(0x3A, (void)0) PW_IMP(0x5A, (void)0)
    PW_IMP(0x7A, (void)0) PW_IMP(0xDA, (void)0) PW_IMP(0xFA, (void)0)
    PW_R_IMM(0x80, nopRead) PW_R_IMM(0x82, nopRead) PW_R_IMM(0x89, nopRead)
    PW_R_IMM(0xC2, nopRead) PW_R_IMM(0xE2, nopRead)
    PW_R_ZP(0x04, nopRead) PW_R_ZP(0x44, nopRead) PW_R_ZP(0x64, nopRead)
    PW_R_ZPI(0x14, nopRead, x) PW_R_ZPI(0x34, nopRead, x) PW_R_ZPI(0x54, nopRead, x)
    PW_R_ZPI(0x74, nopRead, x) PW_R_ZPI(0xD4, nopRead, x) PW_R_ZPI(0xF4, nopRead, x)
    PW_R_ABS(0x0C, nopRead)
    PW_R_ABI(0x1C, nopRead, x) PW_R_ABI(0x3C, nopRead, x) PW_R_ABI(0x5C, nopRead, x)
    PW_R_ABI(0x7C, nopRead, x) PW_R_ABI(0xDC, nopRead, x) PW_R_ABI(0xFC, nopRead, x)

    default:
      // JAM ($02 $12 $22 $32 $42 $52 $62 $72 $92 $B2 $D2 $F2): the CPU stops.
      rd(0xFFFF);
      step_ = kJamStep;
      break;
  }
}

#undef PW_ST
#undef PW_R_IMM
#undef PW_R_ZP
#undef PW_R_ZPI
#undef PW_R_ABS
#undef PW_R_ABI
#undef PW_R_IZX
#undef PW_R_IZY
#undef PW_W_ZP
#undef PW_W_ZPI
#undef PW_W_ABS
#undef PW_W_ABI
#undef PW_W_IZX
#undef PW_W_IZY
#undef PW_M_ACC
#undef PW_M_TAIL
#undef PW_M_ZP
#undef PW_M_ZPX
#undef PW_M_ABS
#undef PW_M_ABX
#undef PW_M_IZX
#undef PW_M_IZY
#undef PW_M_ABY
#undef PW_RMW_GROUP
#undef PW_W_SH_ABI
#undef PW_W_SH_IZY
#undef PW_IMP
#undef PW_IMP_LATE_I
#undef PW_BRANCH
#undef PW_ALU
#undef PW_SHIFT

}  // namespace pw::emu
