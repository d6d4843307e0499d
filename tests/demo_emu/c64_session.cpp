#include "c64_session.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace pw::demo {
namespace {
constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop
constexpr std::uint64_t kBootCycles = 5'000'000;
constexpr std::uint64_t kKeyHold = 40'000;  // two frames: the KERNAL scans at 60 Hz
constexpr std::uint64_t kKeyGap = 30'000;
constexpr std::uint64_t kSlice = 100'000;
// LOAD"*",8 of a file of some 30 blocks through the KERNAL: far below this.
constexpr std::uint64_t kKernalLoadCycles = 60'000'000;
}  // namespace

Session::Session(const Bytes& d64, emu::Drive1541::Model model) : h_(model) {
  if (!h_.ready()) {
    error_ = "the ROM layers did not load";
    return;
  }
  if (!h_.runUntilC64Pc(kBasicMain, kBootCycles)) {
    error_ = "BASIC's prompt not reached";
    return;
  }
  ready_ = d64.empty() || h_.insertDisk(d64, &error_);
}

void Session::tap(Key k, bool shift) {
  if (shift) hold(kLeftShift, true);
  hold(k, true);
  h_.run(kKeyHold);
  hold(k, false);
  if (shift) hold(kLeftShift, false);
  h_.run(kKeyGap);
}

bool Session::type(const std::string& text) {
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

bool Session::runUntilScreen(const std::string& text, std::uint64_t limit) {
  for (std::uint64_t ran = 0; ran < limit; ran += kSlice) {
    if (h_.screenText().find(text) != std::string::npos) return true;
    h_.run(kSlice);
  }
  return h_.screenText().find(text) != std::string::npos;
}

bool Session::loadFirstEntry() {
  return type("LOAD\"*\",8\n") && runUntilScreen("LOADING\nREADY.", kKernalLoadCycles);
}

bool Session::loadAndRunFirstEntry(const std::string& after, std::uint64_t limit) {
  return loadFirstEntry() && type("RUN\n") && runUntilScreen(after, limit);
}

int Session::rowOf(const std::string& text) {
  std::istringstream lines(h_.screenText());
  std::string line;
  for (int r = 0; std::getline(lines, line); ++r)
    if (line.find(text) != std::string::npos) return r;
  return -1;
}

std::string Session::row(int r) {
  std::istringstream lines(h_.screenText());
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i)
    if (i == r) return line;
  return {};
}

bool Session::choose(const std::string& text) {
  const int target = rowOf(text);
  if (target < 0) return false;
  for (int n = cursorRow() - target; n > 0; --n) tap(kCrsrDown, true);
  if (cursorRow() != target) return false;
  tap(kReturn);
  return true;
}

std::map<std::string, std::uint16_t> readLabels(const std::string& path) {
  std::map<std::string, std::uint16_t> labels;
  std::ifstream in(path);
  const std::regex line(R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*=\s*\$([0-9a-fA-F]+)\s*$)");
  std::string text;
  std::smatch m;
  while (std::getline(in, text))
    if (std::regex_match(text, m, line))
      labels[m[1].str()] = static_cast<std::uint16_t>(std::stoul(m[2].str(), nullptr, 16));
  return labels;
}

std::optional<std::size_t> firstDifference(const Bytes& got, const Bytes& want) {
  for (std::size_t i = 0; i < want.size(); ++i)
    if (i >= got.size() || got[i] != want[i]) return i;
  return std::nullopt;
}

}  // namespace pw::demo
