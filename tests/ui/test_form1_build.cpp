// Builds from the main window, the include text, the project file and the
// composed command line.
#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

#include "ui_fixture.h"

using pwtest::readBytes;
using pwtest::UiTest;

TEST_F(UiTest, ABuildMovesTheSelectionFillsTheFieldsAndSavesTheImage) {
  add({program("a.prg", 0x0801, 3 * 254), program("b.prg", 0x2000, 3 * 254 - 10)});
  c().ListBox2->setCurrentRow(0);
  c().RadioButton3->setChecked(true);  // without directory loader
  c().edit1->setText("my demo");
  port.saveAnswers.push_back(path("out.d64"));
  form1().CREATED64Execute();

  EXPECT_EQ(c().ListBox2->currentRow(), 1);  // the last file processed
  EXPECT_EQ(c().StaticText18->text(), "$2000");
  EXPECT_EQ(c().SpinEdit1->value(), 1);  // start link of the last file: 1/9 at interleave 10
  EXPECT_EQ(c().SpinEdit2->value(), 9);
  EXPECT_EQ(c().Edit3->text(), "$0A");
  EXPECT_EQ(c().edit1->text(), "MY DEMO");
  const QString inc = c().Memo1->toPlainText();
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
  ASSERT_TRUE(form1().lastBuild().has_value());
}

TEST_F(UiTest, ACancelledSaveWritesNothingButKeepsTheIncludeText) {
  add({program("a.prg", 0x0801, 500)});
  c().RadioButton1->setChecked(true);
  form1().CREATED64Execute();  // the scripted dialog cancels
  EXPECT_FALSE(c().Memo1->toPlainText().isEmpty());
  EXPECT_FALSE(std::filesystem::exists(dir / "out.d64"));
  // The text can still be saved, each line ended by CR LF.
  port.saveAnswers.push_back(path("tracks.inc"));
  form1().SavememoExecute();
  ASSERT_EQ(port.saveRequests.back().filter, "Include assembler files (*.INC)|*.INC");
  EXPECT_EQ(port.saveRequests.back().defaultSuffix, "*.INC");
  const auto bytes = readBytes(dir / "tracks.inc");
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.rfind("\r\n"), text.size() - 2);
  EXPECT_EQ(text.find(";SOME INFO FOR LOADER...  THIS DATA ADDED ALSO\r\n"), 0u);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);  // no bare LF
}

TEST_F(UiTest, SavingAnEmptyIncludeTextOrProjectOpensNoDialog) {
  form1().SavememoExecute();
  form1().saveprojExecute();
  EXPECT_TRUE(port.saveRequests.empty());
}

TEST_F(UiTest, ADirEntriesImageNamedWithoutExtensionGetsD64) {
  add({program("intro.prg", 0x0801, 700)});
  port.saveAnswers.push_back(path("mydisk"));
  form1().CREATED64Execute();  // DirEntries is selected at start
  EXPECT_TRUE(std::filesystem::exists(dir / "mydisk.D64"));
  EXPECT_TRUE(c().Memo1->toPlainText().isEmpty());
  port.saveAnswers.push_back(path("MYDISK.d64"));
  form1().CREATED64Execute();
  EXPECT_TRUE(std::filesystem::exists(dir / "MYDISK.d64"));
  EXPECT_FALSE(std::filesystem::exists(dir / "MYDISK.d64.D64"));
}

TEST_F(UiTest, AFullDiskStopsTheBuildWithItsMessageAndNoDialog) {
  add({program("huge.prg", 0x0801, 665 * 254)});
  port.messages.clear();
  c().RadioButton3->setChecked(true);
  c().Memo1->setPlainText("earlier text");
  form1().CREATED64Execute();
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], "DISK FULL - TO MANY DATA !!!");
  EXPECT_TRUE(port.saveRequests.empty());
  EXPECT_EQ(c().Memo1->toPlainText(), "earlier text");
}

TEST_F(UiTest, CtrlOneAndTwoBuildAndStayCtrlWBuildsAndEnds) {
  showActive();
  add({program("a.prg", 0x0801, 500)});
  QSignalSpy ended(&form1(), &pw::ui::Form1::endRequested);
  key(Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(c().RadioButton1->isChecked());
  EXPECT_EQ(port.saveRequests.size(), 1u);
  key(Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(c().RadioButton2->isChecked());
  EXPECT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(ended.count(), 0);
  EXPECT_TRUE(form1().isVisible());
  key(Qt::Key_D, Qt::ControlModifier);
  key(Qt::Key_F5);
  EXPECT_EQ(port.saveRequests.size(), 4u);
  EXPECT_EQ(ended.count(), 0);
  key(Qt::Key_W, Qt::ControlModifier);  // ends also after a cancelled save
  EXPECT_TRUE(c().RadioButton3->isChecked());
  EXPECT_EQ(port.saveRequests.size(), 5u);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(form1().isVisible());
}

TEST_F(UiTest, EscapeEndsTheProgram) {
  showActive();
  QSignalSpy ended(&form1(), &pw::ui::Form1::endRequested);
  key(Qt::Key_Escape);
  EXPECT_EQ(ended.count(), 1);
}

TEST_F(UiTest, AProjectSavedAndLoadedGivesTheSameListWithTheFirstSelected) {
  const QString a = program("a.prg", 0x0801, 300), b = program("b.prg", 0x4000, 1000);
  add({a, b});
  c().edit1->setText("KEEP ME");
  port.saveAnswers.push_back(path("demo.C64LINK"));
  form1().saveprojExecute();
  EXPECT_EQ(port.saveRequests.back().filter, "C64 LINKER PROJECT (*.C64LINK)|*.C64LINK");
  EXPECT_EQ(port.saveRequests.back().defaultSuffix, "*.C64LINK");
  const auto bytes = readBytes(dir / "demo.C64LINK");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), (a + "\r\n" + b + "\r\n").toStdString());

  form1().clearallExecute();
  c().Memo1->setPlainText("old include text");
  port.openAnswers.push_back({path("demo.C64LINK")});
  form1().loadprojExecute();
  ASSERT_EQ(c().ListBox2->count(), 2);
  EXPECT_EQ(c().ListBox2->currentRow(), 0);
  EXPECT_EQ(c().StaticText18->text(), "$0801");
  EXPECT_EQ(c().StaticText10->text(), "6");
  EXPECT_TRUE(c().Memo1->toPlainText().isEmpty());
  EXPECT_EQ(c().edit1->text(), "KEEP ME");
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(UiTest, AProjectWithAMissingFileReportsItTwiceUnlessSilent) {
  const std::string missing = (dir / "nothere.prg").string();
  std::ofstream(dir / "p.C64LINK", std::ios::binary) << missing << "\r\n";
  port.openAnswers.push_back({path("p.C64LINK")});
  form1().loadprojExecute();
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].toStdString(), "ERROR - FILE DOES NO EXISTS : " + missing);
  EXPECT_EQ(port.messages[1].toStdString(), "FILE IS NOT EXISTS !!!\r\r" + missing);

  port.messages.clear();
  form1().setSilent(true);
  port.openAnswers.push_back({path("p.C64LINK")});
  form1().loadprojExecute();
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(c().ListBox2->count(), 1);
  EXPECT_EQ(c().StaticText10->text(), "0");
  EXPECT_EQ(c().StaticText4->text(), "664");
  // A chosen project that does not exist: nothing happens.
  port.openAnswers.push_back({path("none.C64LINK")});
  form1().loadprojExecute();
  EXPECT_EQ(c().ListBox2->count(), 1);
}

TEST_F(UiTest, BuildCmdWithTheInitialSettingsComposesTheExampleLine) {
  form1().SpeedButton15Click();
  EXPECT_EQ(windows->form4->Edit1()->text(),
            "platterwright.exe -INC \"tracksdata\" \"project.C64LINK\" -D64 \"myd64\" -diskname \"PLATTERWRIGHT\" "
            "-diskID \"V1.2!\" -DIRENT -LF -INTERLEAVE $0A");
  EXPECT_TRUE(windows->form4->isVisible());
  EXPECT_EQ(c().Edit3->text(), "$0A");
  windows->form4->Action1Execute();
  EXPECT_FALSE(windows->form4->isVisible());
}

TEST_F(UiTest, BuildCmdFromTheWindowProgramNamesTheHeadlessProgramBesideIt) {
  for (const char* exe : {"/opt/pw/platterwright-gui", "C:/pw/Platterwright-GUI.exe"}) {
    form1().setExecutablePath(exe);
    form1().SpeedButton15Click();
    const QString text = windows->form4->Edit1()->text();
    const QString expected = QString(exe).endsWith(".exe") ? "platterwright.exe -INC " : "platterwright -INC ";
    EXPECT_TRUE(text.startsWith(expected)) << text.toStdString();
  }
}

TEST_F(UiTest, BuildCmdNormalisesTheFieldsOfTheMainWindow) {
  form1().setExecutablePath(QString());  // the running program
  c().edit1->setText("demo one");
  c().Edit2->setText("ab");
  c().Edit3->setText("30");
  c().RadioButton6->setChecked(true);
  c().RadioButton2->setChecked(true);
  form1().SpeedButton15Click();
  EXPECT_EQ(c().edit1->text(), "DEMO ONE");
  EXPECT_EQ(c().Edit2->text(), "AB");
  EXPECT_EQ(c().Edit3->text(), "$15");
  const QString text = windows->form4->Edit1()->text();
  EXPECT_TRUE(text.startsWith(QFileInfo(QCoreApplication::applicationFilePath()).fileName() + " -INC "));
  EXPECT_TRUE(text.endsWith("-diskname \"DEMO ONE\" -diskID \"AB\" -L2 -INTERLEAVE $15"));
  const struct {
    const char* typed;
    const char* shown;
  } interleaves[] = {{"4", "$04"}, {"$0A", "$0A"}, {"$20", "$15"}, {"abc", "$0A"}};
  for (const auto& k : interleaves) {
    c().Edit3->setText(k.typed);
    form1().SpeedButton15Click();
    EXPECT_EQ(c().Edit3->text(), k.shown) << k.typed;
  }
}
