// Throughput of the deterministic loader, with the timed and with the paced
// transfer, on the emulated C64 + 1541 / 1571 (the
// 1571 with its fast clock for the reads), the screen on and a raster
// interrupt running:
//   (a) a 250-block file on tracks 1-12 (inside tracks 1-17, 21 sectors
//       each), at interleaves 1 to 12;
//   (b) a disk of six files, 5,000 and 5 x 30,000 bytes, from track 1 to track
//       32, loaded one after the other with the motor kept on, per speed zone
//       and overall;
//   (c) the same with eight sprites on every raster line: the demo
//       conditions' eight sprites, and whenever a sprite's DMA has ended
//       (cycle 20 of a line, after its 21 rows) its Y register is set to the
//       current line, so the check of cycle 55 starts it again at once and
//       the VIC takes its cycles on every line of the frame (the bench does
//       this from outside, so no multiplexing interrupt adds to the raster
//       interrupt's share).
// Prints file data bytes per second of emulated PAL time (1 kB = 1000 bytes),
// the time per sector in sector slots of its track (200 ms / sectors of the
// track: 3.00 means a sector every third header), where the drive spends its
// time (phase marks of the drive program, sampled every C64 cycle), and how
// long the drive, ready for a group, waits for the C64 to start it (groups
// 2-32 of each sector: the slack that work placed between groups could use;
// 400 cycles or more means the group lost its raster slot).
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "disk/d64_geometry.h"
#include "loader_session.h"

namespace {

using pw::loadertest::Bytes;
using pw::test::DiskMaker;
using pw::loadertest::LoaderSession;
using Model = pw::emu::Drive1541::Model;

constexpr double kPalHz = 985248.0;
constexpr std::uint16_t kDestination = 0x0740;  // just above the loader at $0300
constexpr std::uint16_t kHelper = 0xFF50;
constexpr std::uint64_t kLimit = 200'000'000;
// The protocol's own bounds per sector: 32 groups, each started on a raster
// line whose low three bits are 3 (8 lines of 63 cycles); the data block's
// 325 GCR bytes at 26 us; a sector slot of a 21-sector track (200 ms / 21).
constexpr double kTransferMs = 32 * 8 * 63 / kPalHz * 1000.0;
constexpr double kReadMs = 325 * 26 / 1000.0;
constexpr double kSlotMs = 200.0 / 21.0;
// The paced transfer's floor: every bit pair is asked for by a change of ATN
// and read 17 cycles after it (the drive answers within 13 of its cycles), the
// next change follows the read (4 cycles): 21 cycles a pair, four pairs a
// byte, 256 bytes, and the 25 bad lines of a frame with the screen on take 40
// of its 19,656 cycles each.
constexpr double kPacedPairCycles = 17 + 4;
constexpr double kBadLineShare = 25.0 * 40.0 / (312.0 * 63.0);
constexpr double kPacedFloorMs = 256 * 4 * kPacedPairCycles / (1.0 - kBadLineShare) / kPalHz * 1000.0;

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

constexpr int kZones = 4;  // speed zone 3 (tracks 1-17) down to 0 (tracks 31-35)
const char* const kZoneNames[kZones] = {"31-35", "25-30", "18-24", "1-17"};
constexpr int kZoneFirstTrack[kZones] = {31, 25, 18, 1};

struct Run {
  bool ok = false;
  std::string fault;  // why the loads stopped: "carry set, A = $23", "wrong data", ...
  std::uint64_t cycles = 0;
  std::uint64_t phase[kPhases] = {};
  std::array<std::uint64_t, kZones> zoneCycles{};  // by the track under the head
  std::vector<unsigned> groupWaits;                 // C64 cycles, groups 2-32 of each sector
  std::uint64_t spriteLines = 0;  // lines whose cycle 20 found all eight sprites' DMA on
};

// File data bytes and blocks per speed zone of one file, by its chain of
// links on the disk (the first block's load address not counted).
struct ZoneBytes {
  std::array<std::uint64_t, kZones> bytes{}, blocks{};
};

ZoneBytes zoneBytes(const Bytes& image, int track, int sector) {
  ZoneBytes z;
  bool first = true;
  for (int guard = 0; track != 0 && guard < pw::kSectorCount; ++guard) {
    if (!pw::isValidSector(track, sector)) break;
    const auto at = static_cast<std::size_t>(pw::sectorOffset(track, sector));
    const int nextTrack = image.at(at), nextSector = image.at(at + 1);
    std::uint64_t bytes = nextTrack != 0 ? 254 : static_cast<std::uint64_t>(std::max(0, nextSector - 1));
    if (first) bytes -= std::min<std::uint64_t>(bytes, 2);
    first = false;
    const int zone = pw::speedZone(track);
    z.bytes[static_cast<std::size_t>(zone)] += bytes;
    ++z.blocks[static_cast<std::size_t>(zone)];
    track = nextTrack;
    sector = nextSector;
  }
  return z;
}

class Bench {
 public:
  Bench(const Marks& marks, pw::Transfer transfer) : marks_(marks), transfer_(transfer) {}
  // Eight sprites on every line (see (c) above) from the next load on.
  void setSpritesEveryLine(bool on) { sprites_ = on; }
  [[nodiscard]] pw::Transfer transfer() const { return transfer_; }

  // The files of `maker` loaded one after the other (records from the info
  // block), each checked against its file; the motor stays on between them.
  Run loadAll(Model model, const DiskMaker& maker, std::size_t files, const std::string& interleave) {
    Run out;
    const auto disk = maker.build(interleave, pw::DirLoaderMode::WithoutDirLoader);
    if (disk.status != pw::BuildOutcome::Status::Built) return out;
    LoaderSession s(model, kHelper, transfer_);
    if (!s.booted() || !s.insert(disk.image)) return out;
    if (!s.install(0x0900).returned || !s.placeLoader(0x0300)) return out;
    // The demo conditions the loader promises to stand (a raster interrupt,
    // the screen on at fine scroll 3), with eight sprites for (c).
    pw::emu::DemoConditions demo = s.promisedConditions();
    if (sprites_) demo.sprites = 0xFF;
    s.enterDemo(demo);
    // The drive finishes its start-up (it learns the interleave from the disk)
    // before the timed loads.
    s.harness().run(3'000'000);
    out.ok = true;
    for (std::size_t i = 0; i < files && out.ok; ++i) {
      const unsigned entry = i + 1 < files ? pw::loadertest::kLoadMotorOn : pw::loadertest::kStartLoad;
      out.ok = loadOne(s, pw::loadertest::recordFromInfoBlock(disk.image, static_cast<int>(i)), entry, out);
      const Bytes& f = maker.file(i);
      if (out.ok && s.ram(kDestination, f.size() - 2) != Bytes(f.begin() + 2, f.end())) {
        out.ok = false;
        out.fault = "wrong data with carry clear";
      }
    }
    return out;
  }

 private:
  // One load through the loader's entry, stepped in lock-step with the
  // drive's PC and head sampled every C64 cycle. False when it fails.
  bool loadOne(LoaderSession& s, const Bytes& record, unsigned entry, Run& out) {
    auto& h = s.harness();
    auto& cpu = h.c64().cpu;
    h.loadAt(s.recordAddress(), record);
    if (!h.runUntilC64Pc(cpu.pc, 10)) {}
    const std::uint8_t stack = cpu.s;
    const auto ret = static_cast<std::uint16_t>(pw::emu::Harness::kReturnAddress - 1);
    h.c64().pokeRam(static_cast<std::uint16_t>(0x0100 | cpu.s--), static_cast<std::uint8_t>(ret >> 8));
    h.c64().pokeRam(static_cast<std::uint16_t>(0x0100 | cpu.s--), static_cast<std::uint8_t>(ret));
    cpu.a = s.recordAddress() & 0xFF;
    cpu.y = s.recordAddress() >> 8;
    cpu.jumpTo(static_cast<std::uint16_t>(s.loaderPage() + entry));
    Phase last = kCommand;
    // The wait loop is `bit $1800 / bne`: 5 bytes; the PC shows the byte after
    // it for a cycle of each taken branch, so a run ends past that byte.
    bool firstGroup = false;
    unsigned waitRun = 0;
    int zone = 3;
    const std::uint64_t start = out.cycles;
    for (; out.cycles - start < kLimit; ++out.cycles) {
      if (cpu.atFetch() && cpu.pc == pw::emu::Harness::kReturnAddress && cpu.s == stack) break;
      h.pair().step();
      if (sprites_) retriggerSprites(h.c64(), out);
      const unsigned dpc = h.drive().cpu.pc;
      last = ownPhase(marks_, dpc, last);
      ++out.phase[last];
      const int z = pw::speedZone(h.drive().mechanism.track());
      if (z >= 0) zone = z;
      ++out.zoneCycles[static_cast<std::size_t>(zone)];
      if (last == kSplit || last == kRead) firstGroup = true;
      if (dpc >= marks_.groupWait && dpc <= marks_.groupWait + 5) {
        ++waitRun;
      } else if (waitRun) {
        if (!firstGroup) out.groupWaits.push_back(waitRun);
        firstGroup = false;
        waitRun = 0;
      }
    }
    if (out.cycles - start >= kLimit) {
      out.fault = "no return";
      return false;
    }
    if (cpu.p & 1) {
      char text[40];
      std::snprintf(text, sizeof text, "carry set, A = $%02X", cpu.a);
      out.fault = text;
      return false;
    }
    return true;
  }

  // Every sprite whose DMA has ended starts again on this line.
  static void retriggerSprites(pw::emu::C64& c64, Run& out) {
    const auto& vic = c64.vic;
    if (vic.cycle() != 20) return;
    const std::uint8_t off = static_cast<std::uint8_t>(~vic.spriteDma());
    if (off == 0) {
      ++out.spriteLines;
      return;
    }
    const auto line = static_cast<std::uint8_t>(vic.line() & 0xFF);
    for (std::uint16_t n = 0; n < 8; ++n)
      if (off & (1u << n)) c64.pokeIo(static_cast<std::uint16_t>(0xD001 + 2 * n), line);
  }

  Marks marks_;
  pw::Transfer transfer_;
  bool sprites_ = false;
};

const char* modelName(Model m) { return m == Model::D1541 ? "1541" : "1571"; }

void printPhases(const Run& r) {
  for (int p = 0; p < kPhases; ++p)
    std::printf(" %12.1f%%", r.cycles ? 100.0 * static_cast<double>(r.phase[p]) / static_cast<double>(r.cycles) : 0.0);
  std::vector<unsigned> w = r.groupWaits;
  std::sort(w.begin(), w.end());
  const auto lost = std::count_if(w.begin(), w.end(), [](unsigned c) { return c >= 400; });
  if (w.empty()) w.push_back(0);
  std::printf(" | %15u %4u %7u %9.1f%%", w.front(), w[w.size() / 20], w[w.size() / 2],
              100.0 * static_cast<double>(lost) / static_cast<double>(w.size()));
}

void printPhaseHeader(const char* first) {
  std::printf("%s |", first);
  for (const char* p : kPhaseNames) std::printf(" %13s", p);
  std::printf(" | group wait: min  5%%  median  slot lost\n");
}

// (a) one 250-block file on tracks 1-12, interleaves 1 to 12.
void benchSingleFile(Bench& bench) {
  constexpr int kBlocks = 250;
  constexpr std::size_t kFileBytes = kBlocks * 254;
  std::printf("(a) %d blocks (%zu data bytes) to $%04X on tracks 1-12, screen on, raster IRQ each frame\n",
              kBlocks, kFileBytes - 2, kDestination);
  if (bench.transfer() == pw::Transfer::Timed)
    std::printf("Protocol bounds per sector: transfer %.2f ms (32 groups x 8 raster lines), data block %.2f ms,\n"
                "sector slot %.2f ms; read + transfer in 3 slots = %.2f ms -> at most %.2f kB/s on tracks 1-17\n\n",
                kTransferMs, kReadMs, kSlotMs, 3 * kSlotMs, 254.0 / (3 * kSlotMs));
  else
    std::printf("Bounds per sector: data block %.2f ms, sector slot %.2f ms; a sector every 3 slots gives at most\n"
                "%.2f kB/s on tracks 1-17. The paced transfer alone takes %.2f ms or more (4 pairs a byte at %.0f\n"
                "cycles, bad lines on): read + transfer %.2f ms > 3 slots; 4 slots (%.2f ms) give at most %.2f kB/s\n\n",
                kReadMs, kSlotMs, 254.0 / (3 * kSlotMs), kPacedFloorMs, kPacedPairCycles, kReadMs + kPacedFloorMs,
                4 * kSlotMs, 254.0 / (4 * kSlotMs));
  char head[128];
  std::snprintf(head, sizeof head, "%-5s %3s %9s %8s %10s %7s %6s", "drive", "IL", "cycles", "seconds", "kB/s",
                "ms/sec", "slots");
  printPhaseHeader(head);
  for (Model model : {Model::D1541, Model::D1571}) {
    double best = 0;
    int bestIl = 0;
    for (int il = 1; il <= 12; ++il) {
      DiskMaker maker;
      maker.add("BIG.PRG", kFileBytes, kDestination, 1);
      const Run r = bench.loadAll(model, maker, 1, std::to_string(il));
      const double seconds = static_cast<double>(r.cycles) / kPalHz;
      const double kbs = r.ok ? static_cast<double>(kFileBytes - 2) / seconds / 1000.0 : 0.0;
      if (kbs > best) { best = kbs; bestIl = il; }
      std::printf("%-5s %3d %9llu %8.3f %10.3f %7.2f %6.2f |", modelName(model), il,
                  static_cast<unsigned long long>(r.cycles), seconds, kbs, seconds * 1000.0 / kBlocks,
                  seconds * 1000.0 / kBlocks / kSlotMs);
      printPhases(r);
      std::printf("%s\n", r.ok ? "" : ("  LOAD FAILED: " + r.fault).c_str());
    }
    std::printf("best %s: %.3f kB/s at interleave %d (target 8.000 on the 1541: ratio %.3f)\n\n",
                modelName(model), best, bestIl, best / 8.0);
  }
}

// (b) six files from track 1 to track 32, per speed zone and overall.
void benchSixFiles(Bench& bench, bool sprites) {
  const std::size_t sizes[] = {5000, 30000, 30000, 30000, 30000, 30000};
  constexpr const char* kInterleave = "10";
  bench.setSpritesEveryLine(sprites);
  std::printf("(%s) six files of 5,000 and 5 x 30,000 bytes (tracks 1-32), interleave %s, loaded in a row with\n"
              "the motor on, screen on, raster IRQ each frame%s; per speed zone by the track under the head\n",
              sprites ? "c" : "b", kInterleave, sprites ? ", eight sprites on every line" : "");
  std::printf("(slots: ms per sector in sector slots of the zone, 200 ms / sectors of its tracks; target\n"
              "for the C64-paced transfer: %s)\n\n",
              sprites ? "6.0 kB/s overall" : "7.5 kB/s overall and no zone below 7.0");
  char head[128];
  std::snprintf(head, sizeof head, "%-5s %-7s %7s %9s %8s %10s %7s %6s", "drive", "tracks", "blocks", "cycles",
                "seconds", "kB/s", "ms/sec", "slots");
  for (Model model : {Model::D1541, Model::D1571}) {
    DiskMaker maker;
    for (std::size_t i = 0; i < std::size(sizes); ++i)
      maker.add("FILE" + std::to_string(i) + ".PRG", sizes[i], kDestination, static_cast<unsigned>(i + 7));
    const auto disk = maker.build(kInterleave, pw::DirLoaderMode::WithoutDirLoader);
    ZoneBytes all;
    for (std::size_t i = 0; i < std::size(sizes) && disk.status == pw::BuildOutcome::Status::Built; ++i) {
      const Bytes rec = pw::loadertest::recordFromInfoBlock(disk.image, static_cast<int>(i));
      const ZoneBytes z = zoneBytes(disk.image, rec[3], rec[4]);
      for (int k = 0; k < kZones; ++k) {
        all.bytes[static_cast<std::size_t>(k)] += z.bytes[static_cast<std::size_t>(k)];
        all.blocks[static_cast<std::size_t>(k)] += z.blocks[static_cast<std::size_t>(k)];
      }
    }
    const Run r = bench.loadAll(model, maker, std::size(sizes), kInterleave);
    printPhaseHeader(head);
    std::uint64_t bytes = 0, blocks = 0;
    double worst = 1e9;
    for (int k = kZones - 1; k >= 0; --k) {
      const auto zi = static_cast<std::size_t>(k);
      bytes += all.bytes[zi];
      blocks += all.blocks[zi];
      const double seconds = static_cast<double>(r.zoneCycles[zi]) / kPalHz;
      const double kbs = r.ok && seconds > 0 ? static_cast<double>(all.bytes[zi]) / seconds / 1000.0 : 0.0;
      if (all.blocks[zi] && kbs < worst) worst = kbs;
      const double msPerSector = all.blocks[zi] ? seconds * 1000.0 / static_cast<double>(all.blocks[zi]) : 0.0;
      const double slot = 200.0 / pw::sectorsPerTrack(kZoneFirstTrack[zi]);
      std::printf("%-5s %-7s %7llu %9llu %8.3f %10.3f %7.2f %6.2f |\n", modelName(model), kZoneNames[zi],
                  static_cast<unsigned long long>(all.blocks[zi]), static_cast<unsigned long long>(r.zoneCycles[zi]),
                  seconds, kbs, msPerSector, msPerSector / slot);
    }
    const double seconds = static_cast<double>(r.cycles) / kPalHz;
    const double kbs = r.ok ? static_cast<double>(bytes) / seconds / 1000.0 : 0.0;
    std::printf("%-5s %-7s %7llu %9llu %8.3f %10.3f %7.2f %6s |", modelName(model), "all",
                static_cast<unsigned long long>(blocks), static_cast<unsigned long long>(r.cycles), seconds, kbs,
                blocks ? seconds * 1000.0 / static_cast<double>(blocks) : 0.0, "");
    printPhases(r);
    std::printf("%s\n", r.ok ? "" : ("  LOAD FAILED: " + r.fault).c_str());
    if (blocks) {
      std::printf("%s per sector:", modelName(model));
      for (int p = 0; p < kPhases; ++p)
        std::printf(" %s %.2f ms;", kPhaseNames[p],
                    static_cast<double>(r.phase[p]) / kPalHz * 1000.0 / static_cast<double>(blocks));
      std::printf("\n");
    }
    if (sprites)
      std::printf("%s lines whose cycle 20 finds all eight sprites' DMA on: %.1f %% (the others start it again)\n", modelName(model),
                  100.0 * static_cast<double>(r.spriteLines) / (static_cast<double>(r.cycles) / 63.0));
    if (sprites)
      std::printf("%s overall %.3f kB/s (ratio to 6.0: %.3f)\n\n", modelName(model), kbs, kbs / 6.0);
    else
      std::printf("%s overall %.3f kB/s (ratio to 7.5: %.3f), slowest zone %.3f kB/s (ratio to 7.0: %.3f)\n\n",
                  modelName(model), kbs, kbs / 7.5, r.ok ? worst : 0.0, r.ok ? worst / 7.0 : 0.0);
  }
}

bool readMarks(const char* path, Marks& marks) {
  const auto labels = readLabels(path);
  const char* need[] = {"PHASE_HEADER", "PHASE_DATA",     "PHASE_SPLIT",
                        "PHASE_SEND",   "PHASE_SEND_END", "LOAD", "PHASE_GROUPWAIT"};
  for (const char* n : need)
    if (!labels.count(n)) {
      std::fprintf(stderr, "loader_bench: label %s missing in %s\n", n, path);
      return false;
    }
  marks = Marks{labels.at("PHASE_HEADER"), labels.at("PHASE_DATA"), labels.at("PHASE_SPLIT"),
                labels.at("PHASE_SEND"), labels.at("PHASE_SEND_END"), labels.at("LOAD"),
                labels.at("PHASE_GROUPWAIT")};
  return true;
}

}  // namespace

int main() {
  struct Build {
    const char* name;
    const char* labels;
    pw::Transfer transfer;
  };
  const Build builds[] = {{"timed transfer", PW_INSTALLER_LABELS, pw::Transfer::Timed},
                          {"paced transfer", PW_PACED_INSTALLER_LABELS, pw::Transfer::Paced}};
  for (const Build& b : builds) {
    Marks marks;
    if (!readMarks(b.labels, marks)) return 1;
    std::printf("==== Deterministic loader, %s; 1 kB = 1000 bytes\n\n", b.name);
    Bench bench(marks, b.transfer);
    benchSingleFile(bench);
    benchSixFiles(bench, false);
    benchSixFiles(bench, true);
  }
  return 0;
}
