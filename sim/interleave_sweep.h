#pragma once
// The interleave advisor: one disk project built in memory at every
// interleave from 1 to 21, each disk's loads simulated as `simulate` does,
// and the interleave whose loads take the least time in all.
#include <functional>
#include <string>
#include <vector>

#include "disk/disk_plan.h"
#include "sim/disk_simulation.h"

namespace pw::sim {

inline constexpr int kFirstInterleave = 1, kLastInterleave = 21;

struct SweepRow {
  int interleave = 0;
  std::string error;         // the build or the simulation failed: why
  DiskSimulation simulation;
  [[nodiscard]] bool usable() const { return error.empty() && simulation.allEqual(); }
};

struct InterleaveSweep {
  std::vector<SweepRow> rows;  // interleaves 1..21 in order
  int best = 0;                // the usable row with the least total time (the lowest interleave of equals); 0: none
};

// Called after each row with the rows done and the rows in all, always on the
// caller's thread.
using SweepProgress = std::function<void(int done, int total)>;

// The plan (its files read once) built with every interleave and simulated,
// on `threads` threads (0: as many as the machine has; 1: the caller's
// alone). The rows and the best are the same on any number of threads.
[[nodiscard]] InterleaveSweep sweepInterleaves(const DiskPlan& plan, const SimulateOptions& options = {},
                                               const SweepProgress& progress = {}, unsigned threads = 0);

}  // namespace pw::sim
