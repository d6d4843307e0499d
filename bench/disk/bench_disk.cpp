// Benchmark: building a full disk (30 files, 664 blocks, every data block of
// the disk) with the headless batch line of platterwright, against cc1541
// writing the same files at the same interleave. Each build runs as its own
// process, as in a demo's makefile; the figure is the wall time per build.
//
//   bench_disk [repeats]      (default 10)
//
// Prints the median and mean of each tool and the ratio ours/cc1541.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 30;
constexpr int kDataBlocks = 664;
constexpr int kInterleave = 10;
constexpr std::uintmax_t kImageBytes = 174848;

// Runs a program with its output sent to /dev/null; returns its exit code.
int runQuiet(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Workload {
  fs::path dir;
  std::vector<std::string> paths;
  std::vector<std::string> names;  // directory names for cc1541
};

// 26 files of 22 blocks and 4 of 23: 664 blocks, the whole disk. Each file's
// last block is filled to a different length.
Workload makeWorkload(const fs::path& dir) {
  Workload w{dir, {}, {}};
  std::minstd_rand gen(1541);
  int total = 0;
  for (int i = 0; i < kFiles; ++i) {
    const int blocks = i < 26 ? 22 : 23;
    total += blocks;
    const std::size_t bytes = static_cast<std::size_t>(blocks - 1) * 254 + 1 + static_cast<std::size_t>(i * 37 % 254);
    std::vector<char> data(bytes);
    for (auto& b : data) b = static_cast<char>(gen());
    data[0] = 0x00;
    data[1] = static_cast<char>(0x10 + i);  // load address $1000, $1100, ...
    char name[16];
    std::snprintf(name, sizeof name, "PART%02d", i);
    const fs::path p = dir / (std::string(name) + ".PRG");
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    w.paths.push_back(p.string());
    w.names.push_back(name);
  }
  if (total != kDataBlocks) std::fprintf(stderr, "workload has %d blocks, not %d\n", total, kDataBlocks);
  std::ofstream project(dir / "bench.C64LINK", std::ios::binary);
  for (const auto& p : w.paths) project << p << "\r\n";
  return w;
}

struct Timing {
  std::vector<double> ms;
  bool ok = true;
  [[nodiscard]] double median() const { return ms[ms.size() / 2]; }
  [[nodiscard]] double best() const { return ms.front(); }
  [[nodiscard]] double mean() const {
    return std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  }
};

struct Contender {
  const char* what;
  std::vector<std::string> argv;
  fs::path image;
  Timing timing;
  int freeBlocks = -1;
};

// One build, timed from the start of the process to its end. The image is
// removed first, outside the timing: cc1541 would add to an existing one.
void timeOneBuild(Contender& c) {
  std::error_code ec;
  fs::remove(c.image, ec);
  const auto start = std::chrono::steady_clock::now();
  const int rc = runQuiet(c.argv);
  const auto end = std::chrono::steady_clock::now();
  if (rc != 0 || !fs::exists(c.image) || fs::file_size(c.image) != kImageBytes) c.timing.ok = false;
  c.timing.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
}

// Free blocks of the data tracks, from the BAM: 0 for a full disk.
int freeDataBlocks(const fs::path& image) {
  std::ifstream in(image, std::ios::binary);
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() != kImageBytes) return -1;
  const std::size_t bam = 91392;  // 18/0
  int free = 0;
  for (int t = 1; t <= 35; ++t)
    if (t != 18) free += bytes[bam + 4 * static_cast<std::size_t>(t)];
  return free;
}

}  // namespace

int main(int argc, char** argv) {
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const fs::path dir = fs::temp_directory_path() / ("pw_bench_disk_" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  const Workload w = makeWorkload(dir);
  const std::string project = (dir / "bench.C64LINK").string();
  const fs::path ours = dir / "ours.d64";
  const fs::path theirs = dir / "cc1541.d64";
  const std::string il = std::to_string(kInterleave);

  const std::vector<std::string> direntLine{PW_PLATTERWRIGHT, project,      "-DIRENT", "-INTERLEAVE", il,
                                            "-D64",           ours.string()};
  const std::vector<std::string> trackmoLine{
      PW_PLATTERWRIGHT,           project, "-L0", "-LF", "-INTERLEAVE", il, "-D64", ours.string(), "-INC",
      (dir / "ours.inc").string()};
  std::vector<std::string> ccLine{PW_CC1541, "-q", "-n", "PLATTERWRIGHT", "-i", "V1.2!", "-S", il};
  for (std::size_t i = 0; i < w.paths.size(); ++i) {
    ccLine.insert(ccLine.end(), {"-f", w.names[i], "-w", w.paths[i]});
  }
  ccLine.push_back(theirs.string());

  std::printf("full disk: %d files, %d blocks, interleave %d, %d builds each, taken in turns\n", kFiles, kDataBlocks,
              kInterleave, repeats);
  // -SILENT skips the recount of the disk usage after loading the project.
  std::vector<std::string> silentLine = direntLine;
  silentLine.insert(silentLine.begin() + 2, "-SILENT");
  // Empty disks: what starting each program and writing one image costs.
  const std::vector<std::string> ccEmpty{PW_CC1541, "-q", "-n", "PLATTERWRIGHT", theirs.string()};
  const std::vector<std::string> oursEmpty{PW_PLATTERWRIGHT, "-DIRENT", "-D64", ours.string()};
  std::vector<Contender> all{{"cc1541 -S 10, -f/-w per file", ccLine, theirs, {}, -1},
                             {"platterwright -DIRENT", direntLine, ours, {}, -1},
                             {"platterwright -L0 -LF -INC", trackmoLine, ours, {}, -1},
                             {"cc1541, empty disk", ccEmpty, theirs, {}, -1},
                             {"platterwright, empty disk", oursEmpty, ours, {}, -1},
                             {"platterwright -DIRENT -SILENT", silentLine, ours, {}, -1}};
  // Taking the tools in turns spreads any change of the machine's load over
  // all of them alike.
  for (int i = 0; i < repeats; ++i) {
    for (Contender& c : all) {
      timeOneBuild(c);
      if (i + 1 == repeats) c.freeBlocks = freeDataBlocks(c.image);
    }
  }
  bool ok = true;
  for (Contender& c : all) {
    std::sort(c.timing.ms.begin(), c.timing.ms.end());
    std::printf("  %-30s median %7.2f ms  best %7.2f ms  mean %7.2f ms  %s, %d data blocks free\n", c.what,
                c.timing.median(), c.timing.best(), c.timing.mean(), c.timing.ok ? "ok" : "FAILED", c.freeBlocks);
    ok = ok && c.timing.ok;
  }
  ok = ok && all[0].freeBlocks == 0 && all[1].freeBlocks == 0 && all[2].freeBlocks == 0 && all[5].freeBlocks == 0;
  const Timing& cc = all[0].timing;
  std::printf("ratio ours/cc1541, directory entries (-DIRENT): median %.2f, best %.2f (target 1.0 or below)\n",
              all[1].timing.median() / cc.median(), all[1].timing.best() / cc.best());
  std::printf("ratio ours/cc1541, trackmo build (-L0 + INC):   median %.2f, best %.2f\n",
              all[2].timing.median() / cc.median(), all[2].timing.best() / cc.best());
  std::printf("ratio ours/cc1541, directory entries with -SILENT: median %.2f, best %.2f\n",
              all[5].timing.median() / cc.median(), all[5].timing.best() / cc.best());
  std::printf(
      "start-up and one image (empty disk): ours %.2f ms, cc1541 %.2f ms; the 30 files beyond it: "
      "ours %.2f ms, cc1541 %.2f ms\n",
      all[4].timing.median(), all[3].timing.median(), all[1].timing.median() - all[4].timing.median(),
      cc.median() - all[3].timing.median());

  std::error_code ec;
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}
