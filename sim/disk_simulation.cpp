#include "sim/disk_simulation.h"

#include <algorithm>
#include <array>
#include <set>

#include "disk/d64_geometry.h"
#include "disk/image_info.h"
#include "emu/disk/gcr_disk.h"
#include "emu/harness/harness.h"
#include "loader/carried_builds.h"
#include "loader/pages.h"
#include "loader/relocate.h"

namespace pw::sim {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop: booted
constexpr std::uint64_t kBootCycles = 5'000'000;
constexpr unsigned kInstallerPage = 0x0900;
constexpr std::uint64_t kInstallCycles = 20'000'000;
// After the installation the drive program starts up (motor, the first read
// that tells it the disk's interleave); a demo spends this time on its intro.
constexpr std::uint64_t kStartUpCycles = 3'000'000;

// The resident loader's jump table.
constexpr unsigned kLoadAndStop = 0;
constexpr unsigned kLoadMotorOn = 6;

// What the simulated demo keeps in the stack page, below any stack in use:
// the demo conditions' handlers and the loop the C64 waits in between loads
// ($0100-$019F), the record handed to the loader, and the routine that gives
// the machine back to the KERNAL for an installation.
constexpr std::uint16_t kDemoCode = 0x0100;
constexpr std::uint16_t kRecord = 0x01A0;
constexpr std::uint16_t kSetupRoutine = 0x01A8;
constexpr std::uint16_t kVectors = 0xFFFA;  // NMI, reset, IRQ in RAM with the ROMs out
static_assert(kDemoCode + emu::kDemoCodeSize <= kRecord);

// After a failed load: time for the drive to reach its next sector (a
// revolution and a track step) and find that the C64 gave the load up.
constexpr std::uint64_t kAfterErrorCycles = 1'000'000;

// Load bound: the drive's start-up and a revolution per block with room to spare.
std::uint64_t loadLimit(int blocks) { return 4'000'000 + static_cast<std::uint64_t>(blocks + 1) * 500'000; }

struct Range {
  unsigned from, to;  // [from, to)
  [[nodiscard]] bool overlaps(unsigned a, unsigned b) const { return a < to && from < b; }
};

// The data bytes of a file as its sector chain holds them (the load address
// cut off), at most `blocks` sectors; the tracks it touches.
struct ChainData {
  Bytes data;
  std::vector<int> tracks;
};

ChainData chainData(const DiskImage& image, int track, int sector, int blocks) {
  ChainData out;
  std::set<int> tracks;
  Bytes all;
  for (int n = 0; n < blocks && track >= 1 && track <= kTrackCount; ++n) {
    if (sector < 0 || sector >= sectorsPerTrack(track)) break;
    tracks.insert(track);
    const auto s = image.sector(track, sector);
    if (s[0] == 0) {
      const int last = std::max<int>(s[1], 1);
      all.insert(all.end(), s.begin() + 2, s.begin() + last + 1);
      break;
    }
    all.insert(all.end(), s.begin() + 2, s.end());
    track = s[0];
    sector = s[1];
  }
  if (all.size() >= 2) out.data.assign(all.begin() + 2, all.end());
  out.tracks.assign(tracks.begin(), tracks.end());
  return out;
}

// A read error named by an error byte, as the emulated surface can show it.
std::optional<emu::GcrDisk::Damage> damageFor(std::uint8_t code) {
  switch (code) {
    case 0x02: case 0x03: return emu::GcrDisk::Damage::NoHeader;      // 20, 21
    case 0x04: return emu::GcrDisk::Damage::NoDataBlock;              // 22
    case 0x05: return emu::GcrDisk::Damage::DataChecksum;             // 23
    case 0x09: return emu::GcrDisk::Damage::HeaderChecksum;           // 27
    default: return std::nullopt;  // no error, or one that reads fine for our loader
  }
}

class DemoRun {
 public:
  DemoRun(emu::Drive1541::Model model, const emu::DemoConditions& demo) : h_(model), demo_(demo) {
    demo_.codeAddress = kDemoCode;
  }

  bool boot() { return h_.ready() && h_.runUntilC64Pc(kBasicMain, kBootCycles); }
  emu::Harness& h() { return h_; }

  // The installer called as from BASIC (the demo's NMIs and raster interrupt
  // stopped, ROMs in, the KERNAL's vectors at $0314, which a loader at $0300
  // overwrites, and its timer interrupt), then the demo conditions: ROMs
  // out, CIA 1 interrupts off, the raster interrupt, sprites and NMIs asked
  // for, the screen on with fine scroll 3, VIC bank 0 with DATA held low as
  // the installer leaves it.
  bool install(const Bytes& installer, const Bytes& loader, std::uint64_t wait) {
    const Bytes basicAgain = {
        0x78,                          // sei
        0xA9, 0x7F, 0x8D, 0x0D, 0xDD,  // CIA 2's NMIs off
        0xAD, 0x0D, 0xDD,              // and acknowledged
        0xA9, 0x00, 0x8D, 0x1A, 0xD0,  // raster interrupt off
        0x8D, 0x15, 0xD0,              // sprites off
        0xA9, 0xFF, 0x8D, 0x19, 0xD0,  // and acknowledged
        0xA9, 0x37, 0x85, 0x01,        // ROMs in
        0x20, 0x8A, 0xFF,              // jsr RESTOR: the KERNAL's vectors
        0xA9, 0x81, 0x8D, 0x0D, 0xDC,  // the KERNAL's timer interrupt
        0x58,                          // cli
        0x60,                          // rts
    };
    h_.loadAt(kSetupRoutine, basicAgain);
    (void)h_.call(kSetupRoutine, 0, 0, 0, 1000);
    if (!h_.loadProgram(installer)) return false;
    const auto r = h_.call(kInstallerPage, 0, 0, 0, kInstallCycles);
    if (!r.returned || (r.p & 1)) return false;
    if (!h_.loadProgram(loader)) return false;
    h_.setDemoConditions(demo_);
    h_.c64().pokeIo(0xDD00, 0x23);
    h_.run(kStartUpCycles + wait);
    return true;
  }

  emu::CallResult load(unsigned loaderPage, unsigned entry, const std::array<std::uint8_t, 5>& record, int blocks) {
    h_.loadAt(kRecord, record);
    return h_.call(static_cast<std::uint16_t>(loaderPage + entry), kRecord & 0xFF, 0, kRecord >> 8, loadLimit(blocks));
  }

 private:
  emu::Harness h_;
  emu::DemoConditions demo_;
};

// The places a loaded file must leave alone: the processor port, the stack
// page (stack and the demo's helpers), the loader with its sector buffer (the
// page below it) and the hardware vectors.
std::vector<Range> reserved(unsigned loaderPage, std::size_t loaderFileSize) {
  return {{0x0000, 0x0002},
          {0x0100, 0x0200},
          {loaderPage - 0x100, static_cast<unsigned>(loaderPage + loaderFileSize - 2)},
          {kVectors, 0x10000}};
}

bool fits(unsigned at, std::size_t bytes, const std::vector<Range>& keep) {
  const unsigned end = at + static_cast<unsigned>(bytes);
  if (end > 0x10000) return false;
  return std::none_of(keep.begin(), keep.end(), [&](const Range& r) { return r.overlaps(at, end); });
}

// The lowest address from $0200 where the file fits (the end of a reserved
// range, or $0200 itself); nothing when it fits nowhere.
std::optional<unsigned> freeDestination(std::size_t bytes, const std::vector<Range>& keep) {
  std::vector<unsigned> candidates = {0x0200};
  for (const Range& r : keep) candidates.push_back(r.to);
  std::sort(candidates.begin(), candidates.end());
  for (unsigned c : candidates)
    if (fits(c, bytes, keep)) return c;
  return std::nullopt;
}

}  // namespace

bool DiskSimulation::allEqual() const {
  return ok() && std::all_of(files.begin(), files.end(), [](const FileLoad& f) { return f.equal; });
}

std::uint64_t DiskSimulation::totalCycles() const {
  std::uint64_t sum = 0;
  for (const FileLoad& f : files) sum += f.cycles;
  return sum;
}

DiskSimulation simulateDisk(std::span<const std::uint8_t> bytes, const SimulateOptions& options) {
  DiskSimulation out;
  const ImageBytes read = imageFromBytes(bytes);
  if (!read.image) {
    out.error = read.error;
    return out;
  }
  const DiskInfo info = inspectDisk(*read.image, read.errorBytes);
  if (!info.hasLoaderTable || info.loaderTable.empty()) {
    out.error = "The disk has no loader table on track 18, sector 2.";
    return out;
  }
  const auto pairs = carriedLoaderPairs(options.transfer);
  if (!pairs) {
    out.error = "The loader builds are not carried by this program (an installation fault).";
    return out;
  }
  const Bytes installer = relocateToPage(pairs->installer, kInstallerPage).image;

  // The files as the chains hold them, and the loader page that leaves the
  // most of them where they belong (the first such page).
  std::vector<ChainData> chains;
  for (const LoaderTableEntry& e : info.loaderTable)
    chains.push_back(chainData(*read.image, e.start.track, e.start.sector, e.blocks));
  const std::size_t loaderSize = pairs->loader.first.size();
  unsigned loaderPage = 0;
  std::size_t fewestMoved = SIZE_MAX;
  for (unsigned page : loaderPages(loaderSize)) {
    const auto keep = reserved(page, loaderSize);
    std::size_t moved = 0;
    for (std::size_t i = 0; i < chains.size(); ++i)
      if (!fits(info.loaderTable[i].loadAddress, chains[i].data.size(), keep)) ++moved;
    if (moved < fewestMoved) {
      fewestMoved = moved;
      loaderPage = page;
    }
  }
  const Bytes loader = relocateToPage(pairs->loader, loaderPage).image;
  if (installer.empty() || loader.empty()) {
    out.error = "The loader could not be placed in C64 memory.";
    return out;
  }
  out.loaderPage = loaderPage;
  out.loaderEnd = static_cast<unsigned>(loaderPage + loaderSize - 2);
  const auto keep = reserved(loaderPage, loaderSize);

  // The surface, with the read errors the image's error bytes name.
  auto disk = emu::GcrDisk::fromD64(bytes, &out.error);
  if (!disk) return out;
  if (!read.errorBytes.empty()) {
    int index = 0;
    for (int t = 1; t <= kTrackCount; ++t)
      for (int s = 0; s < sectorsPerTrack(t); ++s, ++index)
        if (const auto damage = damageFor(read.errorBytes[static_cast<std::size_t>(index)])) disk->damage(t, s, *damage);
  }

  DemoRun run(options.drive, options.demo);
  if (!run.boot()) {
    out.error = "The emulated C64 did not start.";
    return out;
  }
  run.h().insertDisk(std::make_shared<emu::GcrDisk>(std::move(*disk)));
  if (!run.install(installer, loader, options.startDelay)) {
    out.error = "The loader's installation did not come back on the emulated C64.";
    return out;
  }

  for (std::size_t i = 0; i < info.loaderTable.size(); ++i) {
    const LoaderTableEntry& e = info.loaderTable[i];
    const ChainData& chain = chains[i];
    FileLoad f;
    f.file = e.file;
    f.blocks = e.blocks;
    f.track = e.start.track;
    f.sector = e.start.sector;
    f.tracks = chain.tracks;
    f.loadAddress = static_cast<std::uint16_t>(e.loadAddress);
    f.bytes = chain.data.size();
    unsigned destination = e.loadAddress;
    if (!fits(destination, f.bytes, keep)) {
      const auto free = freeDestination(f.bytes, keep);
      if (!free) {
        f.problem = "no free place in C64 memory for it";
        out.files.push_back(f);
        continue;
      }
      destination = *free;
      f.moved = true;
    }
    f.destination = static_cast<std::uint16_t>(destination);
    const bool last = i + 1 == info.loaderTable.size();
    const std::array<std::uint8_t, 5> record = {static_cast<std::uint8_t>(e.blocks),
                                                static_cast<std::uint8_t>(destination & 0xFF),
                                                static_cast<std::uint8_t>(destination >> 8),
                                                static_cast<std::uint8_t>(e.start.track),
                                                static_cast<std::uint8_t>(e.start.sector)};
    const auto r = run.load(loaderPage, last ? kLoadAndStop : kLoadMotorOn, record, e.blocks);
    f.cycles = r.cycles;
    f.returned = r.returned;
    f.loadError = r.returned && (r.p & 1);
    const unsigned end = r.a | (r.x << 8);
    if (!r.returned) {
      f.problem = "the load did not come back";
    } else if (f.loadError) {
      f.problem = "load error (a block failed its check)";
    } else if (run.h().c64Ram(f.destination, f.bytes) != chain.data) {
      f.problem = "the bytes in memory differ from the file";
    } else if (end != ((destination + f.bytes) & 0xFFFF)) {
      f.problem = "the end address differs from the file's end";
    } else {
      f.equal = true;
    }
    out.files.push_back(f);
    if (run.h().c64().cpu.jammed()) {
      out.error = "The emulated C64 stopped (a processor jam) during a load.";
      return out;
    }
    // After a failed load the drive program ends once it finds DATA released
    // before its next sector (it resets the drive); the demo leaves the lines
    // alone for a while, then installs it anew. A drive that does not answer
    // then leaves the files after this one unloaded.
    if (!f.equal && !last) {
      run.h().run(kAfterErrorCycles);
      if (run.install(installer, loader, 0)) continue;
      for (std::size_t k = i + 1; k < info.loaderTable.size(); ++k) {
        FileLoad rest;
        const LoaderTableEntry& later = info.loaderTable[k];
        rest.file = later.file;
        rest.blocks = later.blocks;
        rest.track = later.start.track;
        rest.sector = later.start.sector;
        rest.tracks = chains[k].tracks;
        rest.loadAddress = rest.destination = static_cast<std::uint16_t>(later.loadAddress);
        rest.bytes = chains[k].data.size();
        rest.problem = "not loaded: the loader's installation did not come back after the failed load";
        out.files.push_back(rest);
      }
      break;
    }
  }
  return out;
}

}  // namespace pw::sim
