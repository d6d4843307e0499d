#pragma once
// The test pairs assembled from pair_fixture.asm: fixture<FAULT>_0900.prg and
// fixture<FAULT>_0a00.prg (FAULT 0 sound, 1 a byte moving by two, 2 lengths
// differ, 3 the 2 MHz switch twice).
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loader/build_pair.h"

namespace pw::test {

inline std::vector<std::uint8_t> readFixture(const std::string& name) {
  std::ifstream in(std::string(PW_LOADER_TEST_PAIRS) + "/" + name, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline BuildPair fixturePair(int fault = 0) {
  const std::string stem = "fixture" + std::to_string(fault) + "_";
  return BuildPair{readFixture(stem + "0900.prg"), readFixture(stem + "0a00.prg")};
}

}  // namespace pw::test
