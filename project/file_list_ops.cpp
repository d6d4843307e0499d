/*
 * Edits the file list and recounts its disk blocks after each change. An edit changes paths and
 * options together, so that one index keeps naming the same file in both, then calls checkExists
 * and sets the selection last. While the recount shows its messages, the list therefore already
 * has its new order but still its old selected index. The checkExists overloads and countUsage
 * share recount and differ in where the sizes come from and whether messages are shown.
 */
#include "project/file_list_ops.h"

#include "base/ascii.h"
#include "project/project_toml_writer.h"

#include <utility>

namespace pw {

std::string duplicateFileMessage(const std::string& path) {
  return path + kTwoCarriageReturns + kFileIsExistingText + kTwoCarriageReturns + kNotAddedText;
}

std::string missingFileMessage(const std::string& path) {
  // The first operand must be a std::string, because two character pointers cannot be added.
  return std::string(kFileIsNotExistsText) + kTwoCarriageReturns + path;
}

namespace {

// The count itself: a listed file without a size is missing and takes no blocks.
DiskUsage recount(const FileList& list, const ListedSizes& sizes, MessagePort* messages) {
  DiskUsage usage;
  for (std::size_t i = 0; i < list.paths.size(); ++i) {
    // A sizes vector shorter than the list is allowed; the files beyond its end count as missing.
    const std::optional<long long> size = i < sizes.size() ? sizes[i] : std::nullopt;
    if (!size) {
      // A null messages pointer makes the count silent without changing its result.
      if (messages) messages->show(missingFileMessage(list.paths[i]));
      continue;
    }
    usage.allocated += blocksForSize(*size);
  }
  // Checked once after the loop, so this message follows those about missing files. 664 blocks
  // still fit; 665 bring the message.
  if (messages && usage.diskFull()) messages->show(kListDiskFullText);
  return usage;
}

// Covers -1 as well as an index past the end. Code that indexes with list.selected asks this
// first.
bool hasSelection(const FileList& list) { return list.selected >= 0 && list.selected < list.size(); }

}  // namespace

ListedSizes listedSizes(const FileList& list) {
  ListedSizes sizes;
  sizes.reserve(list.paths.size());
  for (const auto& path : list.paths) sizes.push_back(fileSize(path));
  return sizes;
}

DiskUsage checkExists(const FileList& list, MessagePort& messages) {
  // Asks the disk anew about every listed file at each call.
  return recount(list, listedSizes(list), &messages);
}

DiskUsage checkExists(const FileList& list, const ListedSizes& sizes, MessagePort& messages) {
  return recount(list, sizes, &messages);
}

DiskUsage countUsage(const FileList& list) { return recount(list, listedSizes(list), nullptr); }

SelectionFacts selectionFacts(const FileList& list) {
  SelectionFacts s;
  s.fileCount = list.size();
  if (list.empty()) return s;
  // Splitting needs a file in the list, not a selected one, so this is set before the selection is
  // tested.
  s.splitEnabled = true;
  if (!hasSelection(list)) return s;
  FactsResult r = readFacts(list.paths[static_cast<std::size_t>(list.selected)]);
  s.facts = r.facts;
  s.error = std::move(r.error);
  return s;
}

AddResult addFiles(FileList& list, const std::vector<std::string>& chosen, MessagePort& messages) {
  AddResult result;
  // Only the first name is tested for existence. A later missing file is still added, and the
  // recount reports it.
  if (chosen.empty() || chosen.front().empty() || !fileExists(chosen.front())) return result;
  for (const auto& path : chosen) {
    // The list grows during the outer loop, so a repeat within the chosen files is found too: a,
    // b, a on an empty list adds two and refuses the third.
    for (const auto& listed : list.paths) {
      if (listed == path) {
        messages.show(duplicateFileMessage(path));
        result.refusedPath = path;
        return result;
      }
    }
    // options may be shorter than paths. With three paths and one option entry it is padded to
    // three first, so the entry appended below gets the new path's index.
    list.options.resize(list.paths.size());
    list.paths.push_back(path);
    list.options.emplace_back();
    ++result.added;
    // Runs once per added file, so a missing file's message repeats with each further addition;
    // the last usage is the one returned.
    result.usage = checkExists(list, messages);
    list.selected = list.size() - 1;
  }
  return result;
}

void clearAll(FileList& list) {
  list.paths.clear();
  list.options.clear();
  list.selected = -1;
}

ListEdit deleteSelected(FileList& list, MessagePort& messages) {
  ListEdit edit;
  if (!hasSelection(list)) return edit;
  // Kept to choose the new selection by. Of three entries, deleting index 2 selects 1; deleting a
  // sole entry gives -1.
  const int k = list.selected;
  list.paths.erase(list.paths.begin() + k);
  // Erasing beyond the end of options is undefined, and an entry without stored options has
  // nothing to remove.
  if (static_cast<std::size_t>(k) < list.options.size()) list.options.erase(list.options.begin() + k);
  edit.changed = true;
  edit.usage = checkExists(list, messages);
  // The entry that moved into the place, else the new last one, else none.
  list.selected = k < list.size() ? k : k - 1;
  return edit;
}

ListEdit moveSelectedUp(FileList& list, MessagePort& messages) {
  ListEdit edit;
  // The first entry must be turned away here: k is unsigned, so k - 1 would wrap at 0.
  if (!hasSelection(list) || list.selected == 0) return edit;
  const auto k = static_cast<std::size_t>(list.selected);
  std::swap(list.paths[k - 1], list.paths[k]);
  // Gives both indexes an options entry before the swap, so that the file's label and new-track
  // mark move with it.
  list.options.resize(list.paths.size());
  std::swap(list.options[k - 1], list.options[k]);
  edit.changed = true;
  edit.usage = checkExists(list, messages);
  list.selected = static_cast<int>(k) - 1;
  return edit;
}

ListEdit moveSelectedDown(FileList& list, MessagePort& messages) {
  ListEdit edit;
  // The last entry has no k + 1 to swap with.
  if (!hasSelection(list) || list.selected == list.size() - 1) return edit;
  const auto k = static_cast<std::size_t>(list.selected);
  std::swap(list.paths[k], list.paths[k + 1]);
  list.options.resize(list.paths.size());
  std::swap(list.options[k], list.options[k + 1]);
  edit.changed = true;
  edit.usage = checkExists(list, messages);
  list.selected = static_cast<int>(k) + 1;
  return edit;
}

std::string listedText(const FileList& list, int i) {
  const FileOptions o = list.optionsOf(i);
  // name() throws for an index outside the list, whereas optionsOf() returns empty options.
  std::string text = list.name(i);
  if (o.label.empty() && !o.newTrack) return text;
  text += "  [" + o.label;
  if (o.newTrack) text += o.label.empty() ? "new track" : ", new track";
  return text + "]";
}

std::string fileLabelProblem(const FileList& list, int i, const std::string& label) {
  // Must precede the loop, where an empty label would match every other entry without one.
  if (label.empty()) return {};
  if (!isIncludeLabel(label)) return "The label \"" + label + "\" is no name an assembler takes (letters, digits, _).";
  for (int k = 0; k < list.size(); ++k) {
    // Skipping i lets an entry keep its own label. "Intro" is refused when another entry has
    // "INTRO".
    if (k != i && upperCaseAscii(list.optionsOf(k).label) == upperCaseAscii(label))
      return "The label \"" + label + "\" is that of " + list.name(k) + " already.";
  }
  return {};
}

}  // namespace pw
