#pragma once
// What a disk is to hold, as every front end (the classic option line, the
// subcommands, the window, a project file) hands it to the core: the program
// files already read, the interleave, the loader mode, the start link, the
// header's name and ID, and where the image and the include file go. The core
// lays a plan out and renders it without touching a file.
#include <cstdint>
#include <string>
#include <vector>

#include "disk/include_text.h"
#include "disk/interleave.h"
#include "programs/file_facts.h"

namespace pw {

enum class DirLoaderMode { DirLoaderV1, DirLoaderV2, WithoutDirLoader, DirEntries };
enum class StartLinkMode { FirstFile, LastFile, OtherTrackSector };

// One listed program file as it was read.
struct PlannedFile {
  enum class State {
    Ready,       // bytes and facts read
    Missing,     // no file at the path: no blocks, the next file begins where it would have
    TooLarge,    // larger than every data block together: facts from its length, not read
    Unreadable,  // could not be read, or holds no load address: the build stops here
  };
  State state = State::Missing;
  std::string path;                 // as listed, for messages
  std::string name;                 // the name the include text and the directory show
  std::vector<std::uint8_t> bytes;  // Ready: the whole file
  FileFacts facts;                  // Ready and TooLarge
  std::string error;                // Unreadable: the reason, naming the file
  std::string label;                // "" or a name for the include file (STARTTRCK_label ...)
  bool newTrack = false;            // the file starts at sector 0 of a track; the rest of the track before stays free
  // The change-disk indicator of the side: its first block holds, from offset 4
  // on, the unique text the engine waits for. Not followed by the start link.
  bool indicator = false;

  // Whether the file is there (every state but Missing).
  [[nodiscard]] bool present() const { return state != State::Missing; }
};

struct StartLink {
  StartLinkMode mode = StartLinkMode::LastFile;
  int track = 1;   // OtherTrackSector: 1..35
  int sector = 0;  // OtherTrackSector: 0..20
};

struct DiskOutputs {
  std::string d64Name;      // "" for no image
  std::string includeName;  // "" for no include file
  IncludeSyntax includeSyntax = IncludeSyntax::Tass64;
};

struct DiskPlan {
  std::vector<PlannedFile> files;
  Interleave interleave = Interleave::standard();
  DirLoaderMode mode = DirLoaderMode::DirEntries;
  StartLink start;
  std::string diskName = "PLATTERWRIGHT";  // written in capitals
  std::string diskId = "V1.2!";
  DiskOutputs outputs;
  // Directory art of a disk without a directory loader (WithoutDirLoader and
  // DirEntries): lines of up to 16 PETSCII bytes, listed as DEL entries of 0
  // blocks above and below the program entries (below the template's own
  // entries without a loader). The loader modes' listings keep theirs.
  std::vector<std::vector<std::uint8_t>> dirArtAbove;
  std::vector<std::vector<std::uint8_t>> dirArtBelow;

  [[nodiscard]] bool takesDirArt() const {
    return mode == DirLoaderMode::DirEntries || mode == DirLoaderMode::WithoutDirLoader;
  }
};

}  // namespace pw
