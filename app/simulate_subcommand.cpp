// `platterwright simulate DISK.d64`: every file of the disk's loader table
// loaded on the emulated C64 + 1541 through our loader, as a demo loads them,
// with the time each load takes and whether the bytes arrived whole.
#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/build_subcommand.h"
#include "app/option_parser.h"
#include "app/subcommand.h"
#include "files/file_io.h"
#include "loader/export.h"
#include "base/hex.h"
#include "base/number_text.h"
#include "project/batch.h"
#include "project/legacy_command_line.h"
#include "project/plan_files.h"
#include "project/project_file.h"
#include "project/project_toml.h"
#include "sim/disk_simulation.h"
#include "sim/interleave_sweep.h"

namespace pw::app {

namespace {

// The ranges and defaults promised here (--irq-share 0-0.9, --sprites 0-8, --mode none) are
// enforced separately in parseSimulateLine, and the JSON keys are spelled in fileJson, runSweep
// and runSimulate. A change to one side needs the same change here.
constexpr const char* kSimulateUsage =
    "  platterwright simulate DISK.d64 [--drive 1541|1571] [--transfer timed|paced] [--json]\n"
    "                         [--spread K] [--irq-share F] [--sprites N] [--nmi-every C]\n"
    "  platterwright simulate --sweep FILE.C64LINK [--mode none|v1|v2] [--start ...]\n"
    "                         [--name DISKNAME] [--id DISKID] [--drive 1541|1571]\n"
    "                         [--transfer timed|paced] [--jobs N] [--json] [--allow-missing]\n"
    "                         [--apply --d64 NAME [--inc NAME] [--inc-syntax ...]]\n"
    "      Installs the deterministic loader (the build of --transfer, default timed)\n"
    "      on an emulated C64 + drive, loads every file of the disk's loader table\n"
    "      (18/2) one after another as a demo does (the motor left running between\n"
    "      files and stopped after the last; the screen on, a raster interrupt each\n"
    "      frame) and prints per file: blocks, tracks, start sector, load time in\n"
    "      milliseconds and in PAL frames, kB/s and whether the bytes in memory equal\n"
    "      the file. A file whose load address would cover the loader, its buffer,\n"
    "      the stack page or the hardware vectors is loaded elsewhere through its\n"
    "      record, and the output says so. An image with error bytes has those\n"
    "      sectors damaged on the emulated disk. The emulation is deterministic: the\n"
    "      same disk and options give the same figures. Demo conditions: --irq-share F\n"
    "      makes the raster interrupt take about F (0-0.9) of each frame, --sprites N\n"
    "      switches N sprites on (raster lines $80-$94, their DMA stops the processor),\n"
    "      --nmi-every C adds an NMI from CIA 2 every C cycles. The timed transfer\n"
    "      needs sprites off; under such conditions use the paced one.\n"
    "      --spread K starts the loads at K rotational positions of the disk and prints\n"
    "      the minimum, median and maximum of each time. --json prints one object\n"
    "      {\"files\": [{\"file\", \"blocks\", \"track\", \"sector\", \"ms\", \"frames\",\n"
    "      \"kbps\", \"equal\"}, ...], \"total_ms\"}. Exit status 1 when a file failed to\n"
    "      load or differs.\n"
    "      --sweep builds the project in memory at every interleave from 1 to 21 (with\n"
    "      the build options as `build` takes them; --mode is none unless given),\n"
    "      simulates each disk and prints one row per interleave with every file's\n"
    "      time and the total, the fastest row marked \"*\" (--json: {\"rows\":\n"
    "      [{\"interleave\", \"total_ms\", \"files\": [...]}, ...], \"best\"}). A row\n"
    "      whose disk failed to build or to load is shown and never chosen. A listed\n"
    "      file that is missing stops the sweep as it stops build (--allow-missing: it\n"
    "      takes no blocks); a project file (.pwproj) is no file list for it. --apply\n"
    "      then writes the build at the fastest interleave, as `build --interleave N`\n"
    "      with the same options would. The rows run on one thread per core (--jobs N:\n"
    "      on N); the figures are the same on any number.\n";

using Json = nlohmann::ordered_json;

// The parsed line for both forms of the command. When `sweep` is set, runSimulate hands the whole
// line to runSweep and `image` is empty; otherwise `image` names the disk and `build`, `apply` and
// `jobs` keep their defaults. The other fields may be half filled when `error` is set, so test
// that first.
struct SimulateLine {
  std::string image;
  sim::SimulateOptions options;
  bool json = false;
  int spread = 1;
  std::optional<std::string> sweep;  // the project of --sweep
  bool apply = false;
  unsigned jobs = 0;                 // --sweep: threads, 0 for one per core
  BuildLine build;                   // --sweep: the build options
  std::string error;
};

// The options of `build` that --sweep takes over; their values go to the build line's parser.
constexpr const char* kSweepBuildValues[] = {"--mode", "--start", "--name", "--id", "--d64", "--inc", "--inc-syntax"};
// These two tables drive both the parsing and the forwarding in parseSimulateLine. An option added
// here is accepted with --sweep, passed on to parseBuildLine and refused without --sweep, with no
// further change.
constexpr const char* kSweepBuildFlags[] = {"--silent", "--allow-missing"};

// Works in three stages: OptionParser collects the raw texts, each given value is then checked and
// converted, and at last the combination of options is judged. The first problem found wins,
// because each later check runs only while `line.error` is still empty.
SimulateLine parseSimulateLine(const std::vector<std::string>& args) {
  SimulateLine line;
  std::optional<std::string> drive, transfer, spread;
  std::vector<std::string> images;
  OptionParser options("simulate");
  options.flag("--json", line.json).value("--drive", drive).value("--transfer", transfer).value("--spread", spread);
  options.value("--sweep", line.sweep).flag("--apply", line.apply);
  std::optional<std::string> irqShare, sprites, nmiEvery, jobs;
  options.value("--irq-share", irqShare).value("--sprites", sprites).value("--nmi-every", nmiEvery);
  options.value("--jobs", jobs);
  // Slot k of each array belongs to entry k of its option table; the forwarding loops below rely
  // on that pairing.
  std::optional<std::string> buildValues[std::size(kSweepBuildValues)];
  bool buildFlags[std::size(kSweepBuildFlags)] = {};
  for (std::size_t k = 0; k < std::size(kSweepBuildValues); ++k) options.value(kSweepBuildValues[k], buildValues[k]);
  for (std::size_t k = 0; k < std::size(kSweepBuildFlags); ++k) options.flag(kSweepBuildFlags[k], buildFlags[k]);
  options.operands(images, 1, "simulate takes one disk image.");
  // Only words beginning with two dashes count as options by this test, so a word such as "-x" is
  // not one.
  options.isOptionWord = [](const std::string& w) { return w.size() > 1 && w.rfind("--", 0) == 0; };
  options.needsValue = [](const std::string& o) { return o + " needs a value."; };
  line.error = options.parse(args);
  if (!line.error.empty()) return line;
  if (drive) {
    if (*drive == "1541") line.options.drive = emu::Drive1541::Model::D1541;
    else if (*drive == "1571") line.options.drive = emu::Drive1541::Model::D1571;
    else line.error = "--drive takes 1541 or 1571, not " + *drive + ".";
  }
  if (line.error.empty() && transfer) {
    if (const auto named = transferFromName(*transfer)) line.options.transfer = *named;
    else line.error = "--transfer takes timed or paced, not " + *transfer + ".";
  }
  if (line.error.empty() && irqShare) {
    char* end = nullptr;
    const double share = std::strtod(irqShare->c_str(), &end);
    // strtod accepts a numeric prefix, so the end pointer must reach the end of the text: "0.5x"
    // stops at the x and is refused. Empty text needs its own test because there start and end
    // coincide. Writing !(share >= 0) instead of share < 0 also refuses "nan", which fails every
    // comparison.
    if (irqShare->empty() || end != irqShare->c_str() + irqShare->size() || !(share >= 0) || share > 0.9)
      line.error = "--irq-share takes the share of each frame from 0 to 0.9, not " + *irqShare + ".";
    else line.options.demo.irqShare = share;
  }
  if (line.error.empty() && sprites) {
    const auto n = readSigned32(*sprites);
    // Turns the count into a mask with one bit per sprite, lowest first: 3 gives (1 << 3) - 1 = 7,
    // and 8 gives 255, the most the byte holds. The range check must come first, since a larger
    // count would not fit and a negative shift is undefined.
    if (!n || *n < 0 || *n > 8) line.error = "--sprites takes a count of 0 to 8, not " + *sprites + ".";
    else line.options.demo.sprites = static_cast<std::uint8_t>((1u << *n) - 1);
  }
  if (line.error.empty() && nmiEvery) {
    const auto n = readSigned32(*nmiEvery);
    if (!n || *n < 200 || *n > 65536) line.error = "--nmi-every takes C64 cycles from 200 to 65536, not " + *nmiEvery + ".";
    else line.options.demo.nmiEvery = static_cast<std::uint32_t>(*n);
  }
  if (line.error.empty() && jobs) {
    const auto n = readSigned32(*jobs);
    if (!n || *n < 0 || *n > 256) line.error = "--jobs takes a count of threads from 0 (all) to 256, not " + *jobs + ".";
    else line.jobs = static_cast<unsigned>(*n);
  }
  if (line.error.empty() && spread) {
    const auto n = readSigned32(*spread);
    if (!n || *n < 1 || *n > 64) line.error = "--spread takes a count of 1 to 64, not " + *spread + ".";
    else line.spread = static_cast<int>(*n);
  }
  if (!images.empty()) line.image = images.front();
  if (!line.error.empty()) return line;
  // Rebuilds the words of a `build` line from the options that were given. They come out in table
  // order, not in the order typed: "--name X --mode v2" becomes --mode v2 --name X.
  std::vector<std::string> buildArgs;
  for (std::size_t k = 0; k < std::size(kSweepBuildValues); ++k)
    if (buildValues[k]) buildArgs.insert(buildArgs.end(), {kSweepBuildValues[k], *buildValues[k]});
  for (std::size_t k = 0; k < std::size(kSweepBuildFlags); ++k)
    if (buildFlags[k]) buildArgs.push_back(kSweepBuildFlags[k]);
  if (!line.sweep) {
    // Tests the optional `jobs` and not `line.jobs`, because "--jobs 0" is a valid value that
    // equals the default; this way it is refused without --sweep too.
    if (!buildArgs.empty() || line.apply || jobs) line.error = "Build options, --apply and --jobs belong to --sweep.";
    else if (line.image.empty()) line.error = "simulate needs DISK.d64 or --sweep FILE.C64LINK.";
    return line;
  }
  if (!line.image.empty()) {
    line.error = "simulate takes a disk image or --sweep, not both.";
  } else if (hasTomlProjectExtension(*line.sweep)) {
    line.error = "--sweep takes a file list (.C64LINK), not the project file " + *line.sweep +
                 ": build its side and simulate the image, or sweep the side's files listed in a .C64LINK.";
  } else if (line.spread > 1) {
    line.error = "--spread is for one disk, not for --sweep.";
  } else {
    // The swept file goes in as --project, so the build options get the same parsing and checks as
    // in `build`. The initial plan supplies the mode that holds when no --mode was forwarded. The
    // mode is checked only after a successful parse, since the simulation finds its files through
    // the loader table.
    buildArgs.insert(buildArgs.end(), {"--project", *line.sweep});
    DiskPlan initial;
    initial.mode = DirLoaderMode::WithoutDirLoader;
    line.build = parseBuildLine(buildArgs, initial, line.apply);
    line.error = line.build.error;
    if (line.error.empty() && line.build.run.plan.mode == DirLoaderMode::DirEntries)
      line.error = "--sweep needs a disk with the loader table: --mode none, v1 or v2.";
  }
  return line;
}

// Shows the first and last entry in list order, so {17, 18, 19} becomes "17-19" and {17, 20}
// becomes "17-20": tracks skipped in between are not visible. "-" stands for no track at all.
std::string tracksText(const std::vector<int>& tracks) {
  if (tracks.empty()) return "-";
  if (tracks.size() == 1) return std::to_string(tracks.front());
  return std::to_string(tracks.front()) + "-" + std::to_string(tracks.back());
}

// Minimum, median and maximum of a figure over the runs.
struct Spread {
  double min = 0, median = 0, max = 0;
};
// Takes the vector by value, so sorting leaves the caller's run order alone. The median is the
// element at size / 2, which for an even count is the upper of the middle two: 10, 20, 30, 40
// gives 30. No values give three zeros.
Spread spreadOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  if (v.empty()) return {};
  return {v.front(), v[v.size() / 2], v.back()};
}

// Keeps as many decimals as `scale` has zeros, rounding halves up for figures that are not
// negative: 12.3456 with scale 1000 becomes 12346 / 1000 = 12.346.
double rounded(double v, double scale) { return static_cast<double>(static_cast<long long>(v * scale + 0.5)) / scale; }

// One file over the runs of the start positions: equal in every run, the
// spread of each time.
struct FileFigures {
  const sim::FileLoad* load = nullptr;  // the first run's
  bool equal = true;
  Spread ms, frames, kbps;
};

// Gathers the figures of file i across the runs. `runs` must hold at least one run, and each run
// must list the files of the first in the same order, because they are matched by index. The
// result keeps pointers into `runs`, which must therefore outlive it and not be changed meanwhile.
std::vector<FileFigures> fileFigures(const std::vector<sim::DiskSimulation>& runs) {
  std::vector<FileFigures> out;
  for (std::size_t i = 0; i < runs.front().files.size(); ++i) {
    FileFigures f;
    f.load = &runs.front().files[i];
    std::vector<double> ms, frames, kbps;
    for (const auto& r : runs) {
      const sim::FileLoad& load = r.files[i];
      // One differing run is enough to make the file count as not equal.
      f.equal = f.equal && load.equal;
      ms.push_back(load.ms());
      frames.push_back(load.frames());
      kbps.push_back(load.kbps());
    }
    f.ms = spreadOf(ms);
    f.frames = spreadOf(frames);
    f.kbps = spreadOf(kbps);
    out.push_back(f);
  }
  return out;
}

// A file's object of --json: the medians of its times.
Json fileJson(const FileFigures& f) {
  // Blocks, track, sector and the problem text come from the first run; only the times and `equal`
  // combine all of them.
  const sim::FileLoad& load = *f.load;
  Json j{{"file", load.file},
         {"blocks", load.blocks},
         {"track", load.track},
         {"sector", load.sector},
         {"ms", rounded(f.ms.median, 1000)},
         {"frames", rounded(f.frames.median, 100)},
         {"kbps", rounded(f.kbps.median, 1000)},
         {"equal", f.equal}};
  if (!load.problem.empty()) j["problem"] = load.problem;
  return j;
}

// Reads the project once, lets sweepInterleaves build and simulate the disks, prints the rows and
// then, with --apply, runs a real build at the best interleave. The checks before the sweep return
// early, so nothing reaches stdout when the project cannot be used. The rows are printed even when
// none is usable, so that the reasons can be seen before the failure status.
int runSweep(const SimulateLine& line, MessagePort& messages) {
  if (!fileExists(*line.sweep)) {
    messages.show(kProjectArgumentMissingText + *line.sweep);
    return kExitFailure;
  }
  const ProjectLoad project = loadProject(*line.sweep, true, messages);
  if (project.error) {
    messages.show(project.error->text);
    return kExitFailure;
  }
  // As build does: a listed file that is missing or a folder stops the sweep
  // unless --allow-missing lets it take no blocks.
  if (!line.build.allowMissing) {
    for (const std::string& path : project.list.paths) {
      if (const auto problem = unusableListedFile(path)) {
        messages.show("Nothing simulated: " + *problem);
        return kExitFailure;
      }
    }
  }
  // A copy of the parsed plan that gets the file contents; `line` itself stays as parsed for
  // --apply.
  DiskPlan plan = line.build.run.plan;
  plan.files = readPlannedFiles(project.list);
  const sim::InterleaveSweep sweep = sim::sweepInterleaves(plan, line.options, {}, line.jobs);
  if (line.json) {
    Json rows = Json::array();
    for (const sim::SweepRow& row : sweep.rows) {
      Json files = Json::array();
      if (!row.simulation.files.empty()) {
        // The figures point into the runs they were made from: keep the runs alive.
        const std::vector<sim::DiskSimulation> runs{row.simulation};
        for (const FileFigures& f : fileFigures(runs)) files.push_back(fileJson(f));
      }
      // With a single run behind each row, the medians in `files` are simply that run's times.
      // `usable` is written for every row, so a script need not infer it from a missing `error`.
      Json r{{"interleave", row.interleave}, {"total_ms", rounded(row.simulation.totalMs(), 1000)}, {"files", files}};
      r["usable"] = row.usable();
      if (!row.error.empty()) r["error"] = row.error;
      rows.push_back(r);
    }
    Json out{{"rows", rows}};
    // 0 means that no row was usable; JSON shows it as null so that it cannot be taken for an
    // interleave.
    out["best"] = sweep.best == 0 ? Json(nullptr) : Json(sweep.best);
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    std::printf("%3s %1s %10s", "IL", "", "total ms");
    const std::size_t files = sweep.rows.empty() ? 0 : sweep.rows.front().simulation.files.size();
    for (std::size_t i = 0; i < files; ++i) std::printf(" %8s", ("file " + std::to_string(i)).c_str());
    std::printf("\n");
    for (const sim::SweepRow& row : sweep.rows) {
      // The mark column is always printed, blank or "*", which keeps the totals aligned. The
      // reason for an unusable row follows its times: the row's own error if it has one, otherwise
      // the general remark.
      std::printf("%3d %1s %10.1f", row.interleave, row.interleave == sweep.best ? "*" : "", row.simulation.totalMs());
      for (const sim::FileLoad& f : row.simulation.files) std::printf(" %8.1f", f.ms());
      if (!row.error.empty()) std::printf("  %s", row.error.c_str());
      else if (!row.usable()) std::printf("  a file failed to load");
      std::printf("\n");
    }
    if (sweep.best != 0) std::printf("fastest: interleave %d\n", sweep.best);
  }
  // This must come before --apply: past this point `best` is a real interleave and can be put into
  // the plan.
  if (sweep.best == 0) {
    messages.show("No interleave gave a disk whose files all load.");
    return kExitFailure;
  }
  if (!line.apply) return kExitSuccess;
  // Starts from the parsed build line, not from `plan`, so the file contents read for the sweep
  // are not carried over. Only the interleave and the treatment of unusable files are set here.
  BatchRun apply = line.build.run;
  apply.plan.interleave = *Interleave::of(sweep.best);
  // Gives --allow-missing the same meaning in the final build as in the check before the sweep.
  apply.stopAtUnusableFiles = !line.build.allowMissing;
  return runBatch(apply, messages).succeeded ? kExitSuccess : kExitFailure;
}

// Simulates the image once per start position, condenses the runs with fileFigures and prints a
// table or JSON. A usage problem gives status 2; an unreadable image, a run that fails or a file
// that differs in some run gives 1. Results are printed only after all runs have succeeded.
int runSimulate(const std::vector<std::string>& args, MessagePort& messages) {
  const SimulateLine line = parseSimulateLine(args);
  if (!line.error.empty()) return usageError(messages, line.error, "simulate");
  if (line.sweep) return runSweep(line, messages);
  const ReadResult read = readWholeFile(line.image);
  if (read.error) {
    messages.show(read.error->text);
    return kExitFailure;
  }

  std::vector<sim::DiskSimulation> runs;
  for (int k = 0; k < line.spread; ++k) {
    sim::SimulateOptions options = line.options;
    // Spreads the starts evenly over one revolution: with --spread 4 the delays are 0, 1/4, 1/2
    // and 3/4 of it. Multiplying before dividing keeps the fraction, as k / spread in integers
    // would be 0 for every k. The default single run starts without delay.
    options.startDelay = sim::kRevolutionCycles * static_cast<std::uint64_t>(k) / static_cast<std::uint64_t>(line.spread);
    runs.push_back(sim::simulateDisk(read.bytes, options));
    // The first failing run ends the command, and the figures of the runs before it are dropped.
    if (!runs.back().ok()) {
      messages.show(line.image + ": " + runs.back().error);
      return kExitFailure;
    }
  }
  const sim::DiskSimulation& first = runs.front();
  bool allEqual = true;
  for (const auto& r : runs) allEqual = allEqual && r.allEqual();

  // `runs` is complete by now and must not grow afterwards, as the figures point into its
  // elements.
  const std::vector<FileFigures> figures = fileFigures(runs);
  std::vector<double> totals;
  for (const auto& r : runs) totals.push_back(r.totalMs());
  // The spread is taken over whole runs, so the median total need not be the sum of the file
  // medians. With two files taking 10+30, 20+20 and 30+25 ms, the totals are 40, 40 and 55 with
  // median 40, while the file medians 20 and 25 add up to 45.
  const Spread total = spreadOf(totals);

  if (line.json) {
    Json files = Json::array();
    for (const FileFigures& f : figures) {
      Json j = fileJson(f);
      j["tracks"] = f.load->tracks;
      j["loadAddress"] = f.load->loadAddress;
      j["destination"] = f.load->destination;
      j["moved"] = f.load->moved;
      // The minimum and maximum appear only with several start positions; with one they would
      // repeat the median.
      if (line.spread > 1) {
        j["ms_min"] = rounded(f.ms.min, 1000);
        j["ms_max"] = rounded(f.ms.max, 1000);
      }
      files.push_back(j);
    }
    Json out{{"files", files}, {"total_ms", rounded(total.median, 1000)}};
    if (line.spread > 1) {
      out["total_ms_min"] = rounded(total.min, 1000);
      out["total_ms_max"] = rounded(total.max, 1000);
      out["spread"] = line.spread;
    }
    std::printf("%s\n", out.dump(2).c_str());
  } else {
    // The buffer is shown as the 256 bytes right below the loader: a loader at $C000 gives $BF00.
    std::printf("Loader at %s (buffer %s), %s, %d start position%s\n", addressText(first.loaderPage).c_str(),
                addressText(first.loaderPage - 0x100u).c_str(),
                line.options.drive == emu::Drive1541::Model::D1571 ? "1571" : "1541", line.spread,
                line.spread == 1 ? "" : "s");
    // The width of the time column is passed as an argument, 24 for three figures and 10 for one.
    // The rows below choose it by the same condition, and both must change together to stay
    // aligned.
    std::printf("%4s %6s %7s %6s %6s %*s %8s %8s %5s\n", "file", "blocks", "tracks", "start", "load",
                line.spread > 1 ? 24 : 10, line.spread > 1 ? "ms min/median/max" : "ms", "frames", "kB/s", "equal");
    for (const FileFigures& f : figures) {
      const sim::FileLoad& load = *f.load;
      const std::string start = std::to_string(load.track) + "/" + std::to_string(load.sector);
      char msText[48];
      // snprintf cuts the text to the buffer, so extreme times are shortened instead of
      // overrunning it.
      if (line.spread > 1) std::snprintf(msText, sizeof msText, "%.1f/%.1f/%.1f", f.ms.min, f.ms.median, f.ms.max);
      else std::snprintf(msText, sizeof msText, "%.1f", f.ms.median);
      const std::string moved = load.moved ? "  loaded to " + addressText(load.destination) : "";
      std::printf("%4d %6d %7s %6s %6s %*s %8.1f %8.2f %5s%s\n", load.file, load.blocks, tracksText(load.tracks).c_str(),
                  start.c_str(), addressText(load.loadAddress).c_str(), line.spread > 1 ? 24 : 10, msText,
                  f.frames.median, f.kbps.median, f.equal ? "yes" : "NO", moved.c_str());
    }
    if (line.spread > 1)
      std::printf("total %.1f ms (min %.1f, max %.1f)\n", total.median, total.min, total.max);
    else
      std::printf("total %.1f ms\n", total.median);
  }
  // These notes go through the message port in both output forms, so they are no part of the JSON
  // document. They describe the first run.
  for (const sim::FileLoad& f : first.files) {
    if (f.moved)
      messages.show("File " + std::to_string(f.file) + " (load address " + addressText(f.loadAddress) + ", " +
                    std::to_string(f.bytes) + " bytes) would cover the loader or the vectors; loaded to " +
                    addressText(f.destination) + " instead.");
    if (!f.problem.empty()) messages.show("File " + std::to_string(f.file) + ": " + f.problem + ".");
  }
  // A file that arrived damaged at just one start position is enough for the failure status, even
  // though all figures were printed.
  return allEqual ? kExitSuccess : kExitFailure;
}

}  // namespace

// The entry is built on the first call and lives until the program ends, so callers may keep the
// reference.
const SubcommandEntry& simulateSubcommand() {
  static const SubcommandEntry entry{"simulate", "loads every file of a disk on the emulated C64 and drive",
                                     kSimulateUsage, runSimulate};
  return entry;
}

}  // namespace pw::app
