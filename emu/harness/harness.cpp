#include "emu/harness/harness.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>

#include "emu/rom/rom_traps.h"

namespace pw::emu {

namespace {

constexpr uint16_t kStackPage = 0x0100;
constexpr std::size_t kScreenCells = 1000;
constexpr std::size_t kScreenColumns = 40;
constexpr uint64_t kFetchLimit = 128;  // cycles to the next instruction boundary (a bad line included)

// The C64 keyboard matrix: keyCaps[paBit][pbBit]; 0 where the key has no plain character.
constexpr std::array<std::array<char, 8>, 8> kKeyCaps = {{
    {'\b', '\n', 0, 0, 0, 0, 0, 0},
    {'3', 'W', 'A', '4', 'Z', 'S', 'E', 0},
    {'5', 'R', 'D', '6', 'C', 'F', 'T', 'X'},
    {'7', 'Y', 'G', '8', 'B', 'H', 'U', 'V'},
    {'9', 'I', 'J', '0', 'M', 'K', 'O', 'N'},
    {'+', 'P', 'L', '-', '.', ':', '@', ','},
    {0, '*', ';', 0, 0, '=', 0, '/'},
    {'1', 0, 0, '2', ' ', 0, 'Q', 0},
}};
constexpr int kShiftPa = 1, kShiftPb = 7;
// Shifted digits: SHIFT + 1..9 give these.
constexpr std::array<char, 9> kShiftedDigits = {'!', '"', '#', '$', '%', '&', '\'', '(', ')'};

struct KeyPos {
  int pa, pb;
  bool shift;
};

std::optional<KeyPos> keyFor(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (int pa = 0; pa < 8; ++pa)
    for (int pb = 0; pb < 8; ++pb)
      if (kKeyCaps[static_cast<std::size_t>(pa)][static_cast<std::size_t>(pb)] == c && c != 0)
        return KeyPos{pa, pb, false};
  for (std::size_t i = 0; i < kShiftedDigits.size(); ++i)
    if (kShiftedDigits[i] == c) {
      auto digit = keyFor(static_cast<char>('1' + i));
      if (digit) digit->shift = true;
      return digit;
    }
  return std::nullopt;
}

}  // namespace

char screenCodeToAscii(uint8_t code) {
  code &= 0x7F;  // reverse video
  if (code == 0x00) return '@';
  if (code <= 0x1A) return static_cast<char>('A' + code - 1);
  if (code >= 0x20 && code <= 0x3F) return static_cast<char>(code);
  switch (code) {
    case 0x1B: return '[';
    case 0x1D: return ']';
    default: return '?';
  }
}

Harness::Harness(Drive1541::Model model) : pair_(std::make_unique<MachinePair>(model)) {
  ready_ = attachRomLayers(*pair_, link_);
}

Harness::Harness(const Harness& other) : pair_(std::make_unique<MachinePair>(other.pair_->drive.model())) {
  ready_ = attachRomLayers(*pair_, link_) && other.ready_;
  copyStateFrom(other);
}

void Harness::copyStateFrom(const Harness& other) {
  pair_->copyStateFrom(*other.pair_);
  link_.copyStateFrom(other.link_);
  demo_ = other.demo_;
  trace_ = nullptr;
  lastAtn_ = other.lastAtn_;
  lastClk_ = other.lastClk_;
  lastData_ = other.lastData_;
}

Harness::~Harness() = default;

void Harness::step() {
  if (trace_) [[unlikely]]
    traceStep();
  else
    pair_->step();
}

// A C64 cycle with the drive allowed to run behind (see MachinePair::run).
void Harness::stepC64() {
  if (trace_) [[unlikely]]
    traceStep();
  else
    pair_->stepC64();
}

void Harness::run(uint64_t c64Cycles) {
  if (!trace_) {
    pair_->run(c64Cycles);
    return;
  }
  for (uint64_t i = 0; i < c64Cycles; ++i) traceStep();
}

bool Harness::runUntilC64Pc(uint16_t pc, uint64_t limit) {
  C64& c = pair_->c64;
  bool reached = false;
  for (uint64_t i = 0; i < limit && !reached; ++i) {
    reached = c.cpu.atFetch() && c.cpu.pc == pc;
    if (!reached) stepC64();
  }
  pair_->syncDrive();
  return reached || (c.cpu.atFetch() && c.cpu.pc == pc);
}

bool Harness::runUntilDrivePc(uint16_t pc, uint64_t limit) {
  Drive1541& d = pair_->drive;
  for (uint64_t i = 0; i < limit; ++i) {
    if (d.cpu.atFetch() && d.cpu.pc == pc) return true;
    step();
  }
  return d.cpu.atFetch() && d.cpu.pc == pc;
}

bool Harness::insertDisk(std::span<const uint8_t> d64, std::string* error) {
  auto disk = GcrDisk::fromD64(d64, error);
  if (!disk) return false;
  insertDisk(std::make_shared<GcrDisk>(std::move(*disk)));
  return true;
}

void Harness::insertDisk(std::shared_ptr<GcrDisk> disk) { pair_->insertDisk(std::move(disk)); }

void Harness::removeDisk() { pair_->removeDisk(); }

std::optional<uint16_t> Harness::loadProgram(std::span<const uint8_t> prg) {
  if (prg.size() < 2) return std::nullopt;
  const auto addr = static_cast<uint16_t>(prg[0] | (prg[1] << 8));
  if (addr + prg.size() - 2 > 0x10000) return std::nullopt;
  loadAt(addr, prg.subspan(2));
  return addr;
}

void Harness::loadAt(uint16_t addr, std::span<const uint8_t> bytes) {
  for (uint8_t b : bytes) pair_->c64.pokeRam(addr++, b);
}

uint64_t Harness::toCallPoint() {
  C64& c = pair_->c64;
  // Under demo conditions the routine starts from the parking loop, not inside a handler
  // (where it would run with interrupts held off).
  if (!demo_.bytes.empty()) {
    const auto inHandler = [&] {
      const uint16_t pc = c.cpu.pc;
      return pc >= demo_.irqHandler && pc < demo_.address + demo_.bytes.size();
    };
    for (uint64_t i = 0; i < 2 * VicRaster::kCyclesPerFrame && !(c.cpu.atFetch() && !inHandler()); ++i) stepC64();
  }
  uint64_t cycles = 0;
  for (; cycles < kFetchLimit && !c.cpu.atFetch(); ++cycles) stepC64();
  return cycles;
}

CallResult Harness::call(uint16_t addr, uint8_t a, uint8_t x, uint8_t y, uint64_t limit) {
  C64& c = pair_->c64;
  CallResult result;
  result.cycles = toCallPoint();
  const uint16_t resumeAt = c.cpu.pc;
  const uint8_t stack = c.cpu.s;
  // A JSR's return address: RTS pulls kReturnAddress - 1 and goes on at kReturnAddress.
  const auto ret = static_cast<uint16_t>(kReturnAddress - 1);
  c.pokeRam(static_cast<uint16_t>(kStackPage | c.cpu.s--), static_cast<uint8_t>(ret >> 8));
  c.pokeRam(static_cast<uint16_t>(kStackPage | c.cpu.s--), static_cast<uint8_t>(ret));
  c.cpu.a = a;
  c.cpu.x = x;
  c.cpu.y = y;
  c.cpu.jumpTo(addr);
  for (; result.cycles < limit; ++result.cycles) {
    if (c.cpu.atFetch() && c.cpu.pc == kReturnAddress && c.cpu.s == stack) {
      result.returned = true;
      break;
    }
    stepC64();
  }
  pair_->syncDrive();
  result.a = c.cpu.a;
  result.x = c.cpu.x;
  result.y = c.cpu.y;
  result.p = c.cpu.p;
  if (result.returned) c.cpu.jumpTo(resumeAt);
  return result;
}

bool Harness::setKey(char key, bool down) {
  const auto pos = keyFor(key);
  if (!pos) return false;
  C64& c = pair_->c64;
  c.setKey(pos->pa, pos->pb, down);
  if (pos->shift) c.setKey(kShiftPa, kShiftPb, down);
  return true;
}

std::vector<uint8_t> Harness::screenRam() const {
  const uint16_t base = pair_->c64.screenBase();
  return c64Ram(base, kScreenCells);
}

std::string Harness::screenText() const {
  const auto cells = screenRam();
  std::string text;
  for (std::size_t row = 0; row < kScreenCells / kScreenColumns; ++row) {
    std::string line;
    for (std::size_t col = 0; col < kScreenColumns; ++col)
      line += screenCodeToAscii(cells[row * kScreenColumns + col]);
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

std::vector<uint8_t> Harness::c64Ram(uint16_t addr, std::size_t length) const {
  std::vector<uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i) out[i] = pair_->c64.peekRam(static_cast<uint16_t>(addr + i));
  return out;
}

std::vector<uint8_t> Harness::driveRam(uint16_t addr, std::size_t length) const {
  std::vector<uint8_t> out(length);
  for (std::size_t i = 0; i < length; ++i) out[i] = pair_->drive.peek(static_cast<uint16_t>(addr + i));
  return out;
}

void Harness::setDemoConditions(const DemoConditions& c) {
  C64& m = pair_->c64;
  const auto sprites = [&] {
    for (uint16_t r = 0xD001; r <= 0xD00F; r = static_cast<uint16_t>(r + 2)) m.pokeIo(r, c.spriteY);
    m.pokeIo(0xD017, c.spritesExpandY ? c.sprites : 0);
    m.pokeIo(0xD015, c.sprites);
  };
  if (c.vicOnly) {
    m.pokeIo(0xD011, static_cast<uint8_t>((c.d011 & 0x7F) | (m.vic.reg(0x11) & 0x80)));
    sprites();
    demo_ = DemoCode{};
    pair_->syncDrive();
    return;
  }
  for (uint64_t i = 0; i < kFetchLimit && !m.cpu.atFetch(); ++i) stepC64();
  m.cpu.p |= M6502::I;
  demo_ = emu::demoCode(c);
  loadAt(c.codeAddress, demo_.bytes);
  const auto vector = [&](uint16_t at, uint16_t to) {
    m.pokeRam(at, static_cast<uint8_t>(to & 0xFF));
    m.pokeRam(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(to >> 8));
  };
  vector(0xFFFA, demo_.nmiHandler);
  vector(0xFFFE, demo_.irqHandler);
  m.write(0x0000, 0x2F);
  m.write(0x0001, 0x35);
  m.pokeIo(0xDC0D, 0x7F);
  (void)m.cia1.read(Cia6526::kIcr);
  m.pokeIo(0xDD0D, 0x7F);
  (void)m.cia2.read(Cia6526::kIcr);
  m.pokeIo(0xD011, static_cast<uint8_t>((c.d011 & 0x7F) | ((c.rasterLine & 0x100) ? 0x80 : 0)));
  m.pokeIo(0xD012, static_cast<uint8_t>(c.rasterLine));
  sprites();
  m.pokeIo(0xD01A, c.rasterIrq ? 0x01 : 0x00);
  m.pokeIo(0xD019, 0xFF);
  if (c.nmiEvery > 0) {
    const uint32_t latch = std::min<uint32_t>(c.nmiEvery, 0x10000) - 1;
    m.pokeIo(0xDD04, static_cast<uint8_t>(latch & 0xFF));
    m.pokeIo(0xDD05, static_cast<uint8_t>(latch >> 8));
    m.pokeIo(0xDD0D, 0x81);
    m.pokeIo(0xDD0E, 0x11);  // start, continuous, force load
  }
  m.cpu.jumpTo(demo_.parkLoop);
  m.cpu.p &= static_cast<uint8_t>(~M6502::I);
}

DemoCounts Harness::demoCounts() const {
  const C64& m = pair_->c64;
  const auto word = [&](uint16_t at) {
    return static_cast<unsigned>(m.peekRam(at) | (m.peekRam(static_cast<uint16_t>(at + 1)) << 8));
  };
  DemoCounts n;
  if (demo_.bytes.empty()) return n;
  n.irqs = word(demo_.irqCount);
  n.irqsAllRam = m.peekRam(demo_.irqAllRamCount);
  n.nmis = word(demo_.nmiCount);
  return n;
}

void Harness::setTrace(std::ostream* out, TraceOptions what) {
  trace_ = out;
  traceWhat_ = what;
  const SerialBus& bus = pair_->bus;
  lastAtn_ = bus.atnLow();
  lastClk_ = bus.clkLow();
  lastData_ = bus.dataLow();
}

namespace {

template <class Machine>
void traceInstruction(std::ostream& out, const char* who, uint64_t cycle, const Machine& m,
                      const M6502& cpu) {
  char line[96];
  std::snprintf(line, sizeof line, "%-4s %10llu %04X %02X  A=%02X X=%02X Y=%02X S=%02X P=%02X\n", who,
                static_cast<unsigned long long>(cycle), cpu.pc, m.peek(cpu.pc), cpu.a, cpu.x, cpu.y,
                cpu.s, cpu.p);
  out << line;
}

}  // namespace

void Harness::traceStep() {
  struct Hook {
    Harness& h;
    void beforeC64() {
      const C64& c = h.pair_->c64;
      if (h.traceWhat_.c64Instructions && c.cpu.atFetch())
        traceInstruction(*h.trace_, "C64", c.cycles(), c, c.cpu);
    }
    void beforeDrive() {
      const Drive1541& d = h.pair_->drive;
      if (h.traceWhat_.driveInstructions && d.cpu.atFetch())
        traceInstruction(*h.trace_, "1541", d.cycles(), d, d.cpu);
    }
  } hook{*this};
  pair_->stepHooked(hook);
  if (traceWhat_.lines) {
    const SerialBus& bus = pair_->bus;
    if (bus.atnLow() != lastAtn_ || bus.clkLow() != lastClk_ || bus.dataLow() != lastData_) {
      lastAtn_ = bus.atnLow();
      lastClk_ = bus.clkLow();
      lastData_ = bus.dataLow();
      char line[80];
      std::snprintf(line, sizeof line, "LINE %10llu ATN=%s CLK=%s DATA=%s\n",
                    static_cast<unsigned long long>(pair_->c64.cycles()), lastAtn_ ? "low" : "high",
                    lastClk_ ? "low" : "high", lastData_ ? "low" : "high");
      *trace_ << line;
    }
  }
}

}  // namespace pw::emu
