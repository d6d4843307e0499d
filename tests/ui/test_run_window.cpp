// The Run window on the offscreen platform: the live view shows the frame the
// headless screenshot writes, scaled by whole pixels; host keys reach the
// emulated keyboard; reset and warp. And "Best interleave...", which puts the
// sweep's fastest interleave into the interleave box.
#include <QCheckBox>
#include <QTableWidget>

#include "base/hex.h"
#include "emu/video/png_codec.h"
#include "ui/window_plan.h"
#include "sim/interleave_sweep.h"
#include "sim/screenshot.h"
#include "ui/run_window.h"
#include "ui_fixture.h"

using pwtest::readBytes;
using pwtest::UiTest;

namespace {

// A key pressed on the view, held for three frames, released.
void typeOnView(pw::ui::RunWindow& w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QTest::keyPress(w.view(), key, mods);
  w.runFrames(3);
  QTest::keyRelease(w.view(), key, mods);
  w.runFrames(2);
}

}  // namespace

TEST_F(UiTest, TheRunViewShowsTheHeadlessScreenshotSharpAndTakesTheKeyboard) {
  add({program("a.prg", 0x2000, 5 * 254), program("b.prg", 0x4000, 3 * 254)});
  c().noDirLoader->setChecked(true);
  port.saveAnswers.push_back(path("run.d64"));
  mainWindow().onBuildDisk();
  ASSERT_TRUE(mainWindow().lastBuild());
  mainWindow().onRun();
  pw::ui::RunWindow* w = mainWindow().runWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(port.messages.empty()) << port.messages.front().toStdString();
  w->stopTicks();

  // The side panel: both files and the total, every file equal.
  ASSERT_EQ(w->loadTable()->rowCount(), 3);
  EXPECT_EQ(w->loadTable()->item(0, 7)->text(), "yes");
  EXPECT_EQ(w->loadTable()->item(1, 7)->text(), "yes");

  for (Qt::Key k : {Qt::Key_H, Qt::Key_E, Qt::Key_L, Qt::Key_L, Qt::Key_O}) typeOnView(*w, k);
  ASSERT_NE(w->session()->screenText().find("HELLO"), std::string::npos) << w->session()->screenText();
  // RETURN hands the line to BASIC, which knows no HELLO.
  typeOnView(*w, Qt::Key_Return);
  EXPECT_NE(w->session()->screenText().find("?SYNTAX"), std::string::npos) << w->session()->screenText();

  // The same state through the headless screenshot, against the view drawn at twice the size.
  const std::string shot = path("view.png").toStdString();
  ASSERT_FALSE(pw::sim::saveScreenshot(w->session()->frame(), shot));
  const auto picture = pw::emu::decodePng(readBytes(shot));
  ASSERT_TRUE(picture);
  w->view()->setFrame(w->currentFrame());
  w->view()->resize(2 * picture->width + 10, 2 * picture->height + 6);
  ASSERT_EQ(w->view()->scale(), 2);
  const QImage grabbed = w->view()->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const QPoint origin = w->view()->frameRect().topLeft();
  int wrong = 0;
  for (int y = 0; y < picture->height; ++y)
    for (int x = 0; x < picture->width; ++x) {
      const std::size_t at = static_cast<std::size_t>(y * picture->width + x) * 3;
      const QColor want(picture->rgb[at], picture->rgb[at + 1], picture->rgb[at + 2]);
      for (int d = 0; d < 4; ++d)
        if (grabbed.pixelColor(origin + QPoint(2 * x + d % 2, 2 * y + d / 2)) != want) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "pixels of the view that are not the screenshot's";

  // A tick is one frame; with warp on, at least four.
  const auto before = w->session()->harness().c64Cycles();
  w->tick();
  const auto one = w->session()->harness().c64Cycles() - before;
  EXPECT_GE(one, pw::sim::C64Run::kFrameCycles);
  EXPECT_LT(one, 2 * pw::sim::C64Run::kFrameCycles);
  w->warpBox()->setChecked(true);
  const auto warpFrom = w->session()->harness().c64Cycles();
  w->tick();
  EXPECT_GE(w->session()->harness().c64Cycles() - warpFrom, 4 * pw::sim::C64Run::kFrameCycles);
  w->warpBox()->setChecked(false);

  // Reset: BASIC starts again, the typed line is gone.
  w->resetButton()->click();
  w->runFrames(5);
  EXPECT_EQ(w->session()->screenText().find("HELLO"), std::string::npos) << w->session()->screenText();
}

TEST_F(UiTest, RunWithoutABuildSaysSo) {
  mainWindow().onRun();
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_TRUE(port.messages[0].contains("Build a disk first"));
  EXPECT_EQ(mainWindow().runWindow(), nullptr);
}

TEST_F(UiTest, BestInterleavePutsTheSweepsFastestIntoTheBox) {
  add({program("a.prg", 0x2000, 4 * 254), program("b.prg", 0x4000, 2 * 254), program("c.prg", 0x6000, 3 * 254)});
  c().noDirLoader->setChecked(true);
  c().interleave->setText("$01");
  const pw::sim::InterleaveSweep expected = pw::sim::sweepInterleaves(pw::windowPlan(mainWindow().fileList(), mainWindow().settings()));
  ASSERT_NE(expected.best, 0);
  mainWindow().onBestInterleave();
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(c().interleave->text().toStdString(), pw::dollarHex(expected.best, 2));
  EXPECT_EQ(c().sweepGauge->value(), c().sweepGauge->maximum());
  EXPECT_EQ(c().sweepGauge->maximum(), 21);

  // DirEntries has no loader table to load through.
  c().dirEntries->setChecked(true);
  mainWindow().onBestInterleave();
  ASSERT_EQ(port.messages.size(), 1u);
}
