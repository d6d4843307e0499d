// The main window's project work: confirmations before a delete and before a
// load over unsaved changes, and the status bar's line after what was written.
#include <QListWidget>

#include "ui/dialog_port.h"
#include "ui_fixture.h"

using pwtest::UiTest;

TEST_F(UiTest, TheStatusBarSaysWhatABuildWrote) {
  add({program("a.prg", 0x0801, 3 * 254), program("b.prg", 0x2000, 2 * 254 + 7)});
  c().noDirLoader->setChecked(true);
  port.saveAnswers.push_back(path("demo.d64"));
  mainWindow().onBuildDisk();
  const QString line = c().statusPanel0->text();
  EXPECT_TRUE(line.startsWith("Wrote " + path("demo.d64") + ":")) << line.toStdString();
  // 3 blocks and 3 blocks (two full ones and 7 bytes more).
  EXPECT_TRUE(line.contains("2 files, 6 blocks used, 658 free, interleave 10")) << line.toStdString();

  // A cancelled save writes nothing and says nothing was written.
  c().statusPanel0->clear();
  mainWindow().onBuildDisk();
  EXPECT_FALSE(c().statusPanel0->text().startsWith("Wrote"));

  // A save that fails names the failure instead.
  port.saveAnswers.push_back(path("no/such/folder/demo.d64"));
  mainWindow().onBuildDisk();
  EXPECT_TRUE(c().statusPanel0->text().startsWith("Nothing written")) << c().statusPanel0->text().toStdString();
  EXPECT_EQ(port.errors.size(), 1u);

  // The include text's save names its file.
  port.saveAnswers.push_back(path("demo.inc"));
  mainWindow().onSaveIncludeText();
  EXPECT_EQ(c().statusPanel0->text(), "Wrote the include text " + path("demo.inc"));
}

TEST_F(UiTest, DeletingAFileAsksFirstAndNoKeepsIt) {
  add({program("a.prg", 0x0801, 300), program("b.prg", 0x0900, 600)});
  c().nameList->setCurrentRow(0);
  port.confirmAnswers.push_back(false);
  mainWindow().onDeleteFile();
  ASSERT_EQ(port.questions.size(), 1u);
  EXPECT_TRUE(port.questions[0].contains("a.prg"));
  EXPECT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(mainWindow().fileList().size(), 2);
  EXPECT_EQ(c().loadAddress->text(), "$0801");  // the facts stay

  port.confirmAnswers.push_back(true);
  mainWindow().onDeleteFile();
  EXPECT_EQ(c().nameList->count(), 1);
  EXPECT_EQ(c().nameList->item(0)->text(), "b.prg");

  // Nothing selected: nothing to ask.
  c().nameList->setCurrentRow(-1);
  mainWindow().onDeleteFile();
  EXPECT_EQ(port.questions.size(), 2u);
  EXPECT_EQ(c().nameList->count(), 1);
}

TEST_F(UiTest, LoadingOverUnsavedChangesAsksFirst) {
  const QString a = program("a.prg", 0x0801, 300);
  const QString b = program("b.prg", 0x0900, 600);
  add({a});
  port.saveAnswers.push_back(path("one.C64LINK"));
  mainWindow().onSaveProject();
  EXPECT_FALSE(mainWindow().unsavedChanges());

  // Saved: a load asks nothing.
  port.openAnswers.push_back({path("one.C64LINK")});
  mainWindow().onLoadProject();
  EXPECT_TRUE(port.questions.empty());
  EXPECT_EQ(c().nameList->count(), 1);

  // Changed since (an added file, a move): No keeps the list and opens no dialog.
  add({b});
  mainWindow().onMoveUp();
  EXPECT_TRUE(mainWindow().unsavedChanges());
  const auto opened = port.openRequests.size();
  port.confirmAnswers.push_back(false);
  port.openAnswers.push_back({path("one.C64LINK")});
  mainWindow().onLoadProject();
  ASSERT_EQ(port.questions.size(), 1u);
  EXPECT_EQ(port.openRequests.size(), opened);
  EXPECT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().nameList->item(0)->text(), "b.prg");

  // Yes loads the project over them.
  port.confirmAnswers.push_back(true);
  mainWindow().onLoadProject();
  EXPECT_EQ(port.questions.size(), 2u);
  EXPECT_EQ(c().nameList->count(), 1);
  EXPECT_EQ(c().nameList->item(0)->text(), "a.prg");
  EXPECT_FALSE(mainWindow().unsavedChanges());
}
