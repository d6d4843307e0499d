// Form1: the commands. Each runs the core's operation and shows what it returns.
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <functional>

#include "files/display_text.h"
#include "files/file_list_ops.h"
#include "project/assoc/file_association.h"
#include "project/batch.h"
#include "project/command_line_text.h"
#include "project/project_file.h"
#include "ui/disk_map.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui/unit3.h"
#include "ui/unit4.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

// Captions and patterns alternate between bars, with semicolons between the patterns of one
// caption. This is not Qt's own ";;" filter syntax, so a new type needs both parts in this layout.
constexpr const char* kAddFileFilter =
    "C64 FILES (*.PRG;*.EXO*;*.BIN;*.BMPC64;*.DAT)|*.PRG;*.EXO*;*.BIN;*.BMPC64;*.DAT|ALL FILES (*.*)|*.*";
constexpr const char* kD64Filter = "DISK C64 FILES (*.D64)|*.d64";
constexpr const char* kD64DefaultExtension = "*.D64";
constexpr const char* kIncludeFilter = "Include assembler files (*.INC)|*.INC";
constexpr const char* kIncludeDefaultExtension = "*.INC";

// The core reports while it changes the list; the window shows those messages
// once the list shows the change, and the disk-full one once the usage figures
// show it, so the user sees the negative free count behind the box.
class DeferredMessages final : public MessagePort {
 public:
  // Keeps only a reference, so the port passed in must outlive this object; callers declare the
  // window port first, as a local.
  explicit DeferredMessages(MessagePort& out) : out_(out) {}
  // Nothing reaches the window here; messages that are never flushed vanish with the object.
  void show(const std::string& text) override { queue_.push_back(text); }
  // Shows the messages in their order; showUsage runs just before the first
  // disk-full message, or after the last message when there is none.
  void flush(const std::function<void()>& showUsage) {
    // Makes showUsage run exactly once per flush. A queue of A, full, full shows A, then the
    // usage, then both disk-full boxes; a queue of A alone shows A and then the usage.
    bool usageShown = false;
    for (const std::string& text : queue_) {
      if (text == kListDiskFullText && !usageShown) {
        showUsage();
        usageShown = true;
      }
      out_.show(text);
    }
    queue_.clear();
    if (!usageShown) showUsage();
  }

 private:
  MessagePort& out_;
  std::vector<std::string> queue_;
};

// Passed when there are no new figures, because flush calls its argument in every case.
void noUsage() {}

std::vector<std::string> toCoreList(const QStringList& l) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(l.size()));
  for (const QString& s : l) out.push_back(toCore(s));
  return out;
}

}  // namespace

// ---- State shown in the fields ----

DiskSettings Form1::settings() const {
  DiskSettings s;
  s.diskName = toCore(c_.edit1->text());
  s.diskId = toCore(c_.Edit2->text());
  s.interleave = toCore(c_.Edit3->text());
  // The last mode of each group is the fallback: RadioButton7 and RadioButton6 are not tested, so
  // a group with no button checked reads as DirEntries or OtherTrackSector.
  s.dirLoaderMode = c_.RadioButton1->isChecked()   ? DirLoaderMode::DirLoaderV1
                    : c_.RadioButton2->isChecked() ? DirLoaderMode::DirLoaderV2
                    : c_.RadioButton3->isChecked() ? DirLoaderMode::WithoutDirLoader
                                                   : DirLoaderMode::DirEntries;
  s.startLinkMode = c_.RadioButton4->isChecked()   ? StartLinkMode::FirstFile
                    : c_.RadioButton5->isChecked() ? StartLinkMode::LastFile
                                                   : StartLinkMode::OtherTrackSector;
  s.track = c_.SpinEdit1->value();
  s.sector = c_.SpinEdit2->value();
  return s;
}

// The reverse of settings(). Checking one button relies on its radio group to uncheck the others.
// The spin boxes clamp to their own ranges, so a track or sector outside them reads back as the
// nearest limit.
void Form1::applySettings(const DiskSettings& s) {
  c_.edit1->setText(fromCore(s.diskName));
  c_.Edit2->setText(fromCore(s.diskId));
  c_.Edit3->setText(fromCore(s.interleave));
  switch (s.dirLoaderMode) {
    case DirLoaderMode::DirLoaderV1: c_.RadioButton1->setChecked(true); break;
    case DirLoaderMode::DirLoaderV2: c_.RadioButton2->setChecked(true); break;
    case DirLoaderMode::WithoutDirLoader: c_.RadioButton3->setChecked(true); break;
    case DirLoaderMode::DirEntries: c_.RadioButton7->setChecked(true); break;
  }
  switch (s.startLinkMode) {
    case StartLinkMode::FirstFile: c_.RadioButton4->setChecked(true); break;
    case StartLinkMode::LastFile: c_.RadioButton5->setChecked(true); break;
    case StartLinkMode::OtherTrackSector: c_.RadioButton6->setChecked(true); break;
  }
  c_.SpinEdit1->setValue(s.track);
  c_.SpinEdit2->setValue(s.sector);
}

QString Form1::includeText() const { return c_.Memo1->toPlainText(); }

void Form1::setExecutablePath(const QString& path) { executablePath_ = path; }

QString Form1::executablePath() const {
  return executablePath_.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath_;
}

void Form1::rebuildNames() {
  // Clearing and refilling would otherwise emit row changes, and a handler such as ListBox2Click
  // would write the row of a half-filled list into list_.selected.
  const QSignalBlocker block(c_.ListBox2);
  c_.ListBox1->clear();
  c_.ListBox2->clear();
  // Both boxes must list the files in the same order, since selectEntry sets one row number in
  // both.
  for (const auto& p : list_.paths) c_.ListBox1->addItem(fromCore(p));
  for (const auto& n : list_.names()) c_.ListBox2->addItem(fromCore(n));
}

void Form1::selectEntry(int index) {
  const QSignalBlocker block(c_.ListBox2);
  // An index outside the list becomes -1, meaning no selection: with three entries, 2 is kept
  // while 3 gives -1. Signals are blocked, so callers that need fresh facts run ListBox2Click
  // themselves.
  list_.selected = index >= 0 && index < list_.size() ? index : -1;
  c_.ListBox2->setCurrentRow(list_.selected);
  c_.ListBox1->setCurrentRow(list_.selected);
}

void Form1::showFacts(const FileFacts& facts) {
  const FactsTexts t = factsTexts(facts);
  c_.StaticText18->setText(fromCore(t.loadAddress));
  c_.StaticText26->setText(fromCore(t.endAddress));
  setGaugePosition(c_.Gauge2, facts.blocks);
  c_.StaticText15->setText(fromCore(t.bytes));
  c_.StaticText5->setText(fromCore(t.lastBlockBytes));
  c_.StaticText16->setText(fromCore(t.blocks));
}

void Form1::showUsage(long long allocated) {
  const DiskUsage u{allocated};
  setGaugePosition(c_.Gauge1, u.gaugeAll());
  c_.StaticText10->setText(QString::number(u.allocated));
  c_.StaticText4->setText(QString::number(u.freeBlocks()));
}

// ---- The list and its facts ----

void Form1::ListBox2Click() {
  list_.selected = c_.ListBox2->currentRow();
  const SelectionFacts sf = selectionFacts(list_);
  // The count and the split button are updated before the error check, so they follow the list
  // even when the file's facts cannot be read; the fact boxes then keep their contents.
  c_.StaticText19->setText(fromCore(filesCountText(sf.fileCount)));
  c_.SpeedButton12->setEnabled(sf.splitEnabled);
  if (sf.error) {
    port_.error(this, fromCore(sf.error->text));
    return;
  }
  if (sf.facts) showFacts(*sf.facts);
}

// Completes staticclearExecute: that one clears bytes, blocks and load address, this one resets
// the end address and the last-block text, and only when the list is empty.
void Form1::check12Execute() {
  if (!list_.empty()) {
    c_.SpeedButton12->setEnabled(true);
    return;
  }
  c_.SpeedButton12->setEnabled(false);
  c_.StaticText26->clear();
  c_.StaticText5->setText(kLastBlockBytesInitialText);
}

void Form1::staticclearExecute() {
  c_.StaticText15->clear();
  c_.StaticText16->clear();
  c_.StaticText18->clear();
}

void Form1::checkexistsExecute() {
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const DiskUsage u = checkExists(list_, messages);
  messages.flush([&] { showUsage(u.allocated); });
}

void Form1::clearallExecute() {
  c_.Memo1->clear();
  staticclearExecute();
  // The core list is emptied before rebuildNames, which copies whatever list_ holds, and before
  // check12Execute, which disables the split button only for an empty list.
  clearAll(list_);
  rebuildNames();
  setGaugePosition(c_.Gauge1, 0);
  setGaugePosition(c_.Gauge2, 0);
  c_.StaticText3->setText(QString::number(kDiskDataBlocks));
  c_.StaticText4->setText(QString::number(kDiskDataBlocks));
  c_.StaticText10->setText("0");
  c_.StaticText19->setText(kFilesInitialText);
  check12Execute();
}

void Form1::addfileExecute() {
  FileDialogRequest r;
  r.filter = kAddFileFilter;
  r.multiSelect = true;
  r.confirmOverwrite = false;
  const QStringList chosen = port_.openFiles(this, r);
  if (chosen.isEmpty()) return;
  addPaths(chosen);
}

void Form1::addPaths(const QStringList& paths) {
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const AddResult r = addFiles(list_, toCoreList(paths), messages);
  // When nothing was added, queued messages are still shown, but the boxes, the selection and the
  // usage figures stay as they are.
  if (r.added == 0) {
    messages.flush(noUsage);
    return;
  }
  rebuildNames();
  messages.flush([&] {
    if (r.usage) showUsage(r.usage->allocated);
  });
  // Selects the last entry: two files added to a list of three give row 4. selectEntry emits
  // nothing, so ListBox2Click is called to load that file's facts.
  selectEntry(list_.size() - 1);
  ListBox2Click();
}

void Form1::DELFILEExecute() {
  staticclearExecute();
  list_.selected = c_.ListBox2->currentRow();
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const ListEdit e = deleteSelected(list_, messages);
  if (!e.changed) return;
  rebuildNames();
  setGaugePosition(c_.Gauge1, 0);
  setGaugePosition(c_.Gauge2, 0);
  messages.flush([&] {
    if (e.usage) showUsage(e.usage->allocated);
  });
  setGaugePosition(c_.Gauge2, 0);
  // rebuildNames dropped the widget's selection, so the row is restored from list_.selected as the
  // deletion left it. ListBox2Click then refills the boxes cleared at the start.
  selectEntry(list_.selected);
  ListBox2Click();
  check12Execute();
}

void Form1::movupExecute() { moveSelection(&moveSelectedUp); }

void Form1::movdownExecute() { moveSelection(&moveSelectedDown); }

// The shared flow of both move commands; only the core function differs. An unchanged list returns
// before any redraw. Otherwise the highlight goes to the row that the core left in list_.selected.
void Form1::moveSelection(ListEdit (*move)(FileList&, MessagePort&)) {
  list_.selected = c_.ListBox2->currentRow();
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const ListEdit e = move(list_, messages);
  if (!e.changed) return;
  rebuildNames();
  messages.flush([&] {
    if (e.usage) showUsage(e.usage->allocated);
  });
  setGaugePosition(c_.Gauge2, 0);
  selectEntry(list_.selected);
  ListBox2Click();
}

// ---- Project file ----

void Form1::saveprojExecute() {
  if (list_.empty()) return;
  FileDialogRequest r;
  r.filter = kProjectFilter;
  r.defaultSuffix = kProjectDefaultExtension;
  r.fileName = projectSaveName_;
  const QString name = port_.saveFile(this, r);
  if (name.isEmpty()) return;
  // Remembered before writing, so the dialog offers this name again even after a failed save.
  projectSaveName_ = name;
  if (auto error = saveProject(list_, toCore(name))) port_.error(this, fromCore(error->text));
}

void Form1::loadprojExecute() {
  FileDialogRequest r;
  r.filter = kProjectFilter;
  r.defaultSuffix = kProjectDefaultExtension;
  r.fileName = projectPath_;
  r.confirmOverwrite = false;
  const QStringList chosen = port_.openFiles(this, r);
  if (chosen.isEmpty()) return;
  // A name with no file behind it ends the command before projectPath_ or the current list is
  // touched.
  if (!fileExists(toCore(chosen.first()))) return;
  projectPath_ = chosen.first();
  LOADFROMPARAMSExecute();
}

// Works from projectPath_ and silentFlag_ without a dialog. The old list and the include text are
// wiped before loading, so a failed load does not bring them back.
void Form1::LOADFROMPARAMSExecute() {
  clearallExecute();
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  ProjectLoad load = loadProject(toCore(projectPath_), silentFlag_, messages);
  // The list is taken over whether or not load.error is set; afterwards only the usage and the
  // error are read from load, since its list has been moved out.
  list_ = std::move(load.list);
  rebuildNames();
  messages.flush([&] {
    if (load.usage) showUsage(load.usage->allocated);
  });
  if (load.error) port_.error(this, fromCore(load.error->text));
  selectEntry(list_.empty() ? -1 : 0);
  ListBox2Click();
}

// ---- Builds ----

void Form1::applyBuildOutcome(const BuildOutcome& outcome) {
  // Runs for every build status, so the fields take over the returned settings and selection even
  // when no image was built.
  applySettings(outcome.settings);
  selectEntry(outcome.selected);
  c_.StaticText19->setText(fromCore(filesCountText(list_.size())));
  if (outcome.facts) showFacts(*outcome.facts);
}

void Form1::CREATED64Execute() {
  list_.selected = c_.ListBox2->currentRow();
  BuildOutcome outcome = buildDisk(list_, settings());
  applyBuildOutcome(outcome);
  // Every status but Built returns from this switch, leaving the include text, lastBuild_ and the
  // disk map as they were. Read errors and a missing template get the error box, the rest a plain
  // message.
  switch (outcome.status) {
    case BuildOutcome::Status::Built: break;
    case BuildOutcome::Status::ReadError:
    case BuildOutcome::Status::TemplateMissing: port_.error(this, fromCore(outcome.message)); return;
    default: port_.message(this, fromCore(outcome.message)); return;
  }
  for (const auto& notice : outcome.notices) port_.message(this, fromCore(notice));
  if (outcome.includeTextReplaced) c_.Memo1->setPlainText(fromCore(outcome.includeText));
  // The names are stored with the outcome because the list can change later while DiskMapClick
  // still shows this build.
  lastBuild_ = LastBuild{outcome, list_.names()};
  if (diskMap_ != nullptr) diskMap_->showBuild(*lastBuild_);
  // Saving comes last, so cancelling the dialog loses only the file: the build is already kept for
  // the disk map.
  saveImage(lastBuild_->outcome);
}

void Form1::saveImage(const BuildOutcome& outcome) {
  FileDialogRequest r;
  r.filter = kD64Filter;
  r.defaultSuffix = kD64DefaultExtension;
  r.fileName = d64Name_;
  QString name = port_.saveFile(this, r);
  if (name.isEmpty()) return;
  // The directory writer's rule: a name whose extension is not .D64 gets it appended.
  if (outcome.settings.dirLoaderMode == DirLoaderMode::DirEntries)
    name = fromCore(withExtension(toCore(name), kImageExtension));
  d64Name_ = name;
  if (auto error = writeFileAtomic(toCore(name), std::span<const std::uint8_t>(outcome.image)))
    port_.error(this, fromCore(error->text));
}

// Builds and then quits. CREATED64Execute returns no result, so the program also ends after a
// failed build or a cancelled save.
void Form1::MAKEWITHOUTExecute() {
  c_.RadioButton3->setChecked(true);
  CREATED64Execute();
  EXITAPPExecute();
}

void Form1::MAKEV1Execute() {
  c_.RadioButton1->setChecked(true);
  CREATED64Execute();
}

void Form1::MAKEV2Execute() {
  c_.RadioButton2->setChecked(true);
  CREATED64Execute();
}

void Form1::SETFIRSTFILEExecute() { c_.RadioButton4->setChecked(true); }
void Form1::SETLASTFILEExecute() { c_.RadioButton5->setChecked(true); }

void Form1::SavememoExecute() {
  const QString text = c_.Memo1->toPlainText();
  if (text.isEmpty()) return;
  FileDialogRequest r;
  r.filter = kIncludeFilter;
  r.defaultSuffix = kIncludeDefaultExtension;
  r.fileName = incName_;
  const QString name = port_.saveFile(this, r);
  if (name.isEmpty()) return;
  incName_ = name;
  // One line per line of the text area, each ended by CR LF.
  QStringList lines = text.split('\n');
  // The text "A\nB\n" splits into A, B and an empty string; dropping the last one keeps the file
  // at two lines. "A\n\n" still keeps its one blank line.
  if (lines.size() > 1 && lines.back().isEmpty()) lines.removeLast();
  if (auto error = writeFileAtomic(toCore(name), joinLinesCrLf(toCoreList(lines))))
    port_.error(this, fromCore(error->text));
}

// ---- Other windows and the program ----

void Form1::EXITAPPExecute() {
  if (ending_) return;
  // Set before the signal and close(), so a handler of either that calls this command again
  // returns at the guard above.
  ending_ = true;
  emit endRequested();
  close();
}

void Form1::HELPExecute() {
  if (form3_ != nullptr) form3_->showModal();
}

void Form1::SpeedButton12Click() {
  if (form2_ != nullptr && !list_.empty()) form2_->openWith(list_);
}

void Form1::SKOJARZExecute() {
  if (auto error = registerProjectFileType(toCore(executablePath())))
    port_.error(this, fromCore(error->text));
}

void Form1::SpeedButton13Click() { SKOJARZExecute(); }

namespace {
// The composed line is meant for a makefile, so it names the headless program that
// sits beside the window program: it builds without loading the window toolkit.
QString headlessProgramName(const QString& fileName) {
  // The whole file name is matched without regard to case: PLATTERWRIGHT-GUI.EXE gives
  // platterwright.exe, while a renamed program keeps its own name.
  if (fileName.compare("platterwright-gui", Qt::CaseInsensitive) == 0) return "platterwright";
  if (fileName.compare("platterwright-gui.exe", Qt::CaseInsensitive) == 0) return "platterwright.exe";
  return fileName;
}
}  // namespace

void Form1::SpeedButton15Click() {
  const QString exeName = headlessProgramName(QFileInfo(executablePath()).fileName());
  const CommandLineText composed = composeCommandLineText(settings(), toCore(exeName));
  // The three text fields take over the settings that composing returns, so they agree with the
  // line shown; radio buttons and spin boxes are not written back.
  c_.edit1->setText(fromCore(composed.settings.diskName));
  c_.Edit2->setText(fromCore(composed.settings.diskId));
  c_.Edit3->setText(fromCore(composed.settings.interleave));
  if (form4_ != nullptr) form4_->showText(fromCore(composed.text));
}

void Form1::DiskMapClick() {
  if (diskMap_ == nullptr) return;
  // Shows the last successful build, even if the list has been edited since. Before the first one
  // the window opens with nothing passed to it.
  if (lastBuild_) diskMap_->showBuild(*lastBuild_);
  diskMap_->present();
}

}  // namespace pw::ui
