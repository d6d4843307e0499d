// The deterministic loader on the emulated C64 + 1541: PROC1 installs the
// drive program, PROC2 loads files of disks built by our disk builder.
#include <gtest/gtest.h>

#include "loader_session.h"

namespace pw::loadertest {
namespace {

TEST(LoaderSmoke, OneFileLoads) {
  DiskMaker maker;
  maker.add("A.PRG", 508, 0x2000, 1);
  const auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  ASSERT_EQ(disk.status, BuildOutcome::Status::Built);
  LoaderSession s;
  ASSERT_TRUE(s.booted());
  ASSERT_TRUE(s.insert(disk.image));
  const auto inst = s.install(0x0900);
  ASSERT_TRUE(inst.returned);
  EXPECT_EQ(inst.p & 1, 0);
  ASSERT_TRUE(s.placeLoader(0x0300));
  s.enterDemo();
  const auto r = s.load(recordFromInfoBlock(disk.image, 0));
  ASSERT_TRUE(r.returned);
  EXPECT_FALSE(r.carry) << std::hex << int(r.a);
  EXPECT_EQ(r.end, 0x2000 + 506);
  const Bytes& f = maker.file(0);
  EXPECT_EQ(s.ram(0x2000, 506), Bytes(f.begin() + 2, f.end()));
}

}  // namespace
}  // namespace pw::loadertest
namespace pw::loadertest {
TEST(LoaderSmoke, Debug) {
  auto i = installerAt(0x0900);
  DiskMaker maker;
  maker.add("A.PRG", 508, 0x2000, 1);
  const auto disk = maker.build("$0a", DirLoaderMode::WithoutDirLoader);
  LoaderSession s;
  printf("booted %d insert %d\n", s.booted(), s.insert(disk.image));
  const auto inst = s.install(0x0900);
  printf("ret %d cycles %llu pc %04x a %02x p %02x\n", inst.returned, (unsigned long long)inst.cycles, s.harness().c64().cpu.pc, inst.a, inst.p);
  printf("drive pc %04x\n", s.harness().drive().cpu.pc);
  auto d = s.harness().driveRam(0x0140, 0x70);
  for (auto b : d) printf("%02x ", b);
  printf("\n");
  auto z = s.ram(0xFB, 4); printf("zp %02x %02x %02x %02x cnt %02x\n", z[0], z[1], z[2], z[3], s.ram(2,1)[0]);
  auto cb = s.harness().driveRam(0x0200, 0x30);
  for (auto b : cb) printf("%02x ", b);
  printf("\n");
  auto st = s.harness().driveRam(0x0240, 0x30);
  for (auto b : st) printf("%c", b >= 32 && b < 127 ? b : '.');
  printf("\n");
}
}
