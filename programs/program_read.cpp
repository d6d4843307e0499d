#include "programs/program_read.h"

#include <utility>

namespace pw {

namespace {
constexpr std::size_t kLoadAddressBytes = 2;
}  // namespace

ProgramRead readProgram(const std::string& path, long long wholeLimit) {
  ProgramRead r;
  HeadOrWholeRead read = readHeadOrWhole(path, wholeLimit, kLoadAddressBytes);
  if (!read.found) return r;
  if (!read.opened) {  // there, but it could not be opened
    r.error = std::move(read.error);
    return r;
  }
  if (read.size < static_cast<long long>(kLoadAddressBytes) || read.bytes.size() < kLoadAddressBytes) {
    // A program file needs at least its two load-address bytes.
    r.error = IoError{"Read error in file \"" + path + "\": it is shorter than its two load-address bytes."};
    return r;
  }
  if (read.error) {
    r.error = std::move(read.error);
    return r;
  }
  if (read.whole && read.bytes.size() != static_cast<std::size_t>(read.size)) {
    // Shorter than it was when opened: what would be written no longer matches the facts.
    r.error = IoError{"Read error in file \"" + path + "\": it changed while the disk was being built."};
    return r;
  }
  r.facts = factsFor(read.size, read.bytes[0] + 256u * read.bytes[1]);
  r.whole = read.whole;
  if (read.whole) r.bytes = std::move(read.bytes);
  return r;
}

FactsResult readFacts(const std::string& path) {
  ProgramRead r = readProgram(path, -1);
  return FactsResult{r.facts, std::move(r.error)};
}

}  // namespace pw
