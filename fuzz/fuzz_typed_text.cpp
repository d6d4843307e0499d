// The typed text of `run --type` on arbitrary bytes: it is refused with a
// reason or read into steps that each are one key or one wait, the waits
// within their bound.
#include <cstdint>
#include <string_view>

#include "fuzz_input.h"
#include "sim/c64_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const pw::sim::TypedText typed = pw::sim::parseTypedText(text);
  if (!typed.error.empty()) return 0;
  if (typed.steps.size() > size) pw::fuzz::fail("more steps than characters");
  for (const pw::sim::TypedStep& step : typed.steps) {
    const int kinds = (step.character ? 1 : 0) + (step.key ? 1 : 0);
    if (kinds > 1) pw::fuzz::fail("a step with a character and a key");
    if (kinds == 0 && !(step.waitSeconds >= 0 && step.waitSeconds <= 3600)) pw::fuzz::fail("a wait out of bounds");
    if (step.key && (step.key->column < 0 || step.key->column > 7 || step.key->row < 0 || step.key->row > 7))
      pw::fuzz::fail("a key outside the matrix");
  }
  return 0;
}
