// `platterwright run DISK.d64`: the disk in the emulated drive, the C64
// booted, keys typed, some seconds run, and then what is asked for written:
// a screenshot, memory dumps, the screen as text, and the checks a makefile
// can use as a smoke test of the disk.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/option_parser.h"
#include "app/subcommand.h"
#include "base/ascii.h"
#include "base/hex.h"
#include "files/file_io.h"
#include "sim/c64_run.h"
#include "sim/screenshot.h"

namespace pw::app {

namespace {

constexpr const char* kRunUsage =
    "  platterwright run DISK.d64 [--drive 1541|1571] [--type KEYS] [--seconds N]\n"
    "                    [--screenshot FILE.png] [--dump FROM-TO=FILE] [--screen-text]\n"
    "                    [--expect-pc ADDR] [--expect-text TEXT]\n"
    "      Boots the emulated C64 with the disk in the emulated drive, types KEYS,\n"
    "      runs N more seconds of emulated time (default 2) as fast as the host\n"
    "      allows, then writes what is asked. KEYS: letters (either case, typed as the\n"
    "      C64's unshifted letters), digits and punctuation as printed on the keys, and\n"
    "      in braces {return} {up} {down} {left} {right} {space} {runstop} {home} {clr}\n"
    "      {del} and {wait:SECONDS} (emulated time before the next key); each key is\n"
    "      held for two frames. Example: --type 'load\"*\",8{return}{wait:4}run{return}'.\n"
    "      --screenshot writes the screen as the VIC shows it at the end, 384 x 272\n"
    "      pixels (border, background, text and bitmap modes, the VIC bank of $DD00,\n"
    "      sprites); the frame is drawn from memory and registers at that one moment,\n"
    "      so raster effects in the middle of a frame (splits, colour bars, sprite\n"
    "      multiplexing) are not drawn; characters of the C64's character ROM are\n"
    "      drawn in this program's own character set. --dump writes C64 RAM from FROM\n"
    "      to TO (both included, $C000 or 0xC000) to FILE; it may be given more than\n"
    "      once. --screen-text prints the text screen (25 lines). Exit status 1 on a\n"
    "      processor jam, when the processor never fetched an instruction at\n"
    "      --expect-pc, or when --expect-text (may be given more than once; compared\n"
    "      in capitals) is not on the screen at the end.\n";

// C64 memory from `from` to `to`, both included.
struct Dump {
  std::uint16_t from = 0, to = 0;
  std::string file;
};

// Narrows addressValue to 16 bits: $FFFF passes, $10000 gives nullopt instead of wrapping to 0.
std::optional<std::uint16_t> address16(const std::string& text) {
  const auto v = addressValue(text);
  if (!v || *v > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(*v);
}

struct RunLine {
  std::string image;
  emu::Drive1541::Model drive = emu::Drive1541::Model::D1541;
  std::string typed;
  double seconds = 2.0;
  std::string screenshot;
  std::vector<Dump> dumps;
  bool screenText = false;
  std::optional<std::uint16_t> expectPc;
  std::vector<std::string> expectTexts;
  std::string error;
};

RunLine parseRunLine(const std::vector<std::string>& args) {
  RunLine line;
  // Held as optional so that RunLine's defaults stay in place for options that were not given.
  std::optional<std::string> drive, seconds, screenshot, expectPc;
  std::vector<std::string> typed, dumps, images;
  OptionParser options("run");
  options.flag("--screen-text", line.screenText)
      .value("--drive", drive)
      .value("--seconds", seconds)
      .value("--screenshot", screenshot)
      .value("--expect-pc", expectPc)
      .values("--type", typed)
      .values("--dump", dumps)
      .values("--expect-text", line.expectTexts);
  options.operands(images, 1, "run takes one disk image.");
  line.error = options.parse(args);
  if (!line.error.empty()) return line;
  if (!images.empty()) line.image = images.front();
  // Several --type options act as one: their texts are joined in order with nothing between them.
  for (const std::string& t : typed) line.typed += t;
  if (drive) {
    if (*drive == "1541") line.drive = emu::Drive1541::Model::D1541;
    else if (*drive == "1571") line.drive = emu::Drive1541::Model::D1571;
    else line.error = "--drive takes 1541 or 1571, not " + *drive + ".";
  }
  if (seconds && line.error.empty()) {
    char* end = nullptr;
    const double s = std::strtod(seconds->c_str(), &end);
    // The number must reach the end of the text, so "5x" is refused; an empty text needs its own
    // test because strtod then stops at its start, which is also its end. Writing !(s >= 0) also
    // refuses NaN, for which s >= 0 is false.
    if (seconds->empty() || end != seconds->c_str() + seconds->size() || !(s >= 0) || s > 3600)
      line.error = "--seconds takes seconds from 0 to 3600, not " + *seconds + ".";
    else line.seconds = s;
  }
  if (screenshot) line.screenshot = *screenshot;
  for (const std::string& v : dumps) {
    const std::size_t eq = v.find('='), dash = v.find('-');
    // A missing dash is npos, which is not below eq, so one comparison covers both a dash that is
    // absent and one that occurs only in the file name. The last test refuses an empty file name.
    const bool shaped = eq != std::string::npos && dash < eq && eq + 1 < v.size();
    const auto from = shaped ? address16(v.substr(0, dash)) : std::nullopt;
    // For $0801-$09FF=basic.bin the dash is at 5 and the = at 11, so this takes 5 characters from
    // position 6, $09FF.
    const auto to = shaped ? address16(v.substr(dash + 1, eq - dash - 1)) : std::nullopt;
    // Equal ends are allowed and dump one byte.
    if (!from || !to || *to < *from) {
      line.error = "--dump takes FROM-TO=FILE (e.g. $0801-$09FF=basic.bin), not " + v + ".";
      break;
    }
    line.dumps.push_back({*from, *to, v.substr(eq + 1)});
  }
  if (expectPc && line.error.empty()) {
    line.expectPc = address16(*expectPc);
    if (!line.expectPc) line.error = "--expect-pc takes an address ($C000 or 0xC000), not " + *expectPc + ".";
  }
  // Comes after the option checks, so a bad value is reported ahead of a missing image.
  if (line.error.empty() && line.image.empty()) line.error = "run needs DISK.d64.";
  // Checked while parsing, so a build without PNG support refuses at once instead of after the
  // whole emulated run.
  if (line.error.empty() && !line.screenshot.empty() && !sim::screenshotsAvailable())
    line.error = "--screenshot needs PNG support (libpng), which this build of platterwright lacks.";
  return line;
}

// The command line, the keys and the disk are checked before the emulated run; after it a failure
// sets status without returning, so one run reports all the problems it finds.
int runRun(const std::vector<std::string>& args, MessagePort& messages) {
  const RunLine line = parseRunLine(args);
  if (!line.error.empty()) return usageError(messages, line.error, "run");
  const sim::TypedText typed = sim::parseTypedText(line.typed);
  if (!typed.error.empty()) return usageError(messages, "--type: " + typed.error, "run");
  const ReadResult image = readWholeFile(line.image);
  if (image.error) {
    messages.show(image.error->text);
    return kExitFailure;
  }

  sim::C64Run run(line.drive);
  std::string error;
  if (!run.start(image.bytes, &error)) {
    messages.show(line.image + ": " + error);
    return kExitFailure;
  }
  // Set ahead of the timed run; pcReached is asked only after it.
  if (line.expectPc) run.watchPc(*line.expectPc);
  run.type(typed.steps);
  run.runSeconds(line.seconds);

  int status = kExitSuccess;
  // A jam does not end the command: the screenshot, dumps and screen text below are still written
  // and show the state it stopped in.
  if (run.jammed()) {
    messages.show("The emulated C64's processor jammed at " + addressText(run.jamAddress()) + ".");
    status = kExitFailure;
  }
  if (!line.screenshot.empty()) {
    if (const auto failed = sim::saveScreenshot(run.frame(), line.screenshot)) {
      messages.show(*failed);
      status = kExitFailure;
    }
  }
  for (const Dump& d : line.dumps) {
    // Both ends are included, hence the + 1: $0801 to $09FF is 510 + 1 = 511 bytes. The cast comes
    // first, and the full range $0000 to $FFFF gives 65536.
    const auto bytes = run.harness().c64Ram(d.from, static_cast<std::size_t>(d.to - d.from) + 1);
    if (const auto failed = writeFileAtomic(d.file, bytes)) {
      messages.show(failed->text);
      status = kExitFailure;
    }
  }
  // Fetched once after the run, so the printed text and the --expect-text checks use the same
  // screen.
  const std::string screen = run.screenText();
  if (line.screenText) {
    std::fputs(screen.c_str(), stdout);
    // Flushed so that the screen text goes out before the messages that follow, which do not pass
    // through this buffer.
    std::fflush(stdout);
  }
  if (line.expectPc && !run.pcReached()) {
    messages.show("The emulated C64 never ran an instruction at " + addressText(*line.expectPc) + ".");
    status = kExitFailure;
  }
  // Only the wanted text is put in capitals, so "ready" matches READY on the screen. Each text
  // that is missing gets its own message, and an empty one always matches.
  for (const std::string& text : line.expectTexts)
    if (screen.find(upperCaseAscii(text)) == std::string::npos) {
      messages.show("The screen does not show \"" + text + "\".");
      status = kExitFailure;
    }
  return status;
}

}  // namespace

// The same object is returned on each call, as the entry is a function-local static.
const SubcommandEntry& runSubcommand() {
  static const SubcommandEntry entry{"run", "boots the emulated C64 with a disk, types keys, takes screenshots",
                                     kRunUsage, runRun};
  return entry;
}

}  // namespace pw::app
