#pragma once
// A C64 with its drive booted to BASIC for the user, driven as a user would:
// keys typed on the emulated keyboard (a key held two frames, then released),
// waits in emulated time, and runs as fast as the host allows that stop at a
// processor jam and can watch for the processor reaching an address. The
// character generator is our own (emu/video/char_font.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "emu/harness/harness.h"
#include "emu/video/vic_frame.h"

namespace pw::sim {

// Keys of the C64 that are no character, by their matrix position (CIA 1
// port A bit = column, port B bit = row) and whether SHIFT goes with them.
struct MatrixKey {
  int column = 0, row = 0;
  bool shift = false;
};
inline constexpr MatrixKey kReturnKey{0, 1}, kCursorDownKey{0, 7}, kCursorUpKey{0, 7, true},
    kCursorRightKey{0, 2}, kCursorLeftKey{0, 2, true}, kSpaceKey{7, 4}, kRunStopKey{7, 7},
    kHomeKey{6, 3}, kClearKey{6, 3, true}, kDeleteKey{0, 0};
inline constexpr MatrixKey kLeftShiftKey{1, 7};

// One step of a typed text: a key, or a wait in emulated seconds.
struct TypedStep {
  std::optional<char> character;   // typed by its cap (letters as the unshifted letter)
  std::optional<MatrixKey> key;    // a named key
  double waitSeconds = 0;          // neither: wait
};

struct TypedText {
  std::vector<TypedStep> steps;
  std::string error;  // what cannot be typed, when set
};

// Letters (either case), digits and punctuation as printed on the keys, and
// in braces {return} {up} {down} {left} {right} {space} {runstop} {home}
// {clr} {del} and {wait:SECONDS}.
[[nodiscard]] TypedText parseTypedText(std::string_view text);

class C64Run {
 public:
  static constexpr std::uint64_t kKeyHoldCycles = 40'000;  // two frames: the KERNAL scans at 60 Hz
  static constexpr std::uint64_t kKeyGapCycles = 30'000;
  static constexpr std::uint64_t kFrameCycles = 63 * 312;

  explicit C64Run(emu::Drive1541::Model model = emu::Drive1541::Model::D1541);
  C64Run(const C64Run&) = delete;
  C64Run& operator=(const C64Run&) = delete;

  // Boots to BASIC's prompt with the disk in the drive (none when empty);
  // false and the reason when that fails.
  bool start(std::span<const std::uint8_t> d64, std::string* error);
  // Power off and on: the machines start again, the disk stays in.
  bool reset(std::string* error = nullptr);

  void watchPc(std::uint16_t pc) { watchedPc_ = pc; }
  [[nodiscard]] bool pcReached() const { return pcReached_; }
  [[nodiscard]] bool jammed() const { return jammed_; }
  [[nodiscard]] std::uint16_t jamAddress() const { return jamAddress_; }

  // Runs the machines; stops early at a jam.
  void run(std::uint64_t c64Cycles);
  void runSeconds(double seconds);
  // Holds or releases a key (the window's keyboard).
  void setKey(const MatrixKey& key, bool down);
  bool setCharacterKey(char c, bool down);
  // Types the steps, each key held kKeyHoldCycles and released for kKeyGapCycles.
  void type(const std::vector<TypedStep>& steps);

  [[nodiscard]] emu::Harness& harness() { return h_; }
  [[nodiscard]] const emu::C64& c64() { return h_.c64(); }
  [[nodiscard]] emu::VicFrame frame() { return emu::drawVicFrame(h_.c64()); }
  [[nodiscard]] std::string screenText() const { return h_.screenText(); }

 private:
  emu::Harness h_;
  std::vector<std::uint8_t> disk_;
  std::optional<std::uint16_t> watchedPc_;
  bool pcReached_ = false;
  bool jammed_ = false;
  std::uint16_t jamAddress_ = 0;
};

}  // namespace pw::sim
