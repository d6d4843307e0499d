#include "project/subcommand_line.h"

#include <algorithm>
#include <initializer_list>
#include <map>

#include "disk/disk_image.h"
#include "base/ascii.h"
#include "base/hex.h"

namespace pw {

namespace {

constexpr int kMaxTrack = 35;
constexpr int kMaxSector = 21;
constexpr int kMaxInterleave = 21;
constexpr long long kMaxAddress = 0xFFFF;

const std::map<std::string, Subcommand>& subcommandNames() {
  static const std::map<std::string, Subcommand> names = {
      {"build", Subcommand::Build}, {"split", Subcommand::Split},   {"load-address", Subcommand::LoadAddress},
      {"facts", Subcommand::Facts}, {"help", Subcommand::Help},     {"--help", Subcommand::Help},
      {"-h", Subcommand::Help}};
  return names;
}

// Walks the arguments behind the subcommand: options with one value each, and
// the plain arguments in between.
class Arguments {
 public:
  Arguments(const std::vector<std::string>& args, SubcommandLine& line) : args_(args), line_(line) {}

  [[nodiscard]] bool done() const { return i_ >= args_.size() || !line_.error.empty(); }
  [[nodiscard]] const std::string& current() const { return args_[i_]; }
  [[nodiscard]] bool isOption() const { return current().rfind("--", 0) == 0 && current().size() > 2; }
  void skip() { ++i_; }

  // The value of the option at hand; an error when it has none.
  std::optional<std::string> value() {
    const std::string option = current();
    if (i_ + 1 >= args_.size()) {
      line_.error = "The option " + option + " needs a value.";
      return std::nullopt;
    }
    i_ += 2;
    return args_[i_ - 1];
  }

 private:
  const std::vector<std::string>& args_;
  SubcommandLine& line_;
  std::size_t i_ = 1;
};

// An option the subcommand knows is looked up before its value is taken, so an
// unknown one at the end of the line is reported as unknown, not as lacking a value.
bool isOneOf(const std::string& option, std::initializer_list<const char*> known) {
  return std::any_of(known.begin(), known.end(), [&](const char* k) { return option == k; });
}

std::optional<long long> numberIn(const std::string& text, long long low, long long high) {
  const auto n = parseCommandLineNumber(text);
  if (!n || *n < low || *n > high) return std::nullopt;
  return *n;
}

void setMode(SubcommandLine& line, const std::string& mode) {
  static const std::map<std::string, DirLoaderMode> modes = {{"dirent", DirLoaderMode::DirEntries},
                                                             {"none", DirLoaderMode::WithoutDirLoader},
                                                             {"v1", DirLoaderMode::DirLoaderV1},
                                                             {"v2", DirLoaderMode::DirLoaderV2}};
  std::string lower = mode;
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto found = modes.find(lower);
  if (found == modes.end()) {
    line.error = "Unknown --mode " + mode + ": use dirent, none, v1 or v2.";
    return;
  }
  line.build.settings.dirLoaderMode = found->second;
}

void setStart(SubcommandLine& line, const std::string& start) {
  DiskSettings& s = line.build.settings;
  if (start == "first") {
    s.startLinkMode = StartLinkMode::FirstFile;
    return;
  }
  if (start == "last") {
    s.startLinkMode = StartLinkMode::LastFile;
    return;
  }
  const auto slash = start.find('/');
  const auto track = slash == std::string::npos ? std::nullopt : numberIn(start.substr(0, slash), 1, kMaxTrack);
  const auto sector = slash == std::string::npos ? std::nullopt : numberIn(start.substr(slash + 1), 0, kMaxSector);
  if (!track || !sector) {
    line.error = "Unknown --start " + start + ": use first, last or TRACK/SECTOR (track 1-35, sector 0-20).";
    return;
  }
  if (!isValidSector(static_cast<int>(*track), static_cast<int>(*sector))) {
    line.error = "The --start sector " + start + " does not exist: track " + std::to_string(*track) +
                 " has sectors 0 to " + std::to_string(sectorsPerTrack(static_cast<int>(*track)) - 1) + ".";
    return;
  }
  s.startLinkMode = StartLinkMode::OtherTrackSector;
  s.track = static_cast<int>(*track);
  s.sector = static_cast<int>(*sector);
}

void parseBuild(const std::vector<std::string>& args, SubcommandLine& line) {
  Arguments a(args, line);
  while (!a.done()) {
    if (!a.isOption()) {
      line.error = "Unexpected argument " + a.current() + " for build.";
      return;
    }
    const std::string option = a.current();
    if (option == "--silent") {
      line.build.silent = true;
      a.skip();
      continue;
    }
    if (option == "--allow-missing") {
      line.allowMissing = true;
      a.skip();
      continue;
    }
    if (!isOneOf(option, {"--project", "--d64", "--inc", "--inc-syntax", "--mode", "--start", "--interleave", "--name",
                          "--id"})) {
      line.error = "Unknown option " + option + " for build.";
      return;
    }
    const auto v = a.value();
    if (!v) return;
    if (option == "--project") {
      line.build.projectPath = *v;
    } else if (option == "--d64") {
      line.build.d64Name = *v;
    } else if (option == "--inc") {
      line.build.includeName = *v;
    } else if (option == "--inc-syntax") {
      const auto syntax = includeSyntaxNamed(*v);
      if (!syntax) {
        line.error = "Unknown --inc-syntax " + *v + ": use 64tass, acme, ca65, dasm or kickass.";
        return;
      }
      line.build.includeSyntax = *syntax;
    } else if (option == "--mode") {
      setMode(line, *v);
    } else if (option == "--start") {
      setStart(line, *v);
    } else if (option == "--interleave") {
      const auto n = numberIn(*v, 0, kMaxInterleave);
      if (!n) {
        line.error = "The interleave " + *v + " is not a number from 0 to 21.";
        return;
      }
      line.build.settings.interleave = dollarHex(*n, 2);
    } else if (option == "--name") {
      line.build.settings.diskName = upperCaseAscii(*v);
    } else if (option == "--id") {
      line.build.settings.diskId = upperCaseAscii(*v);
    } else {
      line.error = "Unknown option " + option + " for build.";
      return;
    }
  }
  if (line.error.empty() && !line.build.runsBatch()) line.error = "build needs --d64 or --inc (or both).";
}

void parseSplit(const std::vector<std::string>& args, SubcommandLine& line) {
  Arguments a(args, line);
  bool haveAt = false;
  while (!a.done()) {
    if (!a.isOption()) {
      if (!line.file.empty()) {
        line.error = "split takes one file.";
        return;
      }
      line.file = a.current();
      a.skip();
      continue;
    }
    const std::string option = a.current();
    if (!isOneOf(option, {"--at", "--first", "--second"})) {
      line.error = "Unknown option " + option + " for split.";
      return;
    }
    const auto v = a.value();
    if (!v) return;
    if (option == "--at") {
      const auto n = parseCommandLineNumber(*v);
      if (!n) {
        line.error = "The split point " + *v + " is not a number.";
        return;
      }
      line.splitPoint = *n;
      haveAt = true;
    } else if (option == "--first") {
      line.firstPart = *v;
    } else if (option == "--second") {
      line.secondPart = *v;
    } else {
      line.error = "Unknown option " + option + " for split.";
      return;
    }
  }
  if (!line.error.empty()) return;
  if (line.file.empty() || !haveAt || line.firstPart.empty())
    line.error = "split needs FILE, --at P and --first PART1.";
}

void parseLoadAddress(const std::vector<std::string>& args, SubcommandLine& line) {
  if (args.size() != 3) {
    line.error = "load-address needs FILE and ADDRESS.";
    return;
  }
  line.file = args[1];
  const auto n = numberIn(args[2], 0, kMaxAddress);
  if (!n) {
    line.error = "The address " + args[2] + " is not a number from 0 to $FFFF.";
    return;
  }
  line.loadAddress = static_cast<unsigned>(*n);
}

}  // namespace

Subcommand subcommandOf(const std::vector<std::string>& args) {
  if (args.empty()) return Subcommand::None;
  const auto it = subcommandNames().find(args.front());
  return it == subcommandNames().end() ? Subcommand::None : it->second;
}

SubcommandLine parseSubcommandLine(const std::vector<std::string>& args, const DiskSettings& initial) {
  SubcommandLine line;
  line.command = subcommandOf(args);
  line.build.settings = initial;
  switch (line.command) {
    case Subcommand::Build: parseBuild(args, line); break;
    case Subcommand::Split: parseSplit(args, line); break;
    case Subcommand::LoadAddress: parseLoadAddress(args, line); break;
    case Subcommand::Facts:
      for (auto a = args.begin() + 1; a != args.end(); ++a) {
        if (*a == "--json")
          line.json = true;
        else
          line.files.push_back(*a);
      }
      if (line.files.empty()) line.error = "facts needs at least one FILE.";
      break;
    case Subcommand::Help:
    case Subcommand::None: break;
  }
  return line;
}

std::string classicLineUsage() {
  return "  platterwright [PROJECT.C64LINK] [-D64 NAME] [-INC NAME] [-L0|-L1|-L2|-DIRENT] [-FF|-LF]\n"
         "                [-INTERLEAVE N] [-DISKNAME NAME] [-DISKID ID] [-SILENT]\n"
         "      The classic option line; without -D64 and -INC it opens the window.\n";
}

std::string subcommandUsage() {
  return std::string("Usage:\n") + kBuildUsage + kSplitUsage + kLoadAddressUsage + kFactsUsage + classicLineUsage();
}

}  // namespace pw
