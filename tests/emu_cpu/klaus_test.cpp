// Klaus Dormann's 6502 functional test: every documented instruction, addressing mode and
// flag, decimal mode included. The image ends in a JMP * at $3469 when all checks pass; a
// failed check traps with a branch or jump to itself somewhere else.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "conformance_data.h"
#include "emu/cpu/m6502.h"
#include "test_bus.h"

namespace {

constexpr uint16_t kStartAddress = 0x0400;
constexpr uint16_t kSuccessAddress = 0x3469;
constexpr uint64_t kCycleLimit = 200'000'000;  // the test needs about 30 million

TEST(M6502Functional, KlausDormannSuiteReachesItsSuccessLoop) {
  PW_SKIP_WITHOUT_CONFORMANCE_DATA();
  const std::string image = pw::test::readTextFile(PW_KLAUS_BIN);
  ASSERT_EQ(image.size(), 0x10000u) << "cannot read " << PW_KLAUS_BIN;
  auto bus = std::make_unique<pw::test::RamBus>();
  for (std::size_t i = 0; i < image.size(); ++i) bus->ram[i] = static_cast<uint8_t>(image[i]);

  pw::emu::M6502 cpu;
  cpu.jumpTo(kStartAddress);
  uint32_t lastFetch = 0x10000;  // no address yet
  while (cpu.cycles() < kCycleLimit && !cpu.jammed()) {
    cpu.tick(*bus);
    if (!cpu.atFetch()) continue;
    if (cpu.pc == lastFetch) break;  // a loop to itself: success or a trap
    lastFetch = cpu.pc;
  }
  EXPECT_FALSE(cpu.jammed());
  EXPECT_EQ(cpu.pc, kSuccessAddress) << "stuck at $" << std::hex << cpu.pc << " after " << std::dec
                                     << cpu.cycles() << " cycles (look the address up in the listing)";
}

}  // namespace
