// Demo conditions: what a demo part running on screen does to a program that runs beside it
// (a loader call, say) — a raster interrupt that takes a share of each frame, sprites whose
// DMA stops the CPU, an NMI from CIA 2's timer with a handler of its own, the vertical fine
// scroll and screen blanking of $D011 and a soft scroll that changes it every frame.
//
// Usage (see Harness::setDemoConditions):
//   pw::emu::DemoConditions demo;
//   demo.irqShare = 0.25;            // the raster handler takes about a quarter of a frame
//   demo.sprites = 0xFF;             // eight sprites on lines $80-$94
//   demo.nmiEvery = 5000;            // an NMI every 5000 cycles
//   demo.d011 = 0x1C;                // screen on, fine scroll 4
//   harness.setDemoConditions(demo); // handlers at demo.codeAddress, ROMs out, CPU parked
//   harness.call(...);               // the program under test runs beside them
//   harness.demoCounts();            // interrupts served
#pragma once

#include <cstdint>
#include <vector>

namespace pw::emu {

struct DemoConditions {
  // A raster interrupt once a frame at rasterLine, through the RAM vector at $FFFE. Its
  // handler saves $01 (counting the interrupts that found all RAM banked in, $34), banks I/O
  // in ($35), acknowledges, burns cycles so that it takes about irqShare of each frame
  // (0 to 0.9; 0 is a short handler of about 60 cycles) and restores $01.
  bool rasterIrq = true;
  uint16_t rasterLine = 0x80;
  double irqShare = 0.0;
  // Sprites switched on in $D015, all with Y = spriteY: their DMA covers lines spriteY to
  // spriteY + 20 (to + 41 when spritesExpandY sets $D017).
  uint8_t sprites = 0;
  uint8_t spriteY = 0x80;
  bool spritesExpandY = false;
  // An NMI every nmiEvery cycles from CIA 2's timer A (0: none), through the RAM vector at
  // $FFFA; its handler saves $01, banks I/O in, acknowledges (reads $DD0D) and takes about
  // nmiCycles cycles in all (at least about 50).
  uint32_t nmiEvery = 0;
  uint32_t nmiCycles = 0;
  // $D011: vertical fine scroll in bits 0-2, screen on in bit 4 (bit 7 comes from
  // rasterLine). With scrollEveryFrame the raster handler steps the fine scroll by one each
  // frame (a soft scroll), keeping the other bits.
  uint8_t d011 = 0x1B;
  bool scrollEveryFrame = false;
  // Only the VIC's part (sprites, $D011): no handlers, the KERNAL, its interrupts and the
  // CPU stay as they are — for programs started from BASIC that bank and switch the screen
  // and sprites themselves.
  bool vicOnly = false;
  // Where the handlers, their counters and a parking loop go (kDemoCodeSize bytes of RAM,
  // below the vectors at $FFFA).
  uint16_t codeAddress = 0xFF00;
};

// Bytes the demo conditions take at codeAddress.
inline constexpr unsigned kDemoCodeSize = 0xA0;

// The handlers' code for a set of conditions, and where its parts lie.
struct DemoCode {
  std::vector<uint8_t> bytes;  // from address (the conditions' codeAddress)
  uint16_t address = 0;
  uint16_t irqHandler = 0, nmiHandler = 0, parkLoop = 0;
  uint16_t irqCount = 0;       // 16 bits, low byte first
  uint16_t irqAllRamCount = 0; // 8 bits: interrupts that found $01 = $34
  uint16_t nmiCount = 0;       // 16 bits
  uint16_t irqCycles = 0;      // the raster handler's length in cycles, entry and RTI included
  uint16_t nmiHandlerCycles = 0;
};

// The code for `c` at c.codeAddress (it assumes no bad line or sprite inside the handlers
// when it counts their cycles).
[[nodiscard]] DemoCode demoCode(const DemoConditions& c);

// What the handlers counted so far.
struct DemoCounts {
  unsigned irqs = 0;
  unsigned irqsAllRam = 0;
  unsigned nmis = 0;
};

}  // namespace pw::emu
