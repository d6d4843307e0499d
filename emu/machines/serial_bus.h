// The serial bus between the C64 and the drive: ATN, CLK and DATA, each an open-collector
// line with a pull-up, so a line is low while any side pulls it (wired AND).
//
// Modelled: the C64's three outputs (CIA 2 PA3-5 through inverting drivers), the drive's
// CLK and DATA outputs (VIA 1 PB3/PB1 through inverting drivers) and the drive's ATN
// acknowledge gate, which pulls DATA low while ATN asserted and ATNA (PB4) disagree.
// Not modelled: rise times, other devices on the bus, the C64's SRQ line.
#pragma once

namespace pw::emu {

struct SerialBus {
  // true = this output pulls its line low.
  bool c64Atn = false, c64Clk = false, c64Data = false;
  bool driveClk = false, driveData = false;
  bool driveAtna = false;  // the drive's ATN acknowledge output (PB4 = 1)

  [[nodiscard]] bool atnLow() const { return c64Atn; }
  [[nodiscard]] bool clkLow() const { return c64Clk || driveClk; }
  [[nodiscard]] bool dataLow() const { return c64Data || driveData || (c64Atn != driveAtna); }
};

}  // namespace pw::emu
