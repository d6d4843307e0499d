// The help window, the disk map, the real dialogs and the screenshot renders.
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "ui/render.h"
#include "ui_fixture.h"

using pwtest::UiTest;

TEST_F(UiTest, HelpOpensOnF1ShowsTheFiveSectionsAndHidesOnEscape) {
  showActive();
  key(Qt::Key_F1);
  pw::ui::HelpWindow* help = windows->help;
  ASSERT_TRUE(help->isVisible());
  EXPECT_TRUE(help->isModal());
  EXPECT_EQ(help->windowTitle(), "HELP FOR PLATTERWRIGHT AND DETERMINISTIC LOADER");
  // 950 x 643 with a Windows frame, counted like the main window's 845 x 490 (client 829 x 452).
  EXPECT_EQ(help->size(), QSize(934, 605));
  EXPECT_EQ(help->minimumWidth(), 934);
  EXPECT_EQ(help->maximumWidth(), 934);
  EXPECT_EQ(help->minimumHeight(), 442);
  QPlainTextEdit* memo = help->textView();
  EXPECT_TRUE(memo->isReadOnly());
  EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  const QString text = memo->toPlainText();
  int at = 0;
  for (const char* heading : {"1. WHAT IS NEW", "2. IMPORTANT INFORMATION", "3. ADVANCED INFORMATION",
                              "4. HOW TO USE THE LOADER", "5. QUESTIONS"}) {
    const int next = text.indexOf(heading);
    EXPECT_GT(next, at) << heading;
    at = next;
  }
  for (const char* option : {"-INTERLEAVE", "-SILENT", "-L0", "-L1", "-L2", "-DIRENT", "-FF", "-LF", "-INC",
                             "-DISKNAME", "-DISKID", "-D64"})
    EXPECT_TRUE(text.contains(option)) << option;
  for (const char* fact : {"PROC2+12", "PROC2+6", "Add +1 for exomizer", "$BA", "offset 200"})
    EXPECT_TRUE(text.contains(fact)) << fact;
  QApplication::setActiveWindow(help);
  QTest::keyClick(help, Qt::Key_Escape);
  EXPECT_FALSE(help->isVisible());
}

TEST_F(UiTest, TheDiskMapShowsWhichFileHoldsEachSector) {
  add({program("a.prg", 0x0801, 3 * 254), program("b.prg", 0x2000, 3 * 254)});
  c().noDirLoader->setChecked(true);
  mainWindow().onBuildDisk();
  c().diskMapButton->click();
  pw::ui::DiskMapWindow* map = windows->diskMap;
  EXPECT_TRUE(map->isVisible());
  const pw::ui::DiskMapModel& m = map->model();
  // Interleave 10: a takes 1/0, 1/10, 1/20; b takes 1/9, 1/19, 1/8.
  EXPECT_EQ(m.sectors[1][0].file, 0);
  EXPECT_EQ(m.sectors[1][20].block, 3);
  EXPECT_EQ(m.sectors[1][9].file, 1);
  EXPECT_EQ(m.sectors[1][8].block, 3);
  EXPECT_EQ(m.sectors[1][1].file, -1);
  EXPECT_EQ(m.usedBlocks, 6);
  EXPECT_EQ(m.describe(1, 19), "b.prg - block 2 of 3 - track 1, sector 19");
  EXPECT_TRUE(m.describe(18, 0).startsWith("track 18, sector 0: directory track"));
  EXPECT_EQ(m.describe(2, 0), "track 2, sector 0: free");

  pw::ui::DiskMapView* view = map->view();
  const QPoint at = view->cellRect(1, 10).center();
  QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(map->hoverText(), "a.prg - block 2 of 3 - track 1, sector 10");
  EXPECT_FALSE(view->sectorAt(view->cellRect(31, 16).center() + QPoint(0, 20)).has_value());  // 17 sectors on 31

  // A rebuild replaces the map.
  mainWindow().onDeleteFile();
  mainWindow().onBuildDisk();
  EXPECT_EQ(map->model().usedBlocks, 3);
}

TEST(UiRealDialogs, AModalMessageBoxIsClosedByItsOkButton) {
  pw::ui::QtDialogPort port;
  QString shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    ASSERT_EQ(box->buttons().size(), 1);
    box->buttons().first()->click();
  });
  port.message(nullptr, "FILE IS NOT EXISTS !!!\r\r/tmp/x.prg");
  EXPECT_EQ(shown, "FILE IS NOT EXISTS !!!\n\n/tmp/x.prg");
}

TEST(UiRealDialogs, TheSaveDialogGetsTheFiltersSuffixAndProposedName) {
  pw::ui::QtDialogPort port;
  pw::ui::FileDialogRequest r;
  r.filter = "DISK C64 FILES (*.D64)|*.d64";
  r.defaultSuffix = "*.D64";
  r.fileName = "file01.prg";
  QStringList filters;
  QString suffix;
  bool confirms = false;
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    filters = d->nameFilters();
    suffix = d->defaultSuffix();
    confirms = !d->testOption(QFileDialog::DontConfirmOverwrite);
    d->reject();
  });
  EXPECT_TRUE(port.saveFile(nullptr, r).isEmpty());
  EXPECT_EQ(filters, QStringList{"DISK C64 FILES (*.d64)"});
  EXPECT_EQ(suffix, "D64");
  EXPECT_TRUE(confirms);
}

TEST(UiRealDialogs, DeclaredFiltersBecomeQtFilters) {
  EXPECT_EQ(pw::ui::qtFilters("C64 FILES (*.PRG;*.EXO*;*.BIN)|*.PRG;*.EXO*;*.BIN|ALL FILES (*.*)|*.*"),
            (QStringList{"C64 FILES (*.PRG *.EXO* *.BIN)", "ALL FILES (*)"}));
}

TEST(UiRender, EveryWindowIsWrittenAsAPng) {
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  EXPECT_EQ(pw::ui::renderScreenshots(out.path()), 0);
  for (const char* name :
       {"main_window.png", "splitter_window.png", "help_window.png", "additional_functions_window.png",
        "command_line_window.png", "disk_map.png"}) {
    const QImage image(QDir(out.path()).filePath(name));
    EXPECT_FALSE(image.isNull()) << name;
    EXPECT_GT(image.width(), 300) << name;
  }
}
