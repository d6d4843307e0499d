/*
 * Turns the plans of a disk set into the TOML text of a project file that the reader in this
 * program takes back, and holds the label test that reader applies. The settings come once, from
 * the first side, followed by a table for each side and its files. Paths are rewritten relative to
 * the project's folder, and every string passes through one quoting helper. Nothing is written to
 * disk here: the caller gets either the text or an error with the text empty.
 */
#include "project/project_toml_writer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "base/hex.h"
#include "disk/include_text.h"
#include "files/file_io.h"

namespace pw {

namespace {

// A TOML basic string: quotes and backslashes escaped, control characters as \uXXXX;
// bytes beyond ASCII as they are (the reader takes UTF-8).
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", b);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A directory line as the reader takes it: printable characters but '{' as
// they are, every other code as {$NN}.
std::string artText(const std::vector<std::uint8_t>& line) {
  std::string out;
  for (const std::uint8_t b : line) {
    // '{' opens an escape in the reader, so it goes out as a code itself: $7B becomes {$7B}, and
    // $A0 becomes {$A0}.
    if (b >= 0x20 && b < 0x7F && b != '{') out += static_cast<char>(b);
    else out += "{" + dollarHex(b, 2) + "}";
  }
  return out;
}

// The codes are escaped first and the TOML quoting comes last, the reverse of reading; a '"' or
// '\' in the art is therefore left to quoted().
std::string artList(const std::vector<std::vector<std::uint8_t>>& lines) {
  std::string out = "[";
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i > 0 ? ", " : "") + quoted(artText(lines[i]));
  return out + "]";
}

const char* modeName(DirLoaderMode mode) {
  switch (mode) {
    case DirLoaderMode::DirLoaderV1: return "v1";
    case DirLoaderMode::DirLoaderV2: return "v2";
    case DirLoaderMode::WithoutDirLoader: return "none";
    case DirLoaderMode::DirEntries: return "dirent";
  }
  return "dirent";
}

// A path as the project names it: relative to its folder, with '/' (which every
// system's reader takes), or in full when no relative way leads there (another drive).
std::string projectRelative(const std::filesystem::path& folder, const std::string& path) {
  // Both steps work on the text of the paths alone, so the files need not exist. With the folder
  // /demo, /demo/parts/a.prg gives parts/a.prg and /other/a.prg gives ../other/a.prg.
  const std::filesystem::path full = nativePath(path).lexically_normal();
  const std::filesystem::path relative = full.lexically_relative(folder);
  if (relative.empty()) return pathText(full);
  return relative.generic_string();
}

}  // namespace

// The empty test must come first, as s[0] is read next. BOOT2 and _x pass, 2BOOT and MY-PART do
// not.
bool isIncludeLabel(const std::string& s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

TomlProjectText tomlProjectText(const std::vector<DiskPlan>& sides, const std::string& projectPath) {
  TomlProjectText out;
  if (sides.empty()) {
    out.error = "A project file holds at least one side.";
    return out;
  }
  const DiskPlan& first = sides.front();
  if (first.start.mode == StartLinkMode::OtherTrackSector) {
    out.error = "A project file keeps the start link of the first or the last file: choose one of them.";
    return out;
  }
  // Normalized like the paths compared with it: a "." or ".." left in only one of them would spoil
  // the element-by-element comparison.
  const std::filesystem::path folder = nativePath(projectPath).lexically_normal().parent_path();
  std::string& t = out.text;
  t += "mode = " + quoted(modeName(first.mode)) + "\n";
  t += std::string("start = ") + (first.start.mode == StartLinkMode::FirstFile ? "\"first\"" : "\"last\"") + "\n";
  t += "interleave = " + std::to_string(first.interleave.value()) + "\n";
  t += "disk_name = " + quoted(first.diskName) + "\n";
  t += "disk_id = " + quoted(first.diskId) + "\n";
  t += "include_syntax = " + quoted(includeSyntaxName(first.outputs.includeSyntax)) + "\n";
  for (std::size_t s = 0; s < sides.size(); ++s) {
    const DiskPlan& side = sides[s];
    if (side.outputs.d64Name.empty() && side.outputs.includeName.empty()) {
      // Assigning the whole result also drops the text gathered so far for earlier sides.
      out = {{}, "Side " + std::to_string(s + 1) + " names no image and no include file to write."};
      return out;
    }
    const bool art = !side.dirArtAbove.empty() || !side.dirArtBelow.empty();
    // Tested against the first side's mode, since that is the one written for all sides.
    if (art && first.mode != DirLoaderMode::WithoutDirLoader && first.mode != DirLoaderMode::DirEntries) {
      out = {{}, "Side " + std::to_string(s + 1) +
                     " has directory art, which a directory loader's disk does not take: choose \"Without Dir "
                     "Loader\" or \"With DIRENTRIES\"."};
      return out;
    }
    t += "\n[[side]]\n";
    if (!side.outputs.d64Name.empty()) t += "d64 = " + quoted(projectRelative(folder, side.outputs.d64Name)) + "\n";
    if (!side.outputs.includeName.empty())
      t += "inc = " + quoted(projectRelative(folder, side.outputs.includeName)) + "\n";
    // A pass of its own, because TOML gives a key to the last table opened: after a [[side.file]]
    // header, the indicator and art keys would belong to that file.
    for (const PlannedFile& f : side.files) {
      // The indicator's bytes: load address, the text, its ending 0.
      if (f.indicator && f.bytes.size() > 3)
        t += "indicator = " + quoted(std::string(f.bytes.begin() + 2, f.bytes.end() - 1)) + "\n";
    }
    if (!side.dirArtAbove.empty()) t += "dir_art = " + artList(side.dirArtAbove) + "\n";
    if (!side.dirArtBelow.empty()) t += "dir_art_below = " + artList(side.dirArtBelow) + "\n";
    for (const PlannedFile& f : side.files) {
      if (f.indicator) continue;
      t += "\n[[side.file]]\npath = " + quoted(projectRelative(folder, f.path)) + "\n";
      if (!f.label.empty()) t += "label = " + quoted(f.label) + "\n";
      if (f.newTrack) t += "new_track = true\n";
    }
  }
  return out;
}

}  // namespace pw
