#pragma once
// A C64 with a 1541 on the emulated serial bus, driven as a user drives it:
// keys pressed on the keyboard matrix long enough for the KERNAL's scan, the
// screen read back as text, every run bounded in C64 cycles.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "emu/disk/gcr_disk.h"
#include "emu/harness/harness.h"
#include "sim/c64_run.h"

namespace pw::test {

using Bytes = std::vector<std::uint8_t>;

// The keys and their timing as the user's runs press them: matrix positions
// (CIA 1 port A bit = column, port B bit = row), a key held two frames (the
// KERNAL scans at 60 Hz), then left for the next.
using Key = sim::MatrixKey;
inline constexpr Key kCrsrDown = sim::kCursorDownKey;
inline constexpr Key kCrsrRight = sim::kCursorRightKey;
inline constexpr Key kReturn = sim::kReturnKey;
inline constexpr Key kLeftShift = sim::kLeftShiftKey;
inline constexpr Key kSpace = sim::kSpaceKey;
inline constexpr Key kRunStop = sim::kRunStopKey;
inline constexpr std::uint64_t kKeyHold = sim::C64Run::kKeyHoldCycles;
inline constexpr std::uint64_t kKeyGap = sim::C64Run::kKeyGapCycles;
// LOAD"*",8 of a file of some 30 blocks through the KERNAL: far below this.
inline constexpr std::uint64_t kKernalLoadCycles = 60'000'000;

class KeyboardSession {
 public:
  // Boots the C64 to BASIC's prompt and puts `d64` in the drive (none when empty).
  explicit KeyboardSession(const Bytes& d64, emu::Drive1541::Model model = emu::Drive1541::Model::D1541);
  // The same with a disk surface of one's own (one a test has damaged, say).
  explicit KeyboardSession(std::shared_ptr<emu::GcrDisk> disk,
                           emu::Drive1541::Model model = emu::Drive1541::Model::D1541);
  [[nodiscard]] bool ready() const { return ready_; }
  [[nodiscard]] const std::string& error() const { return error_; }
  [[nodiscard]] emu::Harness& h() { return h_; }

  // Held down or let go (with SHIFT when the key asks for it).
  void hold(Key k, bool down) {
    h_.c64().setKey(k.column, k.row, down);
    if (k.shift) h_.c64().setKey(kLeftShift.column, kLeftShift.row, down);
  }
  // Pressed and released, SHIFT held around it if asked (or if the key asks for it).
  void tap(Key k, bool shift = false);
  // Types text: letters, digits, space, quotes, commas, '\n' for RETURN;
  // false at a character that has no key.
  [[nodiscard]] bool type(const std::string& text);
  // Runs until the screen shows `text`; false after `limit` cycles.
  [[nodiscard]] bool runUntilScreen(const std::string& text, std::uint64_t limit);
  // LOAD"*",8 typed, up to BASIC's READY after the load.
  [[nodiscard]] bool loadFirstEntry(std::uint64_t limit = kKernalLoadCycles);
  // LOAD"*",8 and RUN typed, up to the screen showing `after` (the RUN's effect).
  [[nodiscard]] bool loadAndRunFirstEntry(const std::string& after, std::uint64_t limit);

  // The screen row that holds `text`, or -1.
  [[nodiscard]] int rowOf(const std::string& text);
  [[nodiscard]] std::string row(int r);
  [[nodiscard]] int cursorRow() { return h_.c64Ram(0xD6, 1)[0]; }
  // Moves the cursor up onto the row of `text` and presses RETURN.
  [[nodiscard]] bool choose(const std::string& text);
  [[nodiscard]] std::uint8_t screenCodeAt(int row, int column) {
    return h_.screenRam()[static_cast<std::size_t>(row * 40 + column)];
  }
  [[nodiscard]] std::uint8_t colourAt(int row, int column) {
    return h_.c64().colorRam[static_cast<std::size_t>(row * 40 + column)] & 0x0F;
  }

  [[nodiscard]] std::uint8_t byte(std::uint16_t addr) { return h_.c64Ram(addr, 1)[0]; }
  [[nodiscard]] std::uint16_t word(std::uint16_t addr) {
    const Bytes b = h_.c64Ram(addr, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }

 private:
  bool boot();
  emu::Harness h_;
  bool ready_ = false;
  std::string error_;
};

}  // namespace pw::test
