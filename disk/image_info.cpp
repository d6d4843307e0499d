#include "disk/image_info.h"

#include <algorithm>
#include <array>
#include <bit>
#include <map>

#include "base/hex.h"
#include "disk/bam.h"
#include "disk/block_table.h"
#include "disk/directory_layout.h"
#include "disk/loader_info_block.h"

namespace pw {

namespace {

// Who a sector belongs to while the chains are followed.
constexpr int kNobody = -1;
constexpr int kBamOwner = -2;
constexpr int kDirectoryOwner = -3;
constexpr int kLoaderTableOwner = -4;

constexpr int kLoaderTableTail = kInfoMarkerOffset;  // bytes 250-255: 0 or the interleave marker

// Error bytes behind a D64: 0 (not set) and 1 mean the sector reads without error.
constexpr std::uint8_t kNoErrorCode = 1;
// A sector's data begins behind its two link bytes.
constexpr std::uint8_t kFirstDataByte = 2;

// What the drive's error code means, as the DOS names it.
const char* errorCodeMeaning(int code) {
  switch (code) {
    case 2: return "20, READ ERROR: header not found";
    case 3: return "21, READ ERROR: no SYNC";
    case 4: return "22, READ ERROR: data block not found";
    case 5: return "23, READ ERROR: data checksum";
    case 6: return "24, READ ERROR: GCR decoding";
    case 7: return "25, WRITE ERROR: verify";
    case 8: return "26, WRITE PROTECT ON";
    case 9: return "27, READ ERROR: header checksum";
    case 10: return "28, WRITE ERROR: long data block";
    case 11: return "29, DISK ID MISMATCH";
    case 15: return "74, DRIVE NOT READY";
    default: return "an unknown error code";
  }
}

int linearIndex(SectorRef s) { return trackOffset(s.track) / kSectorSize + s.sector; }

bool valid(SectorRef s) { return isValidSector(s.track, s.sector); }


// PETSCII as text: the printable ASCII range as it is (names written from
// ASCII, as this program and most disk tools do), the shifted capitals $C1-$DA
// as capitals (cc1541 writes capital ASCII letters so), a shifted space as a
// blank, anything else as {$NN}.
std::string petsciiText(std::span<const std::uint8_t> bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && bytes[end - 1] == kShiftedSpace) --end;
  std::string out;
  for (std::size_t i = 0; i < end; ++i) {
    const std::uint8_t b = bytes[i];
    if (b >= 0x20 && b < 0x7F) {
      out += static_cast<char>(b);
    } else if (b >= 0xC1 && b <= 0xDA) {
      out += static_cast<char>('A' + (b - 0xC1));
    } else if (b == kShiftedSpace) {
      out += ' ';
    } else {
      out += '{';
      out += byteText(b);
      out += '}';
    }
  }
  return out;
}

bool bamFree(const DiskImage& image, SectorRef s) {
  const auto bam = image.sector(kDirectoryTrack, kBamSector);
  const int at = bamEntryOffset(s.track) + kBamBitmapByte + s.sector / 8;
  return (bam[static_cast<std::size_t>(at)] & sectorBitMask(s.sector)) != 0;
}

const char* typeName(std::uint8_t type) {
  static constexpr const char* kNames[] = {"DEL", "SEQ", "PRG", "USR", "REL"};
  const int code = type & 0x07;
  return code < 5 ? kNames[code] : "?";
}

class Inspector {
 public:
  Inspector(const DiskImage& image, std::span<const std::uint8_t> errorBytes)
      : image_(image), owner_(kSectorCount, kNobody), errorCode_(kSectorCount, 0) {
    info_.errorBytes = !errorBytes.empty();
    for (std::size_t i = 0; i < errorBytes.size() && i < kSectorCount; ++i) {
      if (errorBytes[i] <= kNoErrorCode) continue;
      errorCode_[i] = errorBytes[i];
      info_.sectorsWithErrorCodes.push_back(refOf(static_cast<int>(i)));
    }
  }

  DiskInfo run() {
    readHeader();
    readBam();
    readDirectory();
    readLoaderTable();
    followChains();
    checkLoaderTableLengths();
    checkBlockOrder();
    checkSystemSectorsUsed();
    listUsedOutsideChains();
    return std::move(info_);
  }

 private:
  static SectorRef refOf(int linear) {
    int t = 1;
    while (linear >= sectorsPerTrack(t)) linear -= sectorsPerTrack(t++);
    return {t, linear};
  }

  std::span<const std::uint8_t, kSectorSize> bytesOf(SectorRef s) const { return image_.sector(s.track, s.sector); }

  void find(const std::string& file, SectorRef at, const std::string& text) {
    info_.findings.push_back(InfoFinding{file, at, text});
  }

  std::string ownerName(int owner) const {
    switch (owner) {
      case kBamOwner: return "the BAM and header (18/0)";
      case kDirectoryOwner: return "the directory";
      case kLoaderTableOwner: return "the loader table (18/2)";
      default: return owner >= 0 ? info_.files[static_cast<std::size_t>(owner)].label : "nothing";
    }
  }

  void readHeader() {
    const auto bam = bytesOf({kDirectoryTrack, kBamSector});
    info_.name = petsciiText(bam.subspan(kDiskNameOffset, kDiskNameLength));
    info_.id = petsciiText(bam.subspan(kDiskIdOffset, kDiskIdLength));
    info_.dosVersion = bam[2];
    owner_[static_cast<std::size_t>(linearIndex({kDirectoryTrack, kBamSector}))] = kBamOwner;
  }

  void readBam() {
    const auto bam = bytesOf({kDirectoryTrack, kBamSector});
    for (int t = 1; t <= kTrackCount; ++t) {
      TrackBam track;
      track.track = t;
      const auto entry = static_cast<std::size_t>(bamEntryOffset(t));
      track.freeCount = bam[entry + kBamFreeCountByte];
      int bits = 0;
      for (int s = 0; s < 24; ++s) {
        const bool free = (bam[entry + kBamBitmapByte + static_cast<std::size_t>(s / 8)] & sectorBitMask(s)) != 0;
        if (!free) continue;
        ++bits;
        if (s < sectorsPerTrack(t))
          track.freeSectors.push_back(s);
        else
          find("BAM", {t, s}, "track " + std::to_string(t) + " has " + std::to_string(sectorsPerTrack(t)) +
                                  " sectors, but the BAM marks sector " + std::to_string(s) + " free");
      }
      if (bits != track.freeCount)
        find("BAM", {t, 0}, "track " + std::to_string(t) + ": the BAM counts " + std::to_string(track.freeCount) +
                                " free sectors, its bitmap shows " + std::to_string(bits));
      if (t != kDirectoryTrack) info_.blocksFree += track.freeCount;
      info_.bam.push_back(std::move(track));
    }
  }

  void readDirectory() {
    std::vector<bool> seen(kSectorCount, false);
    const auto bam = bytesOf({kDirectoryTrack, kBamSector});
    SectorRef at{bam[0], bam[1]};
    SectorRef from{kDirectoryTrack, kBamSector};
    while (at.track != 0) {
      if (!valid(at)) {
        find("directory", from, "the directory links from " + sectorText(from) + " to " + sectorText(at) +
                                    ", which is not on the disk");
        return;
      }
      const auto index = static_cast<std::size_t>(linearIndex(at));
      if (seen[index]) {
        find("directory", at, "the directory loops back to " + sectorText(at));
        return;
      }
      seen[index] = true;
      if (owner_[index] != kNobody) {
        find("directory", at, "the directory runs into " + ownerName(owner_[index]) + " at " + sectorText(at));
        return;
      }
      owner_[index] = kDirectoryOwner;
      info_.directorySectors.push_back(at);
      const auto sector = bytesOf(at);
      for (int k = 0; k < kDirEntriesPerSector; ++k) {
        const auto entry = sector.subspan(static_cast<std::size_t>(k * kDirEntrySize), kDirEntrySize);
        const int number = static_cast<int>(info_.directorySectors.size() - 1) * kDirEntriesPerSector + k;
        const std::uint8_t type = entry[kDirEntryTypeOffset];
        if (type == 0) continue;  // an empty or scratched slot
        DirectoryEntryInfo e;
        e.index = number;
        e.entrySector = at;
        e.type = type;
        e.typeName = typeName(type);
        e.closed = (type & 0x80) != 0;
        e.locked = (type & 0x40) != 0;
        e.name = petsciiText(entry.subspan(kDirEntryNameOffset, kDirEntryNameLength));
        e.start = {entry[kDirEntryTrackOffset], entry[kDirEntrySectorOffset]};
        e.blocks = entry[kDirEntryBlocksLowOffset] + 256 * entry[kDirEntryBlocksHighOffset];
        info_.directory.push_back(std::move(e));
      }
      from = at;
      at = {sector[0], sector[1]};
    }
  }

  // 18/2 holds a loader table when it is used in the BAM, is no directory
  // sector, ends in six zero bytes or the interleave marker and names only
  // data sectors.
  void readLoaderTable() {
    const SectorRef table{kDirectoryTrack, kLoaderInfoSector};
    const auto index = static_cast<std::size_t>(linearIndex(table));
    if (owner_[index] != kNobody || bamFree(image_, table)) return;
    const auto bytes = bytesOf(table);
    if (!hasInterleaveSignature(bytes) &&
        std::any_of(bytes.begin() + kLoaderTableTail, bytes.end(), [](std::uint8_t b) { return b != 0; }))
      return;
    int last = -1;
    for (int i = 0; i < kLoaderInfoFiles; ++i) {
      const SectorRef start{bytes[static_cast<std::size_t>(kInfoStartTrackTable + i)],
                            bytes[static_cast<std::size_t>(kInfoStartSectorTable + i)]};
      if (start.track == 0) continue;
      if (!valid(start) || start.track == kDirectoryTrack) return;
      last = i;
    }
    info_.hasLoaderTable = true;
    owner_[index] = kLoaderTableOwner;
    for (int i = 0; i <= last; ++i) {
      const auto at = [&](int tableStart) { return bytes[static_cast<std::size_t>(tableStart + i)]; };
      info_.loaderTable.push_back(LoaderTableEntry{i, {at(kInfoStartTrackTable), at(kInfoStartSectorTable)},
                                                   at(kInfoBlocksTable),
                                                   static_cast<unsigned>(at(kInfoLoadLowTable) + 256 * at(kInfoLoadHighTable))});
    }
  }

  int fileStartingAt(SectorRef start, const std::string& label) {
    for (std::size_t f = 0; f < info_.files.size(); ++f) {
      if (info_.files[f].start == start) {
        info_.files[f].label += " / " + label;
        return static_cast<int>(f);
      }
    }
    DiskFile file;
    file.label = label;
    file.start = start;
    info_.files.push_back(std::move(file));
    return static_cast<int>(info_.files.size() - 1);
  }

  void followChains() {
    // The loader table first: on a trackmo disk its files are the ones laid
    // out in block order, and the directory's start entry names one of them.
    for (const LoaderTableEntry& e : info_.loaderTable) {
      if (e.start.track == 0) continue;  // a listed file that was missing at build time
      const int f = fileStartingAt(e.start, "18/2 file " + std::to_string(e.file));
      info_.files[static_cast<std::size_t>(f)].tableEntries.push_back(e.file);
    }
    for (std::size_t d = 0; d < info_.directory.size(); ++d) {
      const DirectoryEntryInfo& e = info_.directory[d];
      // A DEL entry holds no file (the templates keep such entries to fill the listing).
      if ((e.type & 0x07) == 0) continue;
      const int f = fileStartingAt(e.start, "\"" + e.name + "\"");
      info_.files[static_cast<std::size_t>(f)].directoryEntries.push_back(static_cast<int>(d));
    }
    for (std::size_t f = 0; f < info_.files.size(); ++f) follow(static_cast<int>(f));
  }

  void follow(int f) {
    DiskFile& file = info_.files[static_cast<std::size_t>(f)];
    std::vector<bool> inThisChain(kSectorCount, false);
    SectorRef at = file.start;
    SectorRef from{0, 0};
    for (;;) {
      if (!valid(at)) {
        find(file.label, from.track == 0 ? at : from,
             from.track == 0 ? "starts at " + sectorText(at) + ", which is not on the disk"
                             : "links from " + sectorText(from) + " to " + sectorText(at) + ", which is not on the disk");
        return;
      }
      const auto index = static_cast<std::size_t>(linearIndex(at));
      if (inThisChain[index]) {
        find(file.label, at, "its chain loops back from " + sectorText(from) + " to " + sectorText(at));
        return;
      }
      const int owner = owner_[index];
      if (owner != kNobody) {
        if (from.track == 0 && owner >= 0 && file.tableEntries.empty()) {
          // A directory entry that points into the middle of another file (a
          // start link set to any track and sector): it shares that file's tail.
          info_.notes.push_back(file.label + " starts inside " + ownerName(owner) + " at " + sectorText(at));
          file.chainSound = true;
          return;
        }
        find(file.label, at,
             (from.track == 0 ? "starts in " : "its chain runs from " + sectorText(from) + " into ") +
                 ownerName(owner) + " at " + sectorText(at));
        return;
      }
      inThisChain[index] = true;
      owner_[index] = f;
      file.chain.push_back(at);
      if (bamFree(image_, at))
        find(file.label, at, "block " + std::to_string(file.chain.size()) + " of its chain, " + sectorText(at) +
                                 ", is free in the BAM");
      // A drive reading this sector reports the error instead of its bytes:
      // the file cannot be loaded past it.
      if (const int code = errorCode_[index]; code != 0)
        find(file.label, at, "block " + std::to_string(file.chain.size()) + " of its chain, " + sectorText(at) +
                                 ", carries error code " + std::to_string(code) + " (" + errorCodeMeaning(code) +
                                 ")");
      const auto bytes = bytesOf(at);
      if (bytes[0] == kLastSectorLinkTrack) {
        // The second link byte of a last block is the index of its last used
        // byte: 2 holds one data byte, 255 all 254. Below 2 the block holds
        // nothing, which no writer produces.
        if (bytes[1] < kFirstDataByte)
          find(file.label, at, "its last block " + sectorText(at) + " gives " + std::to_string(bytes[1]) +
                                   " as the index of its last byte: it would hold no bytes (a last block "
                                   "holds 1 to 254, index 2 to 255)");
        file.chainSound = true;
        return;
      }
      from = at;
      at = {bytes[0], bytes[1]};
    }
  }

  void checkLoaderTableLengths() {
    for (const DiskFile& file : info_.files) {
      if (!file.chainSound || file.chain.empty()) continue;
      for (const int t : file.tableEntries) {
        const LoaderTableEntry& e = info_.loaderTable[static_cast<std::size_t>(t)];
        // A length of 0 with load address 0 is a file that was missing when
        // the disk was built: it names where the next file begins.
        if (e.blocks == 0 && e.loadAddress == 0) continue;
        if (static_cast<int>(file.chain.size() % 256) != e.blocks)
          find(file.label, file.start,
               "18/2 gives " + std::to_string(e.blocks) + " blocks (modulo 256), its chain from " +
                   sectorText(file.start) + " holds " + std::to_string(file.chain.size()));
      }
    }
  }

  // The findings of the block-order check under one interleave.
  std::vector<InfoFinding> orderFindings(int interleave) const {
    const BlockTable table(interleave);
    std::map<int, int> blockOf;  // linear sector index -> block number
    for (int b = 1; b <= kDataBlockCount; ++b) {
      const BlockEntry& e = table.block(b);
      blockOf[linearIndex({e.track, e.sector})] = b;
    }
    std::vector<InfoFinding> out;
    for (const DiskFile& file : info_.files) {
      if (file.tableEntries.empty() || file.chain.empty()) continue;
      const auto first = blockOf.find(linearIndex(file.chain.front()));
      if (first == blockOf.end()) continue;  // not a data block: reported as a bad start already
      for (std::size_t k = 1; k < file.chain.size(); ++k) {
        const int wanted = first->second + static_cast<int>(k);
        if (wanted > kDataBlockCount) {
          out.push_back({file.label, file.chain[k],
                         "block " + std::to_string(k + 1) + " at " + sectorText(file.chain[k]) +
                             " lies beyond the last block of the order of interleave " + byteText(static_cast<unsigned>(interleave))});
          break;
        }
        const BlockEntry& e = table.block(wanted);
        const SectorRef expected{e.track, e.sector};
        if (file.chain[k] != expected) {
          out.push_back({file.label, file.chain[k],
                         "leaves the block order of interleave " + byteText(static_cast<unsigned>(interleave)) + ": block " +
                             std::to_string(k + 1) + " is " + sectorText(file.chain[k]) + ", the order goes on at " +
                             sectorText(expected)});
          break;
        }
      }
    }
    return out;
  }

  // The drive code learns the interleave from the link of 1/0: for 1 <= IL < 21
  // the second block of track 1 is sector IL. Interleave 21 shows as 1 there
  // (0 + 21 on 21 sectors), so a 1 is checked on 19/0 as the drive does: it
  // links to 19/1 with 1, on with 21 (19/2; 3 and 4 on the shorter tracks).
  // A sector 0 that ends a file tells nothing: the next track's sector 0 tells,
  // up to the first unused one.
  void checkBlockOrder() {
    if (!info_.hasLoaderTable) return;
    const auto block = bytesOf({kDirectoryTrack, kLoaderInfoSector});
    if (const auto marked = markedInterleave(block)) {
      info_.interleave = *marked;
      info_.interleaveMarked = true;
      for (auto& f : orderFindings(*marked)) info_.findings.push_back(std::move(f));
      return;
    }
    // The signature with another byte than 1-21 behind it: the drive code takes
    // that byte as the interleave all the same.
    if (hasInterleaveSignature(block))
      find("18/2", {kDirectoryTrack, kLoaderInfoSector},
           "18/2 marks interleave " + byteText(block[kInfoInterleaveOffset]) +
               ", which is none of 1-21; the drive code would read the disk with it");
    const auto first = bytesOf({1, 0});
    const bool firstUsed = owner_[0] >= 0;
    if (firstUsed && first[0] == 1 && first[1] >= 1 && first[1] < sectorsPerTrack(1)) {
      int interleave = first[1];
      for (int t = kDirectoryTrack + 1; interleave == 1 && t <= kTrackCount; ++t) {
        const auto zero = bytesOf({t, 0});
        if (zero[0] != 0) {
          if (zero[1] != 1) interleave = kMaxInterleave;
          break;
        }
        if (zero[1] < 2) break;  // unused
      }
      info_.interleave = interleave;
      info_.interleaveShown = true;
      for (auto& f : orderFindings(interleave)) info_.findings.push_back(std::move(f));
      return;
    }
    // 1/0 shows none (its file has one block, or no file starts there): the
    // order that fits the table's files best is reported and checked.
    int best = 1;
    std::vector<InfoFinding> bestFindings = orderFindings(1);
    for (int il = 2; il <= kMaxInterleave && !bestFindings.empty(); ++il) {
      auto f = orderFindings(il);
      if (f.size() < bestFindings.size()) {
        best = il;
        bestFindings = std::move(f);
      }
    }
    info_.interleave = best;
    info_.notes.push_back("block 1/0 shows no interleave; the loader table's files fit interleave " +
                          byteText(static_cast<unsigned>(best)) + " best");
    for (auto& f : bestFindings) info_.findings.push_back(std::move(f));
  }

  void checkSystemSectorsUsed() {
    if (bamFree(image_, {kDirectoryTrack, kBamSector}))
      find("BAM", {kDirectoryTrack, kBamSector}, "the BAM sector 18/0 is free in the BAM");
    for (const SectorRef s : info_.directorySectors) {
      if (bamFree(image_, s)) find("directory", s, "directory sector " + sectorText(s) + " is free in the BAM");
    }
  }

  void listUsedOutsideChains() {
    for (int i = 0; i < kSectorCount; ++i) {
      const SectorRef s = refOf(i);
      if (owner_[static_cast<std::size_t>(i)] == kNobody && !bamFree(image_, s)) info_.usedOutsideChains.push_back(s);
    }
  }

  const DiskImage& image_;
  std::vector<int> owner_;
  std::vector<int> errorCode_;  // per sector: the error byte when it tells of an error, else 0
  DiskInfo info_;
};

}  // namespace

std::string sectorText(SectorRef s) { return std::to_string(s.track) + "/" + std::to_string(s.sector); }

ImageBytes imageFromBytes(std::span<const std::uint8_t> bytes) {
  ImageBytes out;
  if (bytes.size() != kDiskImageSize && bytes.size() != kDiskImageWithErrorsSize) {
    out.error = "not a 35-track D64 image: " + std::to_string(bytes.size()) + " bytes (a D64 has " +
                std::to_string(kDiskImageSize) + ", or " + std::to_string(kDiskImageWithErrorsSize) +
                " with error bytes)";
    return out;
  }
  out.image.emplace(bytes.first(kDiskImageSize));
  if (bytes.size() == kDiskImageWithErrorsSize) out.errorBytes.assign(bytes.begin() + kDiskImageSize, bytes.end());
  return out;
}

DiskInfo inspectDisk(const DiskImage& image, std::span<const std::uint8_t> errorBytes) {
  return Inspector(image, errorBytes).run();
}

}  // namespace pw
