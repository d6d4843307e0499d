// Each chip declares the registers whose value moves with no write (changesByItself); the
// machines skip idle loops only over reads of the others. A register that starts to change
// by itself without being declared fails here: every other register of a busy chip must
// read the same before and after time passes.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "emu/chips/cia6526.h"
#include "emu/chips/via6522.h"
#include "emu/chips/vic_raster.h"

namespace pw::emu {
namespace {

constexpr uint64_t kGaps[] = {1, 2, 3, 7, 64, 1000, 19656, 70001};

// Reads every undeclared register of `chip` (registers 0..count-1), lets `gap` cycles pass
// with `advance`, reads again.
template <class Chip>
void expectUndeclaredRegistersSteady(Chip& chip, unsigned count, const std::function<void(uint64_t)>& advance,
                                     const char* what) {
  for (uint64_t gap : kGaps) {
    std::vector<uint8_t> before, after;
    for (unsigned r = 0; r < count; ++r)
      if (!Chip::changesByItself(static_cast<uint8_t>(r))) before.push_back(chip.read(static_cast<uint8_t>(r)));
    advance(gap);
    for (unsigned r = 0; r < count; ++r)
      if (!Chip::changesByItself(static_cast<uint8_t>(r))) after.push_back(chip.read(static_cast<uint8_t>(r)));
    EXPECT_EQ(before, after) << what << ", " << gap << " cycles";
  }
}

TEST(ChipDeclarations, CiaRegistersThatMoveAreDeclared) {
  struct Setup {
    const char* what;
    std::vector<std::pair<uint8_t, uint8_t>> writes;
  };
  const Setup setups[] = {
      {"timer A continuous with its interrupt", {{0x04, 5}, {0x05, 0}, {0x0D, 0x81}, {0x0E, 0x11}}},
      {"timer A one-shot", {{0x04, 40}, {0x05, 0}, {0x0E, 0x19}}},
      {"timer B counting A, one-shot", {{0x04, 2}, {0x05, 0}, {0x06, 3}, {0x07, 0}, {0x0F, 0x59}, {0x0E, 0x11}}},
      {"both timers, phi2, masks set", {{0x04, 0x10}, {0x05, 1}, {0x06, 7}, {0x07, 0}, {0x0D, 0x83}, {0x0F, 0x11}, {0x0E, 0x11}}},
      {"ports", {{0x02, 0xF0}, {0x00, 0x5A}, {0x03, 0x0F}, {0x01, 0xA5}}},
  };
  for (Cia6526::Model model : {Cia6526::Model::Mos6526, Cia6526::Model::Mos6526A})
    for (const Setup& s : setups) {
      Cia6526 cia;
      cia.setModel(model);
      cia.reset();
      for (auto [reg, v] : s.writes) cia.write(reg, v);
      expectUndeclaredRegistersSteady(cia, 16, [&](uint64_t n) { for (uint64_t i = 0; i < n; ++i) cia.tick(); }, s.what);
    }
}

TEST(ChipDeclarations, ViaRegistersThatMoveAreDeclared) {
  struct Setup {
    const char* what;
    std::vector<std::pair<uint8_t, uint8_t>> writes;
  };
  const Setup setups[] = {
      {"timer 1 free-running, enabled", {{0x0B, 0x40}, {0x04, 9}, {0x05, 0}, {0x0E, 0xC0}}},
      {"timer 1 one-shot, timer 2", {{0x04, 30}, {0x05, 0}, {0x08, 12}, {0x09, 0}, {0x0E, 0xE0}}},
      {"ports and control", {{0x02, 0x6F}, {0x00, 0x4F}, {0x03, 0x00}, {0x0C, 0xEE}, {0x0A, 0x55}}},
  };
  for (const Setup& s : setups) {
    Via6522 via;
    via.reset();
    for (auto [reg, v] : s.writes) via.write(reg, v);
    expectUndeclaredRegistersSteady(via, 16, [&](uint64_t n) { for (uint64_t i = 0; i < n; ++i) via.tick(); }, s.what);
  }
}

TEST(ChipDeclarations, VicRegistersThatMoveAreDeclared) {
  VicRaster vic;
  vic.reset();
  vic.write(0x11, 0x1B);  // screen on: bad lines
  vic.write(0x12, 0x40);
  vic.write(0x1A, 0x01);  // raster interrupt
  vic.write(0x20, 0x0E);
  vic.write(0x15, 0x01);
  expectUndeclaredRegistersSteady(vic, 0x40, [&](uint64_t n) { for (uint64_t i = 0; i < n; ++i) vic.tick(); },
                                  "raster interrupt and bad lines");
}

// The declarations are not empty claims either: each declared register does move.
TEST(ChipDeclarations, DeclaredRegistersDoMove) {
  Cia6526 cia;
  cia.reset();
  cia.write(0x04, 3);
  cia.write(0x05, 0);
  cia.write(0x06, 5);
  cia.write(0x07, 0);
  cia.write(0x0D, 0x83);
  cia.write(0x0E, 0x19);  // one-shot: CRA's start bit drops
  cia.write(0x0F, 0x19);
  const uint8_t ta = cia.read(0x04), tb = cia.read(0x06), cra = cia.read(0x0E), crb = cia.read(0x0F);
  for (int i = 0; i < 10; ++i) cia.tick();
  EXPECT_NE(cia.read(0x04), ta);
  EXPECT_NE(cia.read(0x06), tb);
  EXPECT_NE(cia.read(0x0E), cra);
  EXPECT_NE(cia.read(0x0F), crb);
  EXPECT_NE(cia.read(0x0D), 0);
  Via6522 via;
  via.reset();
  via.write(0x04, 3);
  via.write(0x05, 0);
  via.write(0x08, 3);
  via.write(0x09, 0);
  const uint8_t ifr = via.read(0x0D), t1 = via.read(0x04), t2 = via.read(0x08);
  for (int i = 0; i < 7; ++i) via.tick();  // timer 1's period is 5: not a whole number of them
  EXPECT_NE(via.read(0x0D), ifr);
  EXPECT_NE(via.read(0x04), t1);
  EXPECT_NE(via.read(0x08), t2);
  VicRaster vic;
  vic.reset();
  vic.write(0x12, 0x10);
  const uint8_t line = vic.read(0x12), latch = vic.read(0x19);
  for (int i = 0; i < 63 * 20; ++i) vic.tick();
  EXPECT_NE(vic.read(0x12), line);
  EXPECT_NE(vic.read(0x19), latch);
}

}  // namespace
}  // namespace pw::emu
