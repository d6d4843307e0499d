// The help window's loader panel: track bars over the offered pages, the
// length boxes, the export through the save dialogs and its cancel rules,
// and the same bytes as the command line writes.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QSlider>
#include <algorithm>
#include <tuple>

#include "base/hex.h"
#include "loader/carried_builds.h"
#include "loader/pages.h"
#include "loader/relocate.h"
#include "ui_fixture.h"

using pwtest::UiTest;
namespace fs = std::filesystem;

namespace {

const pw::LoaderPairs& carried() {
  static const pw::LoaderPairs pairs = *pw::carriedLoaderPairs();
  return pairs;
}

QString pageText(unsigned start) { return QString::fromStdString(pw::addressText(start)); }

}  // namespace

class LoaderPanelTest : public UiTest {
 protected:
  pw::ui::LoaderPanel& panel() { return *windows->help->loaderPanel(); }
  const pw::ui::LoaderPanel::Controls& lc() { return panel().controls(); }
};

TEST_F(LoaderPanelTest, StartsAtTheFirstOfferedPagesWithTheLengthsAndTheBoxTicked) {
  const std::size_t instSize = carried().installer.first.size();
  const std::size_t ldrSize = carried().loader.first.size();
  EXPECT_EQ(lc().installerStart->text(), "$0900");
  EXPECT_EQ(lc().loaderStart->text(), "$0300");
  EXPECT_TRUE(lc().installerStart->font().bold());
  EXPECT_TRUE(lc().loaderStart->font().bold());
  EXPECT_EQ(lc().installerLength->text(), QString::number(instSize - 2));
  EXPECT_EQ(lc().loaderLength->text(), QString::number(ldrSize - 2));
  EXPECT_TRUE(lc().twoMhz->isChecked());
  EXPECT_EQ(lc().twoMhz->text(), "Use 2MHZ in 1570/71");
  EXPECT_EQ(lc().exportButton->text(), "Save PRG file installer and loader");
  EXPECT_EQ(lc().additionalButton->text(), "Additional loaders functions");
  EXPECT_TRUE(lc().additionalButton->isEnabled());  // it opens the additional functions window
  EXPECT_EQ(lc().loaderPage->toolTip(), pw::ui::LoaderPanel::kBufferHint);
  EXPECT_TRUE(lc().installerPages->isHidden());
  EXPECT_TRUE(lc().loaderPages->isHidden());
  EXPECT_EQ(panel().height(), pw::ui::LoaderPanel::kHeight);
  EXPECT_EQ(windows->help->saveDialog().filterIndex, 1);
}

// Each bar spans its list, and each position shows its entry, across the gap between the two runs.
TEST_F(LoaderPanelTest, TrackBarPositionsShowTheOfferedPagesOnBothSidesOfTheGap) {
  struct Bar {
    QSlider* bar;
    QLabel* box;
    QListWidget* list;
    std::vector<unsigned> pages;
  };
  const std::vector<Bar> bars = {
      {lc().installerPage, lc().installerStart, lc().installerPages,
       pw::installerPages(carried().installer.first.size())},
      {lc().loaderPage, lc().loaderStart, lc().loaderPages, pw::loaderPages(carried().loader.first.size())},
  };
  for (const Bar& b : bars) {
    ASSERT_EQ(b.list->count(), static_cast<int>(b.pages.size()));
    EXPECT_EQ(b.bar->minimum(), 0);
    EXPECT_EQ(b.bar->maximum(), static_cast<int>(b.pages.size()) - 1);
    std::size_t gap = 0;
    while (gap + 1 < b.pages.size() && b.pages[gap + 1] == b.pages[gap] + 0x100) ++gap;
    ASSERT_LT(gap + 1, b.pages.size()) << "two runs";
    for (std::size_t position : {std::size_t{0}, gap, gap + 1, b.pages.size() - 1}) {
      b.bar->setValue(static_cast<int>(position));
      EXPECT_EQ(b.box->text(), pageText(b.pages[position])) << position;
      EXPECT_EQ(b.list->item(static_cast<int>(position))->text(), pageText(b.pages[position]));
    }
  }
  // The highest pages lie below the I/O area and the top of memory.
  EXPECT_EQ(lc().installerStart->text().left(2), "$C");
  EXPECT_EQ(lc().loaderStart->text().left(2), "$F");
}

TEST_F(LoaderPanelTest, ExportProposesBothNamesAndWritesTheRelocatedPrograms) {
  lc().installerPage->setValue(lc().installerPages->count() - 1);
  lc().loaderPage->setValue(lc().loaderPages->count() - 1);
  const unsigned inst = lc().installerStart->text().mid(1).toUInt(nullptr, 16);
  const unsigned ldr = lc().loaderStart->text().mid(1).toUInt(nullptr, 16);
  port.saveAnswers = {path("a.prg"), path("b.prg")};
  lc().exportButton->click();
  ASSERT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(port.saveRequests[0].fileName, QString::fromStdString(pw::proposedInstallerName(inst)));
  EXPECT_EQ(port.saveRequests[1].fileName, QString::fromStdString(pw::proposedLoaderName(ldr)));
  for (const auto& r : port.saveRequests) {
    EXPECT_EQ(r.filterIndex, 2);
    EXPECT_EQ(r.defaultSuffix, "prg");
    EXPECT_TRUE(r.confirmOverwrite);
    EXPECT_TRUE(r.folder.isEmpty()) << "the dialog opens where it last was";
    EXPECT_EQ(r.filter, "C64 assembler source files (*.ASM)|*.ASM|C64 execute PRG file (*.prg)|*.prg");
  }
  EXPECT_EQ(pwtest::readBytes(dir / "a.prg"), pw::relocateToPage(carried().installer, inst).image);
  EXPECT_EQ(pwtest::readBytes(dir / "b.prg"), pw::relocateToPage(carried().loader, ldr).image);
  // The dialog keeps what the export set; the positions stay.
  EXPECT_EQ(windows->help->saveDialog().filterIndex, 2);
  EXPECT_EQ(windows->help->saveDialog().defaultSuffix, "prg");
  EXPECT_EQ(lc().installerStart->text(), pageText(inst));
  EXPECT_TRUE(port.errors.empty() && port.messages.empty());
}

TEST_F(LoaderPanelTest, CancellingTheInstallerWritesNothingAndOffersNoLoader) {
  port.saveAnswers = {};  // cancel
  lc().exportButton->click();
  EXPECT_EQ(port.saveRequests.size(), 1u);
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(LoaderPanelTest, CancellingTheLoaderLeavesTheInstallerFile) {
  port.saveAnswers = {path("inst0900.prg")};  // then cancel
  lc().exportButton->click();
  EXPECT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(pwtest::readBytes(dir / "inst0900.prg"), carried().installer.first);
  EXPECT_FALSE(fs::exists(dir / "ldr0300.prg"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(LoaderPanelTest, AnInstallerThatCannotBeWrittenEndsTheExportWithTheErrorText) {
  fs::create_directory(dir / "taken");  // a folder where the file should go
  port.saveAnswers = {path("taken"), path("ldr.prg")};
  lc().exportButton->click();
  EXPECT_EQ(port.saveRequests.size(), 1u);
  ASSERT_EQ(port.errors.size(), 1u);
  EXPECT_TRUE(port.errors[0].contains("taken")) << port.errors[0].toStdString();
  EXPECT_FALSE(fs::exists(dir / "ldr.prg"));
}

TEST_F(LoaderPanelTest, TheWindowWritesTheSameBytesAsTheCommandLineForTheSamePages) {
  // Page positions, and whether "Use 2MHZ in 1570/71" is ticked (unticked: the line's --no-2mhz).
  const std::vector<std::tuple<int, int, bool>> positions = {{0, 0, true},
                                                             {5, 17, true},
                                                             {lc().installerPages->count() - 1, 0, true},
                                                             {0, lc().loaderPages->count() - 1, true},
                                                             {5, 17, false},
                                                             {lc().installerPages->count() - 1, 3, false}};
  for (const auto& [instPos, ldrPos, fast] : positions) {
    SCOPED_TRACE(fast ? "2 MHz" : "without 2 MHz");
    lc().installerPage->setValue(instPos);
    lc().loaderPage->setValue(ldrPos);
    lc().twoMhz->setChecked(fast);
    const QString inst = lc().installerStart->text();
    const QString ldr = lc().loaderStart->text();
    const std::string tag = std::to_string(instPos) + "_" + std::to_string(ldrPos) + (fast ? "" : "_1mhz");
    const fs::path window = dir / ("window_" + tag);
    const fs::path cli = dir / ("cli_" + tag);
    fs::create_directories(window);
    fs::create_directories(cli);
    port.saveAnswers = {QString::fromStdString((window / "i.prg").string()),
                        QString::fromStdString((window / "l.prg").string())};
    lc().exportButton->click();
    QProcess run;
    QStringList args{"export-loader", "--installer", inst, "--loader", ldr, "--output-dir",
                     QString::fromStdString(cli.string())};
    if (!fast) args << "--no-2mhz";
    run.start(QString(PW_APP_BINARY), args);
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const std::string instName = "inst" + inst.mid(1).toStdString() + ".prg";
    const std::string ldrName = "ldr" + ldr.mid(1).toStdString() + ".prg";
    const auto cliInst = pwtest::readBytes(cli / instName);
    ASSERT_FALSE(cliInst.empty()) << instName;
    EXPECT_EQ(pwtest::readBytes(window / "i.prg"), cliInst) << inst.toStdString();
    EXPECT_EQ(pwtest::readBytes(window / "l.prg"), pwtest::readBytes(cli / ldrName)) << ldr.toStdString();
  }
}

TEST_F(LoaderPanelTest, EachExportStartsFromTheCarriedBuildsSoTwoExportsAreIdentical) {
  lc().installerPage->setValue(40);
  lc().loaderPage->setValue(7);
  const QString inst = lc().installerStart->text();
  port.saveAnswers = {path("i1.prg"), path("l1.prg"), path("i2.prg"), path("l2.prg")};
  lc().exportButton->click();
  // The reload actions run again in between: the positions stay, the lists are refilled.
  panel().findChild<QAction*>("make4inst")->trigger();
  panel().findChild<QAction*>("make4loads")->trigger();
  lc().exportButton->click();
  EXPECT_EQ(lc().installerPage->value(), 40);
  EXPECT_EQ(lc().loaderPage->value(), 7);
  EXPECT_EQ(lc().installerStart->text(), inst);
  EXPECT_EQ(lc().installerPages->count(),
            static_cast<int>(pw::installerPages(carried().installer.first.size()).size()));
  EXPECT_EQ(pwtest::readBytes(dir / "i1.prg"), pwtest::readBytes(dir / "i2.prg"));
  EXPECT_EQ(pwtest::readBytes(dir / "l1.prg"), pwtest::readBytes(dir / "l2.prg"));
  EXPECT_FALSE(pwtest::readBytes(dir / "l1.prg").empty());
}

TEST_F(LoaderPanelTest, UntickingTheTwoMhzBoxChangesTwoBytesOfTheInstallerAndNothingOfTheLoader) {
  port.saveAnswers = {path("on_i.prg"), path("on_l.prg"), path("off_i.prg"), path("off_l.prg")};
  lc().exportButton->click();
  lc().twoMhz->setChecked(false);
  lc().exportButton->click();
  const auto on = pwtest::readBytes(dir / "on_i.prg");
  const auto off = pwtest::readBytes(dir / "off_i.prg");
  ASSERT_EQ(on.size(), off.size());
  ASSERT_EQ(on, carried().installer.first);
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < on.size(); ++i)
    if (on[i] != off[i]) changed.push_back(i);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[1], changed[0] + 1);
  EXPECT_EQ(on[changed[0]], 0x09);   // ORA #$20
  EXPECT_EQ(on[changed[1]], 0x20);
  EXPECT_EQ(off[changed[0]], 0x29);  // AND #$DF
  EXPECT_EQ(off[changed[1]], 0xDF);
  EXPECT_EQ(pwtest::readBytes(dir / "on_l.prg"), pwtest::readBytes(dir / "off_l.prg"));
  // The window's unticked export equals the command line's --no-2mhz.
  QProcess run;
  run.start(QString(PW_APP_BINARY), QStringList{"export-loader", "--no-2mhz", "--output-dir", QString::fromStdString(dir.string())});
  ASSERT_TRUE(run.waitForFinished(30000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  EXPECT_EQ(pwtest::readBytes(dir / "inst0900.prg"), off);
}

// The transfer choice: timed at start; paced shows the paced builds' lengths
// and pages, proposes the paced names and writes the paced bytes, as
// `export-loader --transfer paced` does; back to timed, all as before.
TEST_F(LoaderPanelTest, TheTransferChoiceSwitchesLengthsPagesNamesAndBytesToItsBuilds) {
  EXPECT_TRUE(lc().timed->isChecked());
  EXPECT_FALSE(lc().paced->isChecked());
  EXPECT_EQ(lc().timed->text(), QString::fromUtf8("Transfer: timed \u2014 sprites off, fine scroll 3"));
  EXPECT_EQ(lc().paced->text(), QString::fromUtf8("paced \u2014 any screen"));
  const pw::LoaderPairs paced = *pw::carriedLoaderPairs(pw::Transfer::Paced);
  lc().installerPage->setValue(3);
  lc().loaderPage->setValue(24);
  lc().paced->click();
  EXPECT_FALSE(lc().timed->isChecked());
  EXPECT_EQ(lc().installerLength->text(), QString::number(paced.installer.first.size() - 2));
  EXPECT_EQ(lc().loaderLength->text(), QString::number(paced.loader.first.size() - 2));
  const auto ldrPages = pw::loaderPages(paced.loader.first.size());
  ASSERT_EQ(lc().loaderPages->count(), static_cast<int>(ldrPages.size()));
  EXPECT_EQ(lc().loaderPages->item(lc().loaderPages->count() - 1)->text(), pageText(ldrPages.back()));
  EXPECT_EQ(lc().installerPages->count(),
            static_cast<int>(pw::installerPages(paced.installer.first.size()).size()));
  EXPECT_EQ(lc().loaderStart->text(), pageText(ldrPages[24])) << "the positions stay";
  const unsigned inst = pw::installerPages(paced.installer.first.size())[3];

  port.saveAnswers = {path("pi.prg"), path("pl.prg")};
  lc().exportButton->click();
  ASSERT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(port.saveRequests[0].fileName, QString::fromStdString(pw::proposedInstallerName(inst, pw::Transfer::Paced)));
  EXPECT_TRUE(port.saveRequests[1].fileName.endsWith("p"));
  EXPECT_EQ(pwtest::readBytes(dir / "pi.prg"), pw::relocateToPage(paced.installer, inst).image);
  EXPECT_EQ(pwtest::readBytes(dir / "pl.prg"), pw::relocateToPage(paced.loader, ldrPages[24]).image);
  QProcess run;
  run.start(QString(PW_APP_BINARY), QStringList{"export-loader", "--transfer", "paced", "--installer", pageText(inst),
                                                "--loader", lc().loaderStart->text(), "--output-dir",
                                                QString::fromStdString(dir.string())});
  ASSERT_TRUE(run.waitForFinished(30000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  EXPECT_EQ(pwtest::readBytes(dir / (port.saveRequests[1].fileName.toStdString() + ".prg")),
            pwtest::readBytes(dir / "pl.prg"));

  lc().timed->click();
  EXPECT_EQ(lc().loaderLength->text(), QString::number(carried().loader.first.size() - 2));
  EXPECT_EQ(lc().installerLength->text(), QString::number(carried().installer.first.size() - 2));
}

// A start typed beside a bar moves the bar to that page; a start that is no page
// offered leaves the bar where it was and names the pages; the bar writes the field.
TEST_F(LoaderPanelTest, ATypedStartAddressMovesItsTrackBar) {
  struct Pair {
    QSlider* bar;
    QLabel* box;
    QLineEdit* field;
    std::vector<unsigned> pages;
  };
  const std::vector<Pair> pairs = {
      {lc().installerPage, lc().installerStart, lc().installerAddress,
       pw::installerPages(carried().installer.first.size())},
      {lc().loaderPage, lc().loaderStart, lc().loaderAddress, pw::loaderPages(carried().loader.first.size())},
  };
  for (const Pair& p : pairs) {
    ASSERT_GE(p.pages.size(), 3u);
    EXPECT_EQ(p.field->text(), p.box->text());
    // The last page, in each way of writing it.
    const unsigned last = p.pages.back();
    for (const QString& typed : {pageText(last), QString::number(last), "0x" + QString::number(last, 16)}) {
      p.bar->setValue(0);
      p.field->setText(typed);
      QTest::keyClick(p.field, Qt::Key_Return);
      EXPECT_EQ(p.bar->value(), static_cast<int>(p.pages.size()) - 1) << typed.toStdString();
      EXPECT_EQ(p.box->text(), pageText(last));
      EXPECT_EQ(p.field->text(), pageText(last));  // written back in the box's form
      EXPECT_TRUE(p.field->styleSheet().isEmpty());
    }
    // No page offered (a page in none of the runs, an address inside a page, no number): the bar stays.
    unsigned notOffered = 0xFF00;
    while (std::find(p.pages.begin(), p.pages.end(), notOffered) != p.pages.end()) notOffered -= 0x100;
    for (const QString& typed : {pageText(notOffered), pageText(p.pages[1] + 0x10), QString("C0"), QString("")}) {
      p.bar->setValue(1);
      p.field->setText(typed);
      QTest::keyClick(p.field, Qt::Key_Return);
      EXPECT_EQ(p.bar->value(), 1) << typed.toStdString();
      EXPECT_FALSE(p.field->styleSheet().isEmpty()) << typed.toStdString();
      EXPECT_TRUE(p.field->toolTip().contains(pageText(p.pages.front()))) << p.field->toolTip().toStdString();
    }
    // Moving the bar writes the field and takes the mark away.
    p.bar->setValue(0);
    EXPECT_EQ(p.field->text(), pageText(p.pages.front()));
    EXPECT_TRUE(p.field->styleSheet().isEmpty());
  }
}
