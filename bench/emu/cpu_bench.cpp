// Speed of the 6502 core alone: runs Klaus Dormann's functional test (a mix of every
// documented instruction) on a plain 64 KiB RAM bus and prints emulated cycles per second
// and the multiple of a real 1 MHz 6502 (and of the PAL C64's 985248 Hz).
//
// Three shapes are timed: the CPU and its bus as locals (registers stay in host registers),
// the CPU as a member of a machine that is its own bus with tick() inlined into the loop
// (what the C64 and 1541 classes do), and the same with a function call per cycle (the
// cost of a machine step that does not inline).
//
// Usage: cpu_bench [path to 6502_functional_test.bin] [runs]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "emu/cpu/m6502.h"

#if defined(_MSC_VER)
#define PW_BENCH_NOINLINE __declspec(noinline)
#elif defined(__GNUC__)
#define PW_BENCH_NOINLINE __attribute__((noinline))
#else
#define PW_BENCH_NOINLINE
#endif

namespace {

constexpr uint16_t kStartAddress = 0x0400;
constexpr uint16_t kSuccessAddress = 0x3469;
constexpr double kDriveClockHz = 1'000'000.0;
constexpr double kPalC64ClockHz = 985'248.0;

struct FlatBus {
  uint8_t ram[0x10000];
  uint8_t read(uint16_t addr) { return ram[addr]; }
  void write(uint16_t addr, uint8_t value) { ram[addr] = value; }
};

// The shape a machine has: the CPU is a member and the machine itself is the bus, so the
// CPU's registers live in memory across ticks (what the C64 and 1541 classes see).
struct MachineLike {
  pw::emu::M6502 cpu;
  uint8_t ram[0x10000];
  uint8_t read(uint16_t addr) { return ram[addr]; }
  void write(uint16_t addr, uint8_t value) { ram[addr] = value; }
  PW_M6502_INLINE void step() { cpu.tick(*this); }
  PW_BENCH_NOINLINE void stepCalled() { cpu.tick(*this); }
};

struct RunResult {
  uint64_t cycles = 0;
  uint16_t endPc = 0;
};

// One run of the suite: ticks until the PC loops on itself. The loop check runs once per
// instruction, as a machine's trap check would.
RunResult runSuite(const std::vector<uint8_t>& image, FlatBus& bus) {
  std::copy(image.begin(), image.end(), bus.ram);
  pw::emu::M6502 cpu;
  cpu.jumpTo(kStartAddress);
  uint32_t lastFetch = 0x10000;
  for (;;) {
    cpu.tick(bus);
    if (!cpu.atFetch()) continue;
    if (cpu.pc == lastFetch || cpu.jammed()) break;
    lastFetch = cpu.pc;
  }
  return {cpu.cycles(), cpu.pc};
}

template <bool kCallPerCycle>
RunResult runSuiteAsMember(const std::vector<uint8_t>& image, MachineLike& m) {
  std::copy(image.begin(), image.end(), m.ram);
  m.cpu = pw::emu::M6502{};
  m.cpu.jumpTo(kStartAddress);
  uint32_t lastFetch = 0x10000;
  for (;;) {
    if constexpr (kCallPerCycle)
      m.stepCalled();
    else
      m.step();
    if (!m.cpu.atFetch()) continue;
    if (m.cpu.pc == lastFetch || m.cpu.jammed()) break;
    lastFetch = m.cpu.pc;
  }
  return {m.cpu.cycles(), m.cpu.pc};
}

struct Figures {
  double rate = 0;
  double best = 0;
  bool ok = true;
};

template <class Run>
Figures measure(const char* label, int runs, Run run) {
  Figures f;
  uint64_t totalCycles = 0;
  double totalSeconds = 0;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const RunResult result = run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.endPc != kSuccessAddress) {
      std::fprintf(stderr, "cpu_bench: the suite stopped at $%04X, not $%04X\n", result.endPc, kSuccessAddress);
      f.ok = false;
      return f;
    }
    totalCycles += result.cycles;
    totalSeconds += seconds;
    const double rate = static_cast<double>(result.cycles) / seconds;
    if (rate > f.best) f.best = rate;
    if (i == 0) std::printf("%s: %llu cycles per run\n", label, static_cast<unsigned long long>(result.cycles));
  }
  f.rate = static_cast<double>(totalCycles) / totalSeconds;
  std::printf("%s: %.1f million cycles/s (best run %.1f) = %.0fx a 1 MHz 6502 (1541), %.0fx a PAL C64\n", label,
              f.rate / 1e6, f.best / 1e6, f.rate / kDriveClockHz, f.rate / kPalC64ClockHz);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : PW_KLAUS_BIN;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (image.size() != 0x10000) {
    std::fprintf(stderr, "cpu_bench: cannot read the 64 KiB test image %s\n", path.c_str());
    return 1;
  }

  auto bus = std::make_unique<FlatBus>();
  const Figures local = measure("CPU and bus as locals", runs, [&] { return runSuite(image, *bus); });
  auto machine = std::make_unique<MachineLike>();
  const Figures member =
      measure("CPU as a machine member", runs, [&] { return runSuiteAsMember<false>(image, *machine); });
  const Figures called = measure("Machine member, one call per cycle", runs,
                                 [&] { return runSuiteAsMember<true>(image, *machine); });
  if (!local.ok || !member.ok || !called.ok) return 1;
  return 0;
}
