// pw_check_build_pair: run at build time on each pair of the loader's builds
// (the same 6502 source assembled at $0900 and at $0A00). The program moves
// them to other pages by comparing the two, which is only right when they have
// the same length and every byte that differs is one larger in the $0A00
// build. A pair that breaks this stops the build here, with the offset named,
// instead of giving users programs that crash at the page they picked.
//
//   pw_check_build_pair [--two-mhz-switch] NAME FIRST.prg SECOND.prg [STAMP]
//
// --two-mhz-switch: the pair is the installer, whose drive code must hold
// LDA $1801 / ORA #$20 exactly once, on bytes relocation leaves alone, so the
// 2 MHz option can patch it. STAMP is written when the pair is sound.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "loader/build_pair.h"

namespace {

std::optional<std::vector<std::uint8_t>> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int refuse(const std::string& name, const std::string& why) {
  std::fprintf(stderr, "pw_check_build_pair: %s: %s\n", name.c_str(), why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool twoMhz = false;
  if (!args.empty() && args[0] == "--two-mhz-switch") {
    twoMhz = true;
    args.erase(args.begin());
  }
  if (args.size() != 3 && args.size() != 4) {
    std::fprintf(stderr, "usage: pw_check_build_pair [--two-mhz-switch] NAME FIRST.prg SECOND.prg [STAMP]\n");
    return 2;
  }
  const std::string& name = args[0];
  const auto first = readAll(args[1]);
  if (!first) return refuse(name, "cannot read " + args[1]);
  const auto second = readAll(args[2]);
  if (!second) return refuse(name, "cannot read " + args[2]);

  const pw::BuildPair pair{*first, *second};
  if (auto fault = pw::pairFault(pair)) return refuse(name, *fault);
  if (twoMhz) {
    if (auto fault = pw::twoMhzSwitchFault(pair)) return refuse(name, *fault);
  }
  if (args.size() == 4) {
    std::ofstream stamp(args[3], std::ios::trunc);
    stamp << name << ": " << pair.first.size() << " bytes, " << pw::relocationPositions(pair).size()
          << " page-dependent bytes\n";
    if (!stamp) return refuse(name, "cannot write " + args[3]);
  }
  return 0;
}
