/*
 * Checks the operations on a list of program files meant for a disk: adding, deleting, moving,
 * clearing and counting the blocks they take. The tests mostly write real files into a TestFolder,
 * put their paths into a FileList, run an operation and compare the list, the selected index and
 * the block count. Texts for the user are collected in a RecordingMessages, so that their number
 * and wording can be compared. Adding and editing recount the blocks, which is why missing files
 * are also reported there.
 */
#include <gtest/gtest.h>

#include "project/file_list_ops.h"
#include "test_folder.h"

namespace pw {
namespace {

using test::TestFolder;

TEST(FileListUsage, TakenSizesGiveTheSameRecountAndMessages) {
  TestFolder dir;
  FileList list;
  // 600 and 70 blocks make 670, more than the 664 a disk holds. The other entries are three ways
  // of having no size: a missing file, an empty path and a folder.
  list.paths = {dir.program("a.prg", 254 * 600), dir.path("gone.prg"), dir.program("b.prg", 254 * 70), "",
                dir.dir().string()};
  RecordingMessages direct;
  RecordingMessages taken;
  const ListedSizes sizes = listedSizes(list);
  ASSERT_EQ(sizes.size(), list.paths.size());
  EXPECT_EQ(sizes[0], 254 * 600);
  EXPECT_FALSE(sizes[1]);
  EXPECT_FALSE(sizes[3]);
  EXPECT_FALSE(sizes[4]);
  const DiskUsage a = checkExists(list, direct);
  // This form takes the sizes measured above; it must come to the same count and the same messages
  // as the form without them.
  const DiskUsage b = checkExists(list, sizes, taken);
  EXPECT_EQ(a.allocated, 670);
  EXPECT_EQ(b.allocated, a.allocated);
  EXPECT_EQ(taken.messages, direct.messages);
  ASSERT_EQ(direct.messages.size(), 4u);  // three missing, then the full disk
  EXPECT_EQ(direct.messages.back(), kListDiskFullText);
}

TEST(FileListFacts, SelectionOfEmptyListMissingFileAndNoSelection) {
  TestFolder dir;
  FileList list;
  SelectionFacts s = selectionFacts(list);
  EXPECT_EQ(s.fileCount, 0);
  EXPECT_FALSE(s.splitEnabled);
  EXPECT_FALSE(s.facts);

  list.paths = {dir.program("a.prg", 300, 0x1000), dir.path("missing.prg")};
  list.selected = 1;  // keeps what was shown: no facts, no error
  s = selectionFacts(list);
  EXPECT_EQ(s.fileCount, 2);
  EXPECT_TRUE(s.splitEnabled);
  EXPECT_FALSE(s.facts);
  EXPECT_FALSE(s.error);

  list.selected = -1;
  EXPECT_FALSE(selectionFacts(list).facts);

  list.selected = 0;
  s = selectionFacts(list);
  ASSERT_TRUE(s.facts);
  EXPECT_EQ(s.facts->bytes, 300);
  EXPECT_EQ(s.facts->loadAddress, 0x1000u);
}

TEST(FileListAdd, DuplicateStopsTheRestOfTheSelection) {
  TestFolder dir;
  const auto a = dir.program("a.prg", 10);
  const auto b = dir.program("b.prg", 10);
  const auto c = dir.program("c.prg", 10);
  FileList list;
  list.paths = {b};
  RecordingMessages messages;
  // a goes in behind b, giving {b, a}; b is then a duplicate and ends the adding, so c is never
  // tried. The selection is left on a, at index 1.
  const AddResult r = addFiles(list, {a, b, c}, messages);
  EXPECT_EQ(r.added, 1);
  ASSERT_TRUE(r.refusedPath);
  EXPECT_EQ(*r.refusedPath, b);
  EXPECT_EQ(list.paths, (std::vector<std::string>{b, a}));
  EXPECT_EQ(list.selected, 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], b + "\r\rfile is existing !!!\r\rNOT ADDED!!!");
}

TEST(FileListAdd, PathsDifferingOnlyInCaseAreDifferentEntries) {
  TestFolder dir;
  const auto lower = dir.program("intro.prg", 10);
  // On a file system that ignores case this overwrites the first file, but the entries still
  // differ because the paths are compared as text.
  const auto upper = dir.program("INTRO.PRG", 10);
  FileList list;
  RecordingMessages messages;
  (void)addFiles(list, {lower}, messages);
  const AddResult r = addFiles(list, {upper}, messages);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(list.size(), 2);
  EXPECT_TRUE(messages.messages.empty());
}

TEST(FileListAdd, MissingFirstChoiceAddsNothingSilently) {
  TestFolder dir;
  FileList list;
  RecordingMessages messages;
  // A missing first path ends the whole call, so x.prg is not added although it exists. The empty
  // path below is treated in the same way.
  const AddResult r = addFiles(list, {dir.path("nothing.prg"), dir.program("x.prg", 5)}, messages);
  EXPECT_EQ(r.added, 0);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(addFiles(list, {""}, messages).added, 0);
}

TEST(FileListAdd, MissingLaterChoiceIsAddedAndReportedAtEachRecount) {
  TestFolder dir;
  const auto present = dir.program("x.prg", 5);
  const auto gone = dir.path("gone.prg");
  const auto another = dir.program("y.prg", 5);
  FileList list;
  RecordingMessages messages;
  const AddResult r = addFiles(list, {present, gone, another}, messages);
  EXPECT_EQ(r.added, 3);
  EXPECT_EQ(list.selected, 2);
  // Recounted after the second and the third file: the missing one is named twice.
  ASSERT_EQ(messages.messages.size(), 2u);
  EXPECT_EQ(messages.messages[0], "FILE IS NOT EXISTS !!!\r\r" + gone);
  EXPECT_EQ(messages.messages[1], messages.messages[0]);
  ASSERT_TRUE(r.usage);
  EXPECT_EQ(r.usage->allocated, 2);
}

TEST(FileListUsage, ExactlyFullDiskFitsAndOneBlockMoreIsReported) {
  TestFolder dir;
  FileList list;
  // 664 blocks of 254 data bytes fill the disk exactly. A further file of a single byte still
  // takes a whole block, so the count goes to 665 and the free blocks to -1.
  list.paths = {dir.program("big.prg", 664LL * 254)};
  RecordingMessages messages;
  DiskUsage u = checkExists(list, messages);
  EXPECT_EQ(u.allocated, 664);
  EXPECT_EQ(u.freeBlocks(), 0);
  EXPECT_TRUE(messages.messages.empty());

  list.paths.push_back(dir.program("one.prg", 1));
  u = checkExists(list, messages);
  EXPECT_EQ(u.allocated, 665);
  EXPECT_EQ(u.freeBlocks(), -1);
  // The gauge counts 256 bytes a block, unlike the 254 that a block holds of a file.
  EXPECT_EQ(u.gaugeAll(), 665 * 256);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], "ERROR !!! DISK FULL...");
  EXPECT_EQ(list.size(), 2);  // nothing refused
}

TEST(FileListUsage, EmptyAndMissingFilesCountNoBlocks) {
  TestFolder dir;
  FileList list;
  // 509 bytes are two full blocks of 254 and one byte over, hence 3; the empty and the missing
  // file add 0.
  list.paths = {dir.program("empty.prg", 0), dir.path("gone.prg"), dir.program("three.prg", 509)};
  EXPECT_EQ(countUsage(list).allocated, 3);
}

TEST(FileListClear, EmptiesListAndSelection) {
  FileList list;
  list.paths = {"a", "b"};
  list.selected = 1;
  clearAll(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.selected, -1);
}

struct EditCase {
  const char* name;
  int size;
  int selected;
  int op;  // 0 delete, 1 up, 2 down
  std::vector<int> order;  // original indices after the edit
  int newSelected;
  bool changed;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EditCase; without it a failing case is printed as raw bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FileListEdit : public ::testing::TestWithParam<EditCase> {};

TEST_P(FileListEdit, ReordersAndSelects) {
  const EditCase& c = GetParam();
  TestFolder dir;
  FileList list;
  for (int i = 0; i < c.size; ++i) {
    std::string name = std::to_string(i);
    name += ".prg";
    list.paths.push_back(dir.program(name, 10));
  }
  // Copied before the edit, because the expected order is given in indices of the list as it was.
  const auto original = list.paths;
  list.selected = c.selected;
  RecordingMessages messages;
  ListEdit e = c.op == 0 ? deleteSelected(list, messages)
               : c.op == 1 ? moveSelectedUp(list, messages)
                           : moveSelectedDown(list, messages);
  EXPECT_EQ(e.changed, c.changed);
  // A usage comes back exactly when something changed; an edit that does nothing leaves it empty.
  EXPECT_EQ(e.usage.has_value(), c.changed);
  std::vector<std::string> expected;
  for (int i : c.order) expected.push_back(original[static_cast<std::size_t>(i)]);
  EXPECT_EQ(list.paths, expected);
  EXPECT_EQ(list.selected, c.newSelected);
}

// After a delete the index stays and so points at the next file, unless the last one went:
// deleting 2 of {0, 1, 2} selects 1, and deleting the sole file gives -1. A move takes the
// selection along with the file. The names become parts of test names, so they must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, FileListEdit,
    ::testing::Values(EditCase{"DeleteOnly", 1, 0, 0, {}, -1, true},
                      EditCase{"DeleteLastOfSeveral", 3, 2, 0, {0, 1}, 1, true},
                      EditCase{"DeleteMiddle", 3, 1, 0, {0, 2}, 1, true},
                      EditCase{"DeleteFirst", 3, 0, 0, {1, 2}, 0, true},
                      EditCase{"DeleteWithoutSelection", 3, -1, 0, {0, 1, 2}, -1, false},
                      EditCase{"UpFromFirst", 3, 0, 1, {0, 1, 2}, 0, false},
                      EditCase{"UpFromLast", 3, 2, 1, {0, 2, 1}, 1, true},
                      EditCase{"UpWithoutSelection", 3, -1, 1, {0, 1, 2}, -1, false},
                      EditCase{"DownFromLast", 3, 2, 2, {0, 1, 2}, 2, false},
                      EditCase{"DownFromFirst", 3, 0, 2, {1, 0, 2}, 1, true},
                      EditCase{"DownWithoutSelection", 2, -1, 2, {0, 1}, -1, false}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(FileListEditMessages, DeleteRecountsAndReportsMissingFiles) {
  TestFolder dir;
  FileList list;
  list.paths = {dir.program("a.prg", 10), dir.path("gone.prg"), dir.program("b.prg", 600)};
  list.selected = 0;
  RecordingMessages messages;
  // b.prg remains with 600 bytes; two blocks hold 508, so it takes 3. The recount also meets
  // gone.prg and reports it once.
  const ListEdit e = deleteSelected(list, messages);
  ASSERT_TRUE(e.usage);
  EXPECT_EQ(e.usage->allocated, 3);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0], missingFileMessage(dir.path("gone.prg")));
}

}  // namespace
}  // namespace pw
