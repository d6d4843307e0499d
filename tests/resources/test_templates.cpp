// The three template disks: lookup by name, and the layout every build
// relies on (BAM, header, directory, the directory loader on track 18).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "disk/d64_geometry.h"
#include "resources/templates.h"

namespace pw {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kDirTrack = 18;

int sectorsOf(int track) {
  return pw::sectorsPerTrack(track);
}

std::span<const std::uint8_t> sectorOf(std::span<const std::uint8_t> image, int track, int sector) {
  std::size_t before = 0;
  for (int t = 1; t < track; ++t) before += static_cast<std::size_t>(sectorsOf(t));
  return image.subspan((before + static_cast<std::size_t>(sector)) * 256, 256);
}

Bytes readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isFormattedEmpty(std::span<const std::uint8_t> sector) {
  return sector[0] == 0x00 && sector[1] == 0xFF &&
         std::all_of(sector.begin() + 2, sector.end(), [](auto b) { return b == 0; });
}

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes slice(std::span<const std::uint8_t> s, std::size_t from, std::size_t count) {
  return Bytes(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(from + count));
}

struct Chain {
  std::vector<int> sectors;  // on track 18, in chain order
  Bytes file;
  int lastByteIndex = -1;  // link sector byte of the last sector
  bool leftTrack18 = false;
};

// Follows an ordinary sector chain as the drive's DOS does.
Chain followChain(std::span<const std::uint8_t> image, int track, int sector) {
  Chain chain;
  for (int guard = 0; guard < 683; ++guard) {
    if (track != kDirTrack) {
      chain.leftTrack18 = true;
      return chain;
    }
    chain.sectors.push_back(sector);
    const auto s = sectorOf(image, track, sector);
    if (s[0] == 0) {
      chain.lastByteIndex = s[1];
      chain.file.insert(chain.file.end(), s.begin() + 2, s.begin() + s[1] + 1);
      return chain;
    }
    chain.file.insert(chain.file.end(), s.begin() + 2, s.end());
    track = s[0];
    sector = s[1];
  }
  return chain;
}

//--------------------------------------------------------------------- lookup

TEST(ResourceTemplates, AreFoundByNameInAnyLetterCase) {
  for (const char* name : {"diskd64", "DISKD64", "DiskD64", "diskd264", "DISKD264", "diskd364", "dIsKd364"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(findTemplate(name).size(), kTemplateSize);
  }
  EXPECT_EQ(findTemplate("DISKD64").data(), findTemplate("diskd64").data());
}

TEST(ResourceTemplates, UnknownNamesGiveNothing) {
  for (const char* name : {"", "diskd", "diskd464", "diskd64 ", " diskd64", "diskd64.d64", "disk64", "DISKD6"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(findTemplate(name).empty());
  }
}

TEST(ResourceTemplates, AreThreeDifferentImages) {
  const auto a = findTemplate("diskd64");
  const auto b = findTemplate("diskd264");
  const auto c = findTemplate("diskd364");
  EXPECT_FALSE(std::equal(a.begin(), a.end(), b.begin()));
  EXPECT_FALSE(std::equal(a.begin(), a.end(), c.begin()));
  EXPECT_FALSE(std::equal(b.begin(), b.end(), c.begin()));
}

//--------------------------------------------------------------------- layout

struct Layout {
  const char* name;
  std::array<std::uint8_t, 4> track18Bam;  // free count and bitmap of track 18
  std::set<int> usedOnTrack18;
  std::uint8_t nameFill;
  std::array<std::uint8_t, 3> entryType;
  std::array<std::pair<int, int>, 3> entryStart;
  std::string_view demoEntryName;
};

const std::array<Layout, 3> kLayouts{{
    {"diskd64",
     {0x06, 0xFC, 0x00, 0x00},
     {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18},
     0xA0,
     {0xC2, 0xC2, 0xC2},
     {{{18, 8}, {1, 0}, {18, 8}}},
     "..TRACKMO  RUN.."},
    {"diskd264",
     {0x09, 0xFC, 0x07, 0x00},
     {0, 1, 11, 12, 13, 14, 15, 16, 17, 18},
     0xA0,
     {0xC2, 0xC2, 0xC2},
     {{{18, 11}, {1, 0}, {18, 11}}},
     "..RUN TRACKMO..."},
    {"diskd364",
     {0x11, 0xFC, 0xFF, 0x07},
     {0, 1},
     0x20,
     {0xC0, 0xC2, 0xC0},
     {{{18, 0}, {1, 0}, {18, 0}}},
     ".. RUN TRACKMO.."},
}};

void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class ResourceTemplateLayout : public ::testing::TestWithParam<Layout> {
 protected:
  std::span<const std::uint8_t> image() const { return findTemplate(GetParam().name); }
  std::span<const std::uint8_t> bam() const { return sectorOf(image(), kDirTrack, 0); }
};

TEST_P(ResourceTemplateLayout, DataTracksAreFormattedAndFree) {
  ASSERT_EQ(image().size(), kTemplateSize);
  for (int t = 1; t <= 35; ++t) {
    if (t == kDirTrack) continue;
    for (int s = 0; s < sectorsOf(t); ++s) ASSERT_TRUE(isFormattedEmpty(sectorOf(image(), t, s))) << t << "/" << s;
    const auto entry = slice(bam(), static_cast<std::size_t>(4 * t), 4);
    const Bytes freeTrack = t <= 17   ? Bytes{0x15, 0xFF, 0xFF, 0x1F}
                            : t <= 24 ? Bytes{0x13, 0xFF, 0xFF, 0x07}
                            : t <= 30 ? Bytes{0x12, 0xFF, 0xFF, 0x03}
                                      : Bytes{0x11, 0xFF, 0xFF, 0x01};
    EXPECT_EQ(entry, freeTrack) << "BAM entry of track " << t;
  }
}

TEST_P(ResourceTemplateLayout, HeaderHoldsLinkDosVersionNameAndId) {
  const auto b = bam();
  EXPECT_EQ(slice(b, 0, 4), (Bytes{18, 1, 0x41, 0x00}));
  Bytes name = bytesOf("PLATTERWRIGHT");
  name.resize(16, GetParam().nameFill);
  EXPECT_EQ(slice(b, 0x90, 16), name);
  EXPECT_EQ(slice(b, 0xA0, 2), (Bytes{0xA0, 0xA0}));
  EXPECT_EQ(slice(b, 0xA2, 5), bytesOf("V1.0 "));
  EXPECT_EQ(slice(b, 0xA7, 4), (Bytes{0xA0, 0xA0, 0xA0, 0xA0}));
  EXPECT_EQ(slice(b, 0xAB, 85), Bytes(85, 0));
}

TEST_P(ResourceTemplateLayout, Track18TakesOnlyTheTemplatesOwnSectors) {
  const auto b = bam();
  const auto entry = slice(b, 4 * kDirTrack, 4);
  EXPECT_EQ(entry, Bytes(GetParam().track18Bam.begin(), GetParam().track18Bam.end()));
  const auto& used = GetParam().usedOnTrack18;
  EXPECT_EQ(entry[0], 19 - static_cast<int>(used.size()));
  for (int s = 0; s < 19; ++s) {
    const bool free = (entry[static_cast<std::size_t>(1 + s / 8)] >> (s % 8)) & 1;
    EXPECT_EQ(free, !used.contains(s)) << "18/" << s;
    if (free) {
      EXPECT_TRUE(isFormattedEmpty(sectorOf(image(), kDirTrack, s))) << "free sector 18/" << s;
    }
  }
  EXPECT_TRUE((entry[1] & 0x04) != 0) << "18/2 is kept free for the loader info block";
}

TEST_P(ResourceTemplateLayout, DirectoryHoldsThreeLockedEntries) {
  const auto dir = sectorOf(image(), kDirTrack, 1);
  EXPECT_EQ(dir[0], 0x00);
  EXPECT_EQ(dir[1], 0xFF);
  const std::array<std::string_view, 3> names{"----------------", GetParam().demoEntryName, "----------------"};
  for (std::size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const auto entry = dir.subspan(32 * k, 32);
    if (k > 0) {
      EXPECT_EQ(slice(entry, 0, 2), (Bytes{0, 0}));
    }
    EXPECT_EQ(entry[2], GetParam().entryType[k]);
    EXPECT_EQ(entry[3], GetParam().entryStart[k].first);
    EXPECT_EQ(entry[4], GetParam().entryStart[k].second);
    EXPECT_EQ(slice(entry, 5, 16), bytesOf(names[k]));
    EXPECT_EQ(slice(entry, 21, 11), Bytes(11, 0)) << "no side sectors, no block count";
  }
  EXPECT_EQ(slice(dir, 96, 160), Bytes(160, 0));
}

INSTANTIATE_TEST_SUITE_P(AllThree, ResourceTemplateLayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

//------------------------------------------------------- directory loaders

struct LoaderCase {
  const char* name;
  const char* prgPath;
  const char* drivePath;
  std::vector<int> chain;         // sectors of the program file, in order
  std::vector<int> driveSectors;  // drive part, one 256-byte page each, in page order
  unsigned basicLine;             // the number of its one BASIC line
  unsigned sys;                   // the address that line's SYS calls
};

const std::array<LoaderCase, 2> kLoaders{{
    {"diskd64", PW_DIRLOADER_V1_PRG, PW_DIRLOADER_V1_DRIVE, {8, 9, 10, 11, 12, 13, 14}, {17, 16, 15, 18}, 1680, 2049},
    {"diskd264", PW_DIRLOADER_V2_PRG, PW_DIRLOADER_V2_DRIVE, {11, 12, 13, 14, 15}, {16, 17, 18}, 1996, 2061},
}};

void PrintTo(const LoaderCase& loader, std::ostream* os) { *os << loader.name; }

class ResourceDirectoryLoader : public ::testing::TestWithParam<LoaderCase> {
 protected:
  std::span<const std::uint8_t> image() const { return findTemplate(GetParam().name); }
};

TEST_P(ResourceDirectoryLoader, ChainFromTheFirstEntrySpansTheReservedSectors) {
  const auto dir = sectorOf(image(), kDirTrack, 1);
  const Chain chain = followChain(image(), dir[3], dir[4]);
  EXPECT_FALSE(chain.leftTrack18);
  EXPECT_EQ(chain.sectors, GetParam().chain);
  const Chain fromLast = followChain(image(), dir[64 + 3], dir[64 + 4]);
  EXPECT_EQ(fromLast.sectors, GetParam().chain) << "entry 2 leads to the same loader";
}

TEST_P(ResourceDirectoryLoader, ChainCarriesTheAssembledProgramFile) {
  const Bytes prg = readFile(GetParam().prgPath);
  ASSERT_GT(prg.size(), 2u) << GetParam().prgPath;
  const Chain chain = followChain(image(), kDirTrack, GetParam().chain.front());
  EXPECT_EQ(chain.file, prg);
  // The end-of-chain byte is the index of the last used byte of the last sector.
  const std::size_t inLast = prg.size() - (GetParam().chain.size() - 1) * 254;
  EXPECT_EQ(chain.lastByteIndex, static_cast<int>(inLast + 1));
  const auto last = sectorOf(image(), kDirTrack, GetParam().chain.back());
  EXPECT_TRUE(
      std::all_of(last.begin() + static_cast<std::ptrdiff_t>(inLast + 2), last.end(), [](auto b) { return b == 0; }));
}

TEST_P(ResourceDirectoryLoader, ProgramIsOneBasicLineWithItsSys) {
  const Bytes prg = readFile(GetParam().prgPath);
  ASSERT_GT(prg.size(), 20u);
  EXPECT_EQ(prg[0], 0x01);
  EXPECT_EQ(prg[1], 0x08);  // loads to $0801
  // One BASIC line "<number> SYS <address>", then the end-of-program link.
  const unsigned next = prg[2] | (prg[3] << 8);
  EXPECT_EQ(prg[4] | (prg[5] << 8), GetParam().basicLine);
  ASSERT_EQ(prg[6], 0x9E) << "SYS token";
  std::string digits;
  std::size_t i = 7;
  while (i < prg.size() && prg[i] != 0) digits += static_cast<char>(prg[i++]);
  ASSERT_FALSE(digits.empty());
  EXPECT_EQ(next, 0x0801 + i + 1 - 2) << "line link points behind the line";
  EXPECT_EQ(prg[next - 0x0801 + 3], 0) << "the next link's high byte ends the program";
  EXPECT_EQ(static_cast<unsigned>(std::stoul(digits)), GetParam().sys);
}

TEST_P(ResourceDirectoryLoader, DrivePartFillsTheUnlinkedSectors) {
  const Bytes drive = readFile(GetParam().drivePath);
  ASSERT_EQ(drive.size(), GetParam().driveSectors.size() * 256);
  for (std::size_t page = 0; page < GetParam().driveSectors.size(); ++page) {
    const auto sector = sectorOf(image(), kDirTrack, GetParam().driveSectors[page]);
    EXPECT_EQ(Bytes(sector.begin(), sector.end()), slice(drive, page * 256, 256))
        << "18/" << GetParam().driveSectors[page];
  }
}

INSTANTIATE_TEST_SUITE_P(BothVersions, ResourceDirectoryLoader, ::testing::ValuesIn(kLoaders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pw
