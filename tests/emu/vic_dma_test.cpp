// The cycles the VIC-II takes from the 6510 for sprites and bad lines, measured as a C64
// program measures them: CIA 1's timer A around a loop that runs through a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dma_probe.h"
#include "emu/machines/c64.h"

namespace pw::emu {
namespace {

using test::ProbeParams;

struct Probe {
  uint64_t elapsed = 0;  // timer A's count from start to stop
  uint32_t start = 0;    // frame position (line * 63 + cycle - 1) of the timer's start write
  bool done = false;
};

// The probe from cycle `phase` of the first frame on.
Probe runProbe(const ProbeParams& p, uint32_t phase = 0) {
  C64 c64;
  for (uint32_t i = 0; i < phase; ++i) c64.tick();
  const auto code = test::probeCode();
  for (std::size_t i = 0; i < code.size(); ++i) c64.ram[test::kProbeStart + i] = code[i];
  const auto params = test::probeParamBytes(p);
  for (std::size_t i = 0; i < params.size(); ++i) c64.ram[test::kProbeParams + i] = params[i];
  c64.cpu.jumpTo(test::kProbeStart);
  Probe out;
  bool started = false;
  for (uint64_t i = 0; i < 4 * VicRaster::kCyclesPerFrame && !c64.ram[test::kProbeDone]; ++i) {
    if (!started && c64.cpu.nextIsWrite() && c64.cpu.nextAddress() == 0xDC0E) {
      started = true;
      out.start = c64.vic.line() * VicRaster::kCyclesPerLine + c64.vic.cycle() - 1;
    }
    c64.tick();
  }
  out.done = c64.ram[test::kProbeDone] != 0;
  out.elapsed = 0xFFFFu - (c64.ram[test::kProbeResult] | (c64.ram[test::kProbeResult + 1] << 8));
  return out;
}

// The timer counts exactly the cycles the bus timing gives the loop, sprites and bad lines
// included, less a fixed start/stop offset of the timer that is the same for every case.
int64_t timerOffset() {
  const ProbeParams quiet{};
  const Probe q = runProbe(quiet);
  return static_cast<int64_t>(q.elapsed) - static_cast<int64_t>(test::expectedProbeCycles(quiet, q.start));
}

struct SpriteCase {
  const char* name;
  uint8_t d015, d017;
  uint32_t perLine;  // cycles lost by a read-only loop on each sprite line
  uint32_t lines;
};

class SpriteDmaReads : public ::testing::TestWithParam<SpriteCase> {};

// A loop that only reads loses BA's three-cycle lead-in and two cycles per sprite: 5 for
// one, 7 for two neighbours, 9 for three, 19 for all eight; a switched-off sprite between
// two keeps BA low (0 and 2 cost 9), two apart they are two windows (0 and 3: 10).
TEST_P(SpriteDmaReads, LosesThePublishedCyclesOnEachSpriteLine) {
  const SpriteCase& c = GetParam();
  ProbeParams none;
  ProbeParams with = none;
  with.d015 = c.d015;
  with.d017 = c.d017;
  const Probe a = runProbe(none), b = runProbe(with);
  ASSERT_TRUE(a.done && b.done);
  EXPECT_EQ(b.elapsed - a.elapsed, uint64_t{c.perLine} * c.lines);
  EXPECT_EQ(static_cast<int64_t>(b.elapsed) - static_cast<int64_t>(test::expectedProbeCycles(with, b.start)),
            timerOffset());
}

INSTANTIATE_TEST_SUITE_P(
    Sprites, SpriteDmaReads,
    ::testing::Values(SpriteCase{"Sprite0", 0x01, 0, 5, 21}, SpriteCase{"Sprite7", 0x80, 0, 5, 21},
                      SpriteCase{"Sprites0And1", 0x03, 0, 7, 21}, SpriteCase{"Sprites0To2", 0x07, 0, 9, 21},
                      SpriteCase{"Sprites5To7", 0xE0, 0, 9, 21}, SpriteCase{"AllEight", 0xFF, 0, 19, 21},
                      SpriteCase{"Sprites0And2", 0x05, 0, 9, 21}, SpriteCase{"Sprites0And3", 0x09, 0, 10, 21},
                      SpriteCase{"Sprites2And3AcrossTheLineEnd", 0x0C, 0, 7, 21},
                      SpriteCase{"Sprite4YExpanded", 0x10, 0x10, 5, 42}),
    [](const ::testing::TestParamInfo<SpriteCase>& info) { return std::string(info.param.name); });

TEST(SpriteDma, AllEightExpandedAddTheirOwnRowsBeyondTheUnexpanded) {
  // Two of eight expanded: 21 lines of 19, then 21 lines of sprites 0 and 5 alone (5 each).
  ProbeParams none, with;
  with.d015 = 0xFF;
  with.d017 = 0x21;
  const Probe a = runProbe(none), b = runProbe(with);
  EXPECT_EQ(b.elapsed - a.elapsed, 21u * 19 + 21u * (5 + 5));
}

struct BusCase {
  const char* name;
  ProbeParams p;
};

class SpriteDmaBus : public ::testing::TestWithParam<BusCase> {};

// Loops with writes in the BA lead-in (INC abs ends in two writes) and sprites on bad lines:
// the timer gives what the bus timing gives for the loop's reads and writes.
TEST_P(SpriteDmaBus, TheTimerCountsWhatTheBusTimingGives) {
  const BusCase& c = GetParam();
  const Probe b = runProbe(c.p);
  ASSERT_TRUE(b.done);
  EXPECT_EQ(static_cast<int64_t>(b.elapsed) - static_cast<int64_t>(test::expectedProbeCycles(c.p, b.start)),
            timerOffset());
}

ProbeParams busCase(uint8_t d015, uint8_t d011, uint8_t kind, uint8_t y = 0x80, uint8_t d017 = 0) {
  ProbeParams p;
  p.d015 = d015;
  p.d017 = d017;
  p.d011 = d011;
  p.kind = kind;
  p.y = y;
  p.outer = kind ? 6 : 13;
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Loops, SpriteDmaBus,
    ::testing::Values(BusCase{"IncOneSprite", busCase(0x01, 0x0B, 1)}, BusCase{"IncTwoSprites", busCase(0x03, 0x0B, 1)},
                      BusCase{"IncThreeSprites", busCase(0x07, 0x0B, 1)}, BusCase{"IncEightSprites", busCase(0xFF, 0x0B, 1)},
                      BusCase{"IncGapSprites", busCase(0x49, 0x0B, 1)},
                      BusCase{"IncEightExpandedOnBadLines", busCase(0xFF, 0x1B, 1, 0x40, 0xFF)},
                      BusCase{"ReadsEightOnBadLines", busCase(0xFF, 0x1B, 0, 0x40)},
                      BusCase{"ReadsSprite0OnBadLinesScroll7", busCase(0x01, 0x1F, 0, 0x33)},
                      BusCase{"IncBadLinesOnly", busCase(0x00, 0x1B, 1)}),
    [](const ::testing::TestParamInfo<BusCase>& info) { return std::string(info.param.name); });

TEST(SpriteDma, WritesInTheLeadInCostLessThanReads) {
  // The same sprites cost an INC loop fewer cycles per line on some lines than a read loop.
  ProbeParams incNone = busCase(0, 0x0B, 1), incFour = busCase(0x0F, 0x0B, 1);
  const uint64_t lost = runProbe(incFour).elapsed - runProbe(incNone).elapsed;
  EXPECT_LT(lost, 21u * 11);
  EXPECT_GE(lost, 21u * (11 - 3));
}

// Bad lines at each fine scroll: 25 per frame, each taking 40-43 cycles, where the bus timing
// puts them; with the screen blanked in line $30 none.
TEST(BadLines, EachFineScrollGivesItsBadLines) {
  for (uint8_t scroll = 0; scroll < 8; ++scroll) {
    SCOPED_TRACE(static_cast<int>(scroll));
    ProbeParams off = busCase(0, static_cast<uint8_t>(0x08 | scroll), 0);
    ProbeParams on = busCase(0, static_cast<uint8_t>(0x18 | scroll), 0);
    const Probe a = runProbe(off), b = runProbe(on);
    EXPECT_EQ(b.elapsed - a.elapsed, 25u * 43);  // a read loop loses all 43
    ProbeParams incOn = busCase(0, static_cast<uint8_t>(0x18 | scroll), 1);
    const Probe c = runProbe(incOn);
    EXPECT_EQ(static_cast<int64_t>(c.elapsed) - static_cast<int64_t>(test::expectedProbeCycles(incOn, c.start)),
              timerOffset());
  }
}

}  // namespace
}  // namespace pw::emu

namespace pw::emu {
namespace {

// The VIC on its own clock, run to cycle c of line l.
void runTo(VicRaster& vic, uint32_t l, uint32_t c) {
  while (!(vic.line() == l && vic.cycle() == c)) vic.tick();
}

// The sprite's DMA starts where $D015 and Y match in cycle 55 or 56 of a line, then runs its
// 21 rows (42 with Y expansion) whatever $D015 and Y do meanwhile.
TEST(SpriteDmaRules, TurnOnChecksOfCycles55And56AndTheRowsThatFollow) {
  struct Case {
    const char* name;
    uint32_t writeCycle;  // cycle of line $60 in which $D015 gets sprite 0
    bool expand;
    bool dmaOnLine60;
    uint32_t lines;  // lines with the DMA on, from line $60's cycle 56
  };
  for (const Case& c : {Case{"before 55", 30, false, true, 21}, Case{"in 55", 55, false, true, 21},
                        Case{"in 56", 56, false, false, 0}, Case{"expanded", 40, true, true, 42}}) {
    SCOPED_TRACE(c.name);
    VicRaster vic;
    vic.reset();
    vic.write(0x01, 0x60);
    vic.write(0x17, c.expand ? 0x01 : 0x00);
    runTo(vic, 0x60, c.writeCycle);
    vic.write(0x15, 0x01);
    runTo(vic, 0x60, 57);
    EXPECT_EQ(vic.spriteDma() != 0, c.dmaOnLine60);
    // Switching the sprite off and moving it do not stop a DMA that runs.
    runTo(vic, 0x61, 20);
    vic.write(0x15, 0x00);
    vic.write(0x01, 0x10);
    uint32_t lines = c.dmaOnLine60 ? 1 : 0;
    for (uint32_t l = 0x61; l < 0x60 + 50; ++l) {
      runTo(vic, l, 57);
      if (vic.spriteDma() & 1) ++lines;
    }
    EXPECT_EQ(lines, c.lines);
  }
}

TEST(SpriteDmaRules, BaFallsThreeCyclesBeforeEachSpritesAccessesAndTheCpuWritesInTheFirstThree) {
  // Sprites 0 and 3 on line $70: windows 55-59 and 61-65 (cycles 61-63 and 1-2 of line $71).
  VicRaster vic;
  vic.reset();
  vic.write(0x01, 0x70);
  vic.write(0x07, 0x70);
  vic.write(0x15, 0x09);
  runTo(vic, 0x70, 50);
  std::string seen;
  for (int i = 0; i < 30; ++i) {
    const VicRaster::Bus b = vic.bus();
    seen += b == VicRaster::Bus::Cpu ? '.' : b == VicRaster::Bus::WritesOnly ? 'w' : 'V';
    vic.tick();
  }
  // Cycles 50-63 of line $70, then 1-16 of line $71.
  EXPECT_EQ(seen, std::string(".....wwwVV.wwwVV" "..............").substr(0, 30));
}

}  // namespace
}  // namespace pw::emu

namespace pw::emu {
namespace {

// The same probe on VICE (PW_X64SC names its x64sc; skipped without). A read-only loop loses
// the same cycles whatever its phase to the raster, so its timer values must be equal; an
// INC loop's depend on the phase in which the probe's raster wait ends (one of seven, its
// loop is 7 cycles long), so VICE's value must be one of the seven ours gives.
TEST(SpriteDmaAgainstVice, TheTimerGivesWhatVicesGives) {
  const char* x64sc = std::getenv("PW_X64SC");
  if (!x64sc || !*x64sc) GTEST_SKIP() << "PW_X64SC not set";
  struct Case {
    ProbeParams p;
    bool reads;
  };
  std::vector<Case> cases;
  for (uint8_t mask : {0x00, 0x01, 0x80, 0x03, 0x07, 0xE0, 0xFF, 0x05, 0x09, 0x0C})
    cases.push_back({busCase(mask, 0x0B, 0), true});
  cases.push_back({busCase(0x10, 0x0B, 0, 0x80, 0x10), true});
  cases.push_back({busCase(0xFF, 0x1B, 0, 0x40), true});
  cases.push_back({busCase(0x01, 0x1F, 0, 0x33), true});
  for (uint8_t scroll = 0; scroll < 8; ++scroll) cases.push_back({busCase(0, static_cast<uint8_t>(0x18 | scroll), 0), true});
  for (uint8_t mask : {0x00, 0x01, 0x03, 0x07, 0xFF, 0x49}) cases.push_back({busCase(mask, 0x0B, 1), false});
  cases.push_back({busCase(0xFF, 0x1B, 1, 0x40, 0xFF), false});

  const std::string dir = ::testing::TempDir();
  const std::string bin = dir + "pw_probe.bin", out = dir + "pw_probe_vice.txt";
  {
    const auto code = test::probeCode();
    std::FILE* f = std::fopen(bin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(code.data(), 1, code.size(), f);
    std::fclose(f);
  }
  std::string command = std::string("python3 \"") + PW_SOURCE_DIR + "/tools/vice_run.py\" --x64sc \"" + x64sc +
                        "\" --bin 1000:\"" + bin + "\" --go 1000 --until 1f12 --dump 1f10:2";
  for (const Case& c : cases) {
    char hex[32];
    const auto b = test::probeParamBytes(c.p);
    std::snprintf(hex, sizeof hex, "%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    command += std::string(" --case 1f00:") + hex;
  }
  command += " > \"" + out + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::FILE* f = std::fopen(out.c_str(), "r");
  ASSERT_NE(f, nullptr);
  for (const Case& c : cases) {
    unsigned lo = 0, hi = 0;
    ASSERT_EQ(std::fscanf(f, "%2x%2x", &lo, &hi), 2);
    const uint64_t vice = 0xFFFFu - (lo | (hi << 8));
    std::vector<uint64_t> ours;
    for (uint32_t phase = 0; phase < (c.reads ? 1u : 7u); ++phase) ours.push_back(runProbe(c.p, phase).elapsed);
    SCOPED_TRACE(::testing::Message() << "d015 " << int(c.p.d015) << " d017 " << int(c.p.d017) << " y " << int(c.p.y)
                                      << " d011 " << int(c.p.d011) << " kind " << int(c.p.kind));
    EXPECT_NE(std::find(ours.begin(), ours.end(), vice), ours.end()) << "VICE " << vice << ", ours " << ours[0];
    std::printf("[ vice ] d015 %02X d017 %02X y %02X d011 %02X %s: VICE %llu, ours %llu\n", c.p.d015, c.p.d017, c.p.y,
                c.p.d011, c.reads ? "reads" : "INC  ", static_cast<unsigned long long>(vice),
                static_cast<unsigned long long>(ours[0]));
  }
  std::fclose(f);
}

}  // namespace
}  // namespace pw::emu
