// The image and the include file of a build belong together whatever happens
// to the build: killed at a random moment, or run while other builds write
// the same outputs. After the next run (`info` on the image, which writes
// nothing, or another build) the outputs are one complete pair, never a mix of
// two, and no temporary file or record of a run is left in the folders that
// run settles: `info` the image's, a build those of both outputs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "output_pairs.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace pw::test;

std::string plainPath(const fs::path& p) { return p.string(); }

std::vector<std::string> withProgram(std::vector<std::string> args) {
  args.insert(args.begin(), PW_APP_BINARY);
  return args;
}

int runToEnd(const OutputPairs& pairs, const std::vector<std::string>& args) {
  return waitFor(spawnIn(pairs.folder().dir(), withProgram(args)));
}

// Both pairs made once as references, then pair A in the outputs.
void prepare(OutputPairs& pairs) {
  for (const char p : {'A', 'B'}) {
    ASSERT_EQ(runToEnd(pairs, pairs.buildLine(p, true)), 0);
    pairs.keepReference(p);
  }
  ASSERT_EQ(runToEnd(pairs, pairs.buildLine('A')), 0);
  ASSERT_EQ(pairs.state(), PairState::ProjectA);
}

// How long one build takes here: the kills are spread over that time.
std::chrono::microseconds buildTime(const OutputPairs& pairs) {
  std::vector<std::chrono::microseconds> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(runToEnd(pairs, pairs.buildLine(i % 2 == 0 ? 'B' : 'A')), 0);
    times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Layout {
  const char* what;
  const char* includeFolder;  // "out": beside the image
};

class KilledBuilds : public ::testing::TestWithParam<Layout> {};

// Builds (150 per layout, 300 in all), each killed after a random time up to a little more
// than a build takes at the time (KillMoments), of either project at random.
TEST_P(KilledBuilds, LeaveOnePairAfterTheNextRun) {
  OutputPairs pairs(GetParam().includeFolder, plainPath, false);
  prepare(pairs);
  const auto typical = buildTime(pairs);
  std::mt19937 random(20270102);
  KillMoments moments(typical * 5 / 4, 1717);
  int killedMidway = 0;
  int leftRecord = 0;
  constexpr int kRounds = 150;
  for (int round = 0; round < kRounds; ++round) {
    const char project = (random() & 1) ? 'A' : 'B';
    const pid_t pid = spawnIn(pairs.folder().dir(), withProgram(pairs.buildLine(project)));
    std::this_thread::sleep_for(moments.next());
    kill(pid, SIGKILL);
    const bool midway = waitFor(pid) == -1;
    moments.killedMidway(midway);
    if (midway) ++killedMidway;
    if (fs::exists(pairs.imagePath().parent_path() / ".pw-commit")) ++leftRecord;
    // The next run: mostly `info`, which settles the image's folder; every
    // fourth a build, which settles both folders and writes its own pair.
    const bool nextBuilds = round % 4 == 3;
    const char next = project == 'A' ? 'B' : 'A';
    ASSERT_EQ(runToEnd(pairs, nextBuilds ? pairs.buildLine(next) : pairs.infoLine()), 0) << "round " << round;
    const PairState state = pairs.state();
    ASSERT_NE(state, PairState::Mixed) << "round " << round << ", " << project << " killed";
    if (nextBuilds) ASSERT_EQ(state, next == 'A' ? PairState::ProjectA : PairState::ProjectB) << "round " << round;
    ASSERT_EQ(pairs.leftovers(nextBuilds ? "" : "out"), std::vector<std::string>{}) << "round " << round;
  }
  std::printf("%d of %d builds (%ld us each; kills within %ld us at last) killed before their end, %d of them with "
              "their commit record standing\n",
              killedMidway, kRounds, static_cast<long>(typical.count()), static_cast<long>(moments.window().count()),
              leftRecord);
  EXPECT_GT(killedMidway, kRounds / 4) << "the kills came too late to test anything";
}

// Two and four builds at once, of both projects, all writing the same outputs:
// each one succeeds and the outputs are one whole pair after every round.
TEST_P(KilledBuilds, RunTogetherLeaveOnePair) {
  OutputPairs pairs(GetParam().includeFolder, plainPath, true);
  prepare(pairs);
  for (const int writers : {2, 4}) {
    const int rounds = writers == 2 ? 80 : 40;
    for (int round = 0; round < rounds; ++round) {
      std::vector<pid_t> running;
      for (int w = 0; w < writers; ++w)
        running.push_back(spawnIn(pairs.folder().dir(), withProgram(pairs.buildLine((w + round) % 2 ? 'A' : 'B'))));
      for (const pid_t pid : running) ASSERT_EQ(waitFor(pid), 0) << writers << " writers, round " << round;
      ASSERT_NE(pairs.state(), PairState::Mixed) << writers << " writers, round " << round;
      ASSERT_EQ(pairs.leftovers(), std::vector<std::string>{}) << writers << " writers, round " << round;
    }
  }
}

// `split` writes its two parts the same way: killed at random moments while
// it cuts one file at two points in turn, its parts are, once a next run
// (`info` on a part, which settles its folder) has looked, the two parts of
// one split, and nothing of a run is left beside them.
TEST(KilledSplits, LeaveThePartsOfOneSplit) {
  TestFolder dir("pw_split_");
  dir.program("whole.prg", 40000, 0x0801);
  const auto runSplit = [&](long long at, const std::string& first, const std::string& second) {
    return waitFor(spawnIn(dir.dir(), withProgram({"split", "whole.prg", "--at", std::to_string(at), "--first", first,
                                                   "--second", second})));
  };
  constexpr long long kPoints[] = {12000, 25000};
  std::vector<std::pair<Bytes, Bytes>> references;
  for (const long long at : kPoints) {
    ASSERT_EQ(runSplit(at, "ref1.prg", "ref2.prg"), 0);
    references.emplace_back(TestFolder::read(dir.path("ref1.prg")), TestFolder::read(dir.path("ref2.prg")));
  }
  std::vector<long> times;
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(runSplit(kPoints[i % 2], "a.prg", "b.prg"), 0);
    times.push_back(static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count()));
  }
  std::sort(times.begin(), times.end());
  KillMoments moments(std::chrono::microseconds(times[2] * 5 / 4), 17);
  int killedMidway = 0;
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    const pid_t pid = spawnIn(dir.dir(), withProgram({"split", "whole.prg", "--at", std::to_string(kPoints[round % 2]),
                                                      "--first", "a.prg", "--second", "b.prg"}));
    std::this_thread::sleep_for(moments.next());
    kill(pid, SIGKILL);
    const bool midway = waitFor(pid) == -1;
    moments.killedMidway(midway);
    if (midway) ++killedMidway;
    ASSERT_EQ(waitFor(spawnIn(dir.dir(), withProgram({"info", "a.prg"}))), 2) << "a part is no disk image";
    const std::pair<Bytes, Bytes> parts{TestFolder::read(dir.path("a.prg")), TestFolder::read(dir.path("b.prg"))};
    ASSERT_TRUE(parts == references[0] || parts == references[1]) << "round " << round << ": parts of two splits";
    for (const auto& name : filesIn(dir.dir())) ASSERT_EQ(name.rfind(".pw-", 0), std::string::npos) << name;
  }
  std::printf("%d of %d splits (%ld us each; kills within %ld us at last) killed before their end\n", killedMidway,
              kRounds, times[2], static_cast<long>(moments.window().count()));
  EXPECT_GT(killedMidway, kRounds / 4) << "the kills came too late to test anything";
}

INSTANTIATE_TEST_SUITE_P(Layouts, KilledBuilds,
                         ::testing::Values(Layout{"one_folder", "out"}, Layout{"include_in_another_folder", "src"}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
