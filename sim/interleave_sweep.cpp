/*
 * Builds one disk plan at interleaves 1 to 21, simulates the loads of the disks and picks the
 * quickest. sweepRow turns one interleave into one row and keeps a failed build or simulation
 * there as text, so a bad row does not end the sweep. sweepInterleaves fills the rows in turn on
 * the caller's thread, or hands their indexes to workers that share the rows and a done count
 * under one lock. The best row is chosen after the workers are joined.
 */
#include "sim/interleave_sweep.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "disk/builder.h"

namespace pw::sim {

namespace {

SweepRow sweepRow(const DiskPlan& plan, int interleave, const SimulateOptions& options) {
  SweepRow row;
  row.interleave = interleave;
  DiskPlan at = plan;
  at.interleave = *Interleave::of(interleave);
  const DiskBuild built = buildDisk(at);
  if (built.status != DiskBuild::Status::Built) {
    row.error = built.message.empty() ? "the disk could not be built" : built.message;
  } else {
    row.simulation = simulateDisk(built.image, options);
    if (!row.simulation.ok()) row.error = row.simulation.error;
  }
  return row;
}

}  // namespace

InterleaveSweep sweepInterleaves(const DiskPlan& plan, const SimulateOptions& options, const SweepProgress& progress,
                                 unsigned threads) {
  const int total = kLastInterleave - kFirstInterleave + 1;
  InterleaveSweep out;
  out.rows.resize(static_cast<std::size_t>(total));
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads = std::min<unsigned>(threads, static_cast<unsigned>(total));

  if (threads == 1) {
    for (int i = 0; i < total; ++i) {
      out.rows[static_cast<std::size_t>(i)] = sweepRow(plan, kFirstInterleave + i, options);
      if (progress) progress(i + 1, total);
    }
  } else {
    // Each row is a machine of its own: the workers take the next row, the
    // caller's thread reports the progress as rows come in.
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable rowDone;
    int done = 0;
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
      workers.emplace_back([&] {
        for (int i = next++; i < total; i = next++) {
          SweepRow row = sweepRow(plan, kFirstInterleave + i, options);
          const std::lock_guard<std::mutex> hold(lock);
          out.rows[static_cast<std::size_t>(i)] = std::move(row);
          ++done;
          rowDone.notify_one();
        }
      });
    int reported = 0;
    while (reported < total) {
      std::unique_lock<std::mutex> hold(lock);
      // Waits on the count and not on the signal alone, so rows that finished while progress was
      // being called are seen at once. With 3 reported and 5 done, calls 4 and 5 follow without
      // the lock held.
      rowDone.wait(hold, [&] { return done > reported; });
      const int now = done;
      hold.unlock();
      for (++reported; reported <= now; ++reported)
        if (progress) progress(reported, total);
      reported = now;
    }
    for (std::thread& w : workers) w.join();
  }

  // The test for 0 comes first, because no row is chosen yet and the index would be -1.
  for (const SweepRow& row : out.rows)
    if (row.usable() && (out.best == 0 || row.simulation.totalCycles() <
                                              out.rows[static_cast<std::size_t>(out.best - kFirstInterleave)].simulation.totalCycles()))
      out.best = row.interleave;
  return out;
}

}  // namespace pw::sim
