#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include "loader_session.h"
namespace pw::loadertest {
TEST(Dbg, One) {
  DiskMaker maker;
  const char* env = getenv("SIZES");
  std::vector<int> sizes = {2};
  if (env) { sizes.clear(); for (char* p = (char*)env; *p;) { sizes.push_back(strtol(p, &p, 10)); if (*p) ++p; } }
  for (size_t i = 0; i < sizes.size(); ++i) maker.add("F" + std::to_string(i), sizes[i], 0x2000 + 0x1000 * i, i + 7);
  const char* il = getenv("IL");
  const auto disk = maker.build(il ? il : "$0a", DirLoaderMode::WithoutDirLoader);
  LoaderSession s;
  s.insert(disk.image);
  auto inst = s.install(0x0900);
  printf("install ret %d cycles %llu\n", inst.returned, (unsigned long long)inst.cycles);
  s.placeLoader(0x0300);
  s.enterDemo();
  printf("port after demo %02x ddr? pc %04x\n", s.harness().c64().processorPort(), s.harness().c64().cpu.pc);
  for (size_t i = 0; i < sizes.size(); ++i) {
    auto rec = recordFromInfoBlock(disk.image, i);
    printf("record %02x %02x %02x %02x %02x\n", rec[0], rec[1], rec[2], rec[3], rec[4]);
    std::ofstream tr("/tmp/trace.txt");
    if (getenv("TRACE") && (!getenv("TRACEIDX") || atoi(getenv("TRACEIDX")) == (int)i)) s.harness().setTrace(&tr, {getenv("TRACE")[0]=='2', getenv("TRACE")[0]=='2', true});
    auto r = s.load(rec, 0, getenv("LIMIT") ? atoll(getenv("LIMIT")) : 30'000'000);
    s.harness().setTrace(nullptr);
    printf("drive y %02x x %02x\n", s.harness().drive().cpu.y, s.harness().drive().cpu.x);
    printf("ret %d carry %d a %02x end %04x cycles %llu c64pc %04x drivepc %04x\n", r.returned, r.carry, r.a, r.end,
           (unsigned long long)r.cycles, s.harness().c64().cpu.pc, s.harness().drive().cpu.pc);
    auto d = s.harness().driveRam(0, 0x14);
    for (auto b : d) printf("%02x ", b); printf(" zp\n");
    d = s.harness().driveRam(0x620, 0x16);
    for (auto b : d) printf("%02x ", b); printf(" tabsec\n");
    printf("interlv %02x\n", s.harness().driveRam(getenv("ILADDR") ? strtol(getenv("ILADDR"), 0, 16) : 0x5f0, 1)[0]);
    d = s.harness().driveRam(0x200, 0x16);
    for (auto b : d) printf("%02x ", b); printf(" bufenq\n");
    auto f = maker.file(i);
    auto m = s.ram(rec[1] | rec[2] << 8, f.size() - 2);
    int bad = 0, first = -1;
    for (size_t k = 0; k < m.size(); ++k) if (m[k] != f[k + 2]) { if (first < 0) first = k; ++bad; }
    printf("bad %d first %d\n", bad, first);
    {
      auto buf = s.ram(0x0200, 256);
      int t = rec[3], sc = rec[4];
      // sector offset
      int off = 0; for (int tt = 1; tt < t; ++tt) off += (tt < 18 ? 21 : tt < 25 ? 19 : tt < 31 ? 18 : 17);
      off = (off + sc) * 256;
      int nb = 0;
      for (int k = 0; k < 256; ++k) if (buf[k] != disk.image[off + k]) { if (nb++ < 12) printf("  [%d] got %02x want %02x\n", k, buf[k], disk.image[off + k]); }
      printf("buffer diffs %d (last sector vs %d/%d)\n", nb, t, sc);
      auto v = s.ram(0x0300 + 0x416, 0x17);
      printf("vars: "); for (auto b : v) printf("%02x ", b); printf("\n");
    }
  }
}
}
