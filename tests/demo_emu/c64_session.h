#pragma once
// A C64 with a 1541 on the emulated serial bus, driven like a user would:
// keys typed on the keyboard matrix, the screen read back, runs bounded in
// C64 cycles. Shared by the sample demo's and the example disk's tests.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "emu/harness/harness.h"

namespace pw::demo {

using Bytes = std::vector<std::uint8_t>;

// Keyboard matrix positions (CIA 1 port A bit = column, port B bit = row).
struct Key {
  int column, row;
};
inline constexpr Key kCrsrDown{0, 7};
inline constexpr Key kReturn{0, 1};
inline constexpr Key kLeftShift{1, 7};
inline constexpr Key kSpace{7, 4};

class Session {
 public:
  // Boots the C64 to BASIC's prompt and puts `d64` in the drive (none when empty).
  explicit Session(const Bytes& d64, emu::Drive1541::Model model = emu::Drive1541::Model::D1541);
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] emu::Harness& h() { return h_; }

  void hold(Key k, bool down) { h_.c64().setKey(k.column, k.row, down); }
  void tap(Key k, bool shift = false);
  // Types text: letters, digits, space, quotes, commas, '\n' for RETURN.
  [[nodiscard]] bool type(const std::string& text);
  // Runs until the screen shows `text`; false after `limit` cycles.
  [[nodiscard]] bool runUntilScreen(const std::string& text, std::uint64_t limit);
  // LOAD"*",8 typed, up to BASIC's READY after the load.
  [[nodiscard]] bool loadFirstEntry();
  // LOAD"*",8 and RUN typed, up to the screen showing `after` (the RUN's effect).
  [[nodiscard]] bool loadAndRunFirstEntry(const std::string& after, std::uint64_t limit);
  // The screen row that holds `text`, or -1.
  [[nodiscard]] int rowOf(const std::string& text);
  [[nodiscard]] std::string row(int r);
  [[nodiscard]] int cursorRow() { return h_.c64Ram(0xD6, 1)[0]; }
  // Moves the cursor up onto the row of `text` and presses RETURN.
  [[nodiscard]] bool choose(const std::string& text);
  [[nodiscard]] std::uint8_t byte(std::uint16_t addr) { return h_.c64Ram(addr, 1)[0]; }
  [[nodiscard]] std::uint16_t word(std::uint16_t addr) {
    const Bytes b = h_.c64Ram(addr, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }

 private:
  emu::Harness h_;
  bool ready_ = false;
  std::string error_;
};

// Label values from a 64tass label file ("NAME = $1234" lines).
[[nodiscard]] std::map<std::string, std::uint16_t> readLabels(const std::string& path);

// The first offset at which `got` differs from `want`, or nothing.
[[nodiscard]] std::optional<std::size_t> firstDifference(const Bytes& got, const Bytes& want);

}  // namespace pw::demo
