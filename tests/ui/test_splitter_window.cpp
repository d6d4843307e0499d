// The splitting window: the opener's copy of the list, the facts of both parts,
// the two saves, and the load-address change that the main window then shows.
#include <QSignalSpy>
#include <QSlider>

#include "ui_fixture.h"

using pwtest::readBytes;
using pwtest::UiTest;

namespace {
const pw::ui::SplitterWindow::Controls& splitterControls(pwtest::UiTest&, pw::ui::Windows& w) {
  return w.splitter->controls();
}
}  // namespace

TEST_F(UiTest, TheSplitterOpensOnTheFirstFileWhateverIsSelectedInTheMainWindow) {
  add({program("first.prg", 0x0801, 400), program("second.prg", 0x4000, 900)});
  ASSERT_EQ(c().nameList->currentRow(), 1);
  c().splitButton->click();
  const auto& s = splitterControls(*this, *windows);
  EXPECT_TRUE(windows->splitter->isVisible());
  EXPECT_TRUE(windows->splitter->isModal());
  EXPECT_EQ(windows->splitter->windowTitle(), " SPLITTING FILES");
  EXPECT_EQ(s.nameList->count(), 2);
  EXPECT_EQ(s.nameList->currentRow(), 0);
  EXPECT_EQ(s.fileCount->text(), "Files 2");
  EXPECT_EQ(s.loadAddress->text(), "$0801");
  EXPECT_EQ(s.fromAddress->text(), "$0801");
  EXPECT_EQ(s.splitPoint->value(), 200);  // N div 2
  EXPECT_EQ(s.splitPoint->maximum(), 399);
  EXPECT_EQ(s.toAddress->text(), "$0801");
  windows->splitter->close();
  EXPECT_FALSE(windows->splitter->isVisible());
  EXPECT_EQ(c().nameList->count(), 2);  // the main list is never changed
}

TEST_F(UiTest, SplittingAThousandByteFileAtFiveHundredShowsAndWritesBothParts) {
  const QString source = program("demo.prg", 0x2000, 1000);
  add({source});
  c().splitButton->click();
  const auto& s = splitterControls(*this, *windows);
  s.splitPoint->setValue(500);
  EXPECT_EQ(s.splitGauge->value(), 500);
  EXPECT_EQ(s.firstBytes->text(), "500");
  EXPECT_EQ(s.firstBlocks->text(), "2");
  EXPECT_EQ(s.firstLoadAddress->text(), "$2000");
  EXPECT_EQ(s.firstEndAddress->text(), "$21F2");
  EXPECT_EQ(s.firstLastBlockBytes->text(), "Last block bytes : 246");
  EXPECT_EQ(s.secondBytes->text(), "502");
  EXPECT_EQ(s.secondBlocks->text(), "2");
  EXPECT_EQ(s.secondLoadAddress->text(), "$21F2");
  EXPECT_EQ(s.secondEndAddress->text(), "$23E6");
  EXPECT_EQ(s.secondLastBlockBytes->text(), "Last block bytes : 248");
  EXPECT_EQ(s.lastBlockBytes->text(), "Last block bytes: 238");  // the whole file: 1000 mod 254

  port.saveAnswers.push_back(path("part1.prg"));
  port.saveAnswers.push_back(path("part2.prg"));
  windows->splitter->onSaveSplitFiles();
  ASSERT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(port.saveRequests[0].fileName, "file01.prg");
  EXPECT_EQ(port.saveRequests[1].fileName, "file02.prg");
  EXPECT_EQ(port.saveRequests[0].filter, "C64 PRG files (*.prg)|*.PRG");
  EXPECT_EQ(port.saveRequests[0].folder.toStdString(), dir.string());
  EXPECT_EQ(windows->splitter->windowTitle(), "1000");
  const auto src = readBytes(dir / "demo.prg");
  const auto p1 = readBytes(dir / "part1.prg");
  const auto p2 = readBytes(dir / "part2.prg");
  ASSERT_EQ(p1.size(), 500u);
  ASSERT_EQ(p2.size(), 502u);
  EXPECT_TRUE(std::equal(p1.begin(), p1.end(), src.begin()));
  EXPECT_EQ(p2[0], 0xF2);
  EXPECT_EQ(p2[1], 0x21);
  EXPECT_TRUE(std::equal(p2.begin() + 2, p2.end(), src.begin() + 500));
}

TEST_F(UiTest, CancellingTheSecondSaveLeavesOnlyTheFirstPart) {
  add({program("demo.prg", 0x2000, 1000)});
  c().splitButton->click();
  windows->splitter->onSaveSplitFiles();  // first dialog cancelled
  EXPECT_EQ(port.saveRequests.size(), 1u);
  port.saveAnswers.push_back(path("only.prg"));
  windows->splitter->onSaveSplitFiles();
  EXPECT_TRUE(std::filesystem::exists(dir / "only.prg"));
  EXPECT_EQ(port.saveRequests.size(), 3u);
}

TEST_F(UiTest, AFourByteFileHasTheOneSplitPointThree) {
  add({program("tiny.prg", 0x1000, 4)});
  c().splitButton->click();
  const auto& s = splitterControls(*this, *windows);
  EXPECT_EQ(s.splitPoint->minimum(), 3);
  EXPECT_EQ(s.splitPoint->maximum(), 3);
  EXPECT_EQ(s.splitPoint->value(), 3);
  EXPECT_EQ(s.firstBytes->text(), "3");
  EXPECT_EQ(s.secondBytes->text(), "3");
  EXPECT_EQ(s.secondLoadAddress->text(), "$1001");
}

TEST_F(UiTest, AFileTooShortToSplitIsRefusedWithAReport) {
  add({program("three.prg", 0x1000, 3)});
  c().splitButton->click();
  EXPECT_FALSE(splitterControls(*this, *windows).splitPoint->isEnabled());
  port.saveAnswers.push_back(path("x.prg"));
  windows->splitter->onSaveSplitFiles();
  EXPECT_EQ(port.messages.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(dir / "x.prg"));
}

TEST_F(UiTest, AFileOverTheLimitIsNotSplit) {
  add({program("big.prg", 0x1000, 100001)});
  c().splitButton->click();
  port.saveAnswers.push_back(path("x.prg"));
  windows->splitter->onSaveSplitFiles();
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0], "Error - file is to big!!! - 100001 bytes");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.prg"));
}

TEST_F(UiTest, ChangingTheLoadAddressRewritesTheFileAndRefreshesBothWindows) {
  add({program("move.prg", 0x2000, 600), program("other.prg", 0x0801, 300)});
  c().nameList->setCurrentRow(0);
  EXPECT_EQ(c().loadAddress->text(), "$2000");
  c().splitButton->click();
  const auto& s = splitterControls(*this, *windows);
  s.newLoadAddress->setValue(49152);
  EXPECT_EQ(s.toAddress->text(), "$C000");
  s.splitPoint->setValue(10);
  const auto before = readBytes(dir / "move.prg");
  s.changeLoadAddressButton->click();
  const auto after = readBytes(dir / "move.prg");
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after[0], 0x00);
  EXPECT_EQ(after[1], 0xC0);
  EXPECT_TRUE(std::equal(after.begin() + 2, after.end(), before.begin() + 2));
  EXPECT_EQ(s.fromAddress->text(), "$C000");
  EXPECT_EQ(s.splitPoint->value(), 300);  // the split point is set anew
  EXPECT_EQ(c().loadAddress->text(), "$C000");  // the main window's facts
  EXPECT_EQ(c().endAddress->text(), "$C256");
}

TEST_F(UiTest, ClosingTheSplitterShowsTheMainSelectionsFactsAgain) {
  add({program("a.prg", 0x2000, 600)});
  c().splitButton->click();
  std::filesystem::resize_file(dir / "a.prg", 1000);  // rewritten behind the window's back
  QApplication::setActiveWindow(windows->splitter);
  QTest::keyClick(windows->splitter, Qt::Key_Escape);
  EXPECT_FALSE(windows->splitter->isVisible());
  EXPECT_EQ(c().fileBytes->text(), "1000");
}
