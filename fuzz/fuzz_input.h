#pragma once
// Small helpers that cut one fuzzer input into the pieces a target needs:
// arguments separated by NUL bytes, a few leading bytes as choices.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pw::fuzz {

// The input as command-line arguments: each NUL byte ends one (as argv gives them,
// an argument never holds a NUL). At most `limit` arguments.
inline std::vector<std::string> argumentsOf(std::span<const std::uint8_t> data, std::size_t limit = 64) {
  std::vector<std::string> args;
  std::string current;
  for (const std::uint8_t b : data) {
    if (b == 0) {
      args.push_back(current);
      current.clear();
      if (args.size() >= limit) return args;
    } else {
      current += static_cast<char>(b);
    }
  }
  if (!current.empty()) args.push_back(current);
  return args;
}

// Takes bytes from the front of the input; zeros once it is used up.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint8_t byte() {
    if (data_.empty()) return 0;
    const std::uint8_t b = data_.front();
    data_ = data_.subspan(1);
    return b;
  }
  unsigned word() { return byte() | (static_cast<unsigned>(byte()) << 8); }
  std::span<const std::uint8_t> take(std::size_t n) {
    n = n < data_.size() ? n : data_.size();
    const auto part = data_.first(n);
    data_ = data_.subspan(n);
    return part;
  }
  [[nodiscard]] std::span<const std::uint8_t> rest() const { return data_; }

 private:
  std::span<const std::uint8_t> data_;
};

// Stops the run the way the fuzzer reports a crash, with the reason.
[[noreturn]] void fail(const char* what);

}  // namespace pw::fuzz
