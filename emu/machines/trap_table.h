// Trap addresses of a machine: a 64K-bit map tested at each opcode fetch, and the handler
// list searched only on a hit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pw::emu {

template <class Machine>
class TrapTable {
 public:
  using Fn = bool (*)(void* ctx, Machine& m);
  static constexpr int kMaxChained = 16;  // a guard against handlers that send PC in a circle

  // steady: the handler changes nothing when it answers false, and that answer depends only
  // on the machine's own state and on what the other machine changes (such a trap does not
  // keep an idle loop from being skipped while the other machine stands still).
  void set(uint16_t addr, Fn fn, void* ctx, bool steady = false) {
    clear(addr);
    if (!fn) return;
    bits_[addr >> 6] |= uint64_t{1} << (addr & 63);
    entries_.push_back({addr, fn, ctx, steady});
  }
  [[nodiscard]] bool steady(uint16_t addr) const {
    for (const Entry& e : entries_)
      if (e.addr == addr) return e.steady;
    return false;
  }
  void clear(uint16_t addr) {
    bits_[addr >> 6] &= ~(uint64_t{1} << (addr & 63));
    std::erase_if(entries_, [addr](const Entry& e) { return e.addr == addr; });
  }
  [[nodiscard]] bool any() const { return !entries_.empty(); }
  [[nodiscard]] bool hit(uint16_t addr) const { return (bits_[addr >> 6] >> (addr & 63)) & 1; }
  // Runs the handler of addr; its answer, false when none is set.
  bool run(uint16_t addr, Machine& m) const {
    for (const Entry& e : entries_)
      if (e.addr == addr) return e.fn(e.ctx, m);
    return false;
  }

  // Runs the handlers at the machine's PC while its processor stands at an opcode fetch of a
  // trapped address (a handler may send it on to another trapped address). `applies(addr)`
  // says whether a trap at addr is live (the C64's ROM traps only while the ROM is banked in).
  // True if a handler did the routine's work or one that is not steady ran.
  template <class Applies>
  bool runAtFetch(Machine& m, Applies applies) const {
    bool acted = false;
    for (int chained = 0; chained < kMaxChained && m.cpu.atFetch() && hit(m.cpu.pc); ++chained) {
      if (!applies(m.cpu.pc)) break;
      if (!steady(m.cpu.pc)) acted = true;
      if (!run(m.cpu.pc, m)) break;
      acted = true;
    }
    return acted;
  }

 private:
  struct Entry {
    uint16_t addr;
    Fn fn;
    void* ctx;
    bool steady;
  };
  std::array<uint64_t, 1024> bits_{};
  std::vector<Entry> entries_;
};

}  // namespace pw::emu
