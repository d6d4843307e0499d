#pragma once
// The sector interleave of a disk: how far apart on a track the consecutive
// blocks of a file lie. 1 to 21; the block table and the drive program both
// follow it. Every front end reads its own text into one of these, by its own
// rule for unreadable or out-of-range text; the core only ever sees a valid one.
#include <optional>

namespace pw {

class Interleave {
 public:
  static constexpr int kMin = 1;
  static constexpr int kMax = 21;
  static constexpr int kStandard = 10;  // "$0a", the window's default

  // nullopt outside 1..21.
  [[nodiscard]] static constexpr std::optional<Interleave> of(long long value) {
    if (value < kMin || value > kMax) return std::nullopt;
    return Interleave(static_cast<int>(value));
  }
  [[nodiscard]] static constexpr Interleave standard() { return Interleave(kStandard); }

  [[nodiscard]] constexpr int value() const { return value_; }
  friend constexpr bool operator==(Interleave, Interleave) = default;

 private:
  constexpr explicit Interleave(int value) : value_(value) {}
  int value_;
};

}  // namespace pw
