// Builds from the main window, the include text, the project file and the
// composed command line.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

#include "disk/include_text.h"
#include "files/file_io.h"
#include "ui/dialog_port.h"
#include "ui_fixture.h"

using pw::IncludeSyntax;
using pw::includeTextLines;
using pw::joinLinesCrLf;
using pw::ui::qtFilters;
using pwtest::readBytes;
using pwtest::UiTest;

TEST_F(UiTest, ABuildMovesTheSelectionFillsTheFieldsAndSavesTheImage) {
  add({program("a.prg", 0x0801, 3 * 254), program("b.prg", 0x2000, 3 * 254 - 10)});
  c().nameList->setCurrentRow(0);
  c().noDirLoader->setChecked(true);  // without directory loader
  c().diskName->setText("my demo");
  port.saveAnswers.push_back(path("out.d64"));
  mainWindow().onBuildDisk();

  EXPECT_EQ(c().nameList->currentRow(), 1);  // the last file processed
  EXPECT_EQ(c().loadAddress->text(), "$2000");
  EXPECT_EQ(c().startTrack->value(), 1);  // start link of the last file: 1/9 at interleave 10
  EXPECT_EQ(c().startSector->value(), 9);
  EXPECT_EQ(c().interleave->text(), "$0A");
  EXPECT_EQ(c().diskName->text(), "MY DEMO");
  const QString inc = c().includeArea->toPlainText();
  EXPECT_TRUE(inc.startsWith(";SOME INFO FOR LOADER..."));
  EXPECT_TRUE(inc.contains("STARTSECT_FILE1 = $09  ; b.prg"));

  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].filter, "DISK C64 FILES (*.D64)|*.d64");
  EXPECT_EQ(port.saveRequests[0].defaultSuffix, "*.D64");
  EXPECT_TRUE(port.saveRequests[0].confirmOverwrite);
  const auto image = readBytes(dir / "out.d64");
  ASSERT_EQ(image.size(), 174848u);
  EXPECT_EQ(image[0x16600 + 0x23], 1);  // 18/1, start link track
  EXPECT_EQ(image[0x16600 + 0x24], 9);
  ASSERT_TRUE(mainWindow().lastBuild().has_value());
}

TEST_F(UiTest, ACancelledSaveWritesNothingButKeepsTheIncludeText) {
  add({program("a.prg", 0x0801, 500)});
  c().dirLoaderV1->setChecked(true);
  mainWindow().onBuildDisk();  // the scripted dialog cancels
  EXPECT_FALSE(c().includeArea->toPlainText().isEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir / "out.d64"));
  // The text can still be saved, each line ended by CR LF.
  port.saveAnswers.push_back(path("tracks.inc"));
  mainWindow().onSaveIncludeText();
  ASSERT_TRUE(port.saveRequests.back().filter.startsWith("Include assembler files (*.INC)|*.INC|"));
  EXPECT_EQ(port.saveRequests.back().filterIndex, 1);
  EXPECT_EQ(port.saveRequests.back().defaultSuffix, "*.INC");
  const auto bytes = readBytes(dir / "tracks.inc");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("\r\n"), text.size() - 2);
  EXPECT_EQ(text.find(";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO\r\n"), 0u);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);  // no bare LF
}

// The save dialog's file types choose the assembler: the first saves the text
// area as edited, the others write the last build's table in their syntax.
TEST_F(UiTest, TheIncludeSaveWritesTheChosenAssemblersSyntax) {
  add({program("a.prg", 0x0801, 500), program("b.prg", 0xC000, 2000)});
  c().dirLoaderV1->setChecked(true);
  mainWindow().onBuildDisk();  // the scripted dialog cancels the image
  ASSERT_TRUE(mainWindow().lastBuild());
  c().includeArea->appendPlainText("; my own line");
  // a.prg takes two blocks from 1/0, so b.prg starts at the third block of the
  // default interleave 10: 1/20. Each syntax's own first comment line and
  // constants, as its assembler reads them.
  const struct {
    int filter;
    IncludeSyntax syntax;
    const char* firstLine;
    const char* startSector;
    const char* loadAddress;
  } choices[] = {
      {2, IncludeSyntax::Acme, ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO", "STARTSECT_FILE1 = $14",
       "LDADR_FILE1 = $C000"},
      {3, IncludeSyntax::Ca65, ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO", "STARTSECT_FILE1 = $14",
       "LDADR_FILE1 = $C000"},
      {4, IncludeSyntax::Dasm, ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO", "STARTSECT_FILE1 EQU $14",
       "LDADR_FILE1 EQU $C000"},
      {5, IncludeSyntax::KickAss, "//SOME INFO FOR LOADER...  THIS DATA ADDED ALSO", ".const STARTSECT_FILE1 = $14",
       ".const LDADR_FILE1 = $C000"},
      {1, IncludeSyntax::Tass64, ";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO", "STARTSECT_FILE1 = $14",
       "LDADR_FILE1 = $C000"}};
  int proposed = 1;
  for (const auto& choice : choices) {
    std::string file = std::to_string(choice.filter);
    file.insert(0, 1, 't');
    file += ".inc";
    port.saveAnswers.push_back(path(file));
    port.saveFilterAnswers.push_back(choice.filter);
    mainWindow().onSaveIncludeText();
    const auto bytes = readBytes(dir / file);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.rfind(std::string(choice.firstLine) + "\r\n", 0), 0u) << choice.filter;
    EXPECT_NE(text.find(std::string("\r\n") + choice.startSector + " "), std::string::npos) << choice.filter;
    EXPECT_NE(text.find(std::string("\r\n") + choice.loadAddress + " "), std::string::npos) << choice.filter;
    if (choice.syntax == IncludeSyntax::Tass64) {
      EXPECT_NE(text.find("; my own line\r\n"), std::string::npos);  // the area as edited
    } else {
      EXPECT_EQ(text, joinLinesCrLf(includeTextLines(mainWindow().lastBuild()->outcome.includeFiles, choice.syntax)))
          << choice.filter;
    }
    // Each save proposes the type chosen last.
    EXPECT_EQ(port.saveRequests.back().filterIndex, proposed);
    EXPECT_EQ(qtFilters(port.saveRequests.back().filter).size(), 5);
    proposed = choice.filter;
  }
}

TEST_F(UiTest, AnotherAssemblersIncludeNeedsABuild) {
  c().includeArea->setPlainText("typed by hand");
  port.saveAnswers.push_back(path("hand.inc"));
  port.saveFilterAnswers.push_back(2);
  mainWindow().onSaveIncludeText();
  EXPECT_FALSE(std::filesystem::exists(dir / "hand.inc"));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_TRUE(port.messages[0].contains("build the disk first"));
}

TEST_F(UiTest, SavingAnEmptyIncludeTextOrProjectOpensNoDialog) {
  mainWindow().onSaveIncludeText();
  mainWindow().onSaveProject();
  EXPECT_TRUE(port.saveRequests.empty());
}

TEST_F(UiTest, ADirEntriesImageNamedWithoutExtensionGetsD64) {
  add({program("intro.prg", 0x0801, 700)});
  port.saveAnswers.push_back(path("mydisk"));
  mainWindow().onBuildDisk();  // DirEntries is selected at start
  EXPECT_TRUE(std::filesystem::exists(dir / "mydisk.D64"));
  EXPECT_TRUE(c().includeArea->toPlainText().isEmpty());
  port.saveAnswers.push_back(path("MYDISK.d64"));
  mainWindow().onBuildDisk();
  EXPECT_TRUE(std::filesystem::exists(dir / "MYDISK.d64"));
  EXPECT_FALSE(std::filesystem::exists(dir / "MYDISK.d64.D64"));
}

TEST_F(UiTest, AFullDiskStopsTheBuildWithItsMessageAndNoDialog) {
  add({program("huge.prg", 0x0801, 665 * 254)});
  port.messages.clear();
  c().noDirLoader->setChecked(true);
  c().includeArea->setPlainText("earlier text");
  mainWindow().onBuildDisk();
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], "DISK FULL - TO MANY DATA !!!");
  EXPECT_TRUE(port.saveRequests.empty());
  EXPECT_EQ(c().includeArea->toPlainText(), "earlier text");
}

TEST_F(UiTest, CtrlOneAndTwoBuildAndStayCtrlWBuildsAndEnds) {
  showActive();
  add({program("a.prg", 0x0801, 500)});
  QSignalSpy ended(&mainWindow(), &pw::ui::MainWindow::endRequested);
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(c().dirLoaderV1->isChecked());
  EXPECT_EQ(port.saveRequests.size(), 1u);
  key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(c().dirLoaderV2->isChecked());
  EXPECT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(mainWindow().isVisible());
  key(Qt::Key_D, Qt::ControlModifier);
  key(Qt::Key_F5);
  EXPECT_EQ(port.saveRequests.size(), 4u);
  EXPECT_EQ(ended.count(), 0);
  key(Qt::Key_W, Qt::ControlModifier);  // ends also after a cancelled save
  EXPECT_TRUE(c().noDirLoader->isChecked());
  EXPECT_EQ(port.saveRequests.size(), 5u);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(mainWindow().isVisible());
}

TEST_F(UiTest, EscapeEndsTheProgram) {
  showActive();
  QSignalSpy ended(&mainWindow(), &pw::ui::MainWindow::endRequested);
  key(Qt::Key_Escape);
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(UiTest, AProjectSavedAndLoadedGivesTheSameListWithTheFirstSelected) {
  const QString a = program("a.prg", 0x0801, 300), b = program("b.prg", 0x4000, 1000);
  add({a, b});
  c().diskName->setText("KEEP ME");
  port.saveAnswers.push_back(path("demo.C64LINK"));
  mainWindow().onSaveProject();
  EXPECT_EQ(port.saveRequests.back().filter, "C64 LINKER PROJECT (*.C64LINK)|*.C64LINK");
  EXPECT_EQ(port.saveRequests.back().defaultSuffix, "*.C64LINK");
  const auto bytes = readBytes(dir / "demo.C64LINK");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), (a + "\r\n" + b + "\r\n").toStdString());

  mainWindow().onClearAll();
  c().includeArea->setPlainText("old include text");
  port.openAnswers.push_back({path("demo.C64LINK")});
  mainWindow().onLoadProject();
  ASSERT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().nameList->currentRow(), 0);
  EXPECT_EQ(c().loadAddress->text(), "$0801");
  EXPECT_EQ(c().allocatedBlocks->text(), "6");
  EXPECT_TRUE(c().includeArea->toPlainText().isEmpty());
  EXPECT_EQ(c().diskName->text(), "KEEP ME");
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(UiTest, AProjectWithAMissingFileReportsItTwiceUnlessSilent) {
  const std::string missing = (dir / "nothere.prg").string();
  std::ofstream(dir / "p.C64LINK", std::ios::binary) << missing << "\r\n";
  port.openAnswers.push_back({path("p.C64LINK")});
  mainWindow().onLoadProject();
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].toStdString(), "ERROR - FILE DOES NO EXISTS : " + missing);
  EXPECT_EQ(port.messages[1].toStdString(), "FILE IS NOT EXISTS !!!\r\r" + missing);

  port.messages.clear();
  mainWindow().setSilent(true);
  port.openAnswers.push_back({path("p.C64LINK")});
  mainWindow().onLoadProject();
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(c().nameList->count(), 1);
  EXPECT_EQ(c().allocatedBlocks->text(), "0");
  EXPECT_EQ(c().freeBlocks->text(), "664");
  // A chosen project that does not exist: nothing happens.
  port.openAnswers.push_back({path("none.C64LINK")});
  mainWindow().onLoadProject();
  EXPECT_EQ(c().nameList->count(), 1);
}

TEST_F(UiTest, BuildCmdWithTheInitialSettingsComposesTheExampleLine) {
  mainWindow().onComposeCommandLine();
  EXPECT_EQ(windows->commandLine->commandLineEdit()->text(),
            "platterwright.exe -INC \"tracksdata\" \"project.C64LINK\" -D64 \"myd64\" -diskname \"PLATTERWRIGHT\" "
            "-diskID \"V1.2!\" -DIRENT -LF -INTERLEAVE $0A");
  EXPECT_TRUE(windows->commandLine->isVisible());
  EXPECT_EQ(c().interleave->text(), "$0A");
  windows->commandLine->onGoBack();
  EXPECT_FALSE(windows->commandLine->isVisible());
}

// The include file's assembler last chosen in "Save Tekst" goes into the line.
TEST_F(UiTest, BuildCmdNamesTheAssemblerTheIncludeTextWasLastSavedFor) {
  const struct {
    int filter;
    const char* words;  // "" for none
  } choices[] = {{2, " -INCSYNTAX acme "}, {5, " -INCSYNTAX kickass "}, {1, ""}};
  for (const auto& choice : choices) {
    c().includeArea->setPlainText("typed by hand");
    port.saveAnswers.push_back(path("hand.inc"));
    port.saveFilterAnswers.push_back(choice.filter);
    mainWindow().onSaveIncludeText();
    mainWindow().onComposeCommandLine();
    const std::string text = windows->commandLine->commandLineEdit()->text().toStdString();
    if (*choice.words != '\0') {
      EXPECT_NE(text.find(std::string("-INC \"tracksdata\"") + choice.words), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("-INCSYNTAX"), std::string::npos) << text;
    }
  }
}

TEST_F(UiTest, BuildCmdFromTheWindowProgramNamesTheHeadlessProgramBesideIt) {
  for (const char* exe : {"/opt/pw/platterwright-gui", "C:/pw/Platterwright-GUI.exe"}) {
    mainWindow().setExecutablePath(exe);
    mainWindow().onComposeCommandLine();
    const QString text = windows->commandLine->commandLineEdit()->text();
    const QString expected = QString(exe).endsWith(".exe") ? "platterwright.exe -INC " : "platterwright -INC ";
    EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
  }
}

// The window program on Linux or macOS composes a line that bash and make
// leave as it is: no "$" in it, quotes in the name kept.
TEST_F(UiTest, BuildCmdOfAProgramWithoutExeIsWrittenForAPosixShell) {
  mainWindow().setExecutablePath("/usr/local/bin/platterwright-gui");
  c().diskName->setText("it's $0 \"ours\"");
  mainWindow().onComposeCommandLine();
  const std::string text = windows->commandLine->commandLineEdit()->text().toStdString();
  EXPECT_TRUE(text.starts_with("platterwright -INC ")) << text;
  EXPECT_EQ(text.find('$'), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("-INTERLEAVE 0x0A")) << text;
  EXPECT_EQ(c().interleave->text(), "$0A");  // the field keeps its normal form
  EXPECT_EQ(c().diskName->text(), "IT'S $0 \"OURS\"");
}

TEST_F(UiTest, BuildCmdNormalisesTheFieldsOfTheMainWindow) {
  mainWindow().setExecutablePath(QString());  // the running program
  c().diskName->setText("demo one");
  c().diskId->setText("ab");
  c().interleave->setText("30");
  c().startOtherSector->setChecked(true);
  c().dirLoaderV2->setChecked(true);
  mainWindow().onComposeCommandLine();
  EXPECT_EQ(c().diskName->text(), "DEMO ONE");
  EXPECT_EQ(c().diskId->text(), "AB");
  EXPECT_EQ(c().interleave->text(), "$15");
  const QString text = windows->commandLine->commandLineEdit()->text();
  const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  EXPECT_TRUE(text.startsWith(program + " -INC "));
  // A program without ".exe" runs from a POSIX shell or make, where "$15" would be expanded.
  const QString interleave = program.endsWith(".exe", Qt::CaseInsensitive) ? "$15" : "0x15";
  EXPECT_TRUE(text.endsWith("-diskname \"DEMO ONE\" -diskID \"AB\" -L2 -INTERLEAVE " + interleave))
      << text.toStdString();
  const struct {
    const char* typed;
    const char* shown;
  } interleaves[] = {{"4", "$04"}, {"$0A", "$0A"}, {"$20", "$15"}, {"abc", "$0A"}};
  for (const auto& k : interleaves) {
    c().interleave->setText(k.typed);
    mainWindow().onComposeCommandLine();
    EXPECT_EQ(c().interleave->text(), k.shown) << k.typed;
  }
}
