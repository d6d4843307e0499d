// MainWindow: the commands. Each runs the core's operation and shows what it returns.
#include <QCheckBox>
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
#include <algorithm>
#include <functional>
#include <iterator>

#include "disk/include_text.h"
#include "programs/facts_text.h"
#include "project/file_list_ops.h"
#include "project/assoc/file_association.h"
#include "project/batch.h"
#include "project/command_line_text.h"
#include "project/project_file.h"
#include "project/project_toml.h"
#include "project/project_toml_writer.h"
#include "base/ascii.h"
#include "base/hex.h"
#include "sim/interleave_sweep.h"
#include "ui/disk_map.h"
#include "ui/run_window.h"
#include "ui/main_window.h"
#include "ui/splitter_window.h"
#include "ui/help_window.h"
#include "ui/command_line_window.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

constexpr const char* kAddFileFilter =
    "C64 FILES (*.PRG;*.EXO*;*.BIN;*.BMPC64;*.DAT)|*.PRG;*.EXO*;*.BIN;*.BMPC64;*.DAT|ALL FILES (*.*)|*.*";
constexpr const char* kTomlProjectFilterEntry = "PLATTERWRIGHT PROJECT (*.pwproj)|*.pwproj";
const QString kProjectSaveFilter = QString(kProjectFilter) + "|" + kTomlProjectFilterEntry;
const QString kProjectOpenFilter =
    QString("ALL PROJECTS (*.C64LINK;*.pwproj)|*.C64LINK;*.pwproj|") + kProjectFilter + "|" + kTomlProjectFilterEntry;
constexpr const char* kTomlProjectDefaultExtension = "*.pwproj";
constexpr const char* kD64Filter = "DISK C64 FILES (*.D64)|*.d64";
constexpr const char* kD64DefaultExtension = "*.D64";
// The first filter saves the text area as it stands (the classic text for
// TASM and 64tass, with the user's edits); the others write the same table,
// from the last build, in the syntax of another assembler, in this order.
constexpr const char* kIncludeFilter =
    "Include assembler files (*.INC)|*.INC|"
    "Include for ACME (*.INC)|*.INC|"
    "Include for ca65 (*.INC)|*.INC|"
    "Include for DASM (*.INC)|*.INC|"
    "Include for KickAssembler (*.INC)|*.INC";
constexpr IncludeSyntax kIncludeFilterSyntax[] = {IncludeSyntax::Tass64, IncludeSyntax::Acme, IncludeSyntax::Ca65,
                                                  IncludeSyntax::Dasm, IncludeSyntax::KickAss};

// The assembler of an include save's filter (counted from 1, as the dialog does).
IncludeSyntax includeSyntaxOfFilter(int filter) {
  return filter >= 1 && filter <= static_cast<int>(std::size(kIncludeFilterSyntax)) ? kIncludeFilterSyntax[filter - 1]
                                                                                    : IncludeSyntax::Tass64;
}

// The status bar's line after an image is written: where, and what it holds.
std::string builtImageText(const std::string& name, int files, const BuildOutcome& outcome) {
  const auto used = std::count_if(outcome.blockOwner.begin() + (outcome.blockOwner.empty() ? 0 : 1),
                                  outcome.blockOwner.end(), [](int owner) { return owner >= 0; });
  return "Wrote " + name + ": " + std::to_string(files) + (files == 1 ? " file, " : " files, ") +
         std::to_string(used) + " blocks used, " + std::to_string(kDiskDataBlocks - used) + " free, interleave " +
         std::to_string(outcome.interleave.value());
}

// Whether two settings differ in what a project file keeps of them (not the
// Track and Sector fields, nor how the name and interleave are written).
bool projectSettingsDiffer(const DiskSettings& a, const DiskSettings& b) {
  return upperCaseAscii(a.diskName) != upperCaseAscii(b.diskName) ||
         upperCaseAscii(a.diskId) != upperCaseAscii(b.diskId) ||
         readWindowInterleave(a.interleave).interleave.value() != readWindowInterleave(b.interleave).interleave.value() ||
         a.dirLoaderMode != b.dirLoaderMode || a.startLinkMode != b.startLinkMode;
}

constexpr const char* kIncludeNeedsBuildText =
    "The include text for another assembler is written from the last build: build the disk first.";
constexpr const char* kIncludeDefaultExtension = "*.INC";

// The core reports while it changes the list; the window shows those messages
// once the list shows the change, and the disk-full one once the usage figures
// show it, so the user sees the negative free count behind the box.
class DeferredMessages final : public MessagePort {
 public:
  explicit DeferredMessages(MessagePort& out) : out_(out) {}
  void show(const std::string& text) override { queue_.push_back(text); }
  // Shows the messages in their order; showUsage runs just before the first
  // disk-full message, or after the last message when there is none.
  void flush(const std::function<void()>& showUsage) {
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

void noUsage() {}

std::vector<std::string> toCoreList(const QStringList& l) {
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(l.size()));
  for (const QString& s : l) out.push_back(toCore(s));
  return out;
}

}  // namespace

// ---- State shown in the fields ----

DiskSettings MainWindow::settings() const {
  DiskSettings s;
  s.diskName = toCore(c_.diskName->text());
  s.diskId = toCore(c_.diskId->text());
  s.interleave = toCore(c_.interleave->text());
  s.dirLoaderMode = c_.dirLoaderV1->isChecked()   ? DirLoaderMode::DirLoaderV1
                    : c_.dirLoaderV2->isChecked() ? DirLoaderMode::DirLoaderV2
                    : c_.noDirLoader->isChecked() ? DirLoaderMode::WithoutDirLoader
                                                   : DirLoaderMode::DirEntries;
  s.startLinkMode = c_.startFirstFile->isChecked()   ? StartLinkMode::FirstFile
                    : c_.startLastFile->isChecked() ? StartLinkMode::LastFile
                                                   : StartLinkMode::OtherTrackSector;
  s.track = c_.startTrack->value();
  s.sector = c_.startSector->value();
  return s;
}

void MainWindow::applySettings(const DiskSettings& s) {
  c_.diskName->setText(fromCore(s.diskName));
  c_.diskId->setText(fromCore(s.diskId));
  c_.interleave->setText(fromCore(s.interleave));
  switch (s.dirLoaderMode) {
    case DirLoaderMode::DirLoaderV1: c_.dirLoaderV1->setChecked(true); break;
    case DirLoaderMode::DirLoaderV2: c_.dirLoaderV2->setChecked(true); break;
    case DirLoaderMode::WithoutDirLoader: c_.noDirLoader->setChecked(true); break;
    case DirLoaderMode::DirEntries: c_.dirEntries->setChecked(true); break;
  }
  switch (s.startLinkMode) {
    case StartLinkMode::FirstFile: c_.startFirstFile->setChecked(true); break;
    case StartLinkMode::LastFile: c_.startLastFile->setChecked(true); break;
    case StartLinkMode::OtherTrackSector: c_.startOtherSector->setChecked(true); break;
  }
  c_.startTrack->setValue(s.track);
  c_.startSector->setValue(s.sector);
}

bool MainWindow::unsavedChanges() const {
  return unsaved_ || (projectSettings_ && projectSettingsDiffer(*projectSettings_, settings()));
}

QString MainWindow::includeText() const { return c_.includeArea->toPlainText(); }

void MainWindow::setExecutablePath(const QString& path) { executablePath_ = path; }

QString MainWindow::executablePath() const {
  return executablePath_.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath_;
}

void MainWindow::rebuildNames() {
  const QSignalBlocker block(c_.nameList);
  c_.pathList->clear();
  c_.nameList->clear();
  for (const auto& p : list_.paths) c_.pathList->addItem(fromCore(p));
  for (int i = 0; i < list_.size(); ++i) c_.nameList->addItem(fromCore(listedText(list_, i)));
}

void MainWindow::selectEntry(int index) {
  const QSignalBlocker block(c_.nameList);
  list_.selected = index >= 0 && index < list_.size() ? index : -1;
  c_.nameList->setCurrentRow(list_.selected);
  c_.pathList->setCurrentRow(list_.selected);
}

void MainWindow::showFacts(const FileFacts& facts) {
  const FactsTexts t = factsTexts(facts);
  c_.loadAddress->setText(fromCore(t.loadAddress));
  c_.endAddress->setText(fromCore(t.endAddress));
  setGaugePosition(c_.fileGauge, facts.blocks);
  c_.fileBytes->setText(fromCore(t.bytes));
  c_.lastBlockBytes->setText(fromCore(t.lastBlockBytes));
  c_.fileBlocks->setText(fromCore(t.blocks));
}

void MainWindow::showUsage(long long allocated) {
  const DiskUsage u{allocated};
  setGaugePosition(c_.allFilesGauge, u.gaugeAll());
  c_.allocatedBlocks->setText(QString::number(u.allocated));
  c_.freeBlocks->setText(QString::number(u.freeBlocks()));
}

// ---- The list and its facts ----

void MainWindow::onSelectionChanged() {
  list_.selected = c_.nameList->currentRow();
  showSelectedOptions();
  const SelectionFacts sf = selectionFacts(list_);
  c_.fileCount->setText(fromCore(filesCountText(sf.fileCount)));
  c_.splitButton->setEnabled(sf.splitEnabled);
  if (sf.error) {
    port_.error(this, fromCore(sf.error->text));
    return;
  }
  if (sf.facts) showFacts(*sf.facts);
}

void MainWindow::showSelectedOptions() {
  const bool any = list_.selected >= 0 && list_.selected < list_.size();
  const FileOptions o = list_.optionsOf(list_.selected);
  const QSignalBlocker blockLabel(c_.fileLabel);
  const QSignalBlocker blockTrack(c_.newTrack);
  c_.fileLabel->setText(fromCore(o.label));
  c_.fileLabel->setStyleSheet(QString());
  c_.newTrack->setChecked(o.newTrack);
  c_.fileLabel->setEnabled(any);
  c_.newTrack->setEnabled(any);
}

void MainWindow::onLabelEdited(const QString& text) {
  const int row = list_.selected;
  if (row < 0 || row >= list_.size()) return;
  const std::string problem = fileLabelProblem(list_, row, toCore(text.trimmed()));
  c_.fileLabel->setStyleSheet(problem.empty() ? QString() : QString("background-color: #ffc0c0;"));
  if (!problem.empty()) showHint(fromCore(problem));
}

void MainWindow::onLabelFinished() {
  const int row = list_.selected;
  if (row < 0 || row >= list_.size()) return;
  const std::string label = toCore(c_.fileLabel->text().trimmed());
  const std::string problem = fileLabelProblem(list_, row, label);
  if (!problem.empty()) {
    // The entry keeps its last good label; the field stays marked until it holds one.
    showHint(fromCore(problem));
    return;
  }
  list_.options.resize(list_.paths.size());
  if (list_.options[static_cast<std::size_t>(row)].label == label) return;
  list_.options[static_cast<std::size_t>(row)].label = label;
  unsaved_ = true;
  c_.nameList->item(row)->setText(fromCore(listedText(list_, row)));
}

void MainWindow::onNewTrackToggled(bool on) {
  const int row = list_.selected;
  if (row < 0 || row >= list_.size()) return;
  list_.options.resize(list_.paths.size());
  list_.options[static_cast<std::size_t>(row)].newTrack = on;
  unsaved_ = true;
  c_.nameList->item(row)->setText(fromCore(listedText(list_, row)));
}

void MainWindow::updateSplitButton() {
  if (!list_.empty()) {
    c_.splitButton->setEnabled(true);
    return;
  }
  c_.splitButton->setEnabled(false);
  c_.endAddress->clear();
  c_.lastBlockBytes->setText(kLastBlockBytesInitialText);
}

void MainWindow::clearFileFacts() {
  c_.fileBytes->clear();
  c_.fileBlocks->clear();
  c_.loadAddress->clear();
}

void MainWindow::checkFilesExist() {
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const DiskUsage u = checkExists(list_, messages);
  messages.flush([&] { showUsage(u.allocated); });
}

void MainWindow::onClearAll() {
  projectSides_.clear();  // a new list, no longer a side of the project file
  projectSettings_.reset();
  listProject_.clear();
  c_.includeArea->clear();
  clearFileFacts();
  clearAll(list_);
  rebuildNames();
  setGaugePosition(c_.allFilesGauge, 0);
  setGaugePosition(c_.fileGauge, 0);
  c_.diskBlocks->setText(QString::number(kDiskDataBlocks));
  c_.freeBlocks->setText(QString::number(kDiskDataBlocks));
  c_.allocatedBlocks->setText("0");
  c_.fileCount->setText(kFilesInitialText);
  updateSplitButton();
}

void MainWindow::onAddFile() {
  FileDialogRequest r;
  r.filter = kAddFileFilter;
  r.multiSelect = true;
  r.confirmOverwrite = false;
  const QStringList chosen = port_.openFiles(this, r);
  if (chosen.isEmpty()) return;
  addPaths(chosen);
}

void MainWindow::addPaths(const QStringList& paths) {
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const AddResult r = addFiles(list_, toCoreList(paths), messages);
  if (r.added == 0) {
    messages.flush(noUsage);
    return;
  }
  unsaved_ = true;
  rebuildNames();
  messages.flush([&] {
    if (r.usage) showUsage(r.usage->allocated);
  });
  selectEntry(list_.size() - 1);
  onSelectionChanged();
}

void MainWindow::onDeleteFile() {
  list_.selected = c_.nameList->currentRow();
  if (list_.selected < 0 || list_.selected >= list_.size()) return;
  if (!port_.confirm(this, "Delete " + fromCore(list_.name(list_.selected)) + " from the list?")) return;
  clearFileFacts();
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const ListEdit e = deleteSelected(list_, messages);
  if (!e.changed) return;
  unsaved_ = true;
  rebuildNames();
  setGaugePosition(c_.allFilesGauge, 0);
  setGaugePosition(c_.fileGauge, 0);
  messages.flush([&] {
    if (e.usage) showUsage(e.usage->allocated);
  });
  setGaugePosition(c_.fileGauge, 0);
  selectEntry(list_.selected);
  onSelectionChanged();
  updateSplitButton();
}

void MainWindow::onMoveUp() { moveSelection(&moveSelectedUp); }

void MainWindow::onMoveDown() { moveSelection(&moveSelectedDown); }

void MainWindow::moveSelection(ListEdit (*move)(FileList&, MessagePort&)) {
  list_.selected = c_.nameList->currentRow();
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  const ListEdit e = move(list_, messages);
  if (!e.changed) return;
  unsaved_ = true;
  rebuildNames();
  messages.flush([&] {
    if (e.usage) showUsage(e.usage->allocated);
  });
  setGaugePosition(c_.fileGauge, 0);
  selectEntry(list_.selected);
  onSelectionChanged();
}

// ---- Project file ----

void MainWindow::onSaveProject() {
  if (list_.empty()) return;
  FileDialogRequest r;
  r.filter = kProjectSaveFilter;
  // A list with labels or placement is saved as the project file that keeps them.
  const bool toml = !projectSides_.empty() || list_.hasOptions();
  // A plain list is offered the ".C64LINK" file (a name ending ".pwproj" saves the project file).
  if (!toml) r.filter = kProjectFilter;
  r.filterIndex = toml ? 2 : 1;
  r.defaultSuffix = toml ? kTomlProjectDefaultExtension : kProjectDefaultExtension;
  r.fileName = projectSaveName_;
  QString name = port_.saveFile(this, r);
  if (name.isEmpty()) return;
  const bool asToml = hasTomlProjectExtension(toCore(name)) ||
                      (toml && port_.chosenSaveFilter() == 2 && !hasProjectExtension(toCore(name)));
  if (asToml && !hasTomlProjectExtension(toCore(name))) name += kTomlProjectExtension;
  if (asToml) {
    if (saveTomlProject(name)) projectSaveName_ = name;
    return;
  }
  if (list_.hasOptions() &&
      !port_.confirm(this, "A .C64LINK project keeps the paths alone: the labels and new-track starts are not saved "
                           "in it. Save it all the same?"))
    return;
  projectSaveName_ = name;
  if (auto error = saveProject(list_, toCore(name))) {
    port_.error(this, fromCore(error->text));
    return;
  }
  unsaved_ = false;
  listProject_ = name;
  projectSides_.clear();  // the list is this ".C64LINK" file's now
  projectSettings_.reset();
  showHint("Saved the project " + name);
}

bool MainWindow::saveTomlProject(const QString& name) {
  std::vector<DiskPlan> sides = projectSides_;
  if (sides.empty()) sides.emplace_back();
  DiskPlan edited = windowPlan(list_, settings());
  edited.outputs = sides.front().outputs;
  edited.outputs.includeSyntax = includeSyntaxOfFilter(incFilter_);
  edited.dirArtAbove = sides.front().dirArtAbove;
  edited.dirArtBelow = sides.front().dirArtBelow;
  for (const PlannedFile& f : sides.front().files)
    if (f.indicator) edited.files.push_back(f);
  // A new project file writes its image and include file beside it, unless
  // the window has written them elsewhere already.
  const QFileInfo info(name);
  const QString base = info.absolutePath() + "/" + info.completeBaseName();
  if (edited.outputs.d64Name.empty() && edited.outputs.includeName.empty()) {
    edited.outputs.d64Name = toCore(d64Name_.isEmpty() ? base + ".d64" : d64Name_);
    edited.outputs.includeName = toCore(incName_.isEmpty() ? base + ".inc" : incName_);
  }
  for (DiskPlan& side : sides) {
    side.mode = edited.mode;
    side.start = edited.start;
    side.interleave = edited.interleave;
    side.diskName = edited.diskName;
    side.diskId = edited.diskId;
    side.outputs.includeSyntax = edited.outputs.includeSyntax;
  }
  for (PlannedFile& f : edited.files) f.bytes.clear();  // the window keeps the paths, not the contents
  sides.front() = std::move(edited);
  const TomlProjectText text = tomlProjectText(sides, toCore(name));
  if (!text.error.empty()) {
    port_.message(this, fromCore(text.error));
    return false;
  }
  if (auto error = writeFileAtomic(toCore(name), text.text)) {
    port_.error(this, fromCore(error->text));
    return false;
  }
  projectSides_ = std::move(sides);
  projectSettings_ = settings();
  projectPath_ = name;
  listProject_ = name;
  unsaved_ = false;
  showHint("Saved the project " + name + (projectSides_.size() > 1
                                              ? QString(" (%1 sides)").arg(projectSides_.size())
                                              : QString()));
  return true;
}

void MainWindow::onLoadProject() {
  if (unsavedChanges() && !list_.empty() &&
      !port_.confirm(this, "The list has changes that are not saved in a project. Load another project over them?"))
    return;
  FileDialogRequest r;
  r.filter = kProjectOpenFilter;
  r.defaultSuffix = kProjectDefaultExtension;
  r.fileName = projectPath_;
  r.confirmOverwrite = false;
  const QStringList chosen = port_.openFiles(this, r);
  if (chosen.isEmpty()) return;
  if (!fileExists(toCore(chosen.first()))) return;
  projectPath_ = chosen.first();
  loadProjectFromPath();
}

void MainWindow::loadProjectFromPath() {
  if (hasTomlProjectExtension(toCore(projectPath_))) {
    loadTomlProjectFromPath();
    return;
  }
  projectSides_.clear();
  projectSettings_.reset();
  onClearAll();
  WindowMessages window(port_, this);
  DeferredMessages messages(window);
  ProjectLoad load = loadProject(toCore(projectPath_), silentFlag_, messages);
  list_ = std::move(load.list);
  rebuildNames();
  messages.flush([&] {
    if (load.usage) showUsage(load.usage->allocated);
  });
  if (load.error) port_.error(this, fromCore(load.error->text));
  else listProject_ = projectPath_;
  unsaved_ = false;
  selectEntry(list_.empty() ? -1 : 0);
  onSelectionChanged();
}

void MainWindow::loadTomlProjectFromPath() {
  // Missing files are listed (and reported by the recount) as a ".C64LINK" list's are.
  TomlProject project = readTomlProject(toCore(projectPath_), true);
  if (!project.error.empty()) {
    port_.error(this, fromCore(project.error));  // the list stays as it was
    return;
  }
  onClearAll();
  const DiskPlan& first = project.sides.front();
  for (const PlannedFile& f : first.files) {
    if (f.indicator) continue;  // made from the side's text at every build
    list_.paths.push_back(f.path);
    list_.options.push_back(FileOptions{f.label, f.newTrack});
  }
  DiskSettings s = settings();
  s.dirLoaderMode = first.mode;
  s.startLinkMode = first.start.mode;
  s.interleave = dollarHex(first.interleave.value(), 2);
  s.diskName = first.diskName;
  s.diskId = first.diskId;
  applySettings(s);
  for (std::size_t i = 0; i < std::size(kIncludeFilterSyntax); ++i)
    if (kIncludeFilterSyntax[i] == first.outputs.includeSyntax) incFilter_ = static_cast<int>(i) + 1;
  d64Name_ = fromCore(first.outputs.d64Name);
  incName_ = fromCore(first.outputs.includeName);
  projectSaveName_ = projectPath_;
  projectSides_ = std::move(project.sides);
  projectSettings_ = settings();
  listProject_ = projectPath_;
  rebuildNames();
  if (!silentFlag_) checkFilesExist();
  unsaved_ = false;
  selectEntry(list_.empty() ? -1 : 0);
  onSelectionChanged();
  if (projectSides_.size() > 1)
    showHint(QString("Side 1 of %1 in the list; the other sides are saved back as they are").arg(projectSides_.size()));
}

// ---- Builds ----

void MainWindow::applyBuildOutcome(const BuildOutcome& outcome) {
  applySettings(outcome.settings);
  selectEntry(outcome.selected);
  c_.fileCount->setText(fromCore(filesCountText(list_.size())));
  if (outcome.facts) showFacts(*outcome.facts);
}

void MainWindow::onBuildDisk() {
  list_.selected = c_.nameList->currentRow();
  // A list from a project file keeps its first side's directory art.
  WindowDirectoryArt art;
  if (!projectSides_.empty()) art = {projectSides_.front().dirArtAbove, projectSides_.front().dirArtBelow};
  BuildOutcome outcome = buildDisk(list_, settings(), nullptr, art);
  applyBuildOutcome(outcome);
  switch (outcome.status) {
    case BuildOutcome::Status::Built: break;
    case BuildOutcome::Status::ReadError:
    case BuildOutcome::Status::TemplateMissing: port_.error(this, fromCore(outcome.message)); return;
    default: port_.message(this, fromCore(outcome.message)); return;
  }
  for (const auto& notice : outcome.notices) port_.message(this, fromCore(notice));
  if (outcome.includeTextReplaced) c_.includeArea->setPlainText(fromCore(outcome.includeText));
  lastBuild_ = LastBuild{outcome, list_.names()};
  if (diskMap_ != nullptr) diskMap_->showBuild(*lastBuild_);
  saveImage(lastBuild_->outcome);
}

void MainWindow::saveImage(const BuildOutcome& outcome) {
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
  if (auto error = writeFileAtomic(toCore(name), std::span<const std::uint8_t>(outcome.image))) {
    port_.error(this, fromCore(error->text));
    showHint("Nothing written: " + fromCore(error->text));
    return;
  }
  showHint(fromCore(builtImageText(toCore(name), list_.size(), outcome)));
}

void MainWindow::onBuildWithoutDirLoaderAndExit() {
  c_.noDirLoader->setChecked(true);
  onBuildDisk();
  onExit();
}

void MainWindow::onBuildWithDirLoaderV1() {
  c_.dirLoaderV1->setChecked(true);
  onBuildDisk();
}

void MainWindow::onBuildWithDirLoaderV2() {
  c_.dirLoaderV2->setChecked(true);
  onBuildDisk();
}

void MainWindow::onStartWithFirstFile() { c_.startFirstFile->setChecked(true); }
void MainWindow::onStartWithLastFile() { c_.startLastFile->setChecked(true); }

void MainWindow::onSaveIncludeText() {
  const QString text = c_.includeArea->toPlainText();
  if (text.isEmpty()) return;
  FileDialogRequest r;
  r.filter = kIncludeFilter;
  r.filterIndex = incFilter_;
  r.defaultSuffix = kIncludeDefaultExtension;
  r.fileName = incName_;
  const QString name = port_.saveFile(this, r);
  if (name.isEmpty()) return;
  incName_ = name;
  const int filter = port_.chosenSaveFilter();
  const IncludeSyntax syntax = includeSyntaxOfFilter(filter);
  incFilter_ = filter;
  std::vector<std::string> lines;
  if (syntax == IncludeSyntax::Tass64) {
    // One line per line of the text area, each ended by CR LF.
    QStringList areaLines = text.split('\n');
    if (areaLines.size() > 1 && areaLines.back().isEmpty()) areaLines.removeLast();
    lines = toCoreList(areaLines);
  } else if (lastBuild_ && lastBuild_->outcome.settings.dirLoaderMode != DirLoaderMode::DirEntries) {
    lines = includeTextLines(lastBuild_->outcome.includeFiles, syntax);
  } else {
    port_.message(this, kIncludeNeedsBuildText);
    return;
  }
  if (auto error = writeFileAtomic(toCore(name), joinLinesCrLf(lines))) {
    port_.error(this, fromCore(error->text));
    return;
  }
  showHint("Wrote the include text " + name);
}

// ---- Other windows and the program ----

void MainWindow::onExit() {
  if (ending_) return;
  ending_ = true;
  emit endRequested();
  close();
}

void MainWindow::onHelp() {
  if (help_ != nullptr) help_->showModal();
}

void MainWindow::onOpenSplitter() {
  if (splitter_ != nullptr && !list_.empty()) splitter_->openWith(list_);
}

void MainWindow::onRegisterFileType() {
  if (auto error = registerProjectFileType(toCore(executablePath())))
    port_.error(this, fromCore(error->text));
}

void MainWindow::onBindProjectFiles() { onRegisterFileType(); }

namespace {
// The composed line is meant for a makefile, so it names the headless program that
// sits beside the window program: it builds without loading the window toolkit.
QString headlessProgramName(const QString& fileName) {
  if (fileName.compare("platterwright-gui", Qt::CaseInsensitive) == 0) return "platterwright";
  if (fileName.compare("platterwright-gui.exe", Qt::CaseInsensitive) == 0) return "platterwright.exe";
  return fileName;
}
}  // namespace

void MainWindow::onComposeCommandLine() {
  const QString exeName = headlessProgramName(QFileInfo(executablePath()).fileName());
  // A Windows program's line is written for cmd.exe as always; any other for a
  // POSIX shell or make, which would change "$0A" and quotes.
  const std::string program = toCore(exeName);
  const CommandLineShell shell = commandLineShellFor(program);
  // A list from a project file names it and the outputs last written; otherwise placeholders.
  CommandLineFiles files;
  if (!listProject_.isEmpty()) files = {toCore(incName_), toCore(listProject_), toCore(d64Name_)};
  // The include file's assembler is the one the text was last saved for.
  const CommandLineText composed =
      composeCommandLineText(settings(), program, shell, includeSyntaxOfFilter(incFilter_), files);
  c_.diskName->setText(fromCore(composed.settings.diskName));
  c_.diskId->setText(fromCore(composed.settings.diskId));
  c_.interleave->setText(fromCore(composed.settings.interleave));
  QString text = fromCore(composed.text);
  QString note;
  if (!projectSides_.empty() && hasTomlProjectExtension(toCore(listProject_))) {
    // The project file holds every setting and output: the line names it alone.
    text = fromCore(composeProjectBuildLine(program, toCore(listProject_), shell));
    QStringList outputs;
    for (const DiskPlan& side : projectSides_) {
      if (!side.outputs.d64Name.empty()) outputs << fromCore(side.outputs.d64Name);
      if (!side.outputs.includeName.empty()) outputs << fromCore(side.outputs.includeName);
    }
    note = "Writes " + outputs.join(", ");
    if (unsavedChanges()) note = "Builds the project as saved (save it for the window's changes). " + note;
  }
  if (commandLine_ != nullptr) {
    commandLine_->setNote(note);
    commandLine_->showText(text);
  }
}

void MainWindow::onShowDiskMap() {
  if (diskMap_ == nullptr) return;
  if (lastBuild_) diskMap_->showBuild(*lastBuild_);
  diskMap_->present();
}

void MainWindow::onRun() {
  if (!lastBuild_ || lastBuild_->outcome.image.empty()) {
    port_.message(this, "Build a disk first (Create D64): Run starts the last built disk.");
    return;
  }
  if (runWindow_ == nullptr) runWindow_ = new RunWindow(this);
  QString error;
  if (!runWindow_->start(lastBuild_->outcome.image, &error)) {
    port_.message(this, "The emulated C64 did not start: " + error);
    return;
  }
  runWindow_->present();
}

void MainWindow::onBestInterleave() {
  DiskSettings s = settings();
  if (s.dirLoaderMode == DirLoaderMode::DirEntries) {
    port_.message(this, "The interleave advisor loads the files through the loader table of 18/2: "
                        "choose a directory loader or \"Without Dir Loader\" first.");
    return;
  }
  if (list_.paths.empty()) {
    port_.message(this, "Add the files of the disk first.");
    return;
  }
  c_.bestInterleaveButton->setEnabled(false);
  c_.sweepGauge->setValue(0);
  const sim::InterleaveSweep sweep = sim::sweepInterleaves(windowPlan(list_, s), {}, [this](int done, int total) {
    c_.sweepGauge->setRange(0, total);
    c_.sweepGauge->setValue(done);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });
  c_.bestInterleaveButton->setEnabled(true);
  if (sweep.best == 0) {
    port_.message(this, "No interleave gave a disk whose files all load.");
    return;
  }
  const auto& best = sweep.rows[static_cast<std::size_t>(sweep.best - sim::kFirstInterleave)];
  c_.interleave->setText(fromCore(dollarHex(sweep.best, 2)));
  showHint(QString("Fastest: interleave %1, every file loaded in %2 ms").arg(sweep.best).arg(best.simulation.totalMs(), 0, 'f', 1));
}

}  // namespace pw::ui
