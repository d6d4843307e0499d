#pragma once
// Two projects that write the same image and include file, for the tests that
// kill a build at random moments or run several builds at once: every pair
// the outputs can hold is compared with the two complete pairs made first.
// POSIX process calls; the program may be the Linux one or the Windows one
// under wine (the caller says how a run is started).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "test_folder.h"

namespace pw::test {

using Bytes = std::vector<std::uint8_t>;

// What a folder's outputs are now.
enum class PairState { ProjectA, ProjectB, Mixed };

inline const char* stateName(PairState s) {
  return s == PairState::ProjectA ? "pair A" : s == PairState::ProjectB ? "pair B" : "a mixed pair";
}

// Starts argv in `folder` with stdout and stderr discarded (both into
// `outputPath` when one is given); `setUp` runs in the child before exec
// (environment for wine).
inline pid_t spawnIn(const std::filesystem::path& folder, const std::vector<std::string>& argv,
                     const std::function<void()>& setUp = nullptr, const std::filesystem::path& outputPath = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(120);
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) _exit(121);
    dup2(null, 0);
    const int out = outputPath.empty() ? null : open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out < 0 ? null : out, 1);
    dup2(out < 0 ? null : out, 2);
    if (setUp) setUp();
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(122);
  }
  return pid;
}

// The exit status of a started run; -1 when it was killed.
inline int waitFor(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -2;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// When the kill tests stop a run: at a random moment up to a window that
// follows how long a run takes now, not how long it took once. A run that
// reached its end before its kill shortens the window by an eighth, a run
// killed midway widens it by a sixteenth, so about two kills in three land
// inside a run wherever the window started and however the machine's pace
// changes while the test runs (a build machine whose load comes and goes).
// `earliest`: the share of the window before which no kill falls.
class KillMoments {
 public:
  KillMoments(std::chrono::microseconds firstWindow, std::uint32_t seed, double earliest = 0.0)
      : window_(std::clamp(static_cast<double>(firstWindow.count()), kShortest, kLongest)),
        earliest_(earliest),
        random_(seed) {}

  [[nodiscard]] std::chrono::microseconds next() {
    std::uniform_real_distribution<double> at(window_ * earliest_, window_);
    return std::chrono::microseconds(static_cast<long long>(at(random_)));
  }

  // What the run last timed by next() did: killed before its end, or not.
  void killedMidway(bool midway) {
    window_ = std::clamp(midway ? window_ * 17 / 16 : window_ * 7 / 8, kShortest, kLongest);
  }

  [[nodiscard]] std::chrono::microseconds window() const {
    return std::chrono::microseconds(static_cast<long long>(window_));
  }

 private:
  static constexpr double kShortest = 50.0;         // us
  static constexpr double kLongest = 10'000'000.0;  // us: no run of these tests takes this long
  double window_;
  double earliest_;
  std::mt19937 random_;
};

// Where the folders of these tests go: in memory where the system has such a
// folder. A killed process leaves what it wrote in the page cache all the
// same, and the many flushes of a few hundred builds then cost nothing (a
// power cut is not what these tests make). Empty: the temporary folder.
inline std::filesystem::path memoryTestBase() {
  std::error_code ec;
  return std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0 ? std::filesystem::path("/dev/shm")
                                                                                        : std::filesystem::path();
}

// A folder "work" with the program files of both projects, the folders the
// outputs go to ("out" for the image, `includeFolder` for the include file),
// and the complete pair of each project, built once into "ref".
class OutputPairs {
 public:
  // `pathOf` turns a path of this machine into the one the program is given
  // (the same for the Linux program, a Z: path under wine).
  // `inMemory`: the folders go to memoryTestBase(); otherwise to the disk,
  // where the flushes of a commit make the moments a kill can fall between
  // its renames last longer.
  OutputPairs(std::string includeFolder, std::function<std::string(const std::filesystem::path&)> pathOf,
              bool inMemory)
      : dir_("pw_pairs_", inMemory ? memoryTestBase() : std::filesystem::path()),
        includeFolder_(std::move(includeFolder)),
        pathOf_(std::move(pathOf)) {
    std::filesystem::create_directories(dir_.dir() / "out");
    std::filesystem::create_directories(dir_.dir() / includeFolder_);
    std::filesystem::create_directories(dir_.dir() / "ref");
    for (const char project : {'A', 'B'}) {
      std::string list;
      // Different files and sizes: the image and the include text differ all over.
      for (int i = 0; i < 12; ++i) {
        const std::string name = std::string(1, static_cast<char>(project + 32)) + std::to_string(i) + ".prg";
        dir_.program(name, (project == 'A' ? 2000 : 2600) + 1200 * i, 0x0801 + 0x100 * static_cast<unsigned>(i));
        list += pathOf_(dir_.dir() / name) + "\r\n";
      }
      dir_.text(std::string(1, project) + ".C64LINK", list);
    }
  }

  [[nodiscard]] const TestFolder& folder() const { return dir_; }

  // The classic line that builds `project` ('A' or 'B') into the outputs (or into ref/).
  [[nodiscard]] std::vector<std::string> buildLine(char project, bool intoReference = false) const {
    const std::filesystem::path d64 = dir_.dir() / (intoReference ? "ref" : "out") / (std::string(1, project) + "X.D64");
    const std::filesystem::path inc =
        dir_.dir() / (intoReference ? "ref" : includeFolder_) / (std::string(1, project) + "X.INC");
    return {pathOf_(dir_.dir() / (std::string(1, project) + ".C64LINK")), "-L1", "-DISKNAME",
            std::string("PROJECT ") + project, "-D64", pathOf_(sameName(d64, intoReference)),
            "-INC", pathOf_(sameName(inc, intoReference))};
  }

  // `info` of the image: the next run after a kill, one that writes nothing.
  [[nodiscard]] std::vector<std::string> infoLine() const { return {"info", pathOf_(imagePath())}; }

  // Keeps the complete pair of `project` as it was just built into ref/.
  void keepReference(char project) {
    auto& ref = project == 'A' ? refA_ : refB_;
    ref.first = TestFolder::read((dir_.dir() / "ref" / (std::string(1, project) + "X.D64")).string());
    ref.second = TestFolder::read((dir_.dir() / "ref" / (std::string(1, project) + "X.INC")).string());
  }

  [[nodiscard]] std::filesystem::path imagePath() const { return dir_.dir() / "out" / "OUT.D64"; }
  [[nodiscard]] std::filesystem::path includePath() const { return dir_.dir() / includeFolder_ / "OUT.INC"; }

  [[nodiscard]] PairState state() const {
    const Bytes image = TestFolder::read(imagePath().string());
    const Bytes include = TestFolder::read(includePath().string());
    if (image == refA_.first && include == refA_.second) return PairState::ProjectA;
    if (image == refB_.first && include == refB_.second) return PairState::ProjectB;
    return PairState::Mixed;
  }

  // Files of the output folders (or of the one named) that are not the two
  // outputs: temporary files, records, lock files a run left.
  [[nodiscard]] std::vector<std::string> leftovers(const std::string& only = "") const {
    std::vector<std::string> found;
    std::vector<std::string> folders{"out"};
    if (includeFolder_ != "out") folders.push_back(includeFolder_);
    for (const std::string& sub : folders) {
      if (!only.empty() && sub != only) continue;
      for (const auto& e : std::filesystem::directory_iterator(dir_.dir() / sub)) {
        const std::string name = e.path().filename().string();
        if (name != "OUT.D64" && name != "OUT.INC") found.push_back(sub + "/" + name);
      }
    }
    return found;
  }

 private:
  // Every build writes OUT.D64 and OUT.INC; only the references get their own names.
  static std::filesystem::path sameName(const std::filesystem::path& p, bool reference) {
    if (reference) return p;
    return p.parent_path() / ("OUT" + p.extension().string());
  }

  TestFolder dir_;
  std::string includeFolder_;
  std::function<std::string(const std::filesystem::path&)> pathOf_;
  std::pair<Bytes, Bytes> refA_, refB_;
};

}  // namespace pw::test
