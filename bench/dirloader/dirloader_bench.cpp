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

#include "tests/support/keyboard_session.h"
#include "tool_run.h"

namespace {

using pw::it::Bytes;

constexpr double kPalHz = 985248.0;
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
  pw::test::KeyboardSession s(pw::it::readBytes(image));
  const auto fail = [&](const std::string& what) {
    std::fprintf(stderr, "%s %d blocks: %s\n%s\n", v.name, blocks, what.c_str(), s.h().screenText().c_str());
    return std::uint64_t{0};
  };
  if (!s.ready()) return fail(s.error());
  if (!s.loadFirstEntry(kListingCycles)) return fail("no LOAD");
  if (!s.type("RUN\n") || !s.runUntilScreen("PRESS RETURN", kListingCycles)) return fail("no listing");
  // the start entry is the second line of the listing: cursor up onto it
  const int row = s.rowOf(v.demoEntry);
  if (row < 0) return fail("no start entry listed");
  for (int n = s.cursorRow() - row; n > 0; --n) s.tap(pw::test::kCrsrDown, true);  // SHIFT + CRSR DOWN: up
  s.hold(pw::test::kReturn, true);
  const std::uint64_t start = s.h().c64Cycles();
  s.h().run(pw::test::kKeyHold);
  s.hold(pw::test::kReturn, false);
  if (!s.h().runUntilC64Pc(0x080D, kLoadCycles)) return fail("the start file did not run");
  return s.h().c64Cycles() - start;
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
