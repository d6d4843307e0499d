// The drive part of both change-disk engines, run in the emulated 1541 by itself: put at
// $0600 as the GET_TO_RAM command leaves it and called from a small stand-in for the
// drive program's command loop, with disks taken out and put in at chosen moments. The
// tests watch what the C64 sees (the drive's CLK output), whether and when the part
// returns, and what it leaves behind ($01BA-$01FF, the disk ID the DOS expects).
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "changedisk_fixture.h"
#include "disk/d64_geometry.h"
#include "emu/harness/harness.h"
#include "loader_session.h"

namespace pw::changedisktest {
namespace {

constexpr std::uint64_t kSecond = 985'248;  // C64 cycles
constexpr std::uint64_t kBootCycles = 3'000'000;
constexpr std::uint16_t kBasicMain = 0xA480;
constexpr std::uint16_t kStub = 0x0500;
constexpr std::uint16_t kStubDone = kStub + 37;  // the JMP to itself after the call
constexpr std::uint16_t kSaved = 0x01BA;
constexpr std::size_t kSavedLength = 0x46;

// Kinds of disk in the tests; every one is a trackmo disk of our builder whose first file
// starts at 1/0.
enum class Disk {
  None,
  Right,           // the indicator file of the engine's text
  RightProtected,  // the same with the notch covered
  OtherSide,       // an indicator whose text differs in its first byte: another side
  Prefix,          // the text with its last byte changed: matches only in its first bytes
  Extended,        // the text followed by other bytes instead of its 0 byte
  Unreadable,      // the right indicator, but 1/0 cannot be read (data block checksum)
  NoHeader,        // the right indicator, but the header of 1/0 is gone
};

struct Disks {
  Bytes right, other, prefix, extended;  // images
};

Bytes sideImage(const Bytes& indicator, const std::string& id, unsigned seed) {
  DiskMaker m;
  m.add("indicator.prg", indicator);
  m.add("part1.prg", 3000, 0x2000, seed);
  m.add("part2.prg", 900, 0x4000, seed + 1);
  return m.trackmoImage("$0a", id);
}

std::array<std::uint8_t, 2> idOf(const Bytes& image) {
  const Bytes bam = sectorOf(image, kDirectoryTrack, 0);
  return {bam.at(0xA2), bam.at(0xA3)};
}

// The disks of one indicator file (its text from offset 2 on, its 0 byte last).
Disks disksFor(const Bytes& indicator) {
  Disks d;
  if (indicator.size() < 4) return d;
  Bytes other = indicator, prefix = indicator, extended = indicator;
  other.at(2) ^= 0x01;
  prefix.at(indicator.size() - 2) ^= 0x01;
  extended.back() = 'X';
  extended.insert(extended.end(), {'Y', 'Z', 0x00});
  d.right = sideImage(indicator, "R1", 1);
  d.other = sideImage(other, "O2", 3);
  d.prefix = sideImage(prefix, "P3", 5);
  d.extended = sideImage(extended, "E4", 7);
  return d;
}

std::shared_ptr<emu::GcrDisk> make(Disk kind, const Disks& d) {
  std::shared_ptr<emu::GcrDisk> g;
  switch (kind) {
    case Disk::None: return nullptr;
    case Disk::Right:
    case Disk::RightProtected:
    case Disk::Unreadable:
    case Disk::NoHeader: g = surface(d.right); break;
    case Disk::OtherSide: g = surface(d.other); break;
    case Disk::Prefix: g = surface(d.prefix); break;
    case Disk::Extended: g = surface(d.extended); break;
  }
  if (!g) return nullptr;
  if (kind == Disk::RightProtected) g->writeProtected = true;
  if (kind == Disk::Unreadable) g->damage(1, 0, emu::GcrDisk::Damage::DataChecksum);
  if (kind == Disk::NoHeader) g->damage(1, 0, emu::GcrDisk::Damage::NoHeader);
  return g;
}

// The bytes the drive program's start-up puts at SET18_2 (its marker routines), from the
// installer's $0900 build, in which the drive program's main part (MAINSTART on) starts at
// DRVMAIN; empty when the build or its label list lacks them.
Bytes markRoutines() {
  const auto source = loadertest::installerLabel("MARKSRC");
  const auto length = loadertest::installerLabel("MARKLEN");
  const auto main = loadertest::installerLabel("DRVMAIN");
  const auto mainStart = loadertest::installerLabel("MAINSTART");
  const Bytes installer = loadertest::installerAt(0x0900);
  if (!source || !length || !main || !mainStart || !loadertest::installerLabel("SET18_2") || *main < 0x0900 ||
      *source < *mainStart)
    return {};
  const std::size_t at = *main - 0x0900 + 2 + (*source - *mainStart);
  if (installer.size() < at + *length) return {};
  return Bytes(installer.begin() + static_cast<std::ptrdiff_t>(at),
               installer.begin() + static_cast<std::ptrdiff_t>(at + *length));
}

// The emulated pair with the drive part started in the drive.
class DrivePartBench {
 public:
  DrivePartBench(const Engine& engine, Disk first, const Disks& disks) : disks_(disks) {
    booted_ = h_.ready() && h_.runUntilC64Pc(kBasicMain, kBootCycles);
    put(first);
    h_.run(kSecond / 2);  // the DOS settles with the disk in
    start(engine);
  }

  [[nodiscard]] bool booted() const { return booted_ && running_; }
  emu::Harness& h() { return h_; }

  void put(Disk kind) {
    if (kind == Disk::None) h_.removeDisk();
    else h_.insertDisk(make(kind, disks_));
  }

  // Runs up to `cycles`; stops early when the part has returned to the stand-in.
  void run(std::uint64_t cycles) {
    constexpr std::uint64_t kChunk = 4000;
    for (std::uint64_t done = 0; done < cycles && !returned(); done += kChunk) {
      h_.run(kChunk);
      const bool clkLow = h_.pair().bus.driveClk;
      if (clkLow && !clkLowAt_ && startedAt_) clkLowAt_ = h_.c64Cycles();
      if (!clkLow && !startedAt_) startedAt_ = h_.c64Cycles();
      if (returned() && !returnedAt_) returnedAt_ = h_.c64Cycles();
    }
  }

  [[nodiscard]] bool returned() {
    const auto& cpu = h_.drive().cpu;
    return cpu.pc >= kStubDone && cpu.pc < kStubDone + 3;
  }
  // C64 cycles at which the drive released CLK (the part started), pulled it low again
  // (the right disk), and the part returned.
  [[nodiscard]] std::optional<std::uint64_t> startedAt() const { return startedAt_; }
  [[nodiscard]] std::optional<std::uint64_t> clkLowAt() const { return clkLowAt_; }
  [[nodiscard]] std::optional<std::uint64_t> returnedAt() const { return returnedAt_; }
  [[nodiscard]] std::uint64_t startCycle() const { return start_; }

  [[nodiscard]] Bytes savedArea() const { return h_.driveRam(kSaved, kSavedLength); }
  [[nodiscard]] static Bytes pattern() {
    Bytes p(kSavedLength);
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
    return p;
  }

 private:
  void start(const Engine& engine) {
    // The drive program's resident part lies in $01BA-$01FF: a pattern stands for it.
    const Bytes p = pattern();
    for (std::size_t i = 0; i < p.size(); ++i) drive().poke(static_cast<std::uint16_t>(kSaved + i), p[i]);
    const Bytes part = engine.drivePart();
    for (std::size_t i = 0; i < part.size(); ++i) drive().poke(static_cast<std::uint16_t>(0x0600 + i), part[i]);
    // The drive program's routines the part calls for the new disk's interleave, where its
    // start-up leaves them.
    const Bytes marks = markRoutines();
    if (marks.empty()) return;
    for (std::size_t i = 0; i < marks.size(); ++i)
      drive().poke(static_cast<std::uint16_t>(*loadertest::installerLabel("SET18_2") + i), marks[i]);
    // The stand-in for the drive program: its start-up (the serial port as it sets it, its
    // faster job loop, a seek to track 1, where the head then stands on a track as after
    // any load), CLK low (busy after the last byte of the GET_TO_RAM command) and the call
    // of the part, whose RTS ends at a JMP to itself.
    const Bytes stub = {
        0x78,                          // sei
        0xA9, 0x7A, 0x8D, 0x02, 0x18,  // lda #$7A / sta $1802
        0xA9, 0x10, 0x8D, 0x07, 0x1C,  // lda #$10 / sta $1C07
        0xA9, 0x01, 0x85, 0x0E,        // lda #1 / sta $0E      buffer 4: track 1
        0xA9, 0x00, 0x85, 0x0F,        //  lda #0 / sta $0F     sector 0
        0xA9, 0xB0, 0x85, 0x04,        // lda #$B0 / sta $04    seek
        0x58,                          // cli
        0xA5, 0x04, 0x30, 0xFC,        // lda $04 / bmi *-2
        0x78,                          // sei
        0xA9, 0x08, 0x8D, 0x00, 0x18,  // lda #$08 / sta $1800
        0x20, 0x00, 0x06,              // jsr $0600
        0x4C, kStubDone & 0xFF, kStubDone >> 8,  // jmp *
    };
    static_assert(kStubDone - kStub == 37, "the JMP to itself follows the JSR");
    for (std::size_t i = 0; i < stub.size(); ++i) drive().poke(static_cast<std::uint16_t>(kStub + i), stub[i]);
    for (int i = 0; i < 64 && !drive().cpu.atFetch(); ++i) h_.pair().step();
    drive().cpu.jumpTo(kStub);
    // The part's first instruction, with CLK low as the GET_TO_RAM command leaves it.
    running_ = h_.runUntilDrivePc(0x0600, 2 * kSecond) && h_.pair().bus.driveClk;
    start_ = h_.c64Cycles();
  }
  emu::Drive1541& drive() { return h_.drive(); }

  emu::Harness h_;
  const Disks& disks_;
  bool booted_ = false;
  bool running_ = false;
  std::uint64_t start_ = 0;
  std::optional<std::uint64_t> startedAt_, clkLowAt_, returnedAt_;
};


struct Step {
  double seconds;  // run this long (the part must not have returned by then) ...
  Disk put;        // ... then put this disk in (None: take the disk out)
};

struct Case {
  std::string name;
  const char* engine;
  const char* indicator;
  Disk first;
  std::vector<Step> steps;
  bool returns;           // within kFinalSeconds after the last step
  Disk expectedId = Disk::Right;  // the disk whose ID the DOS expects afterwards
};

constexpr double kFinalSeconds = 4.0;

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> cases() {
  using D = Disk;
  std::vector<Case> out;
  for (const char* engine : {"changedisk_wp.prg", "changedisk_sync.prg"}) {
    const std::string type = std::string(engine).find("wp") != std::string::npos ? "wp_" : "sync_";
    auto add = [&](const char* name, D first, std::vector<Step> steps, bool returns, D id = D::Right) {
      out.push_back({std::string(type).append(name), engine, "indicator.prg", first, std::move(steps), returns, id});
    };
    add("SameDiskOutAndIn", D::Right, {{0.5, D::None}, {0.5, D::Right}}, true);
    add("SwapWithoutPause", D::OtherSide, {{0.5, D::Right}}, true);
    add("NoDiskAtStart", D::None, {{1.0, D::Right}}, true);
    add("WrongDiskKeepsWaiting", D::OtherSide,
        {{0.5, D::None}, {0.5, D::OtherSide}, {3.0, D::None}, {0.5, D::Right}}, true);
    add("PrefixOnlyIsRefused", D::OtherSide, {{0.5, D::None}, {0.5, D::Prefix}, {3.0, D::None}, {0.5, D::Right}}, true);
    add("PrefixOnlyNeverReturns", D::OtherSide, {{0.5, D::None}, {0.5, D::Prefix}}, false);
    add("BytesAfterTheTextDoNotMatter", D::OtherSide, {{0.5, D::None}, {0.5, D::Extended}}, true, D::Extended);
    add("WriteProtectedDisks", D::RightProtected, {{0.5, D::None}, {0.5, D::RightProtected}}, true);
    add("UnreadableIndicatorThenRight", D::OtherSide,
        {{0.5, D::None}, {0.5, D::Unreadable}, {6.0, D::None}, {0.5, D::Right}}, true);
    add("MissingHeaderThenRight", D::OtherSide,
        {{0.5, D::None}, {0.5, D::NoHeader}, {6.0, D::None}, {0.5, D::Right}}, true);
  }
  // One byte of unique data: only sector byte 4 counts.
  out.push_back({"sync1_OneByteMatches", "changedisk_sync_1byte.prg", "indicator_1byte.prg", Disk::OtherSide,
                 {{0.5, Disk::None}, {0.5, Disk::Extended}}, true, Disk::Extended});
  out.push_back({"sync1_OtherFirstByteRefused", "changedisk_sync_1byte.prg", "indicator_1byte.prg", Disk::Right,
                 {{0.5, Disk::None}, {0.5, Disk::OtherSide}}, false});
  return out;
}

class DrivePart : public ::testing::TestWithParam<Case> {};

TEST_P(DrivePart, WaitsForTheRightDisk) {
  const Case& c = GetParam();
  const Engine engine = loadEngine(c.engine);
  ASSERT_TRUE(engine.ok()) << c.engine;
  const Disks disks = disksFor(builtFile(c.indicator));
  ASSERT_FALSE(disks.right.empty());
  DrivePartBench b(engine, c.first, disks);
  ASSERT_TRUE(b.booted());

  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    b.run(static_cast<std::uint64_t>(c.steps[i].seconds * kSecond));
    ASSERT_FALSE(b.returned()) << "returned before step " << i;
    ASSERT_FALSE(b.clkLowAt()) << "CLK pulled low before step " << i;
    b.put(c.steps[i].put);
  }
  ASSERT_TRUE(b.startedAt()) << "the drive never released CLK";
  EXPECT_LT(*b.startedAt() - b.startCycle(), kSecond / 100);  // at once (the save takes ~1000 cycles)

  b.run(static_cast<std::uint64_t>(kFinalSeconds * kSecond));
  if (!c.returns) {
    EXPECT_FALSE(b.returned());
    EXPECT_FALSE(b.clkLowAt()) << "CLK low: the C64 would take the disk as the right one";
    return;
  }
  ASSERT_TRUE(b.returned()) << "still waiting";
  ASSERT_TRUE(b.clkLowAt());
  // CLK low well before the return, so that a C64 busy in an interrupt still sees it before
  // the drive program's next ready releases it.
  EXPECT_GE(*b.returnedAt() - *b.clkLowAt(), kSecond / 5);
  EXPECT_EQ(b.savedArea(), DrivePartBench::pattern()) << "$01BA-$01FF not given back";
  const Bytes& expected = c.expectedId == Disk::Extended ? disks.extended : disks.right;
  const auto id = idOf(expected);
  const Bytes dosId = b.h().driveRam(0x12, 2);
  EXPECT_EQ(dosId, (Bytes{id[0], id[1]})) << "the DOS does not expect the new disk's ID";
}

INSTANTIATE_TEST_SUITE_P(Engines, DrivePart, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return info.param.name; });

// A disk whose indicator sector cannot be read: the part gives up after a few tries
// (no job of its buffer is pending any more) and waits for the next disk change; the
// write-protect type with its motor off.
TEST(DrivePart, GivesUpAnUnreadableIndicatorAndWaits) {
  for (const char* engineName : {"changedisk_wp.prg", "changedisk_sync.prg"}) {
    for (Disk bad : {Disk::Unreadable, Disk::NoHeader}) {
      SCOPED_TRACE(engineName);
      SCOPED_TRACE(bad == Disk::Unreadable ? "data checksum" : "no header");
      const Engine engine = loadEngine(engineName);
      ASSERT_TRUE(engine.ok());
      const Disks disks = disksFor(builtFile("indicator.prg"));
      DrivePartBench b(engine, Disk::OtherSide, disks);
      ASSERT_TRUE(b.booted());
      b.run(kSecond / 2);
      b.put(Disk::None);
      b.run(kSecond / 2);
      b.put(bad);
      b.run(10 * kSecond);  // five tries of a sector whose header is missing take about 7 s
      ASSERT_FALSE(b.returned());
      int pending = 0;
      for (int i = 0; i < 50; ++i) {
        b.run(kSecond / 50);
        if (b.h().driveRam(0x04, 1)[0] & 0x80) ++pending;
      }
      EXPECT_EQ(pending, 0) << "still retrying the read";
      if (std::string(engineName).find("wp") != std::string::npos) {
        EXPECT_FALSE(b.h().drive().mechanism.motorOn()) << "the write-protect type waits with the motor off";
      }
      EXPECT_FALSE(b.clkLowAt());
    }
  }
}

}  // namespace
}  // namespace pw::changedisktest
