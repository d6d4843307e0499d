// The sample demo, end to end on the emulated C64 and 1541. Its source is
// taken as the help window saves it ("DEMO_DETERM_LOADER.ASM", CR LF) and
// assembled with 64tass beside the loader files that `platterwright
// export-loader` writes for $2000 / $1B00 and the SYNC change-disk engine
// built for $1F00. Two disk sides are linked by the platterwright binary:
// the indicator file first, the parts, the demo last (the start file). The
// demo is started with LOAD"*",8 and RUN and followed through its loads,
// SPACE held, the disk change and the second side; its music interrupt's
// frame counter is watched all along. Every run has a cycle bound. With
// PW_LOADER_TRANSFER=paced the loader files are the paced builds (exported
// with --transfer paced, given the names the demo includes): the demo's
// layout holds them as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "demo_support.h"
#include "tool_run.h"
#include "resources/source_texts.h"

namespace pw::demo {
namespace {

constexpr std::uint64_t kFrameCycles = 312 * 63;  // PAL
constexpr std::uint64_t kSecond = 985'248;
// A load of up to 31 blocks with the fast loader: well below this.
constexpr std::uint64_t kLoadCycles = 20 * kSecond;
// The engine's wait for a stable disk and the DOS's initialise: well below this.
constexpr std::uint64_t kDiskChangeCycles = 20 * kSecond;
constexpr std::uint16_t kPicture = 0xE000;

bool pacedTransfer() {
  const char* name = std::getenv("PW_LOADER_TRANSFER");
  return name && std::string(name) == "paced";
}

// The demo assembled from the saved source text, with its labels.
struct Demo {
  Bytes prg;
  std::map<std::string, std::uint16_t> labels;
  std::string error;
  [[nodiscard]] std::uint16_t at(const std::string& label) const {
    const auto it = labels.find(label);
    return it == labels.end() ? 0 : it->second;
  }
};

Demo assembleDemo(it::ScratchFolder& dir) {
  Demo d;
  // The source as the help window writes it: its includes in place, every
  // line ended by CR LF.
  const std::string source = demoSourceText();
  std::string crlf;
  for (const char c : source) {
    if (c == '\n') crlf += '\r';
    crlf += static_cast<char>(c);
  }
  dir.text("DEMO_DETERM_LOADER.ASM", crlf);
  std::vector<std::string> exportLine{"export-loader", "--installer", "$2000", "--loader", "$1B00",
                                      "--output-dir", dir.path("")};
  if (pacedTransfer()) exportLine.insert(exportLine.end(), {"--transfer", "paced"});
  const it::RunResult exported = it::run(PW_PLATTERWRIGHT, exportLine);
  if (exported.exitCode != 0) {
    d.error = "export-loader: " + exported.output;
    return d;
  }
  if (pacedTransfer()) {
    std::filesystem::rename(dir.path("inst2000p.prg"), dir.path("inst2000.prg"));
    std::filesystem::rename(dir.path("ldr1B00p.prg"), dir.path("ldr1B00.prg"));
  }
  std::filesystem::copy_file(PW_SYNC_ENGINE, dir.path("changedisk_sync.prg"));
  const it::RunResult assembled = it::runIn(dir.path(""), PW_64TASS,
                                            {"-a", "-o", "demo.prg", "-l", "demo.labels", "DEMO_DETERM_LOADER.ASM"});
  if (assembled.exitCode != 0) {
    d.error = "64tass: " + assembled.output;
    return d;
  }
  d.prg = it::readBytes(dir.path("demo.prg"));
  d.labels = readLabels(dir.path("demo.labels"));
  for (const char* label : {"FILE_LOADED", "LOAD_PART", "HOLD", "WAIT_DISK", "LOADS", "SIDES", "ERRORS", "STOPPED",
                            "MUSIC_FRAMES", "SECONDSIDETEST"})
    if (!d.labels.count(label)) d.error += std::string("no label ") + label + "; ";
  return d;
}

// A part: random data after a load address of its own (the demo loads it
// to $E000 whatever that is).
Bytes partFile(std::size_t blocks, unsigned seed) {
  Bytes b{0x00, static_cast<std::uint8_t>(0x40 + seed)};
  unsigned x = seed * 2654435761u + 7;
  while (b.size() < blocks * 254 - 100) {
    x = x * 1103515245u + 12345u;
    b.push_back(static_cast<std::uint8_t>(x >> 16));
  }
  return b;
}

Bytes linkSide(it::ScratchFolder& dir, const std::string& name, const std::vector<Bytes>& files) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string file = name + "_" + std::to_string(i) + ".prg";
    dir.text(file, std::string(files[i].begin(), files[i].end()));
    paths.push_back(dir.path(file));
  }
  const std::string image = dir.path(name + ".d64");
  const it::RunResult r = it::run(PW_PLATTERWRIGHT, {dir.project(name + ".C64LINK", paths), "-L0", "-LF", "-D64", image});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return r.exitCode == 0 ? it::readBytes(image) : Bytes{};
}

// The music's frame counter, and the cycle it was read at.
struct MusicMark {
  std::uint16_t frames;
  std::uint64_t cycle;
};

class DemoRun {
 public:
  DemoRun(KeyboardSession& s, const Demo& d) : s_(s), d_(d) {}
  MusicMark mark() { return {s_.word(d_.at("MUSIC_FRAMES")), s_.h().c64Cycles()}; }
  // The interrupt played the music on (nearly) every frame since `from`:
  // a frame or two may be pending at either end.
  void expectMusicRanSince(const MusicMark& from, const std::string& what) {
    const MusicMark now = mark();
    const auto played = static_cast<std::uint16_t>(now.frames - from.frames);
    const std::uint64_t frames = (now.cycle - from.cycle) / kFrameCycles;
    EXPECT_GE(played + 2, frames) << what << ": the music missed frames";
    EXPECT_LE(played, frames + 2) << what;
    EXPECT_GT(played, 0) << what << ": no music at all";
  }
  bool runTo(const std::string& label, std::uint64_t limit) { return s_.h().runUntilC64Pc(d_.at(label), limit); }
  // Runs to the end of the next load: the demo has counted it and checks SPACE.
  bool runToNextLoaded(std::uint64_t limit) { return runTo("FILE_LOADED", limit) && runTo("HOLD", 1000); }
  std::uint8_t loads() { return s_.byte(d_.at("LOADS")); }
  // The picture area holds the part's data (after its load address).
  void expectPicture(const Bytes& part, const std::string& what) {
    const Bytes want(part.begin() + 2, part.end());
    const auto diff = firstDifference(s_.h().c64Ram(kPicture, want.size()), want);
    EXPECT_FALSE(diff) << what << " at $E000 differs at offset " << diff.value_or(0);
  }

 private:
  KeyboardSession& s_;
  const Demo& d_;
};

struct Drive {
  const char* name;
  emu::Drive1541::Model model;
};
void PrintTo(const Drive& d, std::ostream* os) { *os << d.name; }

// On a 1541, and on a 1571 in 1541 mode (the exported installer switches it
// to its fast clock between transfers).
class SampleDemo : public ::testing::TestWithParam<Drive> {};

TEST_P(SampleDemo, LoadsBothDiskSidesWithMusicThroughLoadsPausesAndTheDiskChange) {
  it::ScratchFolder dir;
  const Demo demo = assembleDemo(dir);
  ASSERT_TRUE(demo.error.empty()) << demo.error;
  if (!pacedTransfer())
    EXPECT_EQ(demo.prg, it::readBytes(PW_DEMO_PRG)) << "the saved text assembles into the build's demo";
  const Bytes indicator = it::readBytes(PW_SYNC_INDICATOR);
  ASSERT_FALSE(indicator.empty());
  // Side 1: the indicator file, two parts, the demo. Side 2: the indicator
  // file, a one-track part, one that runs from track 1 onto track 2, and a
  // last file the demo does not load.
  const std::vector<Bytes> side1Parts{partFile(3, 1), partFile(9, 2)};
  const std::vector<Bytes> side2Parts{partFile(5, 3), partFile(31, 4)};
  const Bytes side2Last = partFile(2, 5);
  const Bytes side1 = linkSide(dir, "side1", {indicator, side1Parts[0], side1Parts[1], demo.prg});
  const Bytes side2 = linkSide(dir, "side2", {indicator, side2Parts[0], side2Parts[1], side2Last});
  // A disk whose first file does not begin with the indicator text.
  const Bytes strangeDisk = linkSide(dir, "strange", {partFile(1, 6), partFile(4, 7), side2Last});
  ASSERT_FALSE(side1.empty() || side2.empty() || strangeDisk.empty());

  KeyboardSession s(side1, GetParam().model);
  ASSERT_TRUE(s.ready()) << s.error();
  ASSERT_TRUE(s.loadFirstEntry()) << s.h().screenText();
  ASSERT_TRUE(s.type("RUN\n"));
  DemoRun run(s, demo);

  // Side 1: every file but the last (the demo itself) is loaded to $E000,
  // the indicator file first, while the music plays.
  ASSERT_TRUE(run.runTo("LOAD_PART", kLoadCycles)) << "the demo never started a load\n" << s.h().screenText();
  EXPECT_EQ(s.byte(demo.at("ERRORS")), 0);
  MusicMark before = run.mark();
  ASSERT_TRUE(run.runToNextLoaded(kLoadCycles)) << "side 1, file 1 not loaded";
  run.expectMusicRanSince(before, "side 1, file 1 load");
  run.expectPicture(indicator, "side 1, file 1 (the indicator file)");
  EXPECT_EQ(run.loads(), 1);
  before = run.mark();
  ASSERT_TRUE(run.runToNextLoaded(kLoadCycles)) << "side 1, file 2 not loaded";
  run.expectMusicRanSince(before, "side 1, file 2 load");
  run.expectPicture(side1Parts[0], "side 1, file 2");
  EXPECT_EQ(run.loads(), 2);

  // SPACE held: the demo stays on this part, the music goes on.
  s.hold(kSpace, true);
  before = run.mark();
  s.h().run(3 * kSecond);
  EXPECT_EQ(run.loads(), 2) << "loaded on while SPACE was held";
  const std::uint16_t pc = s.h().c64().cpu.pc;
  EXPECT_TRUE(pc >= demo.at("HOLD") && pc < demo.at("HOLD") + 16) << "not in the SPACE loop: $" << std::hex << pc;
  run.expectPicture(side1Parts[0], "side 1, file 2 while SPACE is held");
  run.expectMusicRanSince(before, "SPACE held");
  s.hold(kSpace, false);

  before = run.mark();
  ASSERT_TRUE(run.runToNextLoaded(kLoadCycles)) << "side 1, file 3 not loaded after SPACE was let go";
  run.expectMusicRanSince(before, "side 1, file 3 load");
  run.expectPicture(side1Parts[1], "side 1, file 3");
  EXPECT_EQ(run.loads(), 3);

  // The end of side 1: the demo file itself, the last, is not loaded; the
  // demo waits in the change-disk engine.
  ASSERT_TRUE(run.runTo("WAIT_DISK", kLoadCycles)) << "side 1 not finished";
  ASSERT_TRUE(run.runTo("SECONDSIDETEST", kLoadCycles));
  before = run.mark();
  s.h().run(3 * kSecond);
  EXPECT_EQ(run.loads(), 3) << "loaded on without a disk change";
  run.expectPicture(side1Parts[1], "side 1, file 3 at the disk change");
  run.expectMusicRanSince(before, "waiting for the disk change");

  // The disk change: out, a disk without the indicator text in (the demo
  // keeps waiting), out again, side 2 in.
  s.h().removeDisk();
  s.h().run(kSecond);
  ASSERT_TRUE(s.h().insertDisk(strangeDisk));
  before = run.mark();
  s.h().run(4 * kSecond);
  EXPECT_EQ(run.loads(), 3) << "went on with a disk that is not the next side";
  EXPECT_EQ(s.byte(demo.at("SIDES")), 1);
  run.expectMusicRanSince(before, "a strange disk in the drive");
  s.h().removeDisk();
  s.h().run(kSecond);
  ASSERT_TRUE(s.h().insertDisk(side2));
  before = run.mark();
  ASSERT_TRUE(run.runToNextLoaded(kDiskChangeCycles + kLoadCycles)) << "side 2 not taken up";
  run.expectMusicRanSince(before, "disk change and side 2, file 1 load");
  EXPECT_EQ(s.byte(demo.at("SIDES")), 2) << "side 2 read from its own info block";
  run.expectPicture(indicator, "side 2, file 1 (the indicator file)");
  for (std::size_t i = 0; i < side2Parts.size(); ++i) {
    before = run.mark();
    ASSERT_TRUE(run.runToNextLoaded(kLoadCycles)) << "side 2, file " << i + 2 << " not loaded";
    run.expectMusicRanSince(before, "side 2 load");
    run.expectPicture(side2Parts[i], "side 2, file " + std::to_string(i + 2));
  }
  ASSERT_TRUE(run.runTo("SECONDSIDETEST", kLoadCycles)) << "side 2 not finished";
  EXPECT_EQ(run.loads(), 6) << "every file but the last of both sides";
  run.expectPicture(side2Parts.back(), "side 2's last file is not loaded");
  EXPECT_EQ(s.byte(demo.at("ERRORS")), 0);
  std::cout << "[ emulated ] " << GetParam().name << ": both sides in " << s.h().c64Cycles() << " C64 cycles\n";
}

INSTANTIATE_TEST_SUITE_P(Drives, SampleDemo,
                         ::testing::Values(Drive{"D1541", emu::Drive1541::Model::D1541},
                                           Drive{"D1571", emu::Drive1541::Model::D1571}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a drive the installer fails: the demo shows its error sprite and
// stops there, the music still playing.
TEST(SampleDemoWithoutDrive, ShowsTheErrorSpriteAndStops) {
  it::ScratchFolder dir;
  const Demo demo = assembleDemo(dir);
  ASSERT_TRUE(demo.error.empty()) << demo.error;
  KeyboardSession s(Bytes{});
  ASSERT_TRUE(s.ready()) << s.error();
  s.h().link().drivePresent = false;
  s.h().pair().driveAttached = false;
  ASSERT_TRUE(s.h().loadProgram(demo.prg));
  ASSERT_TRUE(s.type("RUN\n"));
  ASSERT_TRUE(s.h().runUntilC64Pc(demo.at("STOPPED"), 5 * kSecond)) << s.h().screenText();
  DemoRun run(s, demo);
  const MusicMark before = run.mark();
  s.h().run(kSecond);
  EXPECT_TRUE(s.h().runUntilC64Pc(demo.at("STOPPED"), 100)) << "it stops";
  EXPECT_EQ(s.byte(demo.at("ERRORS")), 1);
  EXPECT_EQ(s.h().c64().vic.reg(0x15), 0x01) << "sprite 0 on";
  // Sprite 0's pointer in the screen the VIC reads, and its shape there.
  const std::uint16_t screen = s.h().c64().screenBase();
  const std::uint8_t pointer = s.byte(static_cast<std::uint16_t>(screen + 0x3F8));
  const std::uint16_t shape = static_cast<std::uint16_t>(s.h().c64().vicBankBase() + pointer * 64);
  const Bytes data = s.h().c64Ram(shape, 63);
  int set = 0;
  for (std::uint8_t b : data) set += __builtin_popcount(b);
  EXPECT_GT(set, 50) << "an empty sprite at $" << std::hex << shape;
  run.expectMusicRanSince(before, "stopped");
  EXPECT_EQ(run.loads(), 0);
}

}  // namespace
}  // namespace pw::demo
