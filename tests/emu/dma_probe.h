// A 6502 program that times a fixed workload with CIA 1's timer A over most of a frame, with
// sprites and the screen set from a parameter block, and an independent reckoning of the
// cycles the VIC-II's published bus timing should take from it. The same program runs on the
// emulated C64 and, for a cross-check, on VICE.
//
// Parameters at $1F00: $D015, $D017, the sprites' Y (all eight), $D011, the outer loop count,
// the loop kind (0: DEX/BNE only reads; 1: INC abs/DEX/BNE writes twice per pass).
// Results at $1F10: timer A's counter (low, high) after the stop; $1F12 turns 1 when done.
//
// The program switches the CIAs' interrupts off, sets the VIC, waits for line 0, starts
// timer A from $FFFF (force load, continuous), runs the loop, stops the timer and stores it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pw::emu::test {

inline constexpr uint16_t kProbeStart = 0x1000;
inline constexpr uint16_t kProbeParams = 0x1F00;
inline constexpr uint16_t kProbeResult = 0x1F10;
inline constexpr uint16_t kProbeDone = 0x1F12;

struct ProbeParams {
  uint8_t d015 = 0, d017 = 0, y = 0x80, d011 = 0x0B;
  uint8_t outer = 13;
  uint8_t kind = 0;  // 0 reads, 1 INC abs
  bool store = false;  // kind 1 with STA abs in place of INC abs (one write per pass)
};

// Where the loop of kind 1 has its INC abs opcode.
inline constexpr uint16_t kProbeRmwOpcode = 0x105E;

// The program's bytes from kProbeStart; with `store` the loop of kind 1 stores (STA abs).
inline std::vector<uint8_t> probeCode(bool store = false) {
  std::vector<uint8_t> code = {
      0x78,              // 1000 SEI
      0xA9, 0x7F,        // 1001 LDA #$7F
      0x8D, 0x0D, 0xDC,  // 1003 STA $DC0D
      0x8D, 0x0D, 0xDD,  // 1006 STA $DD0D
      0xAD, 0x0D, 0xDC,  // 1009 LDA $DC0D
      0xAD, 0x0D, 0xDD,  // 100C LDA $DD0D
      0xAD, 0x03, 0x1F,  // 100F LDA $1F03
      0x8D, 0x11, 0xD0,  // 1012 STA $D011
      0xAD, 0x02, 0x1F,  // 1015 LDA $1F02
      0xA2, 0x0E,        // 1018 LDX #$0E
      0x9D, 0x01, 0xD0,  // 101A STA $D001,X
      0xCA,              // 101D DEX
      0xCA,              // 101E DEX
      0x10, 0xF9,        // 101F BPL $101A
      0xAD, 0x01, 0x1F,  // 1021 LDA $1F01
      0x8D, 0x17, 0xD0,  // 1024 STA $D017
      0xAD, 0x00, 0x1F,  // 1027 LDA $1F00
      0x8D, 0x15, 0xD0,  // 102A STA $D015
      0xA9, 0xFF,        // 102D LDA #$FF
      0x8D, 0x04, 0xDC,  // 102F STA $DC04
      0x8D, 0x05, 0xDC,  // 1032 STA $DC05
      0xAD, 0x11, 0xD0,  // 1035 LDA $D011   wait for a line >= 256
      0x10, 0xFB,        // 1038 BPL $1035
      0xAD, 0x11, 0xD0,  // 103A LDA $D011   then for line 0
      0x30, 0xFB,        // 103D BMI $103A
      0xA9, 0x11,        // 103F LDA #$11
      0x8D, 0x0E, 0xDC,  // 1041 STA $DC0E   timer A: force load, start
      0xAC, 0x04, 0x1F,  // 1044 LDY $1F04
      0xAD, 0x05, 0x1F,  // 1047 LDA $1F05
      0xD0, 0x10,        // 104A BNE $105C
      0xA2, 0x00,        // 104C LDX #0
      0xCA,              // 104E DEX
      0xD0, 0xFD,        // 104F BNE $104E
      0x88,              // 1051 DEY
      0xD0, 0xF8,        // 1052 BNE $104C
      0x4C, 0x6C, 0x10,  // 1054 JMP $106C
      0xEA, 0xEA, 0xEA, 0xEA, 0xEA,  // 1057
      0xA2, 0x00,        // 105C LDX #0
      0xEE, 0x20, 0x1F,  // 105E INC $1F20
      0xCA,              // 1061 DEX
      0xD0, 0xFA,        // 1062 BNE $105E
      0x88,              // 1064 DEY
      0xD0, 0xF5,        // 1065 BNE $105C
      0x4C, 0x6C, 0x10,  // 1067 JMP $106C
      0xEA, 0xEA,        // 106A
      0xA9, 0x00,        // 106C LDA #0
      0x8D, 0x0E, 0xDC,  // 106E STA $DC0E   stop
      0xAD, 0x04, 0xDC,  // 1071 LDA $DC04
      0x8D, 0x10, 0x1F,  // 1074 STA $1F10
      0xAD, 0x05, 0xDC,  // 1077 LDA $DC05
      0x8D, 0x11, 0x1F,  // 107A STA $1F11
      0xEE, 0x12, 0x1F,  // 107D INC $1F12
      0x4C, 0x80, 0x10,  // 1080 JMP $1080
  };
  if (store) code[kProbeRmwOpcode - kProbeStart] = 0x8D;
  return code;
}

// A chain of probe runs, one after the other in one program so that each run's phase to the
// raster follows from the one before: the parameters of case i at $1D00 + 6 i, its result
// (timer low, high) at $1E80 + 2 i, the number of cases in $FD; $1F13 turns 1 at the end.
// The probe's final JMP at $1080 is patched to lead back here (kChainPatch).
inline constexpr uint16_t kChainStart = 0x1100;
inline constexpr uint16_t kChainParams = 0x1D00, kChainResults = 0x1E80, kChainCount = 0x00FD;
inline constexpr uint16_t kChainDone = 0x1F13, kChainPatchAt = 0x1080;
inline constexpr std::array<uint8_t, 3> kChainPatch = {0x4C, 0x1B, 0x11};  // JMP $111B
inline std::vector<uint8_t> chainCode() {
  return {
      0xA9, 0x00,        // 1100 LDA #0
      0x85, 0xFB,        // 1102 STA $FB        offset of the next case's parameters
      0x85, 0xFC,        // 1104 STA $FC        offset of its result
      0xA6, 0xFB,        // 1106 LDX $FB
      0xA0, 0x00,        // 1108 LDY #0
      0xBD, 0x00, 0x1D,  // 110A LDA $1D00,X
      0x99, 0x00, 0x1F,  // 110D STA $1F00,Y
      0xE8,              // 1110 INX
      0xC8,              // 1111 INY
      0xC0, 0x06,        // 1112 CPY #6
      0xD0, 0xF4,        // 1114 BNE $110A
      0x86, 0xFB,        // 1116 STX $FB
      0x4C, 0x00, 0x10,  // 1118 JMP $1000      the probe, back at $111B
      0xA6, 0xFC,        // 111B LDX $FC
      0xAD, 0x10, 0x1F,  // 111D LDA $1F10
      0x9D, 0x80, 0x1E,  // 1120 STA $1E80,X
      0xAD, 0x11, 0x1F,  // 1123 LDA $1F11
      0x9D, 0x81, 0x1E,  // 1126 STA $1E81,X
      0xE8,              // 1129 INX
      0xE8,              // 112A INX
      0x86, 0xFC,        // 112B STX $FC
      0xC6, 0xFD,        // 112D DEC $FD
      0xD0, 0xD5,        // 112F BNE $1106
      0xEE, 0x13, 0x1F,  // 1131 INC $1F13
      0x4C, 0x34, 0x11,  // 1134 JMP $1134
  };
}

inline std::array<uint8_t, 6> probeParamBytes(const ProbeParams& p) {
  return {p.d015, p.d017, p.y, p.d011, p.outer, p.kind};
}

// The bus cycles from the one after the timer's start write to the stop write (included),
// 'R' for a read, 'W' for a write, as the 6502 does them.
inline std::string probeBusPattern(const ProbeParams& p) {
  std::string s = "RRRR" "RRRR";        // LDY abs, LDA abs
  s += p.kind ? "RRR" : "RR";           // BNE taken to the INC loop, or not
  const std::string write = p.store ? "RRRW" : "RRRRWW";    // STA abs or INC abs
  const std::string inner = p.kind ? write + "RR" : "RR";   // + DEX, or DEX alone
  for (int o = 0; o < p.outer; ++o) {
    s += "RR";                          // LDX #0
    for (int i = 0; i < 256; ++i) s += inner + (i < 255 ? "RRR" : "RR");  // BNE
    s += "RR";                          // DEY
    s += o + 1 < p.outer ? "RRR" : "RR";  // BNE
  }
  s += "RRR";                           // JMP
  s += "RR";                            // LDA #0
  s += "RRRW";                          // STA $DC0E
  return s;
}

// Cycles the bus pattern takes when it starts in the cycle after frame position `start`
// (line * 63 + cycle - 1), with BA low where the VIC-II's published timing puts it: on bad
// lines (lines $30-$F7 whose low bits match YSCROLL, DEN set) from cycle 12 to 54, and for
// each sprite n with DMA on a line L from cycle 55 + 2n to 59 + 2n (counted on into line
// L + 1), its DMA on lines Y to Y + 20 (Y + 41 with Y expansion) and, for a Y below 56,
// from line Y + 256 on as well. While BA is low the CPU
// does writes in the first three cycles after BA fell and waits at a read.
inline uint64_t expectedProbeCycles(const ProbeParams& p, uint32_t start) {
  constexpr uint32_t kLine = 63, kFrame = 63 * 312;
  std::vector<bool> low(kFrame, false);
  const bool den = (p.d011 & 0x10) != 0;
  for (uint32_t l = 0x30; l <= 0xF7 && den; ++l)
    if ((l & 7) == (p.d011 & 7u))
      for (uint32_t c = 12; c <= 54; ++c) low[l * kLine + c - 1] = true;
  const uint32_t rows = 21;
  for (int n = 0; n < 8; ++n) {
    if (!(p.d015 >> n & 1)) continue;
    const uint32_t lines = (p.d017 >> n & 1) ? 2 * rows : rows;
    // The Y register is compared with the raster line's low 8 bits: a Y below 56 starts
    // the DMA on line Y + 256 as well, which runs on into the next frame.
    for (uint32_t first = p.y; first < 312; first += 256)
      for (uint32_t l = first; l < first + lines; ++l)
        for (uint32_t c = 55 + 2 * n; c <= 59u + 2 * n; ++c) low[(l * kLine + c - 1) % kFrame] = true;
  }
  const std::string bus = probeBusPattern(p);
  std::size_t next = 0;
  uint64_t cycles = 0;
  uint32_t pos = start;
  uint32_t fell = 0;
  while (next < bus.size()) {
    const uint32_t prev = pos;
    pos = (pos + 1) % kFrame;
    ++cycles;
    if (low[pos] && !low[prev]) fell = 0;
    if (low[pos]) {
      const bool writeWindow = fell < 3;
      ++fell;
      if (!(writeWindow && bus[next] == 'W')) continue;  // the CPU waits
    }
    ++next;
  }
  return cycles;
}

}  // namespace pw::emu::test
