/*
 * Boots an emulated C64 to BASIC, works it by key presses and judges the outcome from the screen
 * text. Both constructors boot first and touch the drive only if that succeeded; otherwise the
 * session stays not ready and keeps an error text.
 */
#include "tests/support/keyboard_session.h"

#include <sstream>
#include <utility>

namespace pw::test {
namespace {
constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop
constexpr std::uint64_t kBootCycles = 5'000'000;
constexpr std::uint64_t kSlice = 100'000;
}  // namespace

KeyboardSession::KeyboardSession(const Bytes& d64, emu::Drive1541::Model model) : h_(model) {
  if (!boot()) return;
  ready_ = d64.empty() || h_.insertDisk(d64, &error_);
}

KeyboardSession::KeyboardSession(std::shared_ptr<emu::GcrDisk> disk, emu::Drive1541::Model model) : h_(model) {
  if (!boot()) return;
  h_.insertDisk(std::move(disk));
  ready_ = true;
}

bool KeyboardSession::boot() {
  if (!h_.ready()) {
    error_ = "the ROM layers did not load";
    return false;
  }
  if (!h_.runUntilC64Pc(kBasicMain, kBootCycles)) {
    error_ = "BASIC's prompt not reached";
    return false;
  }
  return true;
}

void KeyboardSession::tap(Key k, bool shift) {
  // SHIFT goes down before the key and up after it, so a keyboard scan in between cannot see the
  // key unshifted.
  if (shift) hold(kLeftShift, true);
  hold(k, true);
  h_.run(kKeyHold);
  hold(k, false);
  if (shift) hold(kLeftShift, false);
  h_.run(kKeyGap);
}

bool KeyboardSession::type(const std::string& text) {
  for (char c : text) {
    if (c == '\n') {
      tap(kReturn);
      continue;
    }
    if (!h_.setKey(c, true)) return false;
    h_.run(kKeyHold);
    h_.setKey(c, false);
    h_.run(kKeyGap);
  }
  return true;
}

bool KeyboardSession::runUntilScreen(const std::string& text, std::uint64_t limit) {
  // The screen is checked before each slice, and the run may pass the limit by part of one:
  // 250,000 cycles take three slices.
  for (std::uint64_t ran = 0; ran < limit; ran += kSlice) {
    if (h_.screenText().find(text) != std::string::npos) return true;
    h_.run(kSlice);
  }
  return h_.screenText().find(text) != std::string::npos;
}

bool KeyboardSession::loadFirstEntry(std::uint64_t limit) {
  // The two lines are sought together because the READY. of the boot may still be on the screen.
  return type("LOAD\"*\",8\n") && runUntilScreen("LOADING\nREADY.", limit);
}

bool KeyboardSession::loadAndRunFirstEntry(const std::string& after, std::uint64_t limit) {
  // The limit covers just the wait after RUN; the load keeps its own default.
  return loadFirstEntry() && type("RUN\n") && runUntilScreen(after, limit);
}

int KeyboardSession::rowOf(const std::string& text) {
  std::istringstream lines(h_.screenText());
  std::string line;
  for (int r = 0; std::getline(lines, line); ++r)
    if (line.find(text) != std::string::npos) return r;
  return -1;
}

std::string KeyboardSession::row(int r) {
  std::istringstream lines(h_.screenText());
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i)
    if (i == r) return line;
  return {};
}

bool KeyboardSession::choose(const std::string& text) {
  const int target = rowOf(text);
  if (target < 0) return false;
  // Cursor up is SHIFT with cursor down. From row 12 to row 9 takes three taps; a target below the
  // cursor gets none and fails the next check.
  for (int n = cursorRow() - target; n > 0; --n) tap(kCrsrDown, true);
  if (cursorRow() != target) return false;
  tap(kReturn);
  return true;
}

}  // namespace pw::test
