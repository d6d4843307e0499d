// A demo's loads of whole disks on the emulated pair: every file of the
// loader table loaded and compared, the same figures on every run, a damaged
// block reported against its file, files moved off the loader, and load
// times that agree with a load made by hand through the loader session.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "disk/block_table.h"
#include "disk/builder.h"
#include "disk/d64_geometry.h"
#include "loader_session.h"
#include "project/plan_files.h"
#include "sim/disk_simulation.h"
#include "sim/interleave_sweep.h"

namespace pw::sim {
namespace {

using loadertest::Bytes;
using test::DiskMaker;

Bytes built(const DiskMaker& maker, const std::string& interleave = "10") {
  const BuildOutcome out = maker.build(interleave, DirLoaderMode::WithoutDirLoader);
  EXPECT_EQ(out.status, BuildOutcome::Status::Built) << out.message;
  return out.image;
}

std::vector<std::uint64_t> cyclesOf(const DiskSimulation& s) {
  std::vector<std::uint64_t> v;
  for (const FileLoad& f : s.files) v.push_back(f.cycles);
  return v;
}

// 40 files filling all 664 blocks: 24 of 17 blocks, 16 of 16, at load
// addresses spread over memory.
TEST(Simulate, AFullDiskOfFortyFilesLoadsEveryFileWholeAndTheSameTwice) {
  DiskMaker maker;
  int blocks = 0;
  for (int i = 0; i < 40; ++i) {
    const int n = i < 24 ? 17 : 16;
    blocks += n;
    const auto load = static_cast<std::uint16_t>(0x0800 + (i % 10) * 0x1000);
    maker.add("F" + std::to_string(i) + ".PRG", static_cast<std::size_t>(n) * 254, load, static_cast<unsigned>(i));
  }
  ASSERT_EQ(blocks, kDataBlockCount);
  const Bytes image = built(maker);
  const DiskSimulation a = simulateDisk(image);
  ASSERT_TRUE(a.ok()) << a.error;
  ASSERT_EQ(a.files.size(), 40u);
  for (const FileLoad& f : a.files) {
    EXPECT_TRUE(f.equal) << "file " << f.file << ": " << f.problem;
    EXPECT_FALSE(f.moved) << "file " << f.file;
    EXPECT_EQ(f.bytes, static_cast<std::size_t>(f.blocks) * 254 - 2);
    EXPECT_GT(f.kbps(), 1.0);
  }
  EXPECT_EQ(a.files.back().tracks.back(), kTrackCount);
  const DiskSimulation b = simulateDisk(image);
  EXPECT_EQ(cyclesOf(a), cyclesOf(b));
  // Another rotational start gives other figures, the same bytes.
  SimulateOptions later;
  later.startDelay = kRevolutionCycles / 2;
  const DiskSimulation c = simulateDisk(image, later);
  EXPECT_TRUE(c.allEqual());
  EXPECT_NE(cyclesOf(a), cyclesOf(c));
}

// The image with its 683 error bytes: one block of the middle file reads
// with a data checksum error (DOS error 23, code 5).
TEST(Simulate, ADamagedBlockFailsItsFileOnlyAndTheNextFileLoadsAfterAReinstall) {
  DiskMaker maker;
  maker.add("A.PRG", 5 * 254, 0x2000, 1);
  maker.add("B.PRG", 5 * 254, 0x4000, 2);
  maker.add("C.PRG", 5 * 254, 0x6000, 3);
  Bytes image = built(maker);
  const DiskSimulation clean = simulateDisk(image);
  ASSERT_TRUE(clean.allEqual());
  // B's third block: follow its chain from the record on 18/2.
  const Bytes record = loadertest::recordFromInfoBlock(image, 1);
  int t = record[3], s = record[4];
  for (int n = 0; n < 2; ++n) {
    const auto at = static_cast<std::size_t>(sectorOffset(t, s));
    t = image[at];
    s = image[at + 1];
  }
  Bytes errors(kSectorCount, 0x01);
  errors[static_cast<std::size_t>(firstSectorIndex(t) + s)] = 0x05;
  image.insert(image.end(), errors.begin(), errors.end());

  const DiskSimulation r = simulateDisk(image);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.files.size(), 3u);
  EXPECT_TRUE(r.files[0].equal);
  EXPECT_FALSE(r.files[1].equal);
  EXPECT_TRUE(r.files[1].loadError) << r.files[1].problem;
  EXPECT_TRUE(r.files[2].equal) << r.files[2].problem;
  EXPECT_FALSE(r.allEqual());
}

// Load addresses over the hardware vectors and at the top of memory, and
// two files that between them cover every page the loader may take: each
// file that would cover the loader (with its buffer) or the vectors lands at
// a free place, whole; the others stay where they belong.
TEST(Simulate, FilesThatWouldCoverTheLoaderOrTheVectorsAreLoadedElsewhere) {
  struct Case {
    std::uint16_t load;
    std::size_t bytes;
  };
  const Case cases[] = {
      {0x0200, 0xCE00 + 2},  // $0200-$CFFF: the loader's low run of pages
      {0xE000, 0x1F00 + 2},  // $E000-$FEFF: its run under the KERNAL
      {0xFF00, 2 * 254},     // over $FFFA-$FFFF and past $FFFF
      {0x0801, 3 * 254},     // clear of everything, wherever the loader is
  };
  DiskMaker maker;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    maker.add("M" + std::to_string(i) + ".PRG", cases[i].bytes, cases[i].load, static_cast<unsigned>(i + 7));
  const DiskSimulation r = simulateDisk(built(maker));
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.files.size(), std::size(cases));
  int moved = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const FileLoad& f = r.files[i];
    EXPECT_TRUE(f.equal) << "file " << i << ": " << f.problem;
    EXPECT_EQ(f.loadAddress, cases[i].load);
    const unsigned end = f.loadAddress + static_cast<unsigned>(f.bytes);
    const bool coversLoader = f.loadAddress < r.loaderEnd && r.loaderPage - 0x100 < end;
    EXPECT_EQ(f.moved, coversLoader || end > 0xFFFA) << "file " << i;
    if (!f.moved) continue;
    ++moved;
    const unsigned to = f.destination, toEnd = to + static_cast<unsigned>(f.bytes);
    EXPECT_LE(toEnd, 0xFFFAu) << "file " << i;
    EXPECT_TRUE(toEnd <= r.loaderPage - 0x100 || to >= r.loaderEnd) << "file " << i;
  }
  EXPECT_EQ(moved, 2) << "the vectors' file and one of the two large ones";
  EXPECT_FALSE(r.files[3].moved);
}

// The same load made by hand: the installer and the loader at the same
// pages, the same start-up time, the demo environment of the loader
// session; the call's time agrees within a revolution of the disk.
TEST(Simulate, ALoadTimeAgreesWithTheLoaderSessionsForTheSameDiskAndBuild) {
  DiskMaker maker;
  maker.add("BIG.PRG", 120 * 254, 0x0900, 4);
  const Bytes image = built(maker, "8");
  const DiskSimulation r = simulateDisk(image);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.files.size(), 1u);
  ASSERT_TRUE(r.files[0].equal) << r.files[0].problem;

  loadertest::LoaderSession s(emu::Drive1541::Model::D1541, 0xFF00);
  ASSERT_TRUE(s.booted() && s.insert(image));
  ASSERT_TRUE(s.install(0x0900).returned);
  ASSERT_TRUE(s.placeLoader(r.loaderPage));
  s.enterDemo(3);
  s.harness().run(3'000'000);
  const auto byHand = s.load(loadertest::recordFromInfoBlock(image, 0), loadertest::kStartLoad);
  ASSERT_TRUE(byHand.returned && !byHand.carry);
  const double diff = static_cast<double>(byHand.cycles) - static_cast<double>(r.files[0].cycles);
  EXPECT_LE(std::abs(diff), static_cast<double>(kRevolutionCycles))
      << "by hand " << byHand.cycles << ", simulated " << r.files[0].cycles;
}

TEST(Simulate, ADiskWithoutALoaderTableIsRefused) {
  const Bytes blank(kDiskImageSize, 0);
  const DiskSimulation r = simulateDisk(blank);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(r.files.empty());
  const DiskSimulation wrongSize = simulateDisk(Bytes(1000, 0));
  EXPECT_FALSE(wrongSize.ok());
}


// Both of the loader's builds load the same disk whole, each at its own pace,
// on both drives.
TEST(Simulate, BothTransfersLoadTheDiskWholeOnBothDrives) {
  DiskMaker maker;
  maker.add("A.PRG", 40 * 254, 0x2000, 11);
  maker.add("B.PRG", 9 * 254, 0xC000, 12);
  const Bytes image = built(maker);
  std::map<std::pair<int, int>, std::uint64_t> totals;
  for (const Transfer transfer : {Transfer::Timed, Transfer::Paced})
    for (const auto drive : {emu::Drive1541::Model::D1541, emu::Drive1541::Model::D1571}) {
      SimulateOptions options;
      options.transfer = transfer;
      options.drive = drive;
      const DiskSimulation r = simulateDisk(image, options);
      ASSERT_TRUE(r.ok()) << r.error;
      for (const FileLoad& f : r.files) EXPECT_TRUE(f.equal) << transferName(transfer) << " file " << f.file << ": " << f.problem;
      totals[{static_cast<int>(transfer), static_cast<int>(drive)}] = r.totalCycles();
    }
  const std::uint64_t timed = totals[std::make_pair(0, 0)], paced = totals[std::make_pair(1, 0)];
  EXPECT_NE(timed, paced) << "the two transfers take the same time";
}


// Demo conditions during the loads: the paced transfer loads whole under
// eight sprites, NMIs and a long raster handler, taking longer; the timed one,
// which needs sprites off, may fail there but never hands over wrong bytes as
// a success.
TEST(Simulate, UnderDemoConditionsThePacedTransferLoadsWholeAndTheTimedOneNeverLies) {
  DiskMaker maker;
  maker.add("A.PRG", 12 * 254, 0x2000, 21);
  maker.add("B.PRG", 20 * 254, 0x5000, 22);
  maker.add("C.PRG", 6 * 254, 0x9000, 23);
  const Bytes image = built(maker);
  SimulateOptions quiet;
  quiet.transfer = Transfer::Paced;
  const DiskSimulation calm = simulateDisk(image, quiet);
  ASSERT_TRUE(calm.allEqual());

  struct Case {
    const char* name;
    double irqShare;
    std::uint8_t sprites;
    std::uint32_t nmiEvery;
  };
  const Case cases[] = {
      {"eight sprites", 0.0, 0xFF, 0},
      {"NMI every 3000 cycles", 0.0, 0, 3000},
      {"raster handler 40 %", 0.4, 0, 0},
      {"all of them", 0.3, 0xFF, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SimulateOptions busy = quiet;
    busy.demo.irqShare = c.irqShare;
    busy.demo.sprites = c.sprites;
    busy.demo.nmiEvery = c.nmiEvery;
    const DiskSimulation paced = simulateDisk(image, busy);
    ASSERT_TRUE(paced.ok()) << paced.error;
    for (const FileLoad& f : paced.files) EXPECT_TRUE(f.equal) << "file " << f.file << ": " << f.problem;
    EXPECT_GT(paced.totalCycles(), calm.totalCycles());

    busy.transfer = Transfer::Timed;
    const DiskSimulation timed = simulateDisk(image, busy);
    ASSERT_TRUE(timed.ok()) << timed.error;
    ASSERT_EQ(timed.files.size(), 3u);
    for (const FileLoad& f : timed.files)
      EXPECT_TRUE(f.equal || f.loadError || !f.returned || f.cycles == 0) << "file " << f.file << ": " << f.problem;
  }
}


// A file missing when the disk was built keeps its place in 18/2 with 0
// blocks; a demo's record of 0 blocks loads nothing and returns at once. The
// files on both sides of it load whole.
TEST(Simulate, AnEntryOfNoBlocksLoadsNothingAndTheOthersLoadWhole) {
  DiskMaker maker;
  FileList list;
  list.paths.push_back(maker.add("A.PRG", 6 * 254, 0x2000, 41));
  list.paths.push_back(list.paths.front() + ".gone");
  list.paths.push_back(maker.add("C.PRG", 3 * 254, 0x6000, 43));
  DiskPlan plan;
  plan.files = readPlannedFiles(list);
  plan.mode = DirLoaderMode::WithoutDirLoader;
  ASSERT_EQ(plan.files[1].state, PlannedFile::State::Missing);
  const DiskBuild disk = buildDisk(plan);
  ASSERT_EQ(disk.status, DiskBuild::Status::Built) << disk.message;
  const DiskSimulation r = simulateDisk(disk.image);
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.files.size(), 3u);
  EXPECT_EQ(r.files[1].blocks, 0);
  EXPECT_EQ(r.files[1].bytes, 0u);
  for (const FileLoad& f : r.files) EXPECT_TRUE(f.equal) << "file " << f.file << ": " << f.problem;
  EXPECT_TRUE(r.allEqual());
}

// The sweep's rows are machines of their own: on one thread and on several
// they give the same figures and the same best interleave.
TEST(Sweep, TheRowsAreTheSameOnOneThreadAndOnSeveral) {
  DiskMaker maker;
  FileList list;
  list.paths.push_back(maker.add("A.PRG", 9 * 254, 0x2000, 31));
  list.paths.push_back(maker.add("B.PRG", 4 * 254, 0x6000, 32));
  DiskPlan plan;
  plan.files = readPlannedFiles(list);
  plan.mode = DirLoaderMode::WithoutDirLoader;
  std::vector<int> calls;
  const InterleaveSweep one = sweepInterleaves(plan, {}, [&](int done, int total) {
    EXPECT_EQ(total, 21);
    calls.push_back(done);
  }, 1);
  std::vector<int> parallelCalls;
  const InterleaveSweep four = sweepInterleaves(plan, {}, [&](int done, int) { parallelCalls.push_back(done); }, 4);
  ASSERT_EQ(one.rows.size(), 21u);
  ASSERT_EQ(four.rows.size(), 21u);
  for (std::size_t i = 0; i < 21; ++i) {
    EXPECT_EQ(one.rows[i].interleave, static_cast<int>(i) + 1);
    EXPECT_TRUE(one.rows[i].usable()) << "interleave " << i + 1 << ": " << one.rows[i].error;
    EXPECT_EQ(one.rows[i].simulation.totalCycles(), four.rows[i].simulation.totalCycles()) << "interleave " << i + 1;
  }
  EXPECT_EQ(one.best, four.best);
  const std::vector<int> inOrder = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
  EXPECT_EQ(calls, inOrder);
  EXPECT_EQ(parallelCalls, inOrder) << "the progress counts up once per row on the caller's thread";
  // The best is the least total.
  for (const SweepRow& row : one.rows)
    EXPECT_GE(row.simulation.totalCycles(), one.rows[static_cast<std::size_t>(one.best - 1)].simulation.totalCycles());
}

}  // namespace
}  // namespace pw::sim
