#pragma once
// A demo's view of the deterministic loader on the emulated C64 + 1541: a disk
// built by our disk builder, the installer and the resident loader moved to
// the pages a test asks for (as the export gives them to users), a small
// demo environment (ROMs out, a raster interrupt through the RAM vectors that
// counts how often it found all RAM banked in), and calls of PROC1 / PROC2
// with cycle bounds. Shared by the end-to-end tests and the benchmark.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/window_plan.h"
#include "emu/harness/harness.h"
#include "loader/export.h"
#include "tests/support/disk_maker.h"

namespace pw::loadertest {

using Bytes = std::vector<std::uint8_t>;

// The jump table of the resident loader.
inline constexpr unsigned kStartLoad = 0;
inline constexpr unsigned kLoaderOff = 3;
inline constexpr unsigned kLoadMotorOn = 6;
inline constexpr unsigned kStopMotor = 9;
inline constexpr unsigned kSendDrive = 12;

// The transfer the sessions use unless told otherwise: the paced one when the
// environment variable PW_LOADER_TRANSFER is "paced" (the suite runs its
// loader tests once per transfer that way), else the timed one.
[[nodiscard]] Transfer defaultTransfer();

inline constexpr std::uint8_t kLoadErrorCode = 0x23;
inline constexpr std::uint8_t kNoDeviceCode = 0x80;

using test::DiskMaker;
using test::patternProgram;

// The image with bytes 250-255 of 18/2 cleared, as a disk of an earlier build
// without the interleave marker: the drive then learns the interleave from
// the links of the first blocks.
[[nodiscard]] Bytes withoutInterleaveMarker(Bytes image);

// The five bytes of a FileRecord for file i, from the loader info block on 18/2.
[[nodiscard]] Bytes recordFromInfoBlock(const Bytes& image, int i);
// The five bytes of a FileRecord for file i from the include text's variables
// (STARTTRCK_FILEi, STARTSECT_FILEi, LDADR_FILEi, LENBLK_FILEi); empty when one
// is missing.
[[nodiscard]] Bytes recordFromIncludeText(const std::string& text, int i);
// The FileRecord of the loader info block itself (18/2, one block).
[[nodiscard]] Bytes infoBlockRecord(std::uint16_t destination);

struct LoadResult {
  bool returned = false;
  bool carry = true;
  std::uint8_t a = 0;
  std::uint16_t end = 0;  // A/X
  std::uint8_t stack = 0; // S after the return
  std::uint64_t cycles = 0;
};

class LoaderSession {
 public:
  // Where the demo conditions keep their handlers and counters (emu::kDemoCodeSize
  // bytes), followed by the record: $FF00 by default, below the hardware vectors.
  static constexpr std::uint16_t kDefaultHelperPage = 0xFF00;
  [[nodiscard]] std::uint16_t helperPage() const { return helper_; }
  static constexpr unsigned kHelperSize = emu::kDemoCodeSize + 8;
  [[nodiscard]] std::uint16_t recordAddress() const { return static_cast<std::uint16_t>(helper_ + emu::kDemoCodeSize); }
  // Raster interrupts served, and those that found $01 = $34 (all RAM: during a copy).
  [[nodiscard]] int irqCount() const { return static_cast<int>(h_.demoCounts().irqs); }
  [[nodiscard]] int irqAllRamCount() const { return static_cast<int>(h_.demoCounts().irqsAllRam); }
  [[nodiscard]] int nmiCount() const { return static_cast<int>(h_.demoCounts().nmis); }

  explicit LoaderSession(emu::Drive1541::Model model = emu::Drive1541::Model::D1541,
                         std::uint16_t helperPage = kDefaultHelperPage, Transfer transfer = defaultTransfer());
  [[nodiscard]] Transfer transfer() const { return transfer_; }

  // A copy of a session as it stands (booted, a disk in, the loader installed, say), so
  // several tests start from one set-up; the watches of watchBank/watchSerial are not
  // copied.
  LoaderSession(const LoaderSession& other);
  LoaderSession& operator=(const LoaderSession&) = delete;

  [[nodiscard]] bool booted() const { return booted_; }
  [[nodiscard]] emu::Harness& harness() { return h_; }

  bool insert(const Bytes& image);
  // The installer moved to `page` and called; the loader moved to `page` and
  // put in memory (it is only called later).
  [[nodiscard]] emu::CallResult install(unsigned installerPage, std::uint64_t limit = 20'000'000);
  // The same with an installer program file of one's own (a patched one).
  [[nodiscard]] emu::CallResult install(const Bytes& installerPrg, unsigned installerPage,
                                        std::uint64_t limit = 20'000'000);
  bool placeLoader(unsigned loaderPage);
  [[nodiscard]] unsigned loaderPage() const { return loaderPage_; }
  // The loader's promised conditions: ROMs out, CIA 1 interrupts off, a short
  // raster interrupt every frame at line $80 through $FFFE (its handler banks
  // I/O in and counts), no sprites, the screen on with fine scroll 3;
  // `vicBankBits` into $DD00 bits 0-1 with DATA held low.
  void enterDemo(std::uint8_t vicBankBits = 3, bool rasterIrq = true);
  // Any demo conditions (their codeAddress is the helper page), the same $DD00.
  void enterDemo(emu::DemoConditions demo, std::uint8_t vicBankBits = 3);
  // The promised conditions as a DemoConditions, to change from.
  [[nodiscard]] emu::DemoConditions promisedConditions() const;

  // The C64's stack pointer where the next load or call starts (outside the demo
  // conditions' handlers, which the C64 may be inside now): what a routine must leave.
  std::uint8_t callerStack();

  // A load through PROC2 (+0) or PROC2+6 from the record, placed at recordAddress().
  LoadResult load(const Bytes& record, unsigned entry = kStartLoad, std::uint64_t limit = 60'000'000);
  emu::CallResult callEntry(unsigned entry, std::uint8_t a = 0, std::uint64_t limit = 5'000'000);

  [[nodiscard]] Bytes ram(std::uint16_t addr, std::size_t n) const { return h_.c64Ram(addr, n); }
  [[nodiscard]] Bytes allRam() const { return h_.c64Ram(0, 0x10000); }

  // Every access of $DD00 during the runs so far that found its bank bits
  // other than `bits` (checked before each access and at the end of a load).
  void watchBank(std::uint8_t bits);
  [[nodiscard]] int bankViolations() const { return bankViolations_; }
  // Whether the drive ran at its fast clock at any C64 access of $DD00 since
  // watchSerial() (the C64 polls $DD00 while the drive reads).
  void watchSerial();
  // The drive's crystal `driveClockPpm` parts per million off nominal and the
  // disk turning at `rpm` in real time (the emulated motor follows the
  // drive's clock, so the revolution is set in the drive's ticks); then the
  // disk counts as changed. Before insert().
  void setDriveClockAndDiskSpeed(int driveClockPpm, double rpm);
  [[nodiscard]] bool sawFastClock() const { return sawFastClock_; }

 private:
  static void onSerialAccess(void* self);
  emu::Harness h_;
  std::uint16_t helper_;
  Transfer transfer_;
  bool booted_ = false;
  unsigned loaderPage_ = 0;
  void (*previousHook_)(void*) = nullptr;
  void* previousCtx_ = nullptr;
  std::optional<std::uint8_t> watchedBank_;
  int bankViolations_ = 0;
  bool sawFastClock_ = false;
};

// A session booted with `image` in, the loader installed from `installerPage` (the export's
// build) and placed at `loaderPage`, made once per process for the same arguments: tests
// take copies of it (LoaderSession's copy constructor) instead of booting and installing
// each time. nullptr when the set-up failed (PROC1 not returning or with carry set).
[[nodiscard]] const LoaderSession* installedSession(const Bytes& image, unsigned installerPage, unsigned loaderPage,
                                                    emu::Drive1541::Model model = emu::Drive1541::Model::D1541,
                                                    Transfer transfer = defaultTransfer());

// A label of the installer's $0900 build (drive addresses of the drive
// program among them, and lengths), from the label list the build writes
// ($hex or decimal); nothing when the list or the label is missing.
[[nodiscard]] std::optional<unsigned> installerLabel(const std::string& name, Transfer transfer = defaultTransfer());

// The pages the export offers.
[[nodiscard]] std::vector<unsigned> offeredInstallerPages(Transfer transfer = defaultTransfer());
[[nodiscard]] std::vector<unsigned> offeredLoaderPages(Transfer transfer = defaultTransfer());
// The relocated program files, as the export writes them.
[[nodiscard]] Bytes installerAt(unsigned page, Transfer transfer = defaultTransfer());
[[nodiscard]] Bytes loaderAt(unsigned page, Transfer transfer = defaultTransfer());

}  // namespace pw::loadertest
