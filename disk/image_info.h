#pragma once
// Reading a built D64 back: its header, directory, the loader table of 18/2,
// the BAM, and a check that the files' sector chains and the BAM agree (no
// used sector marked free, no chain through a free sector or one that belongs
// to another file or to the directory, no loop). On a disk with a loader table
// each of its files must also lie on a consecutive run of the block order of
// the interleave that the link of block 1/0 shows (a 1 there read as 21 when
// 19/0 links to 19/2), since the drive code finds the blocks of a file from
// that order alone; where 18/2 marks the interleave (bytes 250-255), as the
// drive code then takes it, the files are checked against that one. Images
// written by other tools
// are read too, also with the 683 error bytes behind the sectors.
//
// The check works on values: it reports what it finds and never decides what
// a caller does with it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "disk/disk_image.h"

namespace pw {

struct ImageBytes {
  std::optional<DiskImage> image;          // nullopt: not a 35-track D64
  std::vector<std::uint8_t> errorBytes;    // 683 bytes, or empty when the image has none
  std::string error;                       // why the bytes are not an image
};

// 174848 bytes (plain) or 175531 (with error bytes); any other size is refused.
[[nodiscard]] ImageBytes imageFromBytes(std::span<const std::uint8_t> bytes);

struct SectorRef {
  int track = 0;
  int sector = 0;
  friend bool operator==(const SectorRef&, const SectorRef&) = default;
};

// One inconsistency: the file it concerns (as `DiskFile::label` names it, or
// "BAM"/"directory"), the sector where it shows and what is wrong.
struct InfoFinding {
  std::string file;
  SectorRef at;
  std::string text;
};

struct DirectoryEntryInfo {
  int index = 0;               // entry number in directory order, from 0
  SectorRef entrySector;       // the directory sector holding it
  std::uint8_t type = 0;       // the type byte as stored
  std::string typeName;        // "DEL", "SEQ", "PRG", "USR", "REL" or "?"
  bool closed = false;         // bit 7: properly closed
  bool locked = false;         // bit 6
  std::string name;            // PETSCII shown as text; trailing shifted spaces dropped
  SectorRef start;
  int blocks = 0;              // the entry's block count
};

struct LoaderTableEntry {
  int file = 0;                // 0..49
  SectorRef start;
  int blocks = 0;              // modulo 256 as stored
  unsigned loadAddress = 0;
};

// A file found from the directory or the loader table; entries that start at
// the same sector are one file (the templates list the directory loader twice,
// and the start entry points at a file of the table).
struct DiskFile {
  std::string label;                 // e.g. "18/2 file 3 / \"..TRACKMO  RUN..\""
  SectorRef start;
  std::vector<SectorRef> chain;      // the sectors followed, in chain order
  bool chainSound = false;           // ended with a last-block link, nothing wrong on the way
  std::vector<int> directoryEntries; // indexes into DiskInfo::directory
  std::vector<int> tableEntries;     // file numbers of the loader table
};

struct TrackBam {
  int track = 0;
  int freeCount = 0;                 // as stored
  std::vector<int> freeSectors;      // from the bitmap
};

struct DiskInfo {
  std::string name;                  // disk name, 16 characters at most
  std::string id;                    // the five-byte ID field ("V1.2!", "AB 2A")
  std::uint8_t dosVersion = 0;
  bool errorBytes = false;           // the image carried error bytes
  std::vector<SectorRef> sectorsWithErrorCodes;  // error byte other than 0 or 1 ("no error")

  std::vector<SectorRef> directorySectors;
  std::vector<DirectoryEntryInfo> directory;
  bool hasLoaderTable = false;       // 18/2 holds a loader table
  std::vector<LoaderTableEntry> loaderTable;  // up to the last entry with a start track
  std::optional<int> interleave;     // the block order the loader table is checked against
  bool interleaveShown = false;      // taken from the link of 1/0 (else the best fit)
  bool interleaveMarked = false;     // taken from the marker in bytes 250-255 of 18/2

  std::vector<DiskFile> files;
  std::vector<TrackBam> bam;         // tracks 1..35
  int blocksFree = 0;                // free count of all tracks but 18, as a directory shows it
  std::vector<SectorRef> usedOutsideChains;  // used in the BAM, in no chain, not a system sector
  std::vector<std::string> notes;    // remarks that are no inconsistency
  std::vector<InfoFinding> findings;

  [[nodiscard]] bool consistent() const { return findings.empty(); }
};

// `errorBytes` empty or 683 bytes.
[[nodiscard]] DiskInfo inspectDisk(const DiskImage& image, std::span<const std::uint8_t> errorBytes = {});

// "t/s" for texts.
[[nodiscard]] std::string sectorText(SectorRef s);

}  // namespace pw
