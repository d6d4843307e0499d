#include "sim/interleave_sweep.h"

#include "disk/builder.h"

namespace pw::sim {

InterleaveSweep sweepInterleaves(const DiskPlan& plan, const SimulateOptions& options, const SweepProgress& progress) {
  InterleaveSweep out;
  DiskPlan at = plan;
  const int total = kLastInterleave - kFirstInterleave + 1;
  for (int il = kFirstInterleave; il <= kLastInterleave; ++il) {
    SweepRow row;
    row.interleave = il;
    at.interleave = *Interleave::of(il);
    const DiskBuild built = buildDisk(at);
    if (built.status != DiskBuild::Status::Built) {
      row.error = built.message.empty() ? "the disk could not be built" : built.message;
    } else {
      row.simulation = simulateDisk(built.image, options);
      if (!row.simulation.ok()) row.error = row.simulation.error;
    }
    if (row.usable() && (out.best == 0 || row.simulation.totalCycles() <
                                              out.rows[static_cast<std::size_t>(out.best - kFirstInterleave)].simulation.totalCycles()))
      out.best = il;
    out.rows.push_back(std::move(row));
    if (progress) progress(il - kFirstInterleave + 1, total);
  }
  return out;
}

}  // namespace pw::sim
