#include "loader/engine_export.h"

#include <algorithm>

#include "base/hex.h"
#include "files/output_files.h"
#include "loader/export.h"
#include "loader/pages.h"
#include "resources/engine_builds.h"

namespace pw {

namespace {

// A routine of `reach` bytes read from its start, as a program file of
// reach + 2 bytes, is offered while start + reach + 2 < limit: it ends at
// $D000 (the I/O area) or at $FFFA (the hardware vectors) at the latest.
constexpr PageRun kRoutineRuns[2] = {{0x0200, 0xD000 + 3}, {0xE000, kHardwareVectors + 3}};
// An engine's SECONDSIDETEST sends the 256 bytes from its drive part on,
// which starts inside the engine's page: the page after it is read too.
constexpr std::size_t kEngineReach = 0x200;

const char* routineName(EngineRoutine r) {
  switch (r) {
    case EngineRoutine::Sync: return "The change-disk engine (SYNC type)";
    case EngineRoutine::WriteProtect: return "The change-disk engine (write-protect type)";
    case EngineRoutine::SilentDir: return "GET_SILENT_DIR";
  }
  return "";
}

const char* buildPrefix(EngineRoutine r) {
  switch (r) {
    case EngineRoutine::Sync: return "sync";
    case EngineRoutine::WriteProtect: return "wp";
    case EngineRoutine::SilentDir: return "silent";
  }
  return "";
}

std::vector<std::uint8_t> bytesOf(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

bool loadsAt(const std::vector<std::uint8_t>& prg, unsigned address) {
  return prg.size() >= 2 && prg[0] == (address & 0xFF) && prg[1] == (address >> 8);
}

// What is wrong with an engine's text, or nothing.
std::optional<std::string> textFault(const std::string& text) {
  if (text.empty() || text.size() > kEngineTextMax)
    return "The engine's text takes 1 to " + std::to_string(kEngineTextMax) + " characters, not " +
           std::to_string(text.size()) + ".";
  for (char c : text)
    if (c < 0x20 || c > 0x7E) return "The engine's text takes the characters from space to ~ only.";
  return std::nullopt;
}

// The engine `program` (moved, with the sources' text) with `text` in place
// of its text: the text and its 0 byte end the file; the one byte before it
// that differs from the one-character build is the compare's length - 1.
std::optional<std::vector<std::uint8_t>> withText(const std::vector<std::uint8_t>& program, const EngineBuilds& b,
                                                  const std::string& text) {
  if (b.shortText.size() < 4 || b.first.size() < b.shortText.size()) return std::nullopt;
  const std::size_t textAt = b.shortText.size() - 2;  // one character and the 0
  const std::size_t ownLength = b.first.size() - textAt - 1;
  std::optional<std::size_t> lengthAt;
  for (std::size_t i = 0; i < textAt; ++i) {
    if (b.first[i] == b.shortText[i]) continue;
    if (lengthAt || b.first[i] != ownLength - 1 || b.shortText[i] != 0) return std::nullopt;
    lengthAt = i;
  }
  if (!lengthAt || b.first.back() != 0 || b.shortText.back() != 0) return std::nullopt;
  std::vector<std::uint8_t> out(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(textAt));
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  out[*lengthAt] = static_cast<std::uint8_t>(text.size() - 1);
  return out;
}

}  // namespace

std::optional<EngineBuilds> carriedEngineBuilds(EngineRoutine routine) {
  const std::string prefix = buildPrefix(routine);
  EngineBuilds b;
  b.first = bytesOf(findEngineBuild(prefix + "_0900_c000"));
  b.routineUp = bytesOf(findEngineBuild(prefix + "_0a00_c000"));
  b.loaderUp = bytesOf(findEngineBuild(prefix + "_0900_c100"));
  if (routine != EngineRoutine::SilentDir) {
    b.shortText = bytesOf(findEngineBuild(prefix + "_0900_c000_text1"));
    b.indicator = bytesOf(findEngineBuild("indicator"));
  }
  if (b.first.empty() || b.routineUp.empty() || b.loaderUp.empty()) return std::nullopt;
  if (routine != EngineRoutine::SilentDir && (b.indicator.empty() || b.shortText.empty())) return std::nullopt;
  return b;
}

EnginePlacement defaultPlacement(EngineRoutine routine) {
  switch (routine) {
    case EngineRoutine::Sync: return {0x1F00, 0x1B00};
    case EngineRoutine::WriteProtect: return {0x1000, 0x0900};
    case EngineRoutine::SilentDir: return {0x1100, 0x0900};
  }
  return {0x1000, 0x0900};
}

std::string engineFileName(EngineRoutine routine) {
  switch (routine) {
    case EngineRoutine::Sync: return "changedisk_sync.prg";
    case EngineRoutine::WriteProtect: return "changedisk_wp.prg";
    case EngineRoutine::SilentDir: return "silent_dir.prg";
  }
  return "";
}

EngineExport prepareEngineExport(EngineRoutine routine, const EngineBuilds& builds, const EnginePlacement& placement,
                                 std::size_t loaderLength) {
  EngineExport out;
  const std::size_t size = builds.first.size();
  if (size < 3 || builds.routineUp.size() != size || builds.loaderUp.size() != size ||
      !loadsAt(builds.first, kEngineFirstPage) || !loadsAt(builds.routineUp, kEngineFirstPage + 0x100) ||
      !loadsAt(builds.loaderUp, kEngineFirstPage)) {
    out.status = EngineExport::Status::BuildsFaulty;
    out.message = std::string("The carried builds of ") + routineName(routine) + " do not match.";
    return out;
  }

  // Where it may go and where the loader may be.
  // The routine's bytes as written: an engine's own text changes its length.
  const bool ownText = !placement.text.empty();
  std::size_t dataLength = size - 2;
  if (ownText && routine != EngineRoutine::SilentDir && builds.shortText.size() >= 3)
    dataLength = builds.shortText.size() - 1 + placement.text.size() - 2;
  const std::size_t reach = routine == EngineRoutine::SilentDir ? dataLength : std::max(dataLength, kEngineReach);
  const auto routinePages = offeredPages(reach + 2, kRoutineRuns);
  const auto ldrPages = loaderPages(loaderLength);
  std::string refusal;
  if (std::find(routinePages.begin(), routinePages.end(), placement.at) == routinePages.end())
    refusal = std::string(routineName(routine)) + " cannot start at " + addressText(placement.at) +
              "; it can start at " + offeredRangesText(routinePages) + ".";
  if (std::find(ldrPages.begin(), ldrPages.end(), placement.loader) == ldrPages.end()) {
    if (!refusal.empty()) refusal += "\n";
    refusal += "The loader cannot start at " + addressText(placement.loader) + "; it can start at " +
               offeredRangesText(ldrPages) + ".";
  }
  if (refusal.empty()) {
    const unsigned loaderFrom = placement.loader - 0x100;  // its buffer BUFER1
    const unsigned loaderTo = placement.loader + static_cast<unsigned>(loaderLength - 2);
    if (placement.at < loaderTo && loaderFrom < placement.at + dataLength)
      refusal = std::string(routineName(routine)) + " at " + addressText(placement.at) + "-" +
                addressText(placement.at + dataLength - 1) + " would overlap the loader and its buffer at " +
                addressText(loaderFrom) + "-" + addressText(loaderTo - 1) + ".";
  }
  if (refusal.empty() && ownText) {
    if (routine == EngineRoutine::SilentDir) refusal = "GET_SILENT_DIR has no text.";
    else if (const auto fault = textFault(placement.text)) refusal = *fault;
  }
  if (!refusal.empty()) {
    out.status = EngineExport::Status::NotOffered;
    out.message = refusal;
    return out;
  }

  // Each differing byte is moved by the distance of its own page.
  const int routineDistance = static_cast<int>(placement.at >> 8) - static_cast<int>(kEngineFirstPage >> 8);
  const int loaderDistance = static_cast<int>(placement.loader >> 8) - static_cast<int>(kEngineLoaderPage >> 8);
  out.program = builds.first;
  for (std::size_t i = 0; i < size; ++i) {
    const int base = builds.first[i];
    const int up = builds.routineUp[i] - base;
    const int loaderUp = builds.loaderUp[i] - base;
    if (up == 0 && loaderUp == 0) continue;
    int moved = base;
    if (up == 1 && loaderUp == 0) moved += routineDistance;
    else if (up == 0 && loaderUp == 1) moved += loaderDistance;
    else moved = -1;
    if (moved < 0 || moved > 0xFF) {
      out = EngineExport{};
      out.status = EngineExport::Status::BuildsFaulty;
      out.message = std::string("The carried builds of ") + routineName(routine) + " cannot be moved: offset " +
                    std::to_string(i) + " is no page byte of the routine or of the loader.";
      return out;
    }
    out.program[i] = static_cast<std::uint8_t>(moved);
  }
  out.indicator = builds.indicator;
  if (ownText) {
    auto program = withText(out.program, builds, placement.text);
    if (!program || builds.indicator.size() < 3) {
      out = EngineExport{};
      out.status = EngineExport::Status::BuildsFaulty;
      out.message = std::string("The carried builds of ") + routineName(routine) + " do not show where its text lies.";
      return out;
    }
    out.program = std::move(*program);
    // The indicator file: its load address, the text and its 0 byte.
    out.indicator.resize(2);
    out.indicator.insert(out.indicator.end(), placement.text.begin(), placement.text.end());
    out.indicator.push_back(0);
  }
  return out;
}

std::optional<IoError> writeEngineExport(const EngineExport& ready, EngineRoutine routine, const std::string& folder) {
  std::vector<OutputFile> outputs;
  const std::string programPath = pathInFolder(folder, engineFileName(routine));
  const std::string indicatorPath = pathInFolder(folder, kIndicatorFileName);
  outputs.push_back({programPath, ready.program});
  if (!ready.indicator.empty()) outputs.push_back({indicatorPath, ready.indicator});
  const OutputsWritten written = writeOutputsTogether(outputs);
  if (!written.error) return std::nullopt;
  return IoError{written.mismatched() ? mismatchMessage(written) : written.error->text};
}

}  // namespace pw
