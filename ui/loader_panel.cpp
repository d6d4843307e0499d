#include "ui/loader_panel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>

#include "base/hex.h"
#include "files/file_io.h"
#include "loader/carried_builds.h"
#include "loader/pages.h"
#include "base/number_text.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

constexpr int kColumnWidth = 455;
constexpr int kAddressWidth = 72;  // the typed start beside the bar
constexpr int kRightColumn = 471;

struct ProgramControls {
  QLabel* start;
  QLabel* length;
  QSlider* bar;
  QListWidget* list;
  QLineEdit* address;
};

ProgramControls programControls(QWidget* parent, int x, const char* startCaption, const char* lengthCaption,
                                const std::array<const char*, 6>& names) {
  auto* startLabel = new ValueBox(startCaption, parent);
  startLabel->setObjectName(names[0]);
  startLabel->setGeometry(x, 8, 150, 19);
  auto* start = new ValueBox("", parent);
  start->setObjectName(names[1]);
  QFont bold = start->font();
  bold.setBold(true);
  start->setFont(bold);
  start->setGeometry(x + 154, 8, 70, 19);
  auto* lengthLabel = new ValueBox(lengthCaption, parent);
  lengthLabel->setObjectName(names[2]);
  lengthLabel->setGeometry(x + 246, 8, 130, 19);
  auto* length = new ValueBox("", parent);
  length->setObjectName(names[3]);
  length->setGeometry(x + 380, 8, 70, 19);
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(names[4]);
  bar->setGeometry(x, 32, kColumnWidth - kAddressWidth - 4, 30);
  auto* address = new QLineEdit(parent);
  address->setObjectName(std::string(names[4]) == "TrackBar1" ? "installerAddress" : "loaderAddress");
  address->setGeometry(x + kColumnWidth - kAddressWidth, 36, kAddressWidth, 21);
  address->setToolTip("Type a start address ($C000 or 49152) and press Enter");
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  bar->setSingleStep(1);
  bar->setPageStep(1);
  bar->setRange(0, 0);
  auto* list = new QListWidget(parent);
  list->setObjectName(names[5]);
  list->hide();
  return {start, length, bar, list, address};
}

// A page's text "$C000" read as its address (0 when it is none).
unsigned startOf(const QString& text) {
  bool ok = false;
  const unsigned value = text.startsWith('$') ? text.mid(1).toUInt(&ok, 16) : 0;
  return ok ? value : 0;
}

// The value box text "$C000" read as the start address.
std::optional<unsigned> startIn(const QLabel* box) {
  const QString text = box->text();
  if (!text.startsWith('$')) return std::nullopt;
  bool ok = false;
  const unsigned value = text.mid(1).toUInt(&ok, 16);
  return ok ? std::optional<unsigned>(value) : std::nullopt;
}

}  // namespace

LoaderPanel::LoaderPanel(DialogPort& port, HelpSaveDialog& saveDialog, QWidget* parent)
    : QWidget(parent), port_(port), saveDialog_(saveDialog), pairs_(carriedLoaderPairs(Transfer::Timed)) {
  setObjectName("Panel3");
  setFixedHeight(kHeight);

  const ProgramControls inst = programControls(this, 8, "Installer start address", "Installer length",
                                               {"StaticText1", "StaticText2", "StaticText3", "StaticText4",
                                                "TrackBar1", "ListBox1"});
  c_.installerStart = inst.start;
  c_.installerLength = inst.length;
  c_.installerPage = inst.bar;
  c_.installerPages = inst.list;
  c_.installerAddress = inst.address;
  const ProgramControls ldr = programControls(this, kRightColumn, "Loader start address", "Loader length",
                                              {"StaticText5", "StaticText6", "StaticText7", "StaticText8",
                                               "TrackBar2", "ListBox2"});
  c_.loaderStart = ldr.start;
  c_.loaderLength = ldr.length;
  c_.loaderPage = ldr.bar;
  c_.loaderPages = ldr.list;
  c_.loaderAddress = ldr.address;
  c_.loaderPage->setToolTip(kBufferHint);
  c_.loaderPage->setStatusTip(kBufferHint);
  connect(c_.installerPage, &QSlider::valueChanged, this, [this](int) { onInstallerPageChanged(); });
  connect(c_.loaderPage, &QSlider::valueChanged, this, [this](int) { onLoaderPageChanged(); });
  connect(c_.installerAddress, &QLineEdit::editingFinished, this,
          [this] { onAddressTyped(c_.installerAddress, c_.installerPages, c_.installerPage); });
  connect(c_.loaderAddress, &QLineEdit::editingFinished, this,
          [this] { onAddressTyped(c_.loaderAddress, c_.loaderPages, c_.loaderPage); });

  c_.twoMhz = new QCheckBox("Use 2MHZ in 1570/71", this);
  c_.twoMhz->setObjectName("CheckBox2");
  c_.twoMhz->setChecked(true);
  c_.twoMhz->setGeometry(8, 74, 220, 20);

  // The transfer: the two buttons share the panel as their parent, so they
  // exclude each other; either choice reloads the pairs of its builds.
  c_.timed = new QRadioButton(QString::fromUtf8(kTimedCaption), this);
  c_.timed->setObjectName("TransferTimed");
  c_.timed->setChecked(true);
  c_.timed->setGeometry(240, 74, 320, 20);
  c_.paced = new QRadioButton(QString::fromUtf8(kPacedCaption), this);
  c_.paced->setObjectName("TransferPaced");
  c_.paced->setGeometry(570, 74, 200, 20);
  for (QRadioButton* button : {c_.timed, c_.paced})
    connect(button, &QRadioButton::toggled, this, [this](bool on) {
      if (!on) return;
      reloadInstaller();
      reloadLoader();
    });

  c_.exportButton = new FlatButton("Save PRG file installer and loader", this);
  c_.exportButton->setObjectName("SpeedButton1");
  c_.exportButton->setGeometry(8, 104, 260, 41);
  connect(c_.exportButton, &QPushButton::clicked, this, &LoaderPanel::onExport);

  // It opens the window of additional loader routines; the help window
  // enables it when it attaches that window.
  c_.additionalButton = new FlatButton("Additional loaders functions", this);
  c_.additionalButton->setObjectName("SpeedButton2");
  c_.additionalButton->setGeometry(kRightColumn, 104, 260, 41);
  c_.additionalButton->setEnabled(false);

  // The two reloads are actions of the window too, as its action list names them.
  for (const auto& [name, reload] : {std::pair{"make4inst", &LoaderPanel::reloadInstaller},
                                     std::pair{"make4loads", &LoaderPanel::reloadLoader}}) {
    auto* action = new QAction(name, this);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, reload);
    addAction(action);
  }

  reloadInstaller();
  reloadLoader();
}

void LoaderPanel::reload(const BuildPair* pair, QLabel* length, QListWidget* list, QSlider* bar,
                         std::vector<unsigned> (*pages)(std::size_t)) {
  // S counts the two load-address bytes; the box shows the code alone.
  const std::size_t size = pair != nullptr ? pair->first.size() : 0;
  length->setText(QString::number(size >= 2 ? size - 2 : 0));
  list->clear();
  if (pair != nullptr)
    for (unsigned start : pages(size)) list->addItem(fromCore(addressText(start)));
  const QSignalBlocker block(bar);  // the change handler runs once, below
  bar->setRange(0, std::max(0, list->count() - 1));
  if (bar->value() > bar->maximum()) bar->setValue(bar->maximum());
}

Transfer LoaderPanel::transfer() const {
  return c_.paced != nullptr && c_.paced->isChecked() ? Transfer::Paced : Transfer::Timed;
}

void LoaderPanel::reloadInstaller() {
  pairs_ = carriedLoaderPairs(transfer());
  reload(pairs_ ? &pairs_->installer : nullptr, c_.installerLength, c_.installerPages, c_.installerPage,
         &installerPages);
  onInstallerPageChanged();
}

void LoaderPanel::reloadLoader() {
  pairs_ = carriedLoaderPairs(transfer());
  reload(pairs_ ? &pairs_->loader : nullptr, c_.loaderLength, c_.loaderPages, c_.loaderPage, &loaderPages);
  onLoaderPageChanged();
}

namespace {
// A field shows the bar's page, unmarked.
void showPage(QLineEdit* field, const QString& page) {
  field->setText(page);
  field->setStyleSheet(QString());
  field->setToolTip("Type a start address ($C000 or 49152) and press Enter");
}
}  // namespace

void LoaderPanel::onInstallerPageChanged() {
  const QListWidgetItem* item = c_.installerPages->item(c_.installerPage->value());
  c_.installerStart->setText(item != nullptr ? item->text() : QString());
  showPage(c_.installerAddress, c_.installerStart->text());
}

void LoaderPanel::onLoaderPageChanged() {
  const QListWidgetItem* item = c_.loaderPages->item(c_.loaderPage->value());
  c_.loaderStart->setText(item != nullptr ? item->text() : QString());
  showPage(c_.loaderAddress, c_.loaderStart->text());
}

void LoaderPanel::onAddressTyped(QLineEdit* field, QListWidget* pages, QSlider* bar) {
  const auto value = readSigned32(toCore(field->text().trimmed()), NumberSyntax{true, true});
  if (value && *value >= 0 && *value <= 0xFFFF) {
    const QString wanted = fromCore(addressText(*value));
    for (int i = 0; i < pages->count(); ++i) {
      if (pages->item(i)->text() != wanted) continue;
      if (bar->value() == i) showPage(field, wanted);  // no change signal: the field is written here
      bar->setValue(i);
      return;
    }
  }
  // Not a page offered: the bar keeps its place, the field says why.
  QStringList offered;
  for (int i = 0; i < pages->count(); ++i) {
    const bool runStart = i == 0 || startOf(pages->item(i - 1)->text()) + 0x100 != startOf(pages->item(i)->text());
    const bool runEnd = i + 1 == pages->count() ||
                        startOf(pages->item(i)->text()) + 0x100 != startOf(pages->item(i + 1)->text());
    if (runStart) offered << pages->item(i)->text();
    if (runEnd && !runStart) offered.back() += "-" + pages->item(i)->text();
  }
  field->setStyleSheet("background-color: #ffc0c0;");
  field->setToolTip("The start must be one of the pages offered: " + offered.join(", "));
}

bool LoaderPanel::saveImage(const QString& proposedName, const std::vector<std::uint8_t>& image) {
  FileDialogRequest request;
  request.filter = saveDialog_.filter;
  request.filterIndex = saveDialog_.filterIndex;
  request.defaultSuffix = saveDialog_.defaultSuffix;
  request.fileName = proposedName;
  request.confirmOverwrite = true;
  const QString chosen = port_.saveFile(window(), request);
  if (chosen.isEmpty()) return false;  // cancelled: nothing written, nothing more offered
  if (auto error = writeFileAtomic(toCore(chosen), image)) {
    port_.error(window(), fromCore(error->text));
    return false;
  }
  return true;
}

void LoaderPanel::onExport() {
  // Every export starts from the builds as carried; the positions stay.
  reloadInstaller();
  reloadLoader();
  saveDialog_.defaultSuffix = "prg";
  saveDialog_.filterIndex = 2;

  const auto installerStart = startIn(c_.installerStart);
  const auto loaderStart = startIn(c_.loaderStart);
  if (!pairs_ || !installerStart || !loaderStart) {
    port_.message(window(), "This program carries no loader builds: the installation is incomplete.");
    return;
  }
  const LoaderExport ready =
      prepareLoaderExport(*pairs_, {*installerStart, *loaderStart, c_.twoMhz->isChecked(), transfer()});
  if (ready.status != LoaderExport::Status::Ready) {
    port_.message(window(), fromCore(ready.message));
    return;
  }
  if (!saveImage(fromCore(ready.installerName), ready.installer)) return;
  saveImage(fromCore(ready.loaderName), ready.loader);  // the loader is never patched for the 2 MHz option
}

}  // namespace pw::ui
