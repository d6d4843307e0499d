#include "project/project_toml.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#define TOML_EXCEPTIONS 1
#include <toml++/toml.h>

#include "base/ascii.h"
#include "base/hex.h"
#include "disk/directory_layout.h"
#include "disk/loader_info_block.h"
#include "files/file_io.h"
#include "project/batch.h"
#include "project/plan_files.h"
#include "project/project_toml_writer.h"

namespace pw {

namespace {

constexpr int kMaxInterleaveValue = 21;
constexpr unsigned kIndicatorLoadAddress = 0x0900;  // where the indicator file would load; no one loads it
constexpr std::size_t kMaxIndicatorText = 20;       // the most the engines' drive part compares
constexpr std::size_t kDirLineBytes = 16;           // the name field of a directory entry

// A problem of the project file, with the line it stands on.
struct ProjectError {
  std::string text;
};

// The line of the first control character, 0 for none: TOML takes none but
// tab and the line ends, not even in a text or a comment.
std::size_t lineOfControlCharacter(std::string_view text) {
  std::size_t line = 1;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\n') ++line;
    else if ((b < 0x20 && c != '\t' && c != '\r') || b == 0x7F) return line;
  }
  return 0;
}

// The text with every byte above $7F as '~': a character TOML takes only in a
// text in quotes or a comment. The parser (toml++ 3.3) reaches an unreachable
// branch of its whitespace test for some letters beyond ASCII where it looks
// for whitespace, so the file is parsed this way first: only when it is sound
// TOML with all such letters in texts and comments is the file itself parsed.
std::string asciiOnly(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '~';
  }
  return text;
}

// The line of the first letter beyond ASCII that follows a line-ending
// backslash (across blanks and empty lines), 0 for none. Inside a text in
// triple quotes such a backslash makes the parser skip whitespace, and it is
// there that its whitespace test goes wrong on those letters: the masked
// parse above cannot see it, as the letter stands in a text.
std::size_t lineOfLetterAfterLineEndBackslash(std::string_view text) {
  std::size_t line = 1;
  bool skipping = false;  // after a line-ending backslash, in its blanks
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (skipping) {
      if (c == '\n') ++line;
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      if (static_cast<unsigned char>(c) >= 0x80) return line;
      skipping = false;
    }
    if (c == '\n') {
      ++line;
      continue;
    }
    if (c != '\\') continue;
    std::size_t j = i + 1;
    while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '\r')) ++j;
    if (j < text.size() && text[j] == '\n') skipping = true;
  }
  return 0;
}

class Reader {
 public:
  Reader(std::string path, bool allowMissing) : path_(std::move(path)), allowMissing_(allowMissing) {
    folder_ = nativePath(path_).parent_path();
  }

  [[noreturn]] void fail(const toml::node* at, const std::string& what) const {
    const auto line = at != nullptr ? at->source().begin.line : 0;
    throw ProjectError{path_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what};
  }

  // Every key of `table` must be one of `known`.
  void onlyKeys(const toml::table& table, std::initializer_list<std::string_view> known, const std::string& where) const {
    for (auto&& [key, node] : table) {
      if (std::find(known.begin(), known.end(), key.str()) == known.end())
        fail(&node, "unknown key \"" + std::string(key.str()) + "\"" + where + ".");
    }
  }

  std::optional<std::string> text(const toml::table& table, std::string_view key) const {
    const toml::node* node = table.get(key);
    if (node == nullptr) return std::nullopt;
    if (!node->is_string()) fail(node, "\"" + std::string(key) + "\" must be a text in quotes.");
    return std::string(**node->as_string());
  }

  std::string pathOf(const std::string& relative) const {
    return pathText((folder_ / nativePath(relative)).lexically_normal());
  }

  void settings(const toml::table& top, DiskPlan& plan) const {
    if (const auto mode = text(top, "mode")) {
      static const std::map<std::string, DirLoaderMode> modes = {{"dirent", DirLoaderMode::DirEntries},
                                                                 {"none", DirLoaderMode::WithoutDirLoader},
                                                                 {"v1", DirLoaderMode::DirLoaderV1},
                                                                 {"v2", DirLoaderMode::DirLoaderV2}};
      const auto found = modes.find(*mode);
      if (found == modes.end()) fail(top.get("mode"), "mode \"" + *mode + "\" is none of none, v1, v2 and dirent.");
      plan.mode = found->second;
    }
    if (const auto start = text(top, "start")) {
      if (*start == "first") plan.start.mode = StartLinkMode::FirstFile;
      else if (*start == "last") plan.start.mode = StartLinkMode::LastFile;
      else fail(top.get("start"), "start \"" + *start + "\" is neither first nor last.");
    }
    if (const toml::node* node = top.get("interleave")) {
      const auto value = node->value<std::int64_t>();
      if (!node->is_integer() || !value || *value < 0 || *value > kMaxInterleaveValue)
        fail(node, "interleave must be a whole number from 0 to 21.");
      // 0 steps onto the sector just placed: the plain order of 1.
      plan.interleave = *Interleave::of(*value == 0 ? 1 : *value);
    }
    if (const auto name = text(top, "disk_name")) plan.diskName = upperCaseAscii(*name);
    if (const auto id = text(top, "disk_id")) plan.diskId = upperCaseAscii(*id);
    if (const auto syntax = text(top, "include_syntax")) {
      const auto named = includeSyntaxNamed(*syntax);
      if (!named)
        fail(top.get("include_syntax"),
             "include_syntax \"" + *syntax + "\" is none of 64tass, acme, ca65, dasm and kickass.");
      plan.outputs.includeSyntax = *named;
    }
  }

  PlannedFile file(const toml::table& entry) const {
    onlyKeys(entry, {"path", "label", "new_track"}, " in [[side.file]]");
    const auto relative = text(entry, "path");
    if (!relative || relative->empty()) fail(&entry, "a [[side.file]] needs its path.");
    const std::string path = pathOf(*relative);
    if (!allowMissing_) {
      if (const auto problem = unusableListedFile(path)) fail(entry.get("path"), *problem);
    }
    PlannedFile planned = readPlannedFile(path);
    if (planned.state == PlannedFile::State::Unreadable) fail(entry.get("path"), planned.error);
    if (const auto label = text(entry, "label")) {
      if (!isIncludeLabel(*label))
        fail(entry.get("label"), "the label \"" + *label + "\" is no name an assembler takes (letters, digits, _).");
      planned.label = *label;
    }
    if (const toml::node* node = entry.get("new_track")) {
      if (!node->is_boolean()) fail(node, "new_track must be true or false.");
      planned.newTrack = **node->as_boolean();
    }
    return planned;
  }

  // The indicator file of a side: loaded at $0900, the unique text and its ending 0.
  static PlannedFile indicatorFile(const std::string& text) {
    PlannedFile f;
    f.state = PlannedFile::State::Ready;
    f.name = "INDICATOR";
    f.path = "(the indicator of the side)";
    f.indicator = true;
    f.bytes = {0x00, 0x09};
    f.bytes.insert(f.bytes.end(), text.begin(), text.end());
    f.bytes.push_back(0);
    f.facts = factsFor(static_cast<long long>(f.bytes.size()), kIndicatorLoadAddress);
    return f;
  }

  // The unique text of side `number` (1 for the first): the key's, else
  // "SIDE n" for every side after the first; nullopt for a first side without one.
  std::optional<std::string> indicatorText(const toml::table& entry, std::size_t number) const {
    if (const auto text = this->text(entry, "indicator")) {
      const bool printable = std::all_of(text->begin(), text->end(), [](char c) { return c >= 0x20 && c < 0x7F; });
      if (text->empty() || text->size() > kMaxIndicatorText || !printable)
        fail(entry.get("indicator"), "the indicator text must have 1 to " + std::to_string(kMaxIndicatorText) +
                                         " printable characters (it is compared up to its ending 0).");
      return text;
    }
    if (number == 1) return std::nullopt;
    return "SIDE " + std::to_string(number);
  }

  // One line of directory art: printable characters as they are, "{$NN}" for
  // any other PETSCII code; 16 bytes at the most.
  std::vector<std::uint8_t> artLine(const toml::node* at, const std::string& line) const {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '{') {
        const auto close = line.find('}', i);
        const auto code = close == std::string::npos || close < i + 3 || line[i + 1] != '$'
                              ? std::nullopt
                              : parseHexDigits(std::string_view(line).substr(i + 2, close - i - 2));
        if (!code || *code > 0xFF)
          fail(at, "the directory line \"" + line + "\" has an escape that is not {$NN} (a code $00-$FF).");
        out.push_back(static_cast<std::uint8_t>(*code));
        i = close;
      } else if (c >= 0x20 && c < 0x7F) {
        out.push_back(static_cast<std::uint8_t>(c));
      } else {
        fail(at, "the directory line \"" + line + "\" holds a character that is no printable ASCII: write it as {$NN}.");
      }
    }
    if (out.size() > kDirLineBytes)
      fail(at, "the directory line \"" + line + "\" holds " + std::to_string(out.size()) + " codes; a line has 16.");
    return out;
  }

  // The art of `key`: a list of lines, or the lines of a text file beside the project.
  std::vector<std::vector<std::uint8_t>> art(const toml::table& entry, std::string_view key) const {
    std::vector<std::vector<std::uint8_t>> lines;
    const toml::node* node = entry.get(key);
    if (node == nullptr) return lines;
    if (node->is_string()) {
      const std::string file = pathOf(std::string(**node->as_string()));
      const ReadResult read = readWholeFile(file);
      if (read.error) fail(node, read.error->text);
      for (const std::string& l : splitLines(std::string(read.bytes.begin(), read.bytes.end())))
        lines.push_back(artLine(node, l));
      return lines;
    }
    const toml::array* list = node->as_array();
    if (list == nullptr)
      fail(node, std::string(key) + " must be a list of lines in quotes, or the name of a text file of them.");
    for (const toml::node& l : *list) {
      if (!l.is_string()) fail(&l, std::string(key) + " must be a list of lines in quotes.");
      lines.push_back(artLine(&l, std::string(**l.as_string())));
    }
    return lines;
  }

  DiskPlan side(const toml::table& entry, const DiskPlan& settings, std::size_t number,
                std::set<std::string>& indicators) const {
    onlyKeys(entry, {"d64", "inc", "file", "indicator", "dir_art", "dir_art_below"}, " in [[side]]");
    DiskPlan plan = settings;
    if (const auto d64 = text(entry, "d64")) plan.outputs.d64Name = pathOf(*d64);
    if (const auto inc = text(entry, "inc")) plan.outputs.includeName = pathOf(*inc);
    if (plan.outputs.d64Name.empty() && plan.outputs.includeName.empty())
      fail(&entry, "a [[side]] needs d64 or inc (or both).");
    std::set<std::string> labels;
    if (const toml::node* files = entry.get("file")) {
      const toml::array* list = files->as_array();
      if (list == nullptr || !list->is_array_of_tables()) fail(files, "file must be a list of [[side.file]] tables.");
      // Counted before any of them is read, so a long list costs no memory.
      if (!listFitsMode(list->size(), plan.mode))
        fail(&entry, std::to_string(list->size()) + " files are listed, but a side with the loader holds " +
                         std::to_string(kLoaderInfoFiles) + ".");
      if (list->size() > static_cast<std::size_t>(kMaxDirEntries))
        fail(&entry, std::to_string(list->size()) + " files are listed, but a directory holds " +
                         std::to_string(kMaxDirEntries) + ".");
      for (const toml::node& f : *list) {
        plan.files.push_back(file(*f.as_table()));
        const std::string& label = plan.files.back().label;
        // Assemblers differ in letter case; two labels that differ only there clash in one of them.
        if (!label.empty() && !labels.insert(upperCaseAscii(label)).second)
          fail(f.as_table()->get("label"), "the label \"" + label + "\" is given twice on this side.");
      }
    }
    plan.dirArtAbove = art(entry, "dir_art");
    plan.dirArtBelow = art(entry, "dir_art_below");
    if ((!plan.dirArtAbove.empty() || !plan.dirArtBelow.empty()) && !plan.takesDirArt())
      fail(entry.get("dir_art") != nullptr ? entry.get("dir_art") : entry.get("dir_art_below"),
           "directory art is for the modes none and dirent; the directory loaders keep their own listing.");
    // Every side the change-disk engine waits for carries its own text, placed last.
    if (const auto text = indicatorText(entry, number)) {
      if (!indicators.insert(*text).second)
        fail(entry.get("indicator") != nullptr ? entry.get("indicator") : &entry,
             "the indicator text \"" + *text + "\" is that of another side: each side needs its own.");
      plan.files.push_back(indicatorFile(*text));
    }
    if (!listFitsMode(plan.files.size(), plan.mode))
      fail(&entry, std::to_string(plan.files.size()) + " files are listed, but a side with the loader holds 50.");
    return plan;
  }

  TomlProject read(const std::string& textOfFile) const {
    TomlProject project;
    if (const std::size_t line = lineOfControlCharacter(textOfFile); line > 0) {
      project.error = path_ + ":" + std::to_string(line) + ": a control character (TOML takes tab and line ends only).";
      return project;
    }
    if (const std::size_t line = lineOfLetterAfterLineEndBackslash(textOfFile); line > 0) {
      project.error = path_ + ":" + std::to_string(line) +
                      ": a letter beyond ASCII right after a line-ending backslash (put it in the text itself).";
      return project;
    }
    toml::table top;
    try {
      (void)toml::parse(asciiOnly(textOfFile), path_);
      top = toml::parse(textOfFile, path_);
    } catch (const toml::parse_error& e) {
      project.error = path_ + ":" + std::to_string(e.source().begin.line) + ": " + std::string(e.description()) + ".";
      return project;
    }
    try {
      onlyKeys(top, {"mode", "start", "interleave", "disk_name", "disk_id", "include_syntax", "side"}, "");
      DiskPlan settings;
      this->settings(top, settings);
      const toml::node* sides = top.get("side");
      const toml::array* list = sides != nullptr ? sides->as_array() : nullptr;
      if (list == nullptr || list->empty() || !list->is_array_of_tables())
        fail(sides, "the project needs at least one [[side]] table.");
      std::set<std::string> indicators;
      for (const toml::node& s : *list)
        project.sides.push_back(side(*s.as_table(), settings, project.sides.size() + 1, indicators));
    } catch (const ProjectError& e) {
      project.sides.clear();
      project.error = e.text;
    }
    return project;
  }

 private:
  std::string path_;
  std::filesystem::path folder_;
  bool allowMissing_;
};

}  // namespace

bool hasTomlProjectExtension(const std::string& name) {
  const std::string ext = kTomlProjectExtension;
  return name.size() > ext.size() && upperCaseAscii(name.substr(name.size() - ext.size())) == upperCaseAscii(ext);
}

TomlProject parseTomlProject(const std::string& text, const std::string& path, bool allowMissing) {
  return Reader(path, allowMissing).read(text);
}

TomlProject readTomlProject(const std::string& path, bool allowMissing) {
  const ReadResult read = readWholeFile(path);
  if (read.error) return TomlProject{{}, read.error->text};
  return parseTomlProject(std::string(read.bytes.begin(), read.bytes.end()), path, allowMissing);
}

}  // namespace pw
