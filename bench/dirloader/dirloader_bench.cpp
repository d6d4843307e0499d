// How long a demo takes to start from a self-starting disk: LOAD"*",8 and
// RUN typed, the start entry chosen, then the C64 cycles from RETURN until
// the start file's code runs. Disks are built by the platterwright binary
// with -L1 / -L2 and start files of several lengths (30 blocks is a typical
// first part) and interleaves. Prints cycles, seconds at the PAL clock and
// blocks per second.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "emu/harness/harness.h"
#include "tool_run.h"

namespace {

using pw::it::Bytes;

constexpr std::uint16_t kBasicMain = 0xA480;
constexpr double kPalHz = 985248.0;
constexpr std::uint64_t kKeyHold = 40'000;
constexpr std::uint64_t kKeyGap = 30'000;
constexpr std::uint64_t kSlice = 100'000;
constexpr std::uint64_t kListingCycles = 40'000'000;
constexpr std::uint64_t kLoadCycles = 300'000'000;

struct Version {
  const char* name;
  const char* option;
  const char* demoEntry;
};

// 10 SYS 2061, then JMP * at $080D, then bytes up to `blocks` blocks.
Bytes startFile(int blocks) {
  Bytes b{0x01, 0x08, 0x0B, 0x08, 10, 0, 0x9E, '2', '0', '6', '1', 0, 0, 0, 0x4C, 0x0D, 0x08};
  unsigned x = 7;
  while (b.size() < static_cast<std::size_t>(blocks) * 254) {
    x = x * 1103515245u + 12345u;
    b.push_back(static_cast<std::uint8_t>(x >> 16));
  }
  return b;
}

bool runUntilScreen(pw::emu::Harness& h, const std::string& text, std::uint64_t limit) {
  for (std::uint64_t ran = 0; ran < limit; ran += kSlice) {
    if (h.screenText().find(text) != std::string::npos) return true;
    h.run(kSlice);
  }
  return false;
}

// A key of the matrix (column, row) pressed and released, SHIFT held if asked.
void tap(pw::emu::Harness& h, int column, int row, bool shift = false) {
  if (shift) h.c64().setKey(1, 7, true);
  h.c64().setKey(column, row, true);
  h.run(kKeyHold);
  h.c64().setKey(column, row, false);
  if (shift) h.c64().setKey(1, 7, false);
  h.run(kKeyGap);
}

void type(pw::emu::Harness& h, const std::string& text) {
  for (char c : text) {
    if (c == '\n') {
      tap(h, 0, 1);  // RETURN
      continue;
    }
    h.setKey(c, true);
    h.run(kKeyHold);
    h.setKey(c, false);
    h.run(kKeyGap);
  }
}

// C64 cycles from RETURN on the start entry to the file's JMP *; 0 on a failure.
std::uint64_t measure(const Version& v, int blocks, int interleave) {
  pw::it::ScratchFolder dir;
  const Bytes file = startFile(blocks);
  dir.text("start.prg", std::string(file.begin(), file.end()));
  const std::string image = dir.path("disk.d64");
  const auto built = pw::it::run(PW_PLATTERWRIGHT, {dir.project("disk.C64LINK", {dir.path("start.prg")}), v.option,
                                                    "-FF", "-INTERLEAVE", std::to_string(interleave), "-D64", image});
  if (built.exitCode != 0) {
    std::fprintf(stderr, "build failed: %s\n", built.output.c_str());
    return 0;
  }
  pw::emu::Harness h;
  const auto fail = [&](const char* what) {
    std::fprintf(stderr, "%s %d blocks: %s\n%s\n", v.name, blocks, what, h.screenText().c_str());
    return std::uint64_t{0};
  };
  if (!h.ready() || !h.runUntilC64Pc(kBasicMain, 5'000'000)) return fail("no BASIC");
  if (!h.insertDisk(pw::it::readBytes(image))) return fail("no disk");
  type(h, "LOAD\"*\",8\n");
  if (!runUntilScreen(h, "LOADING\nREADY.", kListingCycles)) return fail("no LOAD");
  type(h, "RUN\n");
  if (!runUntilScreen(h, "PRESS RETURN", kListingCycles)) return fail("no listing");
  // the start entry is the second line of the listing: cursor up onto it
  std::string screen = h.screenText();
  int row = 0, cursor = h.c64Ram(0xD6, 1)[0];
  for (std::size_t at = 0, r = 0; at < screen.size(); ++r) {
    const std::size_t end = screen.find('\n', at);
    if (screen.substr(at, end - at).find(v.demoEntry) != std::string::npos) row = static_cast<int>(r);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  for (int n = cursor - row; n > 0; --n) tap(h, 0, 7, true);  // SHIFT + CRSR DOWN: up
  h.c64().setKey(0, 1, true);  // RETURN
  const std::uint64_t start = h.c64Cycles();
  h.run(kKeyHold);
  h.c64().setKey(0, 1, false);
  if (!h.runUntilC64Pc(0x080D, kLoadCycles)) return fail("the start file did not run");
  return h.c64Cycles() - start;
}

}  // namespace

int main() {
  const Version versions[] = {{"V1", "-L1", "..TRACKMO  RUN.."}, {"V2", "-L2", "..RUN TRACKMO..."}};
  struct Case {
    int blocks, interleave;
  };
  const Case cases[] = {{30, 10}, {30, 4}, {60, 10}, {5, 10}};
  std::printf("%-4s %7s %11s %14s %9s %11s\n", "", "blocks", "interleave", "C64 cycles", "seconds", "blocks/s");
  int failures = 0;
  for (const Case& c : cases) {
    for (const Version& v : versions) {
      const std::uint64_t cycles = measure(v, c.blocks, c.interleave);
      if (cycles == 0) {
        std::printf("%-4s %7d %11d %14s\n", v.name, c.blocks, c.interleave, "FAILED");
        ++failures;
        continue;
      }
      const double s = static_cast<double>(cycles) / kPalHz;
      std::printf("%-4s %7d %11d %14llu %9.2f %11.1f\n", v.name, c.blocks, c.interleave,
                  static_cast<unsigned long long>(cycles), s, c.blocks / s);
    }
  }
  return failures == 0 ? 0 : 1;
}
