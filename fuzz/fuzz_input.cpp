#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>

namespace pw::fuzz {

void fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace pw::fuzz
