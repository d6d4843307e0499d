// The main window's project work: project files opened, edited and saved
// with their labels, the panes stretching with the window, confirmations before a delete and before a
// load over unsaved changes, and the status bar's line after what was written.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QLineEdit>
#include <QListWidget>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <set>
#include <fstream>

#include "project/project_toml.h"
#include "ui/command_line_window.h"
#include "ui/dialog_port.h"
#include "ui_fixture.h"

using pwtest::readBytes;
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

namespace {

// What a re-read project file holds of one side: each file's name, label and placement.
std::vector<std::string> sideEntries(const pw::DiskPlan& side) {
  std::vector<std::string> out;
  for (const auto& f : side.files)
    out.push_back(f.indicator ? "indicator:" + std::string(f.bytes.begin() + 2, f.bytes.end() - 1)
                              : std::filesystem::path(f.path).filename().string() + "|" + f.label +
                                    (f.newTrack ? "|new" : ""));
  return out;
}

}  // namespace

// A project file opened in the window: the first side's files with their
// labels in the list, the settings in the fields; edited and saved, it keeps
// the other side and the outputs, and the build takes the labels.
TEST_F(UiTest, AProjectFileIsOpenedEditedAndSavedWithItsLabels) {
  std::filesystem::create_directories(dir / "parts");
  program("parts/boot.prg", 0x0801, 2 * 254);
  program("parts/intro.prg", 0x2000, 3 * 254);
  program("parts/outro.prg", 0x4000, 254);
  std::ofstream(dir / "demo.pwproj") << R"(mode = "none"
start = "first"
interleave = 4
disk_name = "my demo"
disk_id = "ab"
include_syntax = "acme"
[[side]]
d64 = "out/side1.d64"
inc = "out/side1.inc"
dir_art = ["{$A0}  MY DEMO  {$A0}"]
[[side.file]]
path = "parts/boot.prg"
label = "BOOT"
[[side.file]]
path = "parts/intro.prg"
new_track = true
[[side]]
d64 = "out/side2.d64"
indicator = "FLIP ME"
[[side.file]]
path = "parts/outro.prg"
label = "OUTRO"
)";
  port.openAnswers.push_back({path("demo.pwproj")});
  mainWindow().onLoadProject();
  ASSERT_TRUE(port.errors.empty()) << port.errors.front().toStdString();
  ASSERT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().nameList->item(0)->text(), "boot.prg  [BOOT]");
  EXPECT_EQ(c().nameList->item(1)->text(), "intro.prg  [new track]");
  EXPECT_EQ(c().nameList->currentRow(), 0);
  EXPECT_EQ(c().fileLabel->text(), "BOOT");
  EXPECT_FALSE(c().newTrack->isChecked());
  EXPECT_TRUE(c().noDirLoader->isChecked());
  EXPECT_TRUE(c().startFirstFile->isChecked());
  EXPECT_EQ(c().interleave->text(), "$04");
  EXPECT_EQ(c().diskName->text(), "MY DEMO");
  EXPECT_EQ(mainWindow().projectSides().size(), 2u);
  EXPECT_FALSE(mainWindow().unsavedChanges());
  // The settings are the project file's too: a change is one to save, writing it back is none.
  struct SettingCase {
    QLineEdit* field;
    const char* changed;
    const char* same;
  };
  for (const SettingCase& k : {SettingCase{c().interleave, "$05", "4"}, SettingCase{c().diskName, "OTHER", "my demo"},
                               SettingCase{c().diskId, "XY", "ab"}}) {
    const QString was = k.field->text();
    k.field->setText(k.changed);
    EXPECT_TRUE(mainWindow().unsavedChanges()) << k.changed;
    k.field->setText(k.same);
    EXPECT_FALSE(mainWindow().unsavedChanges()) << k.same;
    k.field->setText(was);
  }
  c().dirEntries->setChecked(true);
  EXPECT_TRUE(mainWindow().unsavedChanges());
  c().noDirLoader->setChecked(true);
  EXPECT_FALSE(mainWindow().unsavedChanges());

  // Label the second file, move it up and take the first one's new-track start away.
  c().nameList->setCurrentRow(1);
  EXPECT_TRUE(c().newTrack->isChecked());
  QTest::keyClicks(c().fileLabel, "INTRO");
  EXPECT_EQ(c().nameList->item(1)->text(), "intro.prg  [new track]");  // set by Enter
  QTest::keyClick(c().fileLabel, Qt::Key_Return);
  EXPECT_EQ(c().nameList->item(1)->text(), "intro.prg  [INTRO, new track]");
  EXPECT_TRUE(mainWindow().unsavedChanges());
  mainWindow().onMoveUp();
  EXPECT_EQ(c().nameList->item(0)->text(), "intro.prg  [INTRO, new track]");
  c().newTrack->setChecked(false);
  EXPECT_EQ(c().nameList->item(0)->text(), "intro.prg  [INTRO]");
  c().interleave->setText("$07");

  // Built from the window, the include text carries the labels.
  port.saveAnswers.push_back(path("window.d64"));
  mainWindow().onBuildDisk();
  EXPECT_TRUE(c().includeArea->toPlainText().contains("STARTTRCK_INTRO")) << c().includeArea->toPlainText().toStdString();
  EXPECT_TRUE(c().includeArea->toPlainText().contains("STARTTRCK_BOOT"));
  // ... and the directory the project's art.
  const auto image = readBytes(dir / "window.d64");
  const std::vector<unsigned char> artLine = {0xA0, ' ', ' ', 'M', 'Y', ' ', 'D', 'E', 'M', 'O', ' ', ' ', 0xA0};
  EXPECT_NE(std::search(image.begin(), image.end(), artLine.begin(), artLine.end()), image.end());

  // Saved in another folder: paths stay those of the files, the second side as it was.
  std::filesystem::create_directories(dir / "elsewhere");
  port.saveAnswers.push_back(path("elsewhere/copy.pwproj"));
  mainWindow().onSaveProject();
  ASSERT_TRUE(port.errors.empty()) << port.errors.front().toStdString();
  EXPECT_EQ(port.saveRequests.back().filterIndex, 2);
  EXPECT_FALSE(mainWindow().unsavedChanges());
  const pw::TomlProject again = pw::readTomlProject((dir / "elsewhere" / "copy.pwproj").string());
  ASSERT_EQ(again.error, "");
  ASSERT_EQ(again.sides.size(), 2u);
  EXPECT_EQ(sideEntries(again.sides[0]), (std::vector<std::string>{"intro.prg|INTRO", "boot.prg|BOOT"}));
  EXPECT_EQ(sideEntries(again.sides[1]), (std::vector<std::string>{"outro.prg|OUTRO", "indicator:FLIP ME"}));
  EXPECT_EQ(again.sides[0].interleave.value(), 7);
  EXPECT_EQ(again.sides[1].interleave.value(), 7);  // one setting for the set
  EXPECT_EQ(again.sides[0].start.mode, pw::StartLinkMode::FirstFile);
  EXPECT_EQ(again.sides[0].outputs.includeSyntax, pw::IncludeSyntax::Acme);
  EXPECT_EQ(std::filesystem::path(again.sides[0].outputs.d64Name), (dir / "out" / "side1.d64").lexically_normal());
  EXPECT_EQ(std::filesystem::path(again.sides[1].outputs.d64Name), (dir / "out" / "side2.d64").lexically_normal());
  ASSERT_EQ(again.sides[0].dirArtAbove.size(), 1u);
  EXPECT_EQ(again.sides[0].dirArtAbove[0].front(), 0xA0);
  EXPECT_EQ(again.sides[0].dirArtAbove[0].size(), 13u);
  // The written file names the parts relative to itself.
  const auto text = readBytes(dir / "elsewhere" / "copy.pwproj");
  EXPECT_NE(std::string(text.begin(), text.end()).find("path = \"../parts/intro.prg\""), std::string::npos);
}

TEST_F(UiTest, ALabelTheAssemblersRefuseOrOneTakenAlreadyIsNotApplied) {
  add({program("a.prg", 0x0801, 300), program("b.prg", 0x0900, 600)});
  c().nameList->setCurrentRow(0);
  QTest::keyClicks(c().fileLabel, "PART");
  QTest::keyClick(c().fileLabel, Qt::Key_Return);
  EXPECT_EQ(c().nameList->item(0)->text(), "a.prg  [PART]");
  struct Case {
    const char* typed;
    const char* hint;
  };
  for (const Case& k : {Case{"1ST", "no name an assembler takes"}, Case{"part", "that of a.prg"},
                        Case{"MY-PART", "no name an assembler takes"}}) {
    c().nameList->setCurrentRow(1);
    c().fileLabel->clear();
    QTest::keyClicks(c().fileLabel, k.typed);
    EXPECT_FALSE(c().fileLabel->styleSheet().isEmpty()) << k.typed;  // marked while typed
    QTest::keyClick(c().fileLabel, Qt::Key_Return);
    EXPECT_TRUE(c().statusPanel0->text().contains(k.hint)) << k.typed << ": " << c().statusPanel0->text().toStdString();
    EXPECT_EQ(c().nameList->item(1)->text(), "b.prg") << k.typed;
    EXPECT_FALSE(c().fileLabel->styleSheet().isEmpty()) << k.typed;
  }
  // A list with a label offers the project file that keeps it; a .C64LINK name asks first.
  port.confirmAnswers.push_back(false);
  port.saveAnswers.push_back(path("plain.C64LINK"));
  mainWindow().onSaveProject();
  EXPECT_TRUE(port.saveRequests.back().filter.contains("*.pwproj"));
  ASSERT_EQ(port.questions.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "plain.C64LINK"));
  // A name without extension under the project file's filter gets ".pwproj".
  port.saveAnswers.push_back(path("named"));
  port.saveFilterAnswers.push_back(2);
  mainWindow().onSaveProject();
  ASSERT_TRUE(std::filesystem::exists(dir / "named.pwproj"));
  const pw::TomlProject read = pw::readTomlProject((dir / "named.pwproj").string());
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(sideEntries(read.sides[0]), (std::vector<std::string>{"a.prg|PART", "b.prg|"}));
  // A new project file writes its image and include file beside itself.
  EXPECT_EQ(std::filesystem::path(read.sides[0].outputs.d64Name), (dir / "named.d64").lexically_normal());
}

TEST_F(UiTest, AProjectFileThatDoesNotReadLeavesTheListAsItWas) {
  add({program("a.prg", 0x0801, 300)});
  std::ofstream(dir / "bad.pwproj") << "[[side]]\nd64 = \"x.d64\"\n[[side.file]]\npath = \"a.prg\"\nlbl = \"A\"\n";
  port.confirmAnswers.push_back(true);
  port.openAnswers.push_back({path("bad.pwproj")});
  mainWindow().onLoadProject();
  ASSERT_EQ(port.errors.size(), 1u);
  EXPECT_TRUE(port.errors[0].contains("bad.pwproj:5")) << port.errors[0].toStdString();
  EXPECT_EQ(c().nameList->count(), 1);
  EXPECT_TRUE(mainWindow().projectSides().empty());
}

// "Build CMD" names the project the list came from and the files last written;
// "Copy" puts the line on the clipboard.
TEST_F(UiTest, TheComposedLineNamesTheLoadedProjectAndItsOutputs) {
  std::filesystem::create_directories(dir / "my parts");
  const QString a = program("my parts/a.prg", 0x0801, 300);
  std::ofstream(dir / "set.pwproj") << "[[side]]\nd64 = \"out/one.d64\"\ninc = \"out/one.inc\"\n"
                                       "[[side.file]]\npath = \"my parts/a.prg\"\n"
                                       "[[side]]\nd64 = \"out/two.d64\"\n[[side.file]]\npath = \"my parts/a.prg\"\n";
  // A .C64LINK list names its project and the image last written.
  mainWindow().setExecutablePath("/opt/pw/platterwright-gui");
  add({a});
  port.saveAnswers.push_back(path("plain.C64LINK"));
  mainWindow().onSaveProject();
  port.saveAnswers.push_back(path("plain.d64"));
  mainWindow().onBuildDisk();
  mainWindow().onComposeCommandLine();
  const QString line = windows->commandLine->commandLineEdit()->text();
  EXPECT_TRUE(line.contains("\"" + path("plain.C64LINK") + "\" -D64 \"" + path("plain.d64") + "\"")) << line.toStdString();
  EXPECT_TRUE(line.contains("-INC \"tracksdata\""));  // no include file written yet
  windows->commandLine->onGoBack();

  struct Case {
    const char* exe;
    QString line;
  };
  const QString project = path("set.pwproj");
  for (const Case& k : {Case{"/opt/pw/platterwright-gui", "platterwright build \"" + project + "\""},
                        Case{"C:/pw/platterwright-gui.exe", "platterwright.exe build \"" + project + "\""}}) {
    mainWindow().setExecutablePath(k.exe);
    port.openAnswers.push_back({project});
    mainWindow().onLoadProject();
    ASSERT_TRUE(port.errors.empty());
    mainWindow().onComposeCommandLine();
    EXPECT_EQ(windows->commandLine->commandLineEdit()->text(), k.line);
    const QString note = windows->commandLine->note();
    for (const char* out : {"one.d64", "one.inc", "two.d64"})
      EXPECT_TRUE(note.contains(path(std::string("out/") + out))) << out << ": " << note.toStdString();
    EXPECT_FALSE(note.contains("as saved"));
    windows->commandLine->copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), k.line);
    windows->commandLine->onGoBack();
  }
  // Changed since it was saved: the line builds the file, and says so.
  c().nameList->setCurrentRow(0);
  QTest::keyClicks(c().fileLabel, "A");
  QTest::keyClick(c().fileLabel, Qt::Key_Return);
  mainWindow().onComposeCommandLine();
  EXPECT_TRUE(windows->commandLine->note().contains("as saved")) << windows->commandLine->note().toStdString();
  windows->commandLine->onGoBack();

}

namespace {
// The visible controls of the window with their places.
std::vector<std::pair<QWidget*, QRect>> placesOf(QWidget& window) {
  std::vector<std::pair<QWidget*, QRect>> out;
  for (QWidget* w : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (w->isVisible()) out.emplace_back(w, w->geometry());
  return out;
}

// The pairs of controls that overlap.
std::set<std::pair<QWidget*, QWidget*>> overlaps(const std::vector<std::pair<QWidget*, QRect>>& places) {
  std::set<std::pair<QWidget*, QWidget*>> out;
  for (std::size_t i = 0; i < places.size(); ++i)
    for (std::size_t k = i + 1; k < places.size(); ++k)
      if (places[i].second.intersects(places[k].second)) out.insert({places[i].first, places[k].first});
  return out;
}
}  // namespace

// A larger window gives the list and the include text the room; every control
// stays inside, none comes to overlap another, and the default size brings the
// form's places back.
TEST_F(UiTest, TheListAndTheIncludeTextStretchWithTheWindow) {
  mainWindow().show();
  const auto atDefault = placesOf(mainWindow());
  const QRect list = c().nameList->geometry(), text = c().includeArea->geometry();
  for (const QSize size : {QSize(1129, 652), QSize(830, 900), QSize(1600, 453)}) {
    mainWindow().resize(size);
    const int dx = size.width() - 829, dy = size.height() - 452;
    EXPECT_EQ(c().nameList->height(), list.height() + dy);
    EXPECT_EQ(c().includeArea->height(), text.height() + dy);
    EXPECT_EQ(c().nameList->width() + c().includeArea->width(), list.width() + text.width() + dx);
    EXPECT_EQ(c().statusBar->geometry(), QRect(0, size.height() - 19, size.width(), 19));
    // The gap between the include text and the window's right edge stays.
    EXPECT_EQ(size.width() - c().includeArea->geometry().right(), 829 - text.right());
    const auto places = placesOf(mainWindow());
    for (std::size_t i = 0; i < places.size(); ++i) {
      // (A caption's box may reach past the edge at the default size already.)
      if (QRect(0, 0, 829, 452).contains(atDefault[i].second))
        EXPECT_TRUE(QRect(QPoint(0, 0), size).contains(places[i].second))
            << places[i].first->objectName().toStdString() << " at " << size.width();
    }
    const auto now = overlaps(places), before = overlaps(atDefault);
    EXPECT_TRUE(std::includes(before.begin(), before.end(), now.begin(), now.end()))
        << "controls that came to overlap at " << size.width() << "x" << size.height();
  }
  mainWindow().resize(829, 452);
  EXPECT_EQ(placesOf(mainWindow()), atDefault);
}
