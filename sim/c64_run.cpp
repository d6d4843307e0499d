#include "sim/c64_run.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "emu/video/char_font.h"
#include "sim/disk_simulation.h"

namespace pw::sim {
namespace {

constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop
constexpr std::uint64_t kBootCycles = 5'000'000;
constexpr double kLongestWait = 3600.0;

struct NamedKey {
  std::string_view name;
  MatrixKey key;
};
constexpr NamedKey kNamedKeys[] = {
    {"return", kReturnKey}, {"up", kCursorUpKey},     {"down", kCursorDownKey}, {"left", kCursorLeftKey},
    {"right", kCursorRightKey}, {"space", kSpaceKey}, {"runstop", kRunStopKey}, {"home", kHomeKey},
    {"clr", kClearKey},     {"del", kDeleteKey},
};

// Symbols the harness's key caps leave out: SHIFT with the key below them.
struct ShiftedSymbol {
  char symbol, base;
};
constexpr ShiftedSymbol kShiftedSymbols[] = {{'<', ','}, {'>', '.'}, {'?', '/'}, {'[', ':'}, {']', ';'}};

// The characters Harness::setKey finds a key for, and the shifted symbols.
bool typeable(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view(" +-.:@,*;=/!\"#$%&'()").find(c) != std::string_view::npos ||
         std::any_of(std::begin(kShiftedSymbols), std::end(kShiftedSymbols),
                     [&](const ShiftedSymbol& s) { return s.symbol == c; });
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TypedText parseTypedText(std::string_view text) {
  TypedText out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '{') {
      const std::size_t close = text.find('}', i);
      if (close == std::string_view::npos) {
        out.error = "an opening brace without a closing one in the typed text";
        return out;
      }
      const std::string name = lower(text.substr(i + 1, close - i - 1));
      i = close;
      if (name.rfind("wait:", 0) == 0) {
        const std::string number = name.substr(5);
        char* end = nullptr;
        const double seconds = std::strtod(number.c_str(), &end);
        if (number.empty() || end != number.c_str() + number.size() || !(seconds >= 0) || seconds > kLongestWait) {
          out.error = "{wait:" + number + "} needs seconds from 0 to 3600";
          return out;
        }
        out.steps.push_back(TypedStep{std::nullopt, std::nullopt, seconds});
        continue;
      }
      const auto named = std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                                      [&](const NamedKey& k) { return k.name == name; });
      if (named == std::end(kNamedKeys)) {
        out.error = "there is no key {" + name + "}";
        return out;
      }
      out.steps.push_back(TypedStep{std::nullopt, named->key, 0});
      continue;
    }
    if (!typeable(c)) {
      out.error = std::string("the C64 has no key for '") + c + "'";
      return out;
    }
    out.steps.push_back(TypedStep{c, std::nullopt, 0});
  }
  return out;
}

C64Run::C64Run(emu::Drive1541::Model model) : h_(model) {
  const auto& font = emu::charFont();
  std::copy(font.begin(), font.end(), h_.c64().charRom.begin());
}

bool C64Run::start(std::span<const std::uint8_t> d64, std::string* error) {
  disk_.assign(d64.begin(), d64.end());
  if (!h_.ready()) {
    if (error) *error = "the emulated machines' ROM layers did not load";
    return false;
  }
  if (!disk_.empty() && !h_.insertDisk(disk_, error)) return false;
  if (!h_.runUntilC64Pc(kBasicMain, kBootCycles)) {
    if (error) *error = "the emulated C64 did not reach BASIC's prompt";
    return false;
  }
  return true;
}

bool C64Run::reset(std::string* error) {
  h_.pair().reset();
  h_.releaseKeys();
  jammed_ = false;
  if (!h_.runUntilC64Pc(kBasicMain, kBootCycles)) {
    if (error) *error = "the emulated C64 did not reach BASIC's prompt";
    return false;
  }
  return true;
}

void C64Run::run(std::uint64_t c64Cycles) {
  const std::uint64_t end = h_.c64Cycles() + c64Cycles;
  while (!jammed_ && h_.c64Cycles() < end) {
    const std::uint64_t chunk = std::min<std::uint64_t>(end - h_.c64Cycles(), kFrameCycles);
    if (watchedPc_ && !pcReached_) {
      pcReached_ = h_.runUntilC64Pc(*watchedPc_, chunk);
    } else {
      h_.run(chunk);
    }
    if (h_.c64().cpu.jammed()) {
      jammed_ = true;
      jamAddress_ = h_.c64().cpu.pc;
    }
    // A run that stopped on the watched address goes on to the end.
    if (pcReached_ && h_.c64Cycles() < end && watchedPc_) {
      watchedPc_.reset();
    }
  }
}

void C64Run::runSeconds(double seconds) {
  run(static_cast<std::uint64_t>(seconds * kPalCyclesPerSecond + 0.5));
}

void C64Run::setKey(const MatrixKey& key, bool down) {
  h_.c64().setKey(key.column, key.row, down);
  if (key.shift) h_.c64().setKey(kLeftShiftKey.column, kLeftShiftKey.row, down);
}

bool C64Run::setCharacterKey(char c, bool down) {
  for (const ShiftedSymbol& s : kShiftedSymbols)
    if (s.symbol == c) {
      h_.c64().setKey(kLeftShiftKey.column, kLeftShiftKey.row, down);
      return h_.setKey(s.base, down);
    }
  return h_.setKey(c, down);
}

void C64Run::type(const std::vector<TypedStep>& steps) {
  for (const TypedStep& step : steps) {
    if (jammed_) return;
    if (step.key) {
      setKey(*step.key, true);
      run(kKeyHoldCycles);
      setKey(*step.key, false);
      run(kKeyGapCycles);
    } else if (step.character) {
      setCharacterKey(*step.character, true);
      run(kKeyHoldCycles);
      setCharacterKey(*step.character, false);
      run(kKeyGapCycles);
    } else {
      runSeconds(step.waitSeconds);
    }
  }
}

}  // namespace pw::sim
