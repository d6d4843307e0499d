// Host time of the simulations a user runs: every file of a full disk
// (664 blocks in 40 files) loaded as `simulate` does, and the interleave
// sweep (21 builds and simulations) of a 20-file project that fills the disk.
// Prints seconds of host time, emulated seconds, their ratio, and where the
// fixed part of one simulation goes (booting, installing, the drive's
// start-up) from a disk with one one-block file; and bench/loader's six-file
// disk as `simulate` times it, to set beside that benchmark's figures.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <algorithm>

#include "loader_session.h"
#include "sim/disk_simulation.h"
#include "sim/interleave_sweep.h"
#include "ui/window_plan.h"

namespace {

using Clock = std::chrono::steady_clock;
using pw::test::DiskMaker;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main() {
  // The full disk: 24 files of 17 blocks and 16 of 16.
  DiskMaker full;
  for (int i = 0; i < 40; ++i)
    full.add("F" + std::to_string(i) + ".PRG", static_cast<std::size_t>(i < 24 ? 17 : 16) * 254,
             static_cast<std::uint16_t>(0x0800 + (i % 10) * 0x1000), static_cast<unsigned>(i));
  const auto fullDisk = full.build("10", pw::DirLoaderMode::WithoutDirLoader);
  if (fullDisk.status != pw::BuildOutcome::Status::Built) {
    std::fprintf(stderr, "sim_bench: the full disk did not build: %s\n", fullDisk.message.c_str());
    return 1;
  }
  auto t = Clock::now();
  const auto fullRun = pw::sim::simulateDisk(fullDisk.image);
  const double fullHost = secondsSince(t);
  if (!fullRun.allEqual()) {
    std::fprintf(stderr, "sim_bench: the full disk did not load whole\n");
    return 1;
  }
  std::printf("simulate, full disk (40 files, 664 blocks): %.3f s host, %.2f s of loads emulated (%.0f x), target < 1 s: ratio %.2f\n",
              fullHost, fullRun.totalMs() / 1000.0, fullRun.totalMs() / 1000.0 / fullHost, fullHost / 1.0);

  DiskMaker one;
  one.add("ONE.PRG", 254, 0x1000, 1);
  const auto oneDisk = one.build("10", pw::DirLoaderMode::WithoutDirLoader);
  t = Clock::now();
  constexpr int kRepeats = 10;
  for (int i = 0; i < kRepeats; ++i) (void)pw::sim::simulateDisk(oneDisk.image);
  std::printf("simulate, one one-block file (boot, install, start-up, one load): %.1f ms host each\n",
              secondsSince(t) * 1000.0 / kRepeats);

  // The sweep: 20 files that fill the disk (4 of 34 blocks, 16 of 33: 664).
  DiskMaker project;
  pw::FileList list;
  for (int i = 0; i < 20; ++i)
    list.paths.push_back(project.add("P" + std::to_string(i) + ".PRG", static_cast<std::size_t>(i < 4 ? 34 : 33) * 254,
                                     static_cast<std::uint16_t>(0x1000 + (i % 12) * 0x1000), static_cast<unsigned>(i)));
  pw::DiskSettings settings;
  settings.dirLoaderMode = pw::DirLoaderMode::WithoutDirLoader;
  t = Clock::now();
  const auto sweep = pw::sim::sweepInterleaves(pw::windowPlan(list, settings), {}, {}, 1);
  const double sweepHost = secondsSince(t);
  double emulated = 0;
  for (const auto& row : sweep.rows) emulated += row.simulation.totalMs() / 1000.0;
  std::printf("sweep, 20 files (664 blocks) at interleaves 1-21: %.3f s host, %.1f s of loads emulated (%.0f x), best %d, target < 20 s: ratio %.2f\n",
              sweepHost, emulated, emulated / sweepHost, sweep.best, sweepHost / 20.0);
  t = Clock::now();
  const auto parallel = pw::sim::sweepInterleaves(pw::windowPlan(list, settings));
  std::printf("the same sweep on every core of this machine (%u threads): %.3f s host, best %d%s\n",
              std::max(1u, std::thread::hardware_concurrency()), secondsSince(t), parallel.best,
              parallel.best == sweep.best ? "" : "  DIFFERS from one core");

  // The six-file disk of bench/loader (5,000 and 5 x 30,000 bytes to $0740,
  // interleave 10): its "all" line there and the total here time the same loads.
  DiskMaker six;
  const std::size_t sizes[] = {5000, 30000, 30000, 30000, 30000, 30000};
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    six.add("FILE" + std::to_string(i) + ".PRG", sizes[i], 0x0740, static_cast<unsigned>(i + 7));
    bytes += sizes[i] - 2;
  }
  const auto sixDisk = six.build("10", pw::DirLoaderMode::WithoutDirLoader);
  using Model = pw::emu::Drive1541::Model;
  for (const pw::Transfer transfer : {pw::Transfer::Timed, pw::Transfer::Paced})
    for (const Model drive : {Model::D1541, Model::D1571}) {
      pw::sim::SimulateOptions options;
      options.transfer = transfer;
      options.drive = drive;
      const auto r = pw::sim::simulateDisk(sixDisk.image, options);
      std::printf("bench/loader's six-file disk, %s, %s: %llu cycles, %.3f s, %.3f kB/s%s\n",
                  pw::transferName(transfer), drive == Model::D1541 ? "1541" : "1571",
                  static_cast<unsigned long long>(r.totalCycles()), r.totalMs() / 1000.0,
                  static_cast<double>(bytes) / r.totalMs(), r.allEqual() ? "" : "  LOAD FAILED");
    }
  return 0;
}
