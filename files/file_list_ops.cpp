#include "files/file_list_ops.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace pw {

std::string duplicateFileMessage(const std::string& path) {
  return path + kTwoCarriageReturns + kFileIsExistingText + kTwoCarriageReturns + kNotAddedText;
}

std::string missingFileMessage(const std::string& path) {
  return std::string(kFileIsNotExistsText) + kTwoCarriageReturns + path;
}

namespace {

// Blocks of a listed file for the usage count; a missing or unreadable file takes none.
long long listedBlocks(const std::string& path) {
  if (!fileExists(path)) return 0;
  const auto size = fileSize(path);
  return size ? blocksForSize(*size) : 0;
}

DiskUsage recount(const FileList& list, MessagePort* messages) {
  DiskUsage usage;
  for (const auto& path : list.paths) {
    if (!fileExists(path)) {
      if (messages) messages->show(missingFileMessage(path));
      continue;
    }
    usage.allocated += listedBlocks(path);
  }
  if (messages && usage.diskFull()) messages->show(kListDiskFullText);
  return usage;
}

bool hasSelection(const FileList& list) { return list.selected >= 0 && list.selected < list.size(); }

}  // namespace

DiskUsage checkExists(const FileList& list, MessagePort& messages) { return recount(list, &messages); }

DiskUsage countUsage(const FileList& list) { return recount(list, nullptr); }

FactsResult readFacts(const std::string& path) {
  FactsResult r;
  if (!fileExists(path)) return r;
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) {
    r.error = IoError{"Cannot open file \"" + path + "\". " + std::strerror(errno)};
    return r;
  }
  const auto size = fileSize(path);
  std::array<char, 2> address{};
  if (!size || *size < 2 || !in.read(address.data(), 2)) {
    // A program file needs at least its two load-address bytes.
    r.error = IoError{"Read error in file \"" + path + "\": it is shorter than its two load-address bytes."};
    return r;
  }
  const unsigned load =
      static_cast<unsigned char>(address[0]) + 256u * static_cast<unsigned char>(address[1]);
  r.facts = factsFor(*size, load);
  return r;
}

SelectionFacts selectionFacts(const FileList& list) {
  SelectionFacts s;
  s.fileCount = list.size();
  if (list.empty()) return s;
  s.splitEnabled = true;
  if (!hasSelection(list)) return s;
  FactsResult r = readFacts(list.paths[static_cast<std::size_t>(list.selected)]);
  s.facts = r.facts;
  s.error = std::move(r.error);
  return s;
}

AddResult addFiles(FileList& list, const std::vector<std::string>& chosen, MessagePort& messages) {
  AddResult result;
  if (chosen.empty() || chosen.front().empty() || !fileExists(chosen.front())) return result;
  for (const auto& path : chosen) {
    for (const auto& listed : list.paths) {
      if (listed == path) {
        messages.show(duplicateFileMessage(path));
        result.refusedPath = path;
        return result;
      }
    }
    list.paths.push_back(path);
    ++result.added;
    result.usage = checkExists(list, messages);
    list.selected = list.size() - 1;
  }
  return result;
}

void clearAll(FileList& list) {
  list.paths.clear();
  list.selected = -1;
}

ListEdit deleteSelected(FileList& list, MessagePort& messages) {
  ListEdit edit;
  if (!hasSelection(list)) return edit;
  const int k = list.selected;
  list.paths.erase(list.paths.begin() + k);
  edit.changed = true;
  edit.usage = checkExists(list, messages);
  // The entry that moved into the place, else the new last one, else none.
  list.selected = k < list.size() ? k : k - 1;
  return edit;
}

ListEdit moveSelectedUp(FileList& list, MessagePort& messages) {
  ListEdit edit;
  if (!hasSelection(list) || list.selected == 0) return edit;
  const auto k = static_cast<std::size_t>(list.selected);
  std::swap(list.paths[k - 1], list.paths[k]);
  edit.changed = true;
  edit.usage = checkExists(list, messages);
  list.selected = static_cast<int>(k) - 1;
  return edit;
}

ListEdit moveSelectedDown(FileList& list, MessagePort& messages) {
  ListEdit edit;
  if (!hasSelection(list) || list.selected == list.size() - 1) return edit;
  const auto k = static_cast<std::size_t>(list.selected);
  std::swap(list.paths[k], list.paths[k + 1]);
  edit.changed = true;
  edit.usage = checkExists(list, messages);
  list.selected = static_cast<int>(k) + 1;
  return edit;
}

}  // namespace pw
