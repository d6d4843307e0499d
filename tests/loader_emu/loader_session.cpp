#include "loader_session.h"

#include <cstdlib>
#include <map>
#include <tuple>
#include <fstream>

#include "disk/d64_geometry.h"
#include "disk/loader_info_block.h"
#include "loader/carried_builds.h"
#include "loader/pages.h"
#include "loader/relocate.h"

namespace pw::loadertest {
namespace {

constexpr std::uint16_t kBasicMain = 0xA480;  // BASIC's direct-mode loop
constexpr std::uint64_t kBootCycles = 5'000'000;

const LoaderPairs& pairs(Transfer transfer) {
  static const LoaderPairs timed = carriedLoaderPairs(Transfer::Timed).value_or(LoaderPairs{});
  static const LoaderPairs paced = carriedLoaderPairs(Transfer::Paced).value_or(LoaderPairs{});
  return transfer == Transfer::Paced ? paced : timed;
}

}  // namespace

Transfer defaultTransfer() {
  static const Transfer chosen = [] {
    const char* name = std::getenv("PW_LOADER_TRANSFER");
    return name ? transferFromName(name).value_or(Transfer::Timed) : Transfer::Timed;
  }();
  return chosen;
}

Bytes withoutInterleaveMarker(Bytes image) {
  const auto info = static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector));
  std::fill(image.begin() + static_cast<std::ptrdiff_t>(info + kInfoMarkerOffset),
            image.begin() + static_cast<std::ptrdiff_t>(info + kLoaderInfoBlockSize), 0);
  return image;
}

Bytes recordFromInfoBlock(const Bytes& image, int i) {
  const auto info = static_cast<std::size_t>(sectorOffset(kDirectoryTrack, kLoaderInfoSector));
  const auto at = [&](int table) { return image.at(info + static_cast<std::size_t>(table + i)); };
  return {at(100), at(150), at(200), at(0), at(50)};
}

Bytes recordFromIncludeText(const std::string& text, int i) {
  // "NAME<i> = value" at a line start; value "$" hex or decimal.
  const auto value = [&](const std::string& name) -> long {
    const std::string key = name + std::to_string(i) + " = ";
    std::size_t at = 0;
    while ((at = text.find(key, at)) != std::string::npos) {
      if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') {
        const std::size_t v = at + key.size();
        if (v < text.size() && text[v] == '$') return std::strtol(text.c_str() + v + 1, nullptr, 16);
        return std::strtol(text.c_str() + v, nullptr, 10);
      }
      at += key.size();
    }
    return -1;
  };
  const long track = value("STARTTRCK_FILE"), sector = value("STARTSECT_FILE");
  const long address = value("LDADR_FILE"), blocks = value("LENBLK_FILE");
  if (track < 0 || sector < 0 || address < 0 || blocks < 0) return {};
  return {static_cast<std::uint8_t>(blocks), static_cast<std::uint8_t>(address & 0xFF),
          static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(track), static_cast<std::uint8_t>(sector)};
}

Bytes infoBlockRecord(std::uint16_t destination) {
  return {1, static_cast<std::uint8_t>(destination & 0xFF), static_cast<std::uint8_t>(destination >> 8),
          kDirectoryTrack, kLoaderInfoSector};
}

LoaderSession::LoaderSession(emu::Drive1541::Model model, std::uint16_t helperPage, Transfer transfer)
    : h_(model), helper_(helperPage), transfer_(transfer) {
  if (!h_.ready()) return;
  booted_ = h_.runUntilC64Pc(kBasicMain, kBootCycles);
}

LoaderSession::LoaderSession(const LoaderSession& other)
    : h_(other.h_), helper_(other.helper_), transfer_(other.transfer_), booted_(other.booted_),
      loaderPage_(other.loaderPage_) {}

bool LoaderSession::insert(const Bytes& image) { return h_.insertDisk(image); }

emu::CallResult LoaderSession::install(unsigned installerPage, std::uint64_t limit) {
  return install(installerAt(installerPage, transfer_), installerPage, limit);
}

emu::CallResult LoaderSession::install(const Bytes& prg, unsigned installerPage, std::uint64_t limit) {
  if (prg.empty() || !h_.loadProgram(prg)) return {};
  return h_.call(static_cast<std::uint16_t>(installerPage), 0, 0, 0, limit);
}

bool LoaderSession::placeLoader(unsigned loaderPage) {
  const Bytes prg = loaderAt(loaderPage, transfer_);
  if (prg.empty() || !h_.loadProgram(prg)) return false;
  loaderPage_ = loaderPage;
  return true;
}

emu::DemoConditions LoaderSession::promisedConditions() const {
  emu::DemoConditions demo;
  demo.rasterIrq = true;
  demo.rasterLine = 0x80;
  demo.d011 = 0x1B;
  demo.codeAddress = helper_;
  return demo;
}

void LoaderSession::enterDemo(std::uint8_t vicBankBits, bool rasterIrq) {
  emu::DemoConditions demo = promisedConditions();
  demo.rasterIrq = rasterIrq;
  enterDemo(demo, vicBankBits);
}

void LoaderSession::enterDemo(emu::DemoConditions demo, std::uint8_t vicBankBits) {
  demo.codeAddress = helper_;
  h_.setDemoConditions(demo);
  // The VIC bank, DATA held low as the installer leaves it.
  h_.c64().pokeIo(0xDD00, static_cast<std::uint8_t>((vicBankBits & 3) | 0x20));
}

std::uint8_t LoaderSession::callerStack() {
  h_.toCallPoint();
  return h_.c64().cpu.s;
}

LoadResult LoaderSession::load(const Bytes& record, unsigned entry, std::uint64_t limit) {
  h_.loadAt(recordAddress(), record);
  const auto r = h_.call(static_cast<std::uint16_t>(loaderPage_ + entry), recordAddress() & 0xFF, 0,
                         recordAddress() >> 8, limit);
  if (watchedBank_) onSerialAccess(this);
  LoadResult out;
  out.returned = r.returned;
  out.carry = (r.p & 1) != 0;
  out.a = r.a;
  out.end = static_cast<std::uint16_t>(r.a | (r.x << 8));
  out.stack = h_.c64().cpu.s;
  out.cycles = r.cycles;
  return out;
}

emu::CallResult LoaderSession::callEntry(unsigned entry, std::uint8_t a, std::uint64_t limit) {
  return h_.call(static_cast<std::uint16_t>(loaderPage_ + entry), a, 0, 0, limit);
}

void LoaderSession::setDriveClockAndDiskSpeed(int driveClockPpm, double rpm) {
  auto& drive = h_.drive();
  h_.pair().setDriveClockPpm(driveClockPpm);
  const double ticks = static_cast<double>(emu::DiskMechanism::kRevolutionTicks) * (300.0 / rpm) *
                       (1.0 + driveClockPpm / 1e6);
  drive.mechanism.setRevolutionTicks(static_cast<std::uint64_t>(ticks + 0.5), drive.time());
  drive.diskChanged();
}

void LoaderSession::watchBank(std::uint8_t bits) {
  watchedBank_ = bits;
  watchSerial();
}

void LoaderSession::watchSerial() {
  auto& c = h_.c64();
  if (c.beforeSerialAccess != &LoaderSession::onSerialAccess) {
    previousHook_ = c.beforeSerialAccess;
    previousCtx_ = c.beforeSerialAccessCtx;
    c.beforeSerialAccess = &LoaderSession::onSerialAccess;
    c.beforeSerialAccessCtx = this;
  }
}

void LoaderSession::onSerialAccess(void* self) {
  auto* s = static_cast<LoaderSession*>(self);
  if (s->previousHook_) s->previousHook_(s->previousCtx_);
  if (s->h_.drive().fastClock()) s->sawFastClock_ = true;
  if (s->watchedBank_ && (s->h_.c64().cia2.paDriven() & 3) != *s->watchedBank_) ++s->bankViolations_;
}

const LoaderSession* installedSession(const Bytes& image, unsigned installerPage, unsigned loaderPage,
                                      emu::Drive1541::Model model, Transfer transfer) {
  using Key = std::tuple<Bytes, unsigned, unsigned, emu::Drive1541::Model, Transfer>;
  static std::map<Key, std::unique_ptr<LoaderSession>> made;
  Key key{image, installerPage, loaderPage, model, transfer};
  auto found = made.find(key);
  if (found == made.end()) {
    auto s = std::make_unique<LoaderSession>(model, LoaderSession::kDefaultHelperPage, transfer);
    bool ok = s->booted() && s->insert(image);
    if (ok) {
      const auto r = s->install(installerPage);
      ok = r.returned && (r.p & 1) == 0 && s->placeLoader(loaderPage);
    }
    found = made.emplace(std::move(key), ok ? std::move(s) : nullptr).first;
  }
  return found->second.get();
}

std::optional<unsigned> installerLabel(const std::string& name, Transfer transfer) {
  std::ifstream in(transfer == Transfer::Paced ? PW_PACED_INSTALLER_LABELS : PW_INSTALLER_LABELS);
  std::string label, eq, value;
  while (in >> label >> eq >> value) {
    if (label != name || eq != "=" || value.empty()) continue;
    const bool hex = value[0] == '$';
    const std::string digits = hex ? value.substr(1) : value;
    if (digits.empty() || digits.find_first_not_of(hex ? "0123456789abcdefABCDEF" : "0123456789") != std::string::npos)
      return std::nullopt;
    return static_cast<unsigned>(std::stoul(digits, nullptr, hex ? 16 : 10));
  }
  return std::nullopt;
}

std::vector<unsigned> offeredInstallerPages(Transfer transfer) {
  return installerPages(pairs(transfer).installer.first.size());
}
std::vector<unsigned> offeredLoaderPages(Transfer transfer) { return loaderPages(pairs(transfer).loader.first.size()); }

Bytes installerAt(unsigned page, Transfer transfer) {
  if (pairs(transfer).installer.first.empty()) return {};
  return relocateToPage(pairs(transfer).installer, page).image;
}

Bytes loaderAt(unsigned page, Transfer transfer) {
  if (pairs(transfer).loader.first.empty()) return {};
  return relocateToPage(pairs(transfer).loader, page).image;
}

}  // namespace pw::loadertest
