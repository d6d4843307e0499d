#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "emu/disk/disk_mechanism.h"
#include "emu/disk/gcr.h"
#include "emu/disk/gcr_disk.h"
#include "test_images.h"

namespace pw::emu {
namespace {

// Decodes n GCR bytes (a multiple of 5) of a track from offset at, wrapping.
std::vector<uint8_t> decodeAt(const GcrTrack& track, std::size_t at, std::size_t n, bool* valid) {
  std::vector<uint8_t> out;
  *valid = true;
  for (std::size_t i = 0; i < n; i += 5) {
    std::array<uint8_t, 5> in{};
    for (std::size_t j = 0; j < 5; ++j) in[j] = track.bytes[(at + i + j) % track.bytes.size()];
    std::array<uint8_t, 4> plain{};
    if (!gcrDecode5(in, plain)) *valid = false;
    out.insert(out.end(), plain.begin(), plain.end());
  }
  return out;
}

// The Commodore GCR code table as the 1541's documentation prints it, nybble
// 0 to F, written out bit by bit.
constexpr std::array<const char*, 16> kPublishedCodes = {"01010", "01011", "10010", "10011", "01110", "01111",
                                                         "10110", "10111", "01001", "11001", "11010", "11011",
                                                         "01101", "11101", "11110", "10101"};

uint8_t codeOf(const char* bits) {
  uint8_t v = 0;
  for (const char* b = bits; *b; ++b) v = static_cast<uint8_t>((v << 1) | (*b == '1' ? 1 : 0));
  return v;
}

// The bits of a byte stream, most significant bit first (the order the head writes them).
std::vector<bool> bitsOf(std::span<const uint8_t> bytes) {
  std::vector<bool> bits;
  bits.reserve(bytes.size() * 8);
  for (uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) bits.push_back(((b >> i) & 1) != 0);
  return bits;
}

struct Runs {
  std::size_t longestZeros = 0;
  std::size_t longestOnes = 0;
};

Runs longestRuns(const std::vector<bool>& bits) {
  Runs r;
  std::size_t run = 0;
  for (std::size_t i = 0; i < bits.size(); ++i) {
    run = (i > 0 && bits[i] == bits[i - 1]) ? run + 1 : 1;
    if (bits[i]) r.longestOnes = std::max(r.longestOnes, run);
    else r.longestZeros = std::max(r.longestZeros, run);
  }
  return r;
}

TEST(Gcr, EveryNybbleIsWrittenWithThePublishedCode) {
  for (int n = 0; n < 16; ++n) {
    SCOPED_TRACE(n);
    const uint8_t code = codeOf(kPublishedCodes[static_cast<std::size_t>(n)]);
    EXPECT_EQ(kGcrCodes[static_cast<std::size_t>(n)], code);
    EXPECT_EQ(gcrNybble(code), n);
    // Both nybbles of a byte: the high one first, as the first five bits.
    const std::array<uint8_t, 4> in = {static_cast<uint8_t>(n << 4 | (15 - n)), 0, 0, 0};
    std::array<uint8_t, 5> gcr{};
    gcrEncode4(in, gcr);
    const uint16_t first10 = static_cast<uint16_t>(gcr[0] << 2 | gcr[1] >> 6);
    EXPECT_EQ(first10 >> 5, code);
    EXPECT_EQ(first10 & 0x1F, codeOf(kPublishedCodes[static_cast<std::size_t>(15 - n)]));
  }
}

TEST(Gcr, TheSixteenOtherCodesStandForNoNybble) {
  int valid = 0;
  for (uint8_t code = 0; code < 32; ++code) {
    const bool published = std::any_of(kPublishedCodes.begin(), kPublishedCodes.end(),
                                       [&](const char* bits) { return codeOf(bits) == code; });
    EXPECT_EQ(gcrNybble(code).has_value(), published) << int(code);
    valid += gcrNybble(code).has_value() ? 1 : 0;
  }
  EXPECT_EQ(valid, 16);
  // Five GCR bytes holding a code for no nybble do not decode.
  std::array<uint8_t, 5> bad = {0x00, 0x00, 0x00, 0x00, 0x00};
  std::array<uint8_t, 4> out{};
  EXPECT_FALSE(gcrDecode5(bad, out));
}

// Encoded data never holds more than two 0-bits in a row (the drive's clock
// recovery needs a flux change at least every third bit) nor more than eight
// 1-bits (ten make a SYNC), also across the codes of neighbouring bytes.
TEST(Gcr, EncodedDataKeepsTheRunLengthLimits) {
  // Every pair of nybbles side by side, in both orders, and every byte value.
  std::vector<uint8_t> plain;
  for (int a = 0; a < 256; ++a) plain.push_back(static_cast<uint8_t>(a));
  for (int a = 0; a < 16; ++a)
    for (int b = 0; b < 16; ++b) plain.push_back(static_cast<uint8_t>(a << 4 | b));
  std::vector<uint8_t> gcr(plain.size() / 4 * 5);
  ASSERT_TRUE(gcrEncode(plain, gcr));
  const Runs r = longestRuns(bitsOf(gcr));
  EXPECT_LE(r.longestZeros, 2u);
  EXPECT_LE(r.longestOnes, 8u);
  // The limits are reached: $F0 after $7x puts 01111 next to 11110.
  EXPECT_EQ(r.longestOnes, 8u);
  EXPECT_EQ(r.longestZeros, 2u);
}

// A whole track: outside the SYNC marks (runs of ten or more 1-bits) the same
// limits hold, and each sector has exactly its two SYNCs, around the turn of
// the track too.
TEST(GcrDisk, TracksHoldNoRunsOutsideTheLimitsButTheirSyncs) {
  const auto disk = test::makeDisk();
  for (int t : {1, 18, 25, 35}) {
    SCOPED_TRACE(t);
    const GcrTrack& track = disk->track(t);
    std::vector<bool> bits = bitsOf(track.bytes);
    // Start at a 0-bit so that no run is cut by the turn of the track.
    std::size_t start = 0;
    while (bits[start]) ++start;
    std::rotate(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(start), bits.end());
    std::size_t run = 0, syncs = 0, longestData = 0, longestZeros = 0;
    for (std::size_t i = 0; i <= bits.size(); ++i) {
      if (i < bits.size() && (i == 0 || bits[i] == bits[i - 1])) {
        ++run;
        continue;
      }
      if (bits[i - 1]) {
        if (run >= 10) ++syncs;
        else longestData = std::max(longestData, run);
      } else {
        longestZeros = std::max(longestZeros, run);
      }
      run = 1;
    }
    EXPECT_EQ(syncs, 2u * static_cast<std::size_t>(GcrDisk::sectorsOn(t)));
    EXPECT_LE(longestData, 8u);
    EXPECT_LE(longestZeros, 2u);
  }
}

TEST(Gcr, EncodeDecodeRoundTripsEveryByte) {
  for (int v = 0; v < 256; ++v) {
    const std::array<uint8_t, 4> in = {static_cast<uint8_t>(v), static_cast<uint8_t>(~v), 0xFF, 0x00};
    std::array<uint8_t, 5> gcr{};
    gcrEncode4(in, gcr);
    std::array<uint8_t, 4> back{};
    ASSERT_TRUE(gcrDecode5(gcr, back));
    EXPECT_EQ(back, in);
  }
  EXPECT_FALSE(gcrNybble(0x00).has_value());
  EXPECT_EQ(gcrNybble(0x15), 0x0F);
}

TEST(GcrDisk, RefusesImagesOfOtherSizes) {
  std::string error;
  std::vector<uint8_t> tooShort(1000);
  EXPECT_FALSE(GcrDisk::fromD64(tooShort, &error).has_value());
  EXPECT_NE(error.find("1000"), std::string::npos);
  std::vector<uint8_t> withErrors(GcrDisk::kD64WithErrorsSize);
  EXPECT_TRUE(GcrDisk::fromD64(withErrors).has_value());
}

TEST(GcrDisk, TrackLengthsFollowTheSpeedZones) {
  const auto disk = test::makeDisk();
  const std::array<std::pair<int, std::size_t>, 8> cases = {
      {{1, 7692}, {17, 7692}, {18, 7142}, {24, 7142}, {25, 6666}, {30, 6666}, {31, 6250}, {35, 6250}}};
  for (auto [t, length] : cases) EXPECT_EQ(disk->track(t).bytes.size(), length) << "track " << t;
}

TEST(GcrDisk, EverySectorHasHeaderAndDataBlockWithChecksums) {
  const auto disk = test::makeDisk();
  for (int t = 1; t <= GcrDisk::kTracks; ++t) {
    const GcrTrack& track = disk->track(t);
    ASSERT_EQ(track.headerAt.size(), static_cast<std::size_t>(GcrDisk::sectorsOn(t)));
    for (int s = 0; s < GcrDisk::sectorsOn(t); ++s) {
      const std::size_t h = track.headerAt[static_cast<std::size_t>(s)];
      for (std::size_t i = 1; i <= 5; ++i) ASSERT_EQ(track.bytes[h - i], 0xFF);  // SYNC before
      EXPECT_EQ(track.bytes[h], 0x52);
      bool valid = false;
      const auto header = decodeAt(track, h, 10, &valid);
      ASSERT_TRUE(valid);
      EXPECT_EQ(header[0], 0x08);
      EXPECT_EQ(header[2], s);
      EXPECT_EQ(header[3], t);
      EXPECT_EQ(header[4], 'W');
      EXPECT_EQ(header[5], 'P');
      EXPECT_EQ(header[1], header[2] ^ header[3] ^ header[4] ^ header[5]);
      const std::size_t d = track.dataAt[static_cast<std::size_t>(s)];
      EXPECT_EQ(track.bytes[d], 0x55);
      const auto data = decodeAt(track, d, 325, &valid);
      ASSERT_TRUE(valid);
      EXPECT_EQ(data[0], 0x07);
      uint8_t sum = 0;
      for (std::size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(data[1 + i], disk->sector(t, s)[i]);
        sum ^= data[1 + i];
      }
      EXPECT_EQ(data[257], sum);
    }
  }
}

TEST(GcrDisk, ByteReadyIsHeldInsideSyncOnly) {
  const auto disk = test::makeDisk();
  const GcrTrack& track = disk->track(1);
  const std::size_t h = track.headerAt[3];
  // Sync of 5 x $FF after a gap byte $55: the first $FF still raises byte-ready (nine
  // 1-bits), the other four lie in the SYNC; the header byte after it raises it again.
  EXPECT_EQ(track.ready[h - 5], 1);
  for (std::size_t i = 1; i <= 4; ++i) EXPECT_EQ(track.ready[h - i], 0);
  EXPECT_EQ(track.ready[h], 1);
  std::size_t held = 0;
  for (uint8_t r : track.ready) held += r == 0;
  EXPECT_EQ(held, 21u * 2 * 4);
}

TEST(GcrDisk, DamagedSectorsShowInTheStream) {
  auto disk = test::makeDisk();
  bool valid = false;
  ASSERT_TRUE(disk->damage(5, 7, GcrDisk::Damage::DataChecksum));
  ASSERT_TRUE(disk->damage(5, 8, GcrDisk::Damage::HeaderChecksum));
  ASSERT_TRUE(disk->damage(5, 9, GcrDisk::Damage::NoHeader));
  ASSERT_TRUE(disk->damage(5, 10, GcrDisk::Damage::NoDataBlock));
  EXPECT_FALSE(disk->damage(5, 21, GcrDisk::Damage::NoHeader));
  EXPECT_FALSE(disk->damage(36, 0, GcrDisk::Damage::NoHeader));
  const GcrTrack& track = disk->track(5);

  auto data = decodeAt(track, track.dataAt[7], 325, &valid);
  ASSERT_TRUE(valid);
  uint8_t sum = 0;
  for (std::size_t i = 0; i < 256; ++i) sum ^= data[1 + i];
  EXPECT_NE(data[257], sum);

  auto header = decodeAt(track, track.headerAt[8], 10, &valid);
  ASSERT_TRUE(valid);
  EXPECT_NE(header[1], header[2] ^ header[3] ^ header[4] ^ header[5]);

  EXPECT_NE(track.bytes[track.headerAt[9]], 0x52);
  EXPECT_NE(decodeAt(track, track.dataAt[10], 5, &valid)[0], 0x07);

  // The neighbours are untouched.
  header = decodeAt(track, track.headerAt[6], 10, &valid);
  EXPECT_EQ(header[1], header[2] ^ header[3] ^ header[4] ^ header[5]);
  EXPECT_EQ(track.bytes[track.headerAt[11]], 0x52);
}

// The mechanism on its own: whole tracks, zones set to match.
class Mechanism : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = test::makeDisk();
    mech.insert(disk, 0);
  }
  // Moves the head to a track by stepping the phases, with the matching zone, motor on.
  void goTo(int t) {
    while (mech.track() != t) {
      const int dir = mech.halfTrack() < (t - 1) * 2 ? 1 : -1;
      phase = static_cast<uint8_t>((phase + dir) & 3);
      mech.setControl(phase, true, static_cast<uint8_t>(GcrDisk::zoneOf(t)), now);
    }
    mech.setControl(phase, true, static_cast<uint8_t>(GcrDisk::zoneOf(t)), now);
  }
  std::shared_ptr<GcrDisk> disk;
  DiskMechanism mech;
  uint8_t phase = 3;
  uint64_t now = DiskMechanism::kSlideTicks;
};

TEST_F(Mechanism, OneRevolutionIs200MsAndHoldsTheZoneByteCount) {
  for (auto [t, bytes] : std::array<std::pair<int, uint64_t>, 4>{{{1, 7692}, {18, 7142}, {25, 6666}, {31, 6250}}}) {
    goTo(t);
    // Count byte boundaries from one event for one revolution of 200 ms.
    now = mech.nextEvent();
    uint8_t byte = 0;
    (void)mech.onEvent(now, &byte);
    const uint64_t start = now;
    const uint32_t firstIndex = mech.byteIndex(start);
    uint64_t boundaries = 0;
    while (mech.nextEvent() <= start + 2 * DiskMechanism::kTicksPerSecond / 10) {
      now = mech.nextEvent();
      (void)mech.onEvent(now, &byte);
      ++boundaries;
    }
    EXPECT_EQ(boundaries, bytes) << "track " << t;
    EXPECT_EQ(now - start, 400000u) << "track " << t;  // 200 ms later: the same byte again
    EXPECT_EQ(mech.byteIndex(start + 400000), firstIndex);
    // The byte time by zone: 26, 28, 30, 32 us (52..64 ticks), never more than one tick off.
    const uint64_t nominal = 2 * (26 + 2 * static_cast<uint64_t>(3 - GcrDisk::zoneOf(t)));
    const uint64_t next = mech.nextEvent();
    (void)mech.onEvent(next, &byte);
    EXPECT_LE(mech.nextEvent() - next, nominal + 2);
    EXPECT_GE(mech.nextEvent() - next, nominal);
  }
}

TEST_F(Mechanism, StepperMovesHalfTracksBothWaysAndStopsAtTrackOne) {
  EXPECT_EQ(mech.halfTrack(), 34);
  mech.setControl(0, true, 2, now);  // phase +1
  EXPECT_EQ(mech.halfTrack(), 35);
  EXPECT_EQ(mech.track(), 0);  // between tracks
  EXPECT_EQ(mech.readableTrack(), nullptr);
  EXPECT_FALSE(mech.sync(now));
  mech.setControl(1, true, 2, now);
  EXPECT_EQ(mech.track(), 19);
  mech.setControl(3, true, 2, now);  // a jump by two: no move
  EXPECT_EQ(mech.halfTrack(), 36);
  mech.setControl(2, true, 2, now);  // -1 from phase 3
  EXPECT_EQ(mech.halfTrack(), 35);
  uint8_t p = 2;
  for (int i = 0; i < 92; ++i) mech.setControl(p = static_cast<uint8_t>((p - 1) & 3), true, 3, now);
  EXPECT_EQ(mech.halfTrack(), 0);
  EXPECT_EQ(mech.track(), 1);
}

TEST_F(Mechanism, SyncIsSeenOnlyWithADiskSpinningUnderTheHead) {
  goTo(18);
  auto countSyncs = [&](uint64_t from, uint64_t span = DiskMechanism::kRevolutionTicks) {
    int changes = 0;
    bool last = false;
    for (uint64_t t = from; t < from + span; t += 8) {
      const bool s = mech.sync(t);
      if (s && !last) ++changes;
      last = s;
    }
    return changes;
  };
  EXPECT_EQ(countSyncs(now), 19 * 2);
  mech.remove(now);
  EXPECT_EQ(countSyncs(now + DiskMechanism::kSlideTicks), 0);
  EXPECT_EQ(mech.nextEvent(), DiskMechanism::kNever);
  mech.insert(disk, now);
  EXPECT_EQ(countSyncs(now, DiskMechanism::kSlideTicks), 0);  // still sliding in
  EXPECT_EQ(countSyncs(now + DiskMechanism::kSlideTicks), 19 * 2);
  mech.setControl(phase, true, 3, now);  // wrong density for track 18
  EXPECT_EQ(countSyncs(now + DiskMechanism::kSlideTicks), 0);
  mech.setControl(phase, false, 2, now);  // motor off
  EXPECT_EQ(countSyncs(now + DiskMechanism::kSlideTicks), 0);
}

TEST_F(Mechanism, WriteProtectSensorDarkensAsTheDiskSlides) {
  struct Case {
    bool protect;
    bool lightWhileIn;
  };
  for (Case c : {Case{false, true}, Case{true, false}}) {
    disk->writeProtected = c.protect;
    uint64_t t = 1'000'000;
    mech.remove(t);
    EXPECT_FALSE(mech.writeProtectLight(t + 1));
    EXPECT_TRUE(mech.writeProtectLight(t + DiskMechanism::kSlideTicks));  // empty drive
    t += 2 * DiskMechanism::kSlideTicks;
    mech.insert(disk, t);
    EXPECT_FALSE(mech.writeProtectLight(t + 1));
    EXPECT_EQ(mech.writeProtectLight(t + DiskMechanism::kSlideTicks), c.lightWhileIn);
  }
}

}  // namespace
}  // namespace pw::emu
