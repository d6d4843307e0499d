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
  const auto code = test::probeCode(p.store);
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

// The loop of kind 1 with STA abs: one write per pass.
ProbeParams storeCase(uint8_t d015, uint8_t d011, uint8_t y = 0x80, uint8_t d017 = 0) {
  ProbeParams p = busCase(d015, d011, 1, y, d017);
  p.store = true;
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
                      BusCase{"IncBadLinesOnly", busCase(0x00, 0x1B, 1)},
                      BusCase{"StoreThreeSprites", storeCase(0x07, 0x0B)}, BusCase{"StoreEightSprites", storeCase(0xFF, 0x0B)},
                      BusCase{"StoreEightExpandedOnBadLines", storeCase(0xFF, 0x1B, 0x40, 0xFF)}),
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

// The probe's chain of cases on our C64 started `offset` cycles into the first frame: the
// timer's count of each case.
std::vector<uint64_t> runChain(const std::vector<ProbeParams>& cases, uint32_t offset) {
  C64 c64;
  for (uint32_t i = 0; i < offset; ++i) c64.tick();
  const auto place = [&](uint16_t at, const auto& bytes) {
    for (uint8_t b : bytes) c64.ram[at++] = b;
  };
  place(test::kProbeStart, test::probeCode(!cases.empty() && cases[0].store));
  place(test::kChainStart, test::chainCode());
  place(test::kChainPatchAt, test::kChainPatch);
  for (std::size_t i = 0; i < cases.size(); ++i)
    place(static_cast<uint16_t>(test::kChainParams + 6 * i), test::probeParamBytes(cases[i]));
  c64.ram[test::kChainCount] = static_cast<uint8_t>(cases.size());
  c64.cpu.jumpTo(test::kChainStart);
  for (uint64_t i = 0; i < (cases.size() + 2) * 2 * VicRaster::kCyclesPerFrame && !c64.ram[test::kChainDone]; ++i)
    c64.tick();
  std::vector<uint64_t> out;
  for (std::size_t i = 0; i < cases.size(); ++i)
    out.push_back(0xFFFFu - (c64.ram[test::kChainResults + 2 * i] | (c64.ram[test::kChainResults + 2 * i + 1] << 8)));
  return out;
}

// The chain of probes on VICE's x64sc through tools/vice_run.py (all cases with the same
// loop code: `store` of the first); empty when VICE did not answer.
std::vector<uint64_t> viceChain(const char* x64sc, const std::vector<ProbeParams>& cases) {
  const std::string dir = ::testing::TempDir();
  const auto write = [&](const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
  };
  const std::string probe = dir + "pw_probe.bin", chain = dir + "pw_chain.bin", out = dir + "pw_probe_vice.txt";
  if (!write(probe, test::probeCode(!cases.empty() && cases[0].store)) || !write(chain, test::chainCode())) return {};
  std::string params;
  for (const ProbeParams& p : cases)
    for (uint8_t b : test::probeParamBytes(p)) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", b);
      params += hex;
    }
  char count[8];
  std::snprintf(count, sizeof count, "%02x", static_cast<unsigned>(cases.size()));
  const std::string command = std::string("python3 \"") + PW_SOURCE_DIR + "/tools/vice_run.py\" --x64sc \"" + x64sc +
                              "\" --bin 1000:\"" + probe + "\" --bin 1100:\"" + chain + "\" --poke 1080:4c1b11" +
                              " --poke 1d00:" + params + " --poke fd:" + count +
                              " --go 1100 --until 1f13 --dump 1e80:" + std::to_string(2 * cases.size()) + " > \"" +
                              out + "\"";
  if (std::system(command.c_str()) != 0) return {};
  std::vector<uint64_t> vice;
  std::FILE* f = std::fopen(out.c_str(), "r");
  if (!f) return {};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    unsigned lo = 0, hi = 0;
    if (std::fscanf(f, "%2x%2x", &lo, &hi) != 2) break;
    vice.push_back(0xFFFFu - (lo | (hi << 8)));
  }
  std::fclose(f);
  return vice.size() == cases.size() ? vice : std::vector<uint64_t>{};
}

void printVice(const ProbeParams& p, uint64_t vice, uint64_t ours) {
  std::printf("[ vice ] d015 %02X d017 %02X y %02X d011 %02X %s: VICE %llu, ours %llu\n", p.d015, p.d017, p.y, p.d011,
              p.kind ? (p.store ? "STA  " : "INC  ") : "reads", static_cast<unsigned long long>(vice),
              static_cast<unsigned long long>(ours));
}

// The chains of probes on VICE (PW_X64SC names its x64sc; skipped without), which starts them
// at a phase to the raster of its own; ours start from each of the seven phases the probe's
// 7-cycle raster wait can end in.
// - Read-only loops lose the same cycles whatever the phase: each count equals ours.
// - Loops with writes in the BA lead-in (INC abs: two writes in a row; STA abs: one): one of
//   our seven phases gives every count of the chain exactly as VICE does. (The wait ends one
//   cycle later on line 0 than on other lines, as the raster counter returns to 0 only in
//   cycle 2; without that, one of VICE's seven phases is none of ours.)
TEST(SpriteDmaAgainstVice, TheTimerGivesWhatVicesGives) {
  const char* x64sc = std::getenv("PW_X64SC");
  if (!x64sc || !*x64sc) GTEST_SKIP() << "PW_X64SC not set";
  std::vector<ProbeParams> cases;
  for (uint8_t mask : {0x00, 0x01, 0x80, 0x03, 0x07, 0xE0, 0xFF, 0x05, 0x09, 0x0C}) cases.push_back(busCase(mask, 0x0B, 0));
  cases.push_back(busCase(0x10, 0x0B, 0, 0x80, 0x10));
  cases.push_back(busCase(0xFF, 0x1B, 0, 0x40));
  cases.push_back(busCase(0x01, 0x1F, 0, 0x33));
  for (uint8_t scroll = 0; scroll < 8; ++scroll) cases.push_back(busCase(0, static_cast<uint8_t>(0x18 | scroll), 0));
  const std::size_t reads = cases.size();
  for (uint8_t mask : {0x00, 0x01, 0x03, 0x07, 0xFF, 0x49}) cases.push_back(busCase(mask, 0x0B, 1));
  for (uint8_t scroll : {0, 3, 7}) cases.push_back(busCase(0, static_cast<uint8_t>(0x18 | scroll), 1));
  cases.push_back(busCase(0xFF, 0x1B, 1, 0x40, 0xFF));
  cases.push_back(busCase(0x01, 0x1C, 1, 0x37));
  ASSERT_LE(cases.size(), 0x100u / 6);

  const auto vice = viceChain(x64sc, cases);
  ASSERT_EQ(vice.size(), cases.size()) << "VICE did not run the probe";
  const auto ours = runChain(cases, 0);
  for (std::size_t i = 0; i < reads; ++i) {
    const ProbeParams& p = cases[i];
    SCOPED_TRACE(::testing::Message() << "d015 " << int(p.d015) << " d017 " << int(p.d017) << " y " << int(p.y)
                                      << " d011 " << int(p.d011) << " reads");
    printVice(p, vice[i], ours[i]);
    EXPECT_EQ(ours[i], vice[i]);
  }
  int incPhase = -1;
  for (uint32_t offset = 0; offset < 7 && incPhase < 0; ++offset)
    if (runChain(cases, offset) == vice) incPhase = static_cast<int>(offset);
  const auto oursInc = runChain(cases, incPhase < 0 ? 0 : static_cast<uint32_t>(incPhase));
  for (std::size_t i = reads; i < cases.size(); ++i) printVice(cases[i], vice[i], oursInc[i]);
  EXPECT_GE(incPhase, 0) << "no phase of ours gives VICE's counts for the INC loops";

  std::vector<ProbeParams> stores;
  for (uint8_t mask : {0x00, 0x01, 0x03, 0x07, 0xFF, 0x49, 0x0C}) stores.push_back(storeCase(mask, 0x0B));
  for (uint8_t scroll : {0, 3, 7}) stores.push_back(storeCase(0, static_cast<uint8_t>(0x18 | scroll)));
  stores.push_back(storeCase(0xFF, 0x1B, 0x40, 0xFF));
  stores.push_back(storeCase(0x01, 0x1C, 0x37));
  stores.push_back(storeCase(0x07, 0x1B, 0x80));
  const auto viceStores = viceChain(x64sc, stores);
  ASSERT_EQ(viceStores.size(), stores.size()) << "VICE did not run the store probe";
  int phase = -1;
  for (uint32_t offset = 0; offset < 7 && phase < 0; ++offset)
    if (runChain(stores, offset) == viceStores) phase = static_cast<int>(offset);
  const auto oursStores = runChain(stores, phase < 0 ? 0 : static_cast<uint32_t>(phase));
  for (std::size_t i = 0; i < stores.size(); ++i) printVice(stores[i], viceStores[i], oursStores[i]);
  EXPECT_GE(phase, 0) << "no phase of ours gives VICE's counts for the store loops";
}

}  // namespace
}  // namespace pw::emu
