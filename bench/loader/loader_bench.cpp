// Throughput of the deterministic loader: a 250-block file on tracks 1-12
// (inside tracks 1-17, 21 sectors each) loaded with the screen on and a
// raster interrupt running, at interleaves 1 to 12, on the 1541 and on the
// 1571 with its fast clock for the reads. Prints file data bytes per second
// of emulated PAL time, the time per sector against the protocol's bound, and
// where the drive spends its time (phase marks of the drive program, sampled
// every C64 cycle), and how long the drive, ready for a group, waits for the
// C64 to start it (groups 2-32 of each sector: the slack that work placed
// between groups could use; 400 cycles or more means the group lost its
// raster slot).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "loader_session.h"

namespace {

using pw::loadertest::Bytes;
using pw::loadertest::DiskMaker;
using pw::loadertest::LoaderSession;
using Model = pw::emu::Drive1541::Model;

constexpr double kPalHz = 985248.0;
constexpr int kBlocks = 250;
constexpr std::size_t kFileBytes = kBlocks * 254;
constexpr std::uint16_t kDestination = 0x0740;  // just above the loader at $0300
constexpr std::uint16_t kHelper = 0xFF50;
constexpr std::uint64_t kLimit = 60'000'000;
// The protocol's own bounds per sector: 32 groups, each started on a raster
// line whose low three bits are 3 (8 lines of 63 cycles); the data block's
// 325 GCR bytes at 26 us; a sector slot of a 21-sector track (200 ms / 21).
constexpr double kTransferMs = 32 * 8 * 63 / kPalHz * 1000.0;
constexpr double kReadMs = 325 * 26 / 1000.0;
constexpr double kSlotMs = 200.0 / 21.0;

std::map<std::string, unsigned> readLabels(const char* path) {
  std::map<std::string, unsigned> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string name, eq, value;
    if (ls >> name >> eq >> value && eq == "=" && value.size() > 1 && value[0] == '$')
      out[name] = static_cast<unsigned>(std::stoul(value.substr(1), nullptr, 16));
  }
  return out;
}

enum Phase { kCommand, kStep, kTrackSetup, kHeader, kRead, kSplit, kTransfer, kPhases };
const char* const kPhaseNames[kPhases] = {"command/motor", "seek+job", "track setup", "wait sector",
                                          "read", "split", "transfer"};

struct Marks {
  unsigned header, data, split, send, sendEnd, load, groupWait, residentEnd = 0x0200;
};

Phase ownPhase(const Marks& m, unsigned pc, Phase last) {
  if (pc >= 0xC000) return (last == kHeader || last == kRead) ? last : (last == kCommand || last == kStep ? kStep : last);
  if (pc >= 0x0146 && pc < m.residentEnd) return last == kTrackSetup || last == kTransfer ? last : (last == kCommand ? kCommand : kTransfer);
  if (pc >= m.load) return kCommand;
  if (pc >= m.sendEnd) return kTrackSetup;  // the scanner
  if (pc >= m.send) return kTransfer;
  if (pc >= m.split) return kSplit;
  if (pc >= m.data) return kRead;
  if (pc >= m.header) return kHeader;
  if (pc >= 0x0300) return kTrackSetup;
  return last;
}

struct Run {
  bool ok = false;
  std::uint64_t cycles = 0;
  std::uint64_t phase[kPhases] = {};
  std::vector<unsigned> groupWaits;  // C64 cycles, groups 2-32 of each sector
};

Run loadOnce(Model model, int interleave, const Marks& marks) {
  Run out;
  DiskMaker maker;
  maker.add("BIG.PRG", kFileBytes, kDestination, 1);
  const auto disk = maker.build(std::to_string(interleave), pw::DirLoaderMode::WithoutDirLoader);
  if (disk.status != pw::BuildOutcome::Status::Built) return out;
  LoaderSession s(model, kHelper);
  if (!s.booted() || !s.insert(disk.image)) return out;
  if (!s.install(0x0900).returned || !s.placeLoader(0x0300)) return out;
  s.enterDemo();
  auto& h = s.harness();
  // The drive finishes its start-up (it learns the interleave from the disk)
  // before the timed load.
  h.run(3'000'000);
  auto& cpu = h.c64().cpu;
  h.loadAt(s.recordAddress(), pw::loadertest::recordFromInfoBlock(disk.image, 0));
  // PROC2 as a JSR from the idle loop; stepped in lock-step, the drive's PC
  // sampled every C64 cycle.
  if (!h.runUntilC64Pc(cpu.pc, 10)) {}
  const std::uint8_t stack = cpu.s;
  const auto ret = static_cast<std::uint16_t>(pw::emu::Harness::kReturnAddress - 1);
  h.c64().pokeRam(static_cast<std::uint16_t>(0x0100 | cpu.s--), static_cast<std::uint8_t>(ret >> 8));
  h.c64().pokeRam(static_cast<std::uint16_t>(0x0100 | cpu.s--), static_cast<std::uint8_t>(ret));
  cpu.a = s.recordAddress() & 0xFF;
  cpu.y = s.recordAddress() >> 8;
  cpu.jumpTo(0x0300);
  Phase last = kCommand;
  // The wait loop is `bit $1800 / bne`: 5 bytes; the PC shows the byte after
  // it for a cycle of each taken branch, so a run ends past that byte.
  bool firstGroup = false;
  unsigned waitRun = 0;
  for (; out.cycles < kLimit; ++out.cycles) {
    if (cpu.atFetch() && cpu.pc == pw::emu::Harness::kReturnAddress && cpu.s == stack) break;
    h.pair().step();
    const unsigned dpc = h.drive().cpu.pc;
    last = ownPhase(marks, dpc, last);
    ++out.phase[last];
    if (last == kSplit) firstGroup = true;
    if (dpc >= marks.groupWait && dpc <= marks.groupWait + 5) {
      ++waitRun;
    } else if (waitRun) {
      if (!firstGroup) out.groupWaits.push_back(waitRun);
      firstGroup = false;
      waitRun = 0;
    }
  }
  const Bytes& f = maker.file(0);
  out.ok = out.cycles < kLimit && (cpu.p & 1) == 0 &&
           s.ram(kDestination, f.size() - 2) == Bytes(f.begin() + 2, f.end());
  return out;
}

}  // namespace

int main() {
  const auto labels = readLabels(PW_INSTALLER_LABELS);
  const char* need[] = {"PHASE_HEADER", "PHASE_DATA",     "PHASE_SPLIT",
                        "PHASE_SEND",   "PHASE_SEND_END", "LOAD", "PHASE_GROUPWAIT"};
  for (const char* n : need)
    if (!labels.count(n)) {
      std::fprintf(stderr, "loader_bench: label %s missing in %s\n", n, PW_INSTALLER_LABELS);
      return 1;
    }
  const Marks marks{labels.at("PHASE_HEADER"), labels.at("PHASE_DATA"), labels.at("PHASE_SPLIT"),
                    labels.at("PHASE_SEND"), labels.at("PHASE_SEND_END"), labels.at("LOAD"),
                    labels.at("PHASE_GROUPWAIT")};
  std::printf("Deterministic loader: %d blocks (%zu data bytes) to $%04X, screen on, raster IRQ each frame\n",
              kBlocks, kFileBytes - 2, kDestination);
  std::printf("Protocol bounds per sector: transfer %.2f ms (32 groups x 8 raster lines), data block %.2f ms,\n"
              "sector slot %.2f ms; read + transfer in 3 slots = %.2f ms -> at most %.2f kB/s on tracks 1-17\n\n",
              kTransferMs, kReadMs, kSlotMs, 3 * kSlotMs, 254.0 / (3 * kSlotMs));
  std::printf("%-5s %3s %9s %8s %10s %7s |", "drive", "IL", "cycles", "seconds", "kB/s", "ms/sec");
  for (const char* p : kPhaseNames) std::printf(" %13s", p);
  std::printf(" | group wait: min  5%%  median  slot lost\n");
  for (Model model : {Model::D1541, Model::D1571}) {
    double best = 0;
    int bestIl = 0;
    for (int il = 1; il <= 12; ++il) {
      const Run r = loadOnce(model, il, marks);
      const double seconds = static_cast<double>(r.cycles) / kPalHz;
      const double kbs = r.ok ? static_cast<double>(kFileBytes - 2) / seconds / 1000.0 : 0.0;
      if (kbs > best) { best = kbs; bestIl = il; }
      std::printf("%-5s %3d %9llu %8.3f %10.3f %7.2f |", model == Model::D1541 ? "1541" : "1571", il,
                  static_cast<unsigned long long>(r.cycles), seconds, kbs, seconds * 1000.0 / kBlocks);
      for (int p = 0; p < kPhases; ++p)
        std::printf(" %12.1f%%", r.cycles ? 100.0 * static_cast<double>(r.phase[p]) / static_cast<double>(r.cycles) : 0.0);
      std::vector<unsigned> w = r.groupWaits;
      std::sort(w.begin(), w.end());
      const auto lost = std::count_if(w.begin(), w.end(), [](unsigned c) { return c >= 400; });
      if (w.empty()) w.push_back(0);
      std::printf(" | %15u %4u %7u %9.1f%%", w.front(), w[w.size() / 20], w[w.size() / 2],
                  100.0 * static_cast<double>(lost) / static_cast<double>(w.size()));
      std::printf("%s\n", r.ok ? "" : "  LOAD FAILED");
    }
    std::printf("best %s: %.3f kB/s at interleave %d (target 8.000 on the 1541: ratio %.3f)\n\n",
                model == Model::D1541 ? "1541" : "1571", best, bestIl, best / 8.0);
  }
  return 0;
}
