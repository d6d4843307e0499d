// The main window: its initial state, hints, the list commands and their
// displays, shortcuts that only choose a setting, drops on the list.
#include <QAction>
#include <QEnterEvent>
#include <QMimeData>
#include <QStatusBar>
#include <QUrl>

#include "ui_fixture.h"
#include "ui/widgets.h"

using pwtest::UiTest;

TEST_F(UiTest, MainWindowStartsWithTheFormsCaptionSizeAndSettings) {
  EXPECT_EQ(mainWindow().windowTitle(), "PLATTERWRIGHT V1.2 (plus Deterministic Loader) by brym - press F1 for Help");
  EXPECT_EQ(mainWindow().minimumSize(), QSize(829, 452));  // the default size is the smallest; larger stretches
  EXPECT_EQ(mainWindow().size(), QSize(829, 452));               // the client area of the 845 x 490 form
  EXPECT_EQ(c().diskName->text(), "PLATTERWRIGHT");
  EXPECT_EQ(c().diskId->text(), "V1.2!");
  EXPECT_EQ(c().interleave->text(), "$0a");
  EXPECT_TRUE(c().dirEntries->isChecked());
  EXPECT_TRUE(c().startLastFile->isChecked());
  EXPECT_EQ(c().startTrack->value(), 1);
  EXPECT_EQ(c().startTrack->minimum(), 1);
  EXPECT_EQ(c().startTrack->maximum(), 35);
  EXPECT_EQ(c().startSector->value(), 0);
  EXPECT_EQ(c().startSector->maximum(), 21);
  EXPECT_EQ(c().fileCount->text(), "Files 0");
  EXPECT_EQ(c().lastBlockBytes->text(), "Last block bytes : 0");
  EXPECT_EQ(c().diskBlocks->text(), "664");
  EXPECT_EQ(c().freeBlocks->text(), "664");
  EXPECT_EQ(c().allocatedBlocks->text(), "0");
  EXPECT_EQ(c().allFilesGauge->value(), 0);
  EXPECT_EQ(c().fileGauge->value(), 0);
  EXPECT_FALSE(c().splitButton->isEnabled());
  mainWindow().show();
  EXPECT_FALSE(c().pathList->isVisible());
  EXPECT_FALSE(mainWindow().findChild<QWidget*>("SpeedButton8")->isVisible());
  EXPECT_FALSE(mainWindow().findChild<QWidget*>("SpeedButton14")->isVisible());
  EXPECT_TRUE(c().nameList->isVisible());
  EXPECT_EQ(c().nameList->geometry(), QRect(256, 56, 185, 368));
  EXPECT_EQ(c().statusBar->geometry(), QRect(0, 433, 829, 19));
}

TEST_F(UiTest, ActionsCarryTheirCaptionsHintsAndShortcuts) {
  struct Row {
    const char* name;
    const char* caption;
    const char* hint;
    QList<QKeySequence> keys;
  };
  const std::vector<Row> rows = {
      {"EXITAPP", "Exit - ESC", "", {QKeySequence(Qt::Key_Escape)}},
      {"addfile", "Add File", "Ctrl + A", {QKeySequence("Ctrl+A")}},
      {"DELFILE", "Delete File", "Delete", {QKeySequence(Qt::Key_Delete)}},
      {"movdown", "Move Down", "Ctrl + DOWN", {QKeySequence("Ctrl+Down")}},
      {"movup", "Move   Up  ", "Ctrl+ UP", {QKeySequence("Ctrl+Up")}},
      {"saveproj", "Save Project", "Ctrl + S", {QKeySequence("Ctrl+S")}},
      {"loadproj", "Load Project", "Ctrl + O", {QKeySequence("Ctrl+O")}},
      {"CREATED64", "Create D64", "Ctrl + D or F5", {QKeySequence("Ctrl+D"), QKeySequence(Qt::Key_F5)}},
      {"Savememo", "Save Tekst", "Ctrl + T", {QKeySequence("Ctrl+T")}},
      {"MAKEWITHOUT", "MAKEWITHOUT", "", {QKeySequence("Ctrl+W")}},
      {"MAKEV1", "MAKEV1", "", {QKeySequence("Ctrl+1")}},
      {"MAKEV2", "MAKEV2", "", {QKeySequence("Ctrl+2")}},
      {"clearall", "Clear All", "Ctrl + Delete", {QKeySequence("Ctrl+Del")}},
      {"SETFIRSTFILE", "SETFIRSTFILE", "", {QKeySequence("Ctrl+F")}},
      {"SETLASTFILE", "SETLASTFILE", "", {QKeySequence("Ctrl+L")}},
      {"HELP", "HELP", "", {QKeySequence(Qt::Key_F1)}},
      {"checkexists", "checkexists", "", {}},
  };
  for (const Row& r : rows) {
    QAction* a = mainWindow().action(r.name);
    ASSERT_NE(a, nullptr) << r.name;
    EXPECT_EQ(a->text(), r.caption) << r.name;
    EXPECT_EQ(a->statusTip(), r.hint) << r.name;
    EXPECT_EQ(a->shortcuts(), r.keys) << r.name;
    EXPECT_EQ(a->shortcutContext(), Qt::WindowShortcut) << r.name;
  }
  // Buttons bound to an action show its caption.
  EXPECT_EQ(mainWindow().findChild<QPushButton*>("button_addfile")->text(), "Add File");
}

TEST_F(UiTest, HintOfTheControlUnderTheMouseGoesToStatusPanelZero) {
  mainWindow().show();
  auto* addButton = mainWindow().findChild<QPushButton*>("button_addfile");
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(addButton, &enter);
  EXPECT_EQ(c().statusPanel0->text(), "Ctrl + A");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(addButton, &leave);
  EXPECT_EQ(c().statusPanel0->text(), "");
  QApplication::sendEvent(c().dirLoaderV1, &enter);
  EXPECT_EQ(c().statusPanel0->text(), "Ctrl + 1");
  // Only the registration button shows its hint as a tooltip as well.
  EXPECT_EQ(c().bindButton->toolTip(),
            "Merge D64 projects - to use it you must run Platterwright as administrator!");
  EXPECT_TRUE(addButton->toolTip().isEmpty());
  EXPECT_EQ(c().statusPanel0->width(), 200);
  EXPECT_EQ(c().statusPanel1->width(), 50);
}

TEST_F(UiTest, AddingFilesShowsTheFactsOfTheLastOne) {
  struct Case {
    unsigned load;
    int size;
    const char* bytes;
    const char* blocks;
    const char* loadText;
    const char* endText;
    const char* last;
  };
  const std::vector<Case> cases = {
      {0x0801, 100, "100", "1", "$0801", "$0863", "Last block bytes: 100"},
      {0x1000, 254, "254", "1", "$1000", "$10FC", "Last block bytes: 254"},
      {0x1000, 255, "255", "2", "$1000", "$10FD", "Last block bytes: 1"},
      {0x1000, 508, "508", "2", "$1000", "$11FA", "Last block bytes: 254"},
      {0xFFF0, 100, "100", "1", "$FFF0", "$10052", "Last block bytes: 100"},
      {0x00FF, 10, "10", "1", "$00FF", "$0107", "Last block bytes: 10"},
  };
  int n = 0;
  for (const Case& k : cases) {
    add({program(QString("f%1.prg").arg(n++).toStdString(), k.load, k.size)});
    EXPECT_EQ(c().fileBytes->text(), k.bytes);
    EXPECT_EQ(c().fileBlocks->text(), k.blocks);
    EXPECT_EQ(c().loadAddress->text(), k.loadText);
    EXPECT_EQ(c().endAddress->text(), k.endText);
    EXPECT_EQ(c().lastBlockBytes->text(), k.last);
    EXPECT_EQ(c().fileGauge->value(), QString(k.blocks).toInt());
    EXPECT_EQ(c().nameList->currentRow(), n - 1);
  }
  EXPECT_EQ(c().fileCount->text(), "Files 6");
  EXPECT_EQ(c().allocatedBlocks->text(), "8");
  EXPECT_EQ(c().freeBlocks->text(), "656");
  EXPECT_EQ(c().allFilesGauge->value(), 8 * 256);
  EXPECT_TRUE(c().splitButton->isEnabled());
  EXPECT_TRUE(port.messages.empty());
  ASSERT_FALSE(port.openRequests.empty());
  EXPECT_EQ(port.openRequests.front().filter,
            "C64 FILES (*.PRG;*.EXO*;*.BIN;*.BMPC64;*.DAT)|*.PRG;*.EXO*;*.BIN;*.BMPC64;*.DAT|ALL FILES (*.*)|*.*");
  EXPECT_TRUE(port.openRequests.front().multiSelect);
  EXPECT_EQ(c().nameList->item(0)->text(), "f0.prg");
  EXPECT_EQ(c().pathList->item(0)->text(), path("f0.prg"));
}

TEST_F(UiTest, ADuplicateInTheSelectionStopsTheRestWithItsMessage) {
  const QString a = program("a.prg", 0x0801, 300), b = program("b.prg", 0x0801, 300), d = program("d.prg", 0x0801, 300);
  add({b});
  add({a, b, d});
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], b + "\r\rfile is existing !!!\r\rNOT ADDED!!!");
  ASSERT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().nameList->item(1)->text(), "a.prg");
  // Paths differing only in letter case are different entries.
  add({program("B.prg", 0x0801, 300)});
  EXPECT_EQ(c().nameList->count(), 3);
}

TEST_F(UiTest, OneBlockOverTheDiskIsReportedAfterTheFiguresAreShownAndTheGaugeStaysFull) {
  // 664 blocks exactly: no message.
  add({program("big.prg", 0x0801, 663 * 254)});
  add({program("one.prg", 0x0801, 254)});
  EXPECT_EQ(c().freeBlocks->text(), "0");
  EXPECT_TRUE(port.messages.empty());
  add({program("more.prg", 0x0801, 10)});
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], "ERROR !!! DISK FULL...");
  EXPECT_EQ(c().freeBlocks->text(), "-1");
  EXPECT_EQ(c().allocatedBlocks->text(), "665");
  EXPECT_EQ(c().allFilesGauge->value(), c().allFilesGauge->maximum());
  EXPECT_EQ(c().allFilesGauge->maximum(), 169984);
}

TEST_F(UiTest, AMissingListedFileIsReportedByTheRecount) {
  const QString gone = program("gone.prg", 0x0801, 600);
  add({program("a.prg", 0x0801, 300), gone});
  std::filesystem::remove(gone.toStdString());
  mainWindow().checkFilesExist();
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], "FILE IS NOT EXISTS !!!\r\r" + gone);
  EXPECT_EQ(c().allocatedBlocks->text(), "2");
}

TEST_F(UiTest, DeletingMovesTheSelectionAsTheListShrinks) {
  add({program("a.prg", 0x0801, 300), program("b.prg", 0x0900, 600), program("c.prg", 0x0A00, 900)});
  // The last of several: the new last is selected.
  mainWindow().onDeleteFile();
  EXPECT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().nameList->currentRow(), 1);
  EXPECT_EQ(c().loadAddress->text(), "$0900");
  // Another one: the entry that moved into its place.
  c().nameList->setCurrentRow(0);
  mainWindow().onDeleteFile();
  EXPECT_EQ(c().nameList->count(), 1);
  EXPECT_EQ(c().nameList->currentRow(), 0);
  EXPECT_EQ(c().nameList->item(0)->text(), "b.prg");
  EXPECT_EQ(c().allocatedBlocks->text(), "3");
  // The only one: an empty list.
  mainWindow().onDeleteFile();
  EXPECT_EQ(c().nameList->count(), 0);
  EXPECT_EQ(c().nameList->currentRow(), -1);
  EXPECT_EQ(c().fileCount->text(), "Files 0");
  EXPECT_EQ(c().lastBlockBytes->text(), "Last block bytes : 0");
  EXPECT_EQ(c().endAddress->text(), "");
  EXPECT_FALSE(c().splitButton->isEnabled());
  EXPECT_EQ(c().freeBlocks->text(), "664");
  // Nothing selected: nothing happens.
  mainWindow().onDeleteFile();
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(UiTest, ShortcutsMoveTheSelectedFileAndKeepItSelected) {
  showActive();
  add({program("a.prg", 0x0801, 300), program("b.prg", 0x0900, 600), program("c.prg", 0x0A00, 900)});
  c().nameList->setFocus();
  key(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_EQ(c().nameList->item(1)->text(), "c.prg");
  EXPECT_EQ(c().nameList->currentRow(), 1);
  EXPECT_EQ(c().loadAddress->text(), "$0A00");
  EXPECT_EQ(c().pathList->item(1)->text(), path("c.prg"));
  key(Qt::Key_Up, Qt::ControlModifier);
  key(Qt::Key_Up, Qt::ControlModifier);  // already first: nothing changes
  EXPECT_EQ(c().nameList->item(0)->text(), "c.prg");
  EXPECT_EQ(c().nameList->currentRow(), 0);
  c().nameList->setCurrentRow(2);
  key(Qt::Key_Down, Qt::ControlModifier);  // already last
  EXPECT_EQ(c().nameList->item(2)->text(), "b.prg");
  c().nameList->setCurrentRow(1);
  key(Qt::Key_Down, Qt::ControlModifier);
  EXPECT_EQ(c().nameList->item(2)->text(), "a.prg");
  EXPECT_EQ(c().nameList->currentRow(), 2);
  key(Qt::Key_Delete);
  EXPECT_EQ(c().nameList->count(), 2);
}

TEST_F(UiTest, CtrlFAndCtrlLOnlyChooseTheStartFile) {
  showActive();
  add({program("a.prg", 0x0801, 300)});
  key(Qt::Key_F, Qt::ControlModifier);
  EXPECT_TRUE(c().startFirstFile->isChecked());
  key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(c().startLastFile->isChecked());
  EXPECT_TRUE(port.saveRequests.empty());  // no build, so no save dialog
  EXPECT_FALSE(mainWindow().lastBuild().has_value());
  EXPECT_TRUE(c().includeArea->toPlainText().isEmpty());
}

TEST_F(UiTest, ClearAllKeepsTheSettingsAndEmptiesTheRest) {
  add({program("a.prg", 0x0801, 3000)});
  c().includeArea->setPlainText("some text");
  c().diskName->setText("MY DISK");
  c().dirLoaderV2->setChecked(true);
  mainWindow().onClearAll();
  EXPECT_EQ(c().nameList->count(), 0);
  EXPECT_EQ(c().pathList->count(), 0);
  EXPECT_TRUE(c().includeArea->toPlainText().isEmpty());
  EXPECT_EQ(c().fileCount->text(), "Files 0");
  EXPECT_EQ(c().fileBytes->text(), "");
  EXPECT_EQ(c().allFilesGauge->value(), 0);
  EXPECT_EQ(c().fileGauge->value(), 0);
  EXPECT_EQ(c().freeBlocks->text(), "664");
  EXPECT_EQ(c().diskName->text(), "MY DISK");
  EXPECT_TRUE(c().dirLoaderV2->isChecked());
}

TEST_F(UiTest, FilesDroppedOnTheListAreAddedLikeChosenOnes) {
  mainWindow().show();
  const QString a = program("a.prg", 0x0801, 300), b = program("b.prg", 0x2000, 1000);
  auto drop = [this](const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& f : files) urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    QWidget* target = c().nameList->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent dropEvent(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropEvent);
  };
  drop({a, b});
  ASSERT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().pathList->item(1)->text(), b);
  EXPECT_EQ(c().loadAddress->text(), "$2000");
  drop({a});
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], a + "\r\rfile is existing !!!\r\rNOT ADDED!!!");
  EXPECT_EQ(c().nameList->count(), 2);
}

TEST(UiGauge, PositionsOutsideTheRangeAreClamped) {
  pw::ui::Gauge g(nullptr);
  g.setRange(0, 664);
  pw::ui::setGaugePosition(&g, 700);
  EXPECT_EQ(g.value(), 664);
  pw::ui::setGaugePosition(&g, -5);
  EXPECT_EQ(g.value(), 0);
}

TEST(UiTypingLimit, TypingStopsAtTheLimitButProgramTextsStayWhole) {
  pw::ui::TypingLimitEdit e(5, nullptr);
  e.setText("ABCD");
  e.setCursorPosition(4);
  QTest::keyClicks(&e, "EFG");
  EXPECT_EQ(e.text(), "ABCDE");
  e.setText("LONGER THAN FIVE");
  EXPECT_EQ(e.text(), "LONGER THAN FIVE");
  e.setCursorPosition(16);
  QTest::keyClick(&e, Qt::Key_Backspace);
  EXPECT_EQ(e.text(), "LONGER THAN FIV");
}

TEST_F(UiTest, AnEmptyFileCountsNothingAndSelectingItReportsTheReadError) {
  add({program("a.prg", 0x0801, 300)});
  add({program("empty.prg", 0x0801, 0)});
  EXPECT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().allocatedBlocks->text(), "2");
  ASSERT_EQ(port.errors.size(), 1u);
  EXPECT_FALSE(port.errors[0].isEmpty());
  // The facts of the file shown before stay.
  EXPECT_EQ(c().fileBytes->text(), "300");
}

TEST_F(UiTest, CtrlAOpensTheAddDialogWhileTheListHasTheFocus) {
  showActive();
  c().nameList->setFocus();
  key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(port.openRequests.size(), 1u);
  EXPECT_TRUE(port.openRequests[0].multiSelect);
}

TEST_F(UiTest, EditingKeysStayWithAFocusedTextField) {
  showActive();
  // Keys go to the focused control, as the keyboard sends them.
  add({program("a.prg", 0x0801, 300)});
  c().diskName->setFocus();
  c().diskName->setCursorPosition(0);
  QTest::keyClick(c().diskName, Qt::Key_Delete);  // deletes a letter, not the listed file
  EXPECT_EQ(c().diskName->text(), "LATTERWRIGHT");
  EXPECT_EQ(c().nameList->count(), 1);
  QTest::keyClick(c().diskName, Qt::Key_A, Qt::ControlModifier);  // selects the field's text
  EXPECT_TRUE(port.openRequests.size() == 1u);  // only the add above
  EXPECT_EQ(c().diskName->selectedText(), "LATTERWRIGHT");
  QTest::keyClick(c().diskName, Qt::Key_D, Qt::ControlModifier);  // not an editing key: the build runs
  EXPECT_EQ(port.saveRequests.size(), 1u);
}

namespace {
// Answers like the scripted port and notes what the list showed when each box appeared.
class WatchingPort final : public pw::ui::DialogPort {
 public:
  void message(QWidget*, const QString& text) override {
    messages.push_back(text);
    names.push_back(listedNames());
    allocated.push_back(mainWindow != nullptr ? mainWindow->controls().allocatedBlocks->text() : QString());
  }
  void error(QWidget*, const QString& text) override { errors.push_back(text); }
  QStringList openFiles(QWidget*, const pw::ui::FileDialogRequest&) override {
    if (openAnswers.empty()) return {};
    QStringList a = openAnswers.front();
    openAnswers.pop_front();
    return a;
  }
  QString saveFile(QWidget*, const pw::ui::FileDialogRequest&) override { return {}; }
  bool confirm(QWidget*, const QString&) override { return true; }

  QString listedNames() const {
    QStringList shown;
    if (mainWindow != nullptr) {
      const QListWidget* list = mainWindow->controls().nameList;
      for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    }
    return shown.join(',');
  }

  pw::ui::MainWindow* mainWindow = nullptr;
  std::deque<QStringList> openAnswers;
  std::vector<QString> messages, names, allocated, errors;
};
}  // namespace

TEST_F(UiTest, RecountMessagesAppearOverTheChangedListAndTheFullDiskOverItsFigures) {
  WatchingPort watch;
  auto own = pw::ui::createWindows(watch);
  pw::ui::MainWindow& f = *own->mainWindow;
  watch.mainWindow = &f;
  auto addVia = [&](const QStringList& files) {
    watch.openAnswers.push_back(files);
    f.onAddFile();
  };
  const QString gone = program("gone.prg", 0x0801, 300);
  addVia({gone});
  std::filesystem::remove(gone.toStdString());
  watch.messages.clear();
  watch.names.clear();

  // Adding: the missing file is reported with the new file already listed.
  addVia({program("a.prg", 0x0801, 300)});
  ASSERT_EQ(watch.messages.size(), 1u);
  EXPECT_EQ(watch.messages[0], "FILE IS NOT EXISTS !!!\r\r" + gone);
  EXPECT_EQ(watch.names[0], "gone.prg,a.prg");
  // Moving: the list already shows the new order.
  addVia({program("b.prg", 0x0801, 300)});
  f.onMoveUp();
  EXPECT_EQ(watch.names.back(), "gone.prg,b.prg,a.prg");
  f.onMoveDown();
  EXPECT_EQ(watch.names.back(), "gone.prg,a.prg,b.prg");
  // Deleting: the entry is gone from the list when the recount reports.
  f.onDeleteFile();
  EXPECT_EQ(watch.names.back(), "gone.prg,a.prg");
  // Loading a project: its second report comes over the whole list.
  std::ofstream(dir / "p.C64LINK", std::ios::binary) << gone.toStdString() << "\r\n" << path("a.prg").toStdString() << "\r\n";
  f.setProjectPath(path("p.C64LINK"));
  watch.messages.clear();
  watch.names.clear();
  f.loadProjectFromPath();
  ASSERT_EQ(watch.messages.size(), 2u);
  EXPECT_EQ(watch.messages[1], "FILE IS NOT EXISTS !!!\r\r" + gone);
  EXPECT_EQ(watch.names[1], "gone.prg,a.prg");

  // A file that fills the disk, then a duplicate: the full disk is reported first,
  // over its figures, then the duplicate that ends the command.
  f.onClearAll();
  watch.messages.clear();
  watch.allocated.clear();
  const QString big = program("big.prg", 0x0801, 665 * 254);
  addVia({big, big});
  ASSERT_EQ(watch.messages.size(), 2u);
  EXPECT_EQ(watch.messages[0], "ERROR !!! DISK FULL...");
  EXPECT_EQ(watch.allocated[0], "665");
  EXPECT_EQ(watch.messages[1], big + "\r\rfile is existing !!!\r\rNOT ADDED!!!");
}
