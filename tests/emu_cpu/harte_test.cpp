// Runs the public single-step tests of the NMOS 6502: for every case of every documented
// opcode, the registers, the memory and the list of bus cycles must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "conformance_data.h"
#include "emu/cpu/m6502.h"
#include "test_bus.h"

namespace {

using pw::emu::M6502;
using pw::test::BusCycle;
using Json = nlohmann::json;
using pw::test::RamBus;

// The 151 documented opcodes, one test file each.
constexpr uint8_t kDocumentedOpcodes[] = {
    0x00, 0x01, 0x05, 0x06, 0x08, 0x09, 0x0A, 0x0D, 0x0E, 0x10, 0x11, 0x15, 0x16, 0x18, 0x19,
    0x1D, 0x1E, 0x20, 0x21, 0x24, 0x25, 0x26, 0x28, 0x29, 0x2A, 0x2C, 0x2D, 0x2E, 0x30, 0x31,
    0x35, 0x36, 0x38, 0x39, 0x3D, 0x3E, 0x40, 0x41, 0x45, 0x46, 0x48, 0x49, 0x4A, 0x4C, 0x4D,
    0x4E, 0x50, 0x51, 0x55, 0x56, 0x58, 0x59, 0x5D, 0x5E, 0x60, 0x61, 0x65, 0x66, 0x68, 0x69,
    0x6A, 0x6C, 0x6D, 0x6E, 0x70, 0x71, 0x75, 0x76, 0x78, 0x79, 0x7D, 0x7E, 0x81, 0x84, 0x85,
    0x86, 0x88, 0x8A, 0x8C, 0x8D, 0x8E, 0x90, 0x91, 0x94, 0x95, 0x96, 0x98, 0x99, 0x9A, 0x9D,
    0xA0, 0xA1, 0xA2, 0xA4, 0xA5, 0xA6, 0xA8, 0xA9, 0xAA, 0xAC, 0xAD, 0xAE, 0xB0, 0xB1, 0xB4,
    0xB5, 0xB6, 0xB8, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE, 0xC0, 0xC1, 0xC4, 0xC5, 0xC6, 0xC8, 0xC9,
    0xCA, 0xCC, 0xCD, 0xCE, 0xD0, 0xD1, 0xD5, 0xD6, 0xD8, 0xD9, 0xDD, 0xDE, 0xE0, 0xE1, 0xE4,
    0xE5, 0xE6, 0xE8, 0xE9, 0xEA, 0xEC, 0xED, 0xEE, 0xF0, 0xF1, 0xF5, 0xF6, 0xF8, 0xF9, 0xFD,
    0xFE};
static_assert(sizeof(kDocumentedOpcodes) == 151);

constexpr int kMaxReportedCases = 5;

std::string hexName(uint8_t opcode) {
  char text[3];
  std::snprintf(text, sizeof text, "%02x", opcode);
  return text;
}

int64_t field(const Json& object, const char* name) {
  const auto v = object.find(name);
  return v != object.end() && v->is_number_integer() ? v->get<int64_t>() : -1;
}

// A [address, value] cell of a RAM list, or a cycle's [address, value, "read"/"write"].
uint16_t addressOf(const Json& cell) { return static_cast<uint16_t>(cell.at(0).get<int64_t>()); }
int64_t valueOf(const Json& cell) { return cell.at(1).get<int64_t>(); }

struct CpuState {
  int64_t pc, s, a, x, y, p;
};

CpuState stateOf(const Json& object) {
  return {field(object, "pc"), field(object, "s"), field(object, "a"),
          field(object, "x"),  field(object, "y"), field(object, "p")};
}

std::string describe(const CpuState& st) {
  std::ostringstream out;
  out << "pc=" << st.pc << " s=" << st.s << " a=" << st.a << " x=" << st.x << " y=" << st.y
      << " p=" << st.p;
  return out.str();
}

// Runs one case; returns an empty string on success, else what differed.
std::string runCase(const Json& testCase, RamBus& bus) {
  const auto initial = testCase.find("initial");
  const auto final = testCase.find("final");
  const auto cycles = testCase.find("cycles");
  if (initial == testCase.end() || final == testCase.end() || cycles == testCase.end() || !cycles->is_array() ||
      !initial->contains("ram") || !final->contains("ram"))
    return "malformed case";

  const Json& initialRam = initial->at("ram");
  const Json& finalRam = final->at("ram");
  for (const Json& cell : initialRam) bus.ram[addressOf(cell)] = static_cast<uint8_t>(valueOf(cell));

  const CpuState start = stateOf(*initial);
  M6502 cpu;
  cpu.s = static_cast<uint8_t>(start.s);
  cpu.a = static_cast<uint8_t>(start.a);
  cpu.x = static_cast<uint8_t>(start.x);
  cpu.y = static_cast<uint8_t>(start.y);
  cpu.p = static_cast<uint8_t>(start.p);
  cpu.jumpTo(static_cast<uint16_t>(start.pc));

  bus.log.clear();
  bus.logging = true;
  for (std::size_t i = 0; i < cycles->size(); ++i) cpu.tick(bus);
  bus.logging = false;

  std::ostringstream diff;
  const CpuState want = stateOf(*final);
  const CpuState got{cpu.pc, cpu.s, cpu.a, cpu.x, cpu.y, cpu.p};
  if (want.pc != got.pc || want.s != got.s || want.a != got.a || want.x != got.x ||
      want.y != got.y || want.p != got.p)
    diff << "registers: want " << describe(want) << ", got " << describe(got) << "\n";
  if (!cpu.atFetch()) diff << "instruction not finished after " << cycles->size() << " cycles\n";

  for (const Json& cell : finalRam) {
    const auto addr = addressOf(cell);
    if (bus.ram[addr] != valueOf(cell))
      diff << "ram[" << addr << "]: want " << valueOf(cell) << ", got " << int{bus.ram[addr]} << "\n";
  }

  for (std::size_t i = 0; i < cycles->size(); ++i) {
    const Json& c = cycles->at(i);
    const BusCycle want_cycle{addressOf(c), static_cast<uint8_t>(valueOf(c)), c.at(2).get<std::string>() == "write"};
    if (i >= bus.log.size() || !(bus.log[i] == want_cycle)) {
      diff << "cycle " << i + 1 << ": want " << (want_cycle.write ? "write " : "read ") << want_cycle.addr
           << "=" << int{want_cycle.value};
      if (i < bus.log.size())
        diff << ", got " << (bus.log[i].write ? "write " : "read ") << bus.log[i].addr << "=" << int{bus.log[i].value};
      diff << "\n";
      break;
    }
  }

  // Leave the RAM clean for the next case.
  for (const Json& cell : initialRam) bus.ram[addressOf(cell)] = 0;
  for (const BusCycle& c : bus.log) bus.ram[c.addr] = 0;
  return diff.str();
}

class M6502SingleStep : public ::testing::TestWithParam<uint8_t> {};

TEST_P(M6502SingleStep, EveryCaseMatchesRegistersMemoryAndBusCycles) {
  PW_SKIP_WITHOUT_CONFORMANCE_DATA();
  const std::string path = std::string(PW_HARTE_DIR) + "/" + hexName(GetParam()) + ".json";
  const std::string text = pw::test::readTextFile(path);
  ASSERT_FALSE(text.empty()) << "cannot read " << path;
  // Parsed without exceptions: a damaged file is one failure naming it.
  const Json cases = Json::parse(text, nullptr, false);
  ASSERT_FALSE(cases.is_discarded()) << path << " is not valid JSON";
  ASSERT_TRUE(cases.is_array()) << path;
  ASSERT_GT(cases.size(), 0u);

  auto bus = std::make_unique<RamBus>();
  int failures = 0;
  for (const Json& testCase : cases) {
    std::string diff;
    try {
      diff = runCase(testCase, *bus);
    } catch (const Json::exception& e) {  // a value of the wrong type
      diff = std::string("malformed case: ") + e.what();
    }
    if (diff.empty()) continue;
    if (++failures <= kMaxReportedCases)
      ADD_FAILURE() << "case \"" << testCase.value("name", std::string("?")) << "\":\n" << diff;
  }
  EXPECT_EQ(failures, 0) << "of " << cases.size() << " cases";
}

INSTANTIATE_TEST_SUITE_P(Opcodes, M6502SingleStep, ::testing::ValuesIn(kDocumentedOpcodes),
                         [](const ::testing::TestParamInfo<uint8_t>& info) { return "op_" + hexName(info.param); });

}  // namespace
