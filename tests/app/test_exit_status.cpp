// How the program ends when the machine lets it down: stdout that cannot take
// what is printed, and memory that runs out. Either gives exit status 1 and a
// message, never a success or an abort, and never a half-written output. And
// names from outside reach the terminal with their control characters escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace pw::test;

// A disk image and a program file for the lines that read them.
struct Inputs {
  Inputs() {
    program = dir.program("part.prg", 5000);
    dir.text("p.C64LINK", program + "\r\n");
    const ProgramRun r = runIn(dir.dir(), {"p.C64LINK", "-L1", "-D64", "disk", "-INC", "disk"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
  }
  TestFolder dir;
  std::string program;
};

// Every line that prints results on stdout, each with stdout on a full device.
TEST(ExitStatus, OutputThatCannotBeWrittenToStdoutFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Inputs in;
  const std::vector<std::vector<std::string>> lines = {
      {"--version"}, {"help"}, {"--help"}, {"help", "build"}, {"build", "--help"}, {"facts", "part.prg"},
      {"facts", "--json", "part.prg"}, {"info", "disk.D64"}, {"info", "--json", "disk.D64"}};
  for (const auto& args : lines) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    const ProgramRun full = runUnder(in.dir.dir(), args, RunConditions{"/dev/full", 0});
    EXPECT_EQ(full.exitCode, 1) << shown << full.err;
    EXPECT_NE(full.err.find("Cannot write to standard output"), std::string::npos) << shown << full.err;
    // The same line with stdout going somewhere succeeds.
    const ProgramRun fine = runUnder(in.dir.dir(), args, RunConditions{in.dir.path("out.txt"), 0});
    EXPECT_EQ(fine.exitCode, 0) << shown << fine.err;
    EXPECT_GT(fs::file_size(in.dir.path("out.txt")), 0u) << shown;
  }
}

// Each command line run under a cap on its address space, the cap raised step
// by step from the least the program starts with: at every step the run ends
// with 0 or with 1 and "Out of memory", never by a signal, and the outputs of
// the run before are left as they were, without a temporary beside them.
TEST(ExitStatus, RunningOutOfMemoryIsExitOneWithNothingWritten) {
  Inputs in;
  constexpr std::size_t kStep = 32 * 1024;
  constexpr std::size_t kHighest = 64 * 1024 * 1024;
  const auto starts = [&](std::size_t cap) {
    return runUnder(in.dir.dir(), {"--version"}, RunConditions{"/dev/null", cap}).exitCode == 0;
  };
  if (!starts(kHighest)) GTEST_SKIP() << "the program does not start under a cap here (a sanitizer build)";
  // The least cap, in steps, under which the program starts.
  std::size_t low = 0, high = kHighest / kStep;
  while (high - low > 1) {
    const std::size_t middle = (low + high) / 2;
    (starts(middle * kStep) ? high : low) = middle;
  }
  const std::size_t lowest = high * kStep;

  // The two build lines need more than the program's start; the others may
  // get by on what it starts with.
  const struct {
    std::vector<std::string> args;
    bool needsMore;
  } lines[] = {{{"p.C64LINK", "-L2", "-DISKNAME", "other", "-D64", "disk", "-INC", "disk"}, true},
               {{"build", "--project", "p.C64LINK", "--mode", "none", "--d64", "disk", "--inc", "disk"}, true},
               {{"info", "disk.D64"}, false},
               {{"facts", "part.prg"}, false},
               {{"split", "part.prg", "--at", "2000", "--first", "a.prg", "--second", "b.prg"}, false},
               {{"export-loader", "--output-dir", "."}, false}};
  for (const auto& line : lines) {
    const std::string& name = line.args[0];
    bool ranOut = false;
    bool succeeded = false;
    for (std::size_t cap = lowest; !succeeded && cap < kHighest; cap += kStep) {
      const auto image = TestFolder::read(in.dir.path("disk.D64"));
      const auto include = TestFolder::read(in.dir.path("disk.INC"));
      const ProgramRun r = runUnder(in.dir.dir(), line.args, RunConditions{"/dev/null", cap});
      ASSERT_TRUE(r.exitCode == 0 || r.exitCode == 1) << name << " at " << cap << ": " << r.exitCode << r.err;
      succeeded = r.exitCode == 0;
      if (succeeded) continue;
      EXPECT_NE(r.err.find("Out of memory"), std::string::npos) << name << " at " << cap << ": " << r.err;
      ranOut = true;
      EXPECT_EQ(TestFolder::read(in.dir.path("disk.D64")), image) << name << " at " << cap;
      EXPECT_EQ(TestFolder::read(in.dir.path("disk.INC")), include) << name << " at " << cap;
      for (const auto& file : filesIn(in.dir.dir()))
        EXPECT_EQ(file.find(".tmp"), std::string::npos) << name << " at " << cap << " left " << file;
    }
    EXPECT_TRUE(succeeded) << name;
    if (line.needsMore) {
      EXPECT_TRUE(ranOut) << name << ": no cap made it run out of memory";
    }
    for (const char* made : {"a.prg", "b.prg"}) fs::remove(in.dir.path(made));
  }
}

// ESC and BEL in a project's name and in a listed path come out as \x1B and
// \x07: a terminal shows the name instead of obeying it.
TEST(ExitStatus, ControlCharactersFromOutsideAreShownEscaped) {
  TestFolder dir;
  const std::string odd = "a\x1b[31mred\x07";
  const struct {
    std::vector<std::string> args;
  } cases[] = {{{odd + ".C64LINK", "-D64", "x"}},
               {{"build", "--project", odd + ".C64LINK", "--d64", "x"}},
               {{"info", odd + ".d64"}},
               {{"facts", odd + ".prg"}}};
  for (const auto& c : cases) {
    const ProgramRun r = runIn(dir.dir(), c.args);
    EXPECT_NE(r.exitCode, 0) << c.args[0];
    EXPECT_NE(r.err.find("a\\x1B[31mred\\x07"), std::string::npos) << c.args[0] << ": " << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.args[0];
    EXPECT_EQ(r.err.find('\x07'), std::string::npos) << c.args[0];
  }
}

}  // namespace
