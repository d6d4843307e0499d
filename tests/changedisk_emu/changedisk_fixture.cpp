#include "changedisk_fixture.h"

#include <fstream>
#include <iterator>

#include "disk/d64_geometry.h"
#include "loader_session.h"

namespace pw::changedisktest {

namespace {

Bytes readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

Bytes builtFile(const std::string& name) { return readAll(std::filesystem::path(PW_CHANGEDISK_DIR) / name); }

Bytes Engine::drivePart(const Bytes& after) const {
  Bytes part(256, 0);
  const std::size_t from = 2 + codesendOffset + 6;  // CODESEND2 in the program file
  for (std::size_t i = 0; i < part.size(); ++i) {
    const std::size_t at = from + i;
    if (at < prg.size()) part[i] = prg[at];
    else if (at - prg.size() < after.size()) part[i] = after[at - prg.size()];
  }
  return part;
}

Engine loadEngine(const std::string& name) { return engineOf(builtFile(name)); }

Engine engineOf(Bytes prg) {
  Engine e;
  if (prg.size() < 8) return e;
  static const Bytes command = {0x00, 0x06, 0x04, 0x00, 0x06, 0x00};
  std::size_t found = 0, count = 0;
  for (std::size_t i = 2; i + command.size() <= prg.size(); ++i)
    if (std::equal(command.begin(), command.end(), prg.begin() + static_cast<std::ptrdiff_t>(i))) {
      found = i - 2;
      ++count;
    }
  if (count != 1) return e;
  e.load = static_cast<std::uint16_t>(prg[0] | (prg[1] << 8));
  e.codesendOffset = found;
  e.prg = std::move(prg);
  return e;
}

std::shared_ptr<emu::GcrDisk> surface(const Bytes& image) {
  auto disk = emu::GcrDisk::fromD64(image);
  if (!disk) return nullptr;
  return std::make_shared<emu::GcrDisk>(std::move(*disk));
}

Bytes sectorOf(const Bytes& image, int track, int sector) {
  const auto at = static_cast<std::size_t>(sectorOffset(track, sector));
  if (at + kSectorSize > image.size()) return {};
  return Bytes(image.begin() + static_cast<std::ptrdiff_t>(at),
               image.begin() + static_cast<std::ptrdiff_t>(at + kSectorSize));
}

}  // namespace pw::changedisktest
