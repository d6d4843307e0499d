#pragma once
// The public 6502 test suites (Klaus Dormann's functional test, the single-step
// cases) are data kept outside the repository, in PW_SHARED_DIR/testdata/6502.
// A clone without that folder skips these tests and says where to point the
// build; a folder that is there but incomplete is a failure, not a skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

namespace pw::test {

inline bool conformanceDataPresent() {
  std::error_code ec;
  return std::filesystem::is_directory(PW_CONFORMANCE_DIR, ec);
}

}  // namespace pw::test

#define PW_SKIP_WITHOUT_CONFORMANCE_DATA()                                                                      \
  do {                                                                                                         \
    if (!pw::test::conformanceDataPresent())                                                                   \
      GTEST_SKIP() << "the 6502 conformance data is not at " PW_CONFORMANCE_DIR                                \
                      "; configure with -DPW_SHARED_DIR=<folder holding testdata/6502> to run this test";      \
  } while (false)
