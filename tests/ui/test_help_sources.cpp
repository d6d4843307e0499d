// The help window's source viewer: its states, the saves through the shared
// save dialog (names, CR LF, filter index shared with the loader export), and
// that every source the windows carry assembles alone with 64tass into exactly
// the bytes the program carries or the build made. The additional functions
// window opened from the loader panel.
#include <QAction>
#include <QProcess>
#include <QRadioButton>
#include <QToolButton>
#include <map>
#include <optional>
#include <set>

#include "loader/carried_builds.h"
#include "loader/relocate.h"
#include "ui/additional_functions_window.h"
#include "ui/source_texts.h"
#include "ui_fixture.h"

using pwtest::UiTest;
namespace fs = std::filesystem;
using Source = pw::ui::HelpWindow::Source;

namespace {

std::vector<unsigned char> bytesOf(const std::vector<std::uint8_t>& v) { return {v.begin(), v.end()}; }

// 64tass as the build runs it; the result is the program file, or nothing
// (with the assembler's messages in `messages`).
std::optional<std::vector<unsigned char>> assemble(const fs::path& source, const std::vector<std::string>& defines,
                                                   std::string* messages = nullptr) {
  const fs::path out = source.parent_path() / (source.stem().string() + "_out.prg");
  fs::remove(out);
  QStringList args{"--ascii", "--case-sensitive", "--quiet", "-o", QString::fromStdString(out.string())};
  for (const auto& d : defines) args << "-D" << QString::fromStdString(d);
  args << QString::fromStdString(source.string());
  QProcess p;
  p.setWorkingDirectory(QString::fromStdString(source.parent_path().string()));
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(PW_64TASS, args);
  if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    if (messages != nullptr) *messages = p.readAll().toStdString();
    return std::nullopt;
  }
  return pwtest::readBytes(out);
}

std::string textOf(const std::vector<unsigned char>& b) { return {b.begin(), b.end()}; }

struct SourceCase {
  Source source;
  const char* show;
  const char* save;
  const char* saveCaption;
  const char* proposed;
  const char* commentBox;  // the first line of the source's comment box that names it
};

const SourceCase kSourceCases[] = {
    {Source::Installer, "showproc1", "saveproc1", "Save source of procedure 1", "DETERM_PROC1.ASM",
     "1ST PROCEDURE OF:"},
    {Source::Loader, "showproc2", "saveproc2", "Save source of procedure 2", "DETERM_PROC2.ASM",
     "2ND PROCEDURE OF:"},
    {Source::ChangeDisk, "showchangedisk", "savechangedisk", "Save change disk procedure", "CHANGEDISK_ENGINE.ASM",
     "CHANGEDISK ENGINE FOR:"},
    {Source::Demo, "SHOWDEMO", "savedemo", "Save source of a simple demo that is using Deterministic Loader",
     "DEMO_DETERM_LOADER.ASM", "DEMO USING DETERMINISTIC LOADER"},
};

}  // namespace

class HelpSourcesTest : public UiTest {
 protected:
  pw::ui::HelpWindow& help() { return *windows->help; }
  bool carried(Source s) const { return windows->help->showAction(s)->isEnabled(); }

  // Shows a source and saves it under `name` in the test folder; the saved bytes.
  std::vector<unsigned char> showAndSave(Source s, const std::string& name) {
    help().showAction(s)->trigger();
    port.saveAnswers.push_back(path(name));
    help().saveButton()->click();
    return pwtest::readBytes(dir / name);
  }
};

TEST_F(HelpSourcesTest, NothingCanBeSavedBeforeASourceIsShown) {
  EXPECT_TRUE(help().sourceView()->isHidden());
  EXPECT_TRUE(help().sourceView()->isReadOnly());
  EXPECT_EQ(help().saveButton()->text(), "Save source of procedure 1");
  EXPECT_FALSE(help().saveButton()->isEnabled());
  help().saveButton()->click();
  EXPECT_TRUE(port.saveRequests.empty());
  // The tool bar's buttons and their captions; the demo's button has its own.
  const struct {
    Source source;
    const char* object;
    const char* caption;
  } buttons[] = {{Source::Installer, "ToolButton2", "Show Procedure 1"},
                 {Source::Loader, "ToolButton3", "Show Procedure 2"},
                 {Source::ChangeDisk, "ToolButton4", "Show change disk procedure"},
                 {Source::Demo, "ToolButton5", "Show simple demo that is using determ. loader "}};
  for (const auto& b : buttons) {
    QToolButton* button = help().showButton(b.source);
    EXPECT_EQ(button->objectName(), b.object);
    EXPECT_EQ(button->text(), b.caption) << b.object;
    EXPECT_EQ(button->size(), QSize(227, 44)) << b.object;
    EXPECT_FALSE(button->icon().isNull()) << b.object;
  }
  EXPECT_EQ(help().showAction(Source::Demo)->text(), "Show simple use Deterministic Loader demo");

  // Tool bar on top; the help text on the left, 473 wide, the source area filling
  // the rest; the loader panel, the save button's bar and the status bar below.
  help().showModal();
  QApplication::processEvents();
  auto* showBar = help().findChild<QWidget*>("ToolBar1");
  auto* saveBar = help().findChild<QWidget*>("ToolBar2");
  auto* sourcePanel = help().findChild<QWidget*>("Panel2");
  auto* status = help().findChild<QWidget*>("StatusBar1");
  ASSERT_TRUE(showBar && saveBar && sourcePanel && status);
  const QWidget* panel = help().loaderPanel();
  EXPECT_EQ(showBar->geometry().top(), 0);
  EXPECT_EQ(help().textView()->geometry().left(), 0);
  EXPECT_EQ(help().textView()->width(), 473);
  EXPECT_GE(help().textView()->geometry().top(), showBar->geometry().bottom());
  EXPECT_EQ(sourcePanel->geometry().left(), help().textView()->geometry().right() + 1);
  EXPECT_EQ(sourcePanel->geometry().right(), help().width() - 1);
  EXPECT_GE(panel->geometry().top(), help().textView()->geometry().bottom());
  EXPECT_GE(saveBar->geometry().top(), panel->geometry().bottom());
  EXPECT_GE(status->geometry().top(), saveBar->geometry().bottom());
  EXPECT_EQ(status->geometry().bottom(), help().height() - 1);
  EXPECT_TRUE(saveBar->isAncestorOf(help().saveButton()));
  for (Source s : {Source::Installer, Source::Loader, Source::ChangeDisk, Source::Demo})
    EXPECT_TRUE(showBar->isAncestorOf(help().showButton(s)));
}

TEST_F(HelpSourcesTest, EachShowBindsItsSaveWhichWritesTheShownLinesWithCrLf) {
  for (const SourceCase& c : kSourceCases) {
    if (!carried(c.source)) continue;  // the demo, in a tree without it: see DemoActionsFollowTheCarriedSource
    SCOPED_TRACE(c.show);
    EXPECT_EQ(help().showAction(c.source)->objectName(), c.show);
    EXPECT_EQ(help().saveAction(c.source)->objectName(), c.save);
    const auto bytes = showAndSave(c.source, std::string("saved_") + c.save + ".asm");
    EXPECT_FALSE(help().sourceView()->isHidden());
    EXPECT_EQ(help().saveButton()->text(), c.saveCaption);
    EXPECT_TRUE(help().saveButton()->isEnabled());
    ASSERT_FALSE(port.saveRequests.empty());
    const pw::ui::FileDialogRequest& r = port.saveRequests.back();
    EXPECT_EQ(r.fileName, c.proposed);
    EXPECT_EQ(r.filterIndex, 1);
    EXPECT_EQ(r.defaultSuffix, "*.ASM");
    EXPECT_TRUE(r.confirmOverwrite);
    EXPECT_EQ(pw::ui::qtFilters(r.filter),
              (QStringList{"C64 assembler source files (*.ASM)", "C64 execute PRG file (*.prg)"}));

    // Every line of the display, the last included, ends in CR LF; nothing else.
    const std::string text = textOf(bytes);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++lines;
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at byte " << i;
      } else if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "bare CR at byte " << i;
      }
    }
    EXPECT_EQ(lines, static_cast<std::size_t>(help().sourceView()->blockCount()));
    EXPECT_NE(text.find(c.commentBox), std::string::npos);
    EXPECT_LT(text.find(c.commentBox), text.find("\r\n\r\n"));  // in the box at the top
    EXPECT_NE(text.find("PLATTERWRIGHT"), std::string::npos);
    EXPECT_EQ(text.find("\xEF\xBB\xBF"), std::string::npos);  // no byte-order mark
    // The save wrote the shown text, line for line.
    QString shown = help().sourceView()->toPlainText();
    shown.replace("\n", "\r\n");
    EXPECT_EQ(QString::fromLatin1(QByteArray(text.data(), static_cast<qsizetype>(text.size()))), shown + "\r\n");
  }
}

TEST_F(HelpSourcesTest, CancellingTheSaveWritesNothingAndKeepsTheShownSource) {
  help().showAction(Source::Loader)->trigger();
  const QString shown = help().sourceView()->toPlainText();
  help().saveButton()->click();  // the scripted dialog cancels
  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(help().sourceView()->toPlainText(), shown);
  EXPECT_EQ(help().saveButton()->text(), "Save source of procedure 2");
}

TEST_F(HelpSourcesTest, AnUnwritableTargetIsReportedAndTheDisplayStays) {
  help().showAction(Source::ChangeDisk)->trigger();
  const QString shown = help().sourceView()->toPlainText();
  port.saveAnswers.push_back(path("no_such_folder/CHANGEDISK_ENGINE.ASM"));
  help().saveButton()->click();
  ASSERT_EQ(port.errors.size(), 1u);
  EXPECT_FALSE(port.errors[0].isEmpty());
  EXPECT_FALSE(fs::exists(dir / "no_such_folder"));
  EXPECT_EQ(help().sourceView()->toPlainText(), shown);
}

// The window lives for the run: what was shown and bound stays between openings,
// and the installer's save, once enabled, stays enabled.
TEST_F(HelpSourcesTest, TheShownSourceAndTheBoundSaveOutliveClosingTheWindow) {
  help().showModal();
  help().showAction(Source::Installer)->trigger();
  help().showAction(Source::Loader)->trigger();
  const QString shown = help().sourceView()->toPlainText();
  help().onEscape();
  EXPECT_FALSE(help().isVisible());
  help().showModal();
  EXPECT_EQ(help().sourceView()->toPlainText(), shown);
  EXPECT_EQ(help().saveButton()->text(), "Save source of procedure 2");
  help().showAction(Source::Installer)->trigger();
  EXPECT_TRUE(help().saveButton()->isEnabled());
  EXPECT_NE(help().sourceView()->toPlainText(), shown);
}

// The one save dialog of the window: an export leaves the program-file filter
// and extension; showing a source brings the assembler filter back, and the next
// export takes the program-file filter again.
TEST_F(HelpSourcesTest, TheFilterIndexIsSharedWithTheLoaderExport) {
  pw::ui::LoaderPanel& panel = *help().loaderPanel();
  panel.onExport();  // cancelled at the installer's dialog
  ASSERT_EQ(port.saveRequests.size(), 1u);
  EXPECT_EQ(port.saveRequests[0].filterIndex, 2);
  EXPECT_EQ(help().saveDialog().filterIndex, 2);
  EXPECT_EQ(help().saveDialog().defaultSuffix, "prg");

  help().showAction(Source::Loader)->trigger();
  EXPECT_EQ(help().saveDialog().filterIndex, 1);
  help().saveButton()->click();
  ASSERT_EQ(port.saveRequests.size(), 2u);
  EXPECT_EQ(port.saveRequests[1].filterIndex, 1);
  EXPECT_EQ(port.saveRequests[1].defaultSuffix, "*.ASM");  // a typed name without extension becomes .ASM

  panel.onExport();
  ASSERT_EQ(port.saveRequests.size(), 3u);
  EXPECT_EQ(port.saveRequests[2].filterIndex, 2);
  EXPECT_EQ(port.saveRequests[2].defaultSuffix, "prg");
  // The shown source stays, and its save uses the filter the export left until shown again.
  help().saveButton()->click();
  ASSERT_EQ(port.saveRequests.size(), 4u);
  EXPECT_EQ(port.saveRequests[3].filterIndex, 2);
}

TEST_F(HelpSourcesTest, DemoActionsFollowTheCarriedSource) {
  const bool hasDemo = !pw::ui::demoSource().isEmpty();
#ifdef PW_DEMO_DIR
  EXPECT_TRUE(hasDemo) << "the build makes the demo, so the window must carry its source";
#endif
  EXPECT_EQ(help().showAction(Source::Demo)->isEnabled(), hasDemo);
  EXPECT_EQ(help().showButton(Source::Demo)->isEnabled(), hasDemo);
  help().showAction(Source::Demo)->trigger();
  EXPECT_EQ(help().sourceView()->isHidden(), !hasDemo);
  if (!hasDemo) EXPECT_EQ(help().saveButton()->text(), "Save source of procedure 1");
}

// ---- Each saved source assembles alone into the carried bytes ----

TEST_F(HelpSourcesTest, SavedLoaderSourcesAssembleIntoTheCarriedBuildPairs) {
  const auto pairs = pw::carriedLoaderPairs();
  ASSERT_TRUE(pairs.has_value());
  showAndSave(Source::Installer, "DETERM_PROC1.ASM");
  showAndSave(Source::Loader, "DETERM_PROC2.ASM");
  // The installer carries the drive program inside it: the saved text holds it
  // in place of the include, so nothing else is needed beside it.
  EXPECT_EQ(textOf(pwtest::readBytes(dir / "DETERM_PROC1.ASM")).find(".include"), std::string::npos);
  const struct {
    const char* file;
    std::vector<std::string> defines;
    std::vector<std::uint8_t> expected;
  } cases[] = {
      {"DETERM_PROC1.ASM", {}, pairs->installer.first},  // its own default page is $0900
      {"DETERM_PROC1.ASM", {"BASE=$0900"}, pairs->installer.first},
      {"DETERM_PROC1.ASM", {"BASE=$0A00"}, pairs->installer.second},
      {"DETERM_PROC2.ASM", {"BASE=$0900"}, pairs->loader.first},
      {"DETERM_PROC2.ASM", {"BASE=$0A00"}, pairs->loader.second},
      // Another page: the relocation of the carried pair gives what the assembler gives.
      {"DETERM_PROC2.ASM", {"BASE=$C000"}, pw::relocateToPage(pairs->loader, 0xC000).image},
      {"DETERM_PROC1.ASM", {"BASE=$4000"}, pw::relocateToPage(pairs->installer, 0x4000).image},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.defines.empty() ? "" : " -D " + c.defines[0]));
    ASSERT_FALSE(c.expected.empty());
    std::string messages;
    const auto built = assemble(dir / c.file, c.defines, &messages);
    ASSERT_TRUE(built.has_value()) << messages;
    EXPECT_EQ(*built, bytesOf(c.expected));
  }
}

TEST_F(HelpSourcesTest, SavedChangeDiskEngineAssemblesIntoTheBuildsEngine) {
  showAndSave(Source::ChangeDisk, "CHANGEDISK_ENGINE.ASM");
  std::string messages;
  const auto built = assemble(dir / "CHANGEDISK_ENGINE.ASM", {}, &messages);
  ASSERT_TRUE(built.has_value()) << messages;
  const auto expected = pwtest::readBytes(fs::path(PW_CHANGEDISK_DIR) / "changedisk_sync.prg");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(*built, expected);
}

#ifdef PW_DEMO_DIR
// The demo takes in the exported loader files and the change-disk engine as
// program files: with those beside the saved text it assembles alone.
TEST_F(HelpSourcesTest, SavedDemoAssemblesIntoTheBuildsDemoWithTheExportedFilesBesideIt) {
  showAndSave(Source::Demo, "DEMO_DETERM_LOADER.ASM");
  const fs::path demoDir(PW_DEMO_DIR);
  for (const fs::path& beside : {demoDir / "loader" / "inst2000.prg", demoDir / "loader" / "ldr1B00.prg",
                                 fs::path(PW_CHANGEDISK_DIR) / "changedisk_sync.prg"})
    fs::copy_file(beside, dir / beside.filename());
  std::string messages;
  const auto built = assemble(dir / "DEMO_DETERM_LOADER.ASM", {}, &messages);
  ASSERT_TRUE(built.has_value()) << messages;
  const auto expected = pwtest::readBytes(demoDir / "demo.prg");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(*built, expected);
}
#endif

// ---- The additional functions window ----

TEST_F(HelpSourcesTest, TheLoaderPanelButtonOpensTheAdditionalFunctionsAndEscHidesThem) {
  pw::ui::AdditionalFunctionsWindow* extra = windows->additionalFunctions;
  ASSERT_NE(extra, nullptr);
  EXPECT_FALSE(extra->isVisible());
  help().showModal();
  QPushButton* button = help().loaderPanel()->controls().additionalButton;
  ASSERT_TRUE(button->isEnabled());
  button->click();
  ASSERT_TRUE(extra->isVisible());
  EXPECT_TRUE(extra->isModal());
  EXPECT_EQ(extra->windowTitle(), "Additional functions... Esc - go back");
  EXPECT_EQ(extra->size(), QSize(854, 442));  // 870 x 480 with a Windows frame
  QPlainTextEdit* left = extra->changeDiskView();
  QPlainTextEdit* right = extra->silentDirView();
  EXPECT_EQ(left->objectName(), "Memo1");
  EXPECT_EQ(right->objectName(), "Memo2");
  EXPECT_EQ(left->geometry().left(), 0);
  EXPECT_EQ(left->width(), 417);
  EXPECT_EQ(right->width(), 430);
  EXPECT_EQ(right->geometry().right(), extra->width() - 1);
  for (QPlainTextEdit* memo : {left, right}) {
    EXPECT_FALSE(memo->isReadOnly());
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  }
  EXPECT_TRUE(left->toPlainText().contains("SECONDSIDETEST"));
  EXPECT_TRUE(left->toPlainText().contains("TRACK_INDICATOR"));
  EXPECT_TRUE(right->toPlainText().contains("GET_SILENT_DIR"));

  // Edits stay for the run (nothing is saved); Esc hides the window again.
  left->appendPlainText("; my note");
  QApplication::setActiveWindow(extra);
  left->setFocus();
  QTest::keyClick(left, Qt::Key_Escape);  // as typed while editing
  EXPECT_FALSE(extra->isVisible());
  EXPECT_TRUE(help().isVisible());
  button->click();
  EXPECT_TRUE(extra->isVisible());
  EXPECT_TRUE(left->toPlainText().endsWith("; my note"));
}

// Form5's texts are the sources the build assembles: as shown they assemble into the build's programs.
TEST_F(HelpSourcesTest, TheAdditionalFunctionsTextsAssembleIntoTheBuildsPrograms) {
  const struct {
    QPlainTextEdit* memo;
    const char* file;
    const char* built;
  } cases[] = {{windows->additionalFunctions->changeDiskView(), "wp.asm", "changedisk_wp.prg"},
               {windows->additionalFunctions->silentDirView(), "silent.asm", "silent_dir.prg"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    {
      std::ofstream out(dir / c.file, std::ios::binary);
      out << c.memo->toPlainText().toLatin1().toStdString() << "\n";
    }
    std::string messages;
    const auto built = assemble(dir / c.file, {}, &messages);
    ASSERT_TRUE(built.has_value()) << messages;
    const auto expected = pwtest::readBytes(fs::path(PW_CHANGEDISK_DIR) / c.built);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(*built, expected);
  }
}

// ---- export-sources writes what the windows save ----

// The command line's export against the windows: the help window's four saves
// byte for byte, Form5's two texts as a save of their lines would write them,
// and nothing else in the folder. Each exported file then assembles alone.
TEST_F(HelpSourcesTest, ExportSourcesWritesWhatTheWindowsSaveAndEachAssemblesIntoTheCarriedBytes) {
  const fs::path cli = dir / "cli";
  fs::create_directory(cli);
  QProcess run;
  run.start(QString(PW_APP_BINARY), QStringList{"export-sources", "--output-dir", QString::fromStdString(cli.string())});
  ASSERT_TRUE(run.waitForFinished(30000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

  std::set<std::string> expectedNames;
  for (const SourceCase& c : kSourceCases) {
    SCOPED_TRACE(c.proposed);
    const auto saved = showAndSave(c.source, std::string("window_") + c.save + ".asm");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(pwtest::readBytes(cli / c.proposed), saved);
    expectedNames.insert(c.proposed);
  }
  const struct {
    QPlainTextEdit* memo;
    const char* name;
  } memos[] = {{windows->additionalFunctions->changeDiskView(), "CHANGEDISK_ENGINE_WP.ASM"},
               {windows->additionalFunctions->silentDirView(), "GET_SILENT_DIR.ASM"}};
  for (const auto& m : memos) {
    SCOPED_TRACE(m.name);
    QString lines = m.memo->toPlainText();
    if (lines.endsWith('\n')) lines.chop(1);  // the file's last line end, as the help window's display drops it
    lines.replace("\n", "\r\n");
    const QByteArray bytes = (lines + "\r\n").toLatin1();
    EXPECT_EQ(pwtest::readBytes(cli / m.name), std::vector<unsigned char>(bytes.begin(), bytes.end()));
    expectedNames.insert(m.name);
  }
  std::set<std::string> written;
  for (const auto& entry : fs::directory_iterator(cli)) written.insert(entry.path().filename().string());
  EXPECT_EQ(written, expectedNames);

  const auto pairs = pw::carriedLoaderPairs();
  ASSERT_TRUE(pairs.has_value());
  const fs::path built(PW_CHANGEDISK_DIR);
  const struct {
    const char* file;
    std::vector<unsigned char> expected;
  } cases[] = {
      {"DETERM_PROC1.ASM", bytesOf(pairs->installer.first)},  // both at their default pages
      {"DETERM_PROC2.ASM", bytesOf(pw::relocateToPage(pairs->loader, 0x0300).image)},
      {"CHANGEDISK_ENGINE.ASM", pwtest::readBytes(built / "changedisk_sync.prg")},
      {"CHANGEDISK_ENGINE_WP.ASM", pwtest::readBytes(built / "changedisk_wp.prg")},
      {"GET_SILENT_DIR.ASM", pwtest::readBytes(built / "silent_dir.prg")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_FALSE(c.expected.empty());
    std::string messages;
    const auto assembled = assemble(cli / c.file, {}, &messages);
    ASSERT_TRUE(assembled.has_value()) << messages;
    EXPECT_EQ(*assembled, c.expected);
  }
}

// The paced set: the installer and the loader assemble alone into the paced
// builds; every other text is the timed set's.
TEST_F(HelpSourcesTest, ExportSourcesForThePacedTransferAssembleIntoThePacedBuilds) {
  std::map<std::string, fs::path> folders{{"timed", dir / "timed"}, {"paced", dir / "paced"}};
  for (const auto& [transfer, folder] : folders) {
    fs::create_directory(folder);
    QProcess run;
    run.start(QString(PW_APP_BINARY), QStringList{"export-sources", "--transfer", QString::fromStdString(transfer),
                                                  "--output-dir", QString::fromStdString(folder.string())});
    ASSERT_TRUE(run.waitForFinished(30000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  }
  for (const char* same : {"CHANGEDISK_ENGINE.ASM", "CHANGEDISK_ENGINE_WP.ASM", "GET_SILENT_DIR.ASM",
                           "DEMO_DETERM_LOADER.ASM"})
    EXPECT_EQ(pwtest::readBytes(folders["paced"] / same), pwtest::readBytes(folders["timed"] / same)) << same;
  const auto paced = pw::carriedLoaderPairs(pw::Transfer::Paced);
  ASSERT_TRUE(paced.has_value());
  const struct {
    const char* file;
    std::vector<unsigned char> expected;
  } cases[] = {
      {"DETERM_PROC1.ASM", bytesOf(paced->installer.first)},
      {"DETERM_PROC2.ASM", bytesOf(pw::relocateToPage(paced->loader, 0x0300).image)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_FALSE(c.expected.empty());
    EXPECT_NE(pwtest::readBytes(folders["paced"] / c.file), pwtest::readBytes(folders["timed"] / c.file));
    std::string messages;
    const auto assembled = assemble(folders["paced"] / c.file, {}, &messages);
    ASSERT_TRUE(assembled.has_value()) << messages;
    EXPECT_EQ(*assembled, c.expected);
  }
}

// The loader panel's transfer picks the installer's and the loader's sources
// the window shows and saves: with paced chosen they are export-sources
// --transfer paced's, byte for byte; a shown one follows the choice.
TEST_F(HelpSourcesTest, ThePanelsTransferPicksTheLoaderSourcesTheWindowSaves) {
  const fs::path cli = dir / "cli";
  fs::create_directory(cli);
  QProcess run;
  run.start(QString(PW_APP_BINARY), QStringList{"export-sources", "--transfer", "paced", "--output-dir",
                                                QString::fromStdString(cli.string())});
  ASSERT_TRUE(run.waitForFinished(30000));
  ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();

  const auto timedLoader = showAndSave(Source::Loader, "timed_loader.asm");
  help().loaderPanel()->controls().paced->setChecked(true);
  EXPECT_NE(help().sourceView()->toPlainText().toStdString() + "\n",
            std::string(timedLoader.begin(), timedLoader.end())) << "the shown loader follows the choice";
  EXPECT_EQ(showAndSave(Source::Installer, "paced_installer.asm"), pwtest::readBytes(cli / "DETERM_PROC1.ASM"));
  EXPECT_EQ(showAndSave(Source::Loader, "paced_loader.asm"), pwtest::readBytes(cli / "DETERM_PROC2.ASM"));
  EXPECT_EQ(showAndSave(Source::ChangeDisk, "engine.asm"), pwtest::readBytes(cli / "CHANGEDISK_ENGINE.ASM"));
  help().loaderPanel()->controls().timed->setChecked(true);
  EXPECT_EQ(showAndSave(Source::Loader, "timed_again.asm"), timedLoader);
}

TEST_F(HelpSourcesTest, ExportSourcesRefusesAWrongLineAndAMissingFolderWritingNothing) {
  const struct {
    QStringList args;
    int exitCode;
  } cases[] = {
      {{"--transfer", "fast"}, 2},
      {{"--output-dir"}, 2},
      {{"--colour", "red"}, 2},
      {{"stray"}, 2},
      {{"--output-dir", QString::fromStdString((dir / "no_such_folder").string())}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    QProcess run;
    run.setWorkingDirectory(QString::fromStdString(dir.string()));
    run.start(QString(PW_APP_BINARY), QStringList{"export-sources"} + c.args);
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), c.exitCode);
    EXPECT_FALSE(run.readAllStandardError().isEmpty());
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

// ---- The help text's loader section follows the loader as built ----

TEST(HelpText, TheGetToRamCommandItDescribesIsTheDriveProgramsOwn) {
  // "CMD_GETRAM\t= $04" in the installer's label list (the drive program is inside it).
  std::ifstream labels(PW_INSTALLER_LABELS);
  ASSERT_TRUE(labels.good());
  std::string line, code;
  while (std::getline(labels, line))
    if (line.rfind("CMD_GETRAM", 0) == 0) code = line.substr(line.find('$'));
  ASSERT_EQ(code.size(), 3u) << "no CMD_GETRAM byte in the labels";
  const QString section = pw::ui::helpText().section("4. HOW TO USE THE LOADER", 1).section("5. QUESTIONS", 0, 0);
  ASSERT_FALSE(section.isEmpty());
  const QString expected = "target high, $" + QString::fromStdString(code.substr(1)).toUpper() + ",";
  EXPECT_TRUE(section.contains(expected)) << expected.toStdString();
  for (const char* fact : {"BUFER1", "FileRecord", "A/X = end address", "carry set, A = $80", "A = $23", "$FFFE",
                           "$FFFA", "bit 5 set", "GET_TO_RAM", "SECONDSIDETEST", "GET_SILENT_DIR"})
    EXPECT_TRUE(section.contains(fact)) << fact;
}
