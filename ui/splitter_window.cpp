#include "ui/splitter_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>

#include "base/hex.h"
#include "programs/facts_text.h"
#include "project/file_list_ops.h"
#include "programs/load_address.h"
#include "programs/split.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

// 772 x 498 with a Windows frame.
constexpr int kClientWidth = 756;
constexpr int kClientHeight = 460;
constexpr int kDesignedSplitMaximum = 32222;  // replaced by N - 1 once a file is selected
constexpr int kMaxLoadAddress = 0xFFFF;
constexpr const char* kSplitFilter = "C64 PRG files (*.prg)|*.PRG";
constexpr const char* kSplitDefaultExtension = "*.PRG";
constexpr const char* kFirstPartName = "file01.prg";
constexpr const char* kSecondPartName = "file02.prg";

struct FactsRow {
  QLabel* bytes;
  QLabel* blocks;
  QLabel* load;
  QLabel* end;
};

FactsRow factsRow(QWidget* parent, int x, int y, const std::array<const char*, 4>& names) {
  const std::array<QString, 4> captions = {"Bytes", "Blocks", "Load Address", "End Address"};
  const std::array<int, 4> widths = {56, 44, 72, 72};
  std::array<QLabel*, 4> boxes{};
  for (int i = 0; i < 4; ++i) {
    auto* cap = new QLabel(captions[static_cast<std::size_t>(i)], parent);
    cap->setAlignment(Qt::AlignCenter);
    cap->setGeometry(x, y, widths[static_cast<std::size_t>(i)], 14);
    auto* box = new ValueBox("", parent);
    box->setObjectName(names[static_cast<std::size_t>(i)]);
    box->setGeometry(x, y + 15, widths[static_cast<std::size_t>(i)], 17);
    boxes[static_cast<std::size_t>(i)] = box;
    x += widths[static_cast<std::size_t>(i)] + 2;
  }
  return {boxes[0], boxes[1], boxes[2], boxes[3]};
}

}  // namespace

SplitterWindow::SplitterWindow(DialogPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setObjectName("SplitterWindow");
  setWindowTitle(" SPLITTING FILES");
  setFixedSize(kClientWidth, kClientHeight);
  setFont(formFont());
  setModal(true);

  auto* escape = new QAction("escape", this);
  escape->setObjectName("escape");
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escape, &QAction::triggered, this, &QDialog::close);
  addAction(escape);

  c_.fileCount = new ValueBox(kFilesInitialText, this);
  c_.fileCount->setObjectName("StaticText19");
  c_.fileCount->setGeometry(8, 8, 161, 17);
  c_.nameList = new QListWidget(this);
  c_.nameList->setObjectName("ListBox2");
  c_.nameList->setGeometry(8, 32, 161, 368);
  connect(c_.nameList, &QListWidget::currentRowChanged, this, [this](int) { onSelectionChanged(); });
  c_.pathList = new QListWidget(this);
  c_.pathList->setObjectName("ListBox1");
  c_.pathList->setGeometry(40, 80, 100, 200);
  c_.pathList->hide();

  createWholeFileFacts();
  createLoadAddressArea();
  createSplitArea();

  c_.statusBar = new QStatusBar(this);
  c_.statusBar->setObjectName("StatusBar1");
  c_.statusBar->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
  c_.statusBar->setSizeGripEnabled(false);
}

void SplitterWindow::createWholeFileFacts() {
  const FactsRow row = factsRow(this, 184, 8, {"StaticText15", "StaticText16", "StaticText18", "StaticText26"});
  c_.fileBytes = row.bytes;
  c_.fileBlocks = row.blocks;
  c_.loadAddress = row.load;
  c_.endAddress = row.end;
  c_.lastBlockBytes = new ValueBox(kLastBlockBytesInitialText, this);
  c_.lastBlockBytes->setObjectName("StaticText28");
  c_.lastBlockBytes->setGeometry(184, 44, 250, 17);
}

void SplitterWindow::createLoadAddressArea() {
  auto* heading = new QLabel("Change load address", this);
  heading->setObjectName("StaticText35");
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setGeometry(480, 8, 268, 16);
  auto* from = new QLabel("From Address", this);
  from->setObjectName("StaticText31");
  from->setGeometry(480, 28, 90, 14);
  c_.fromAddress = new ValueBox("", this);
  c_.fromAddress->setObjectName("StaticText32");
  c_.fromAddress->setGeometry(480, 43, 90, 17);
  auto* to = new QLabel("To Address", this);
  to->setObjectName("StaticText33");
  to->setGeometry(600, 28, 90, 14);
  c_.toAddress = new ValueBox(fromCore(newLoadAddressText(kInitialNewLoadAddress)), this);
  c_.toAddress->setObjectName("StaticText34");
  c_.toAddress->setGeometry(600, 43, 90, 17);

  c_.newLoadAddress = new QSlider(Qt::Horizontal, this);
  c_.newLoadAddress->setObjectName("TrackBar2");
  c_.newLoadAddress->setGeometry(480, 66, 268, 24);
  c_.newLoadAddress->setRange(0, kMaxLoadAddress);
  c_.newLoadAddress->setSingleStep(1);
  c_.newLoadAddress->setValue(static_cast<int>(kInitialNewLoadAddress));
  connect(c_.newLoadAddress, &QSlider::valueChanged, this, [this](int) { onNewLoadAddressChanged(); });

  c_.changeLoadAddressButton = new FlatButton("Change Load Address", this);
  c_.changeLoadAddressButton->setObjectName("SpeedButton2");
  c_.changeLoadAddressButton->setGeometry(480, 96, 160, 33);
  c_.changeLoadAddressButton->setStatusTip("Change Load Adress");
  connect(c_.changeLoadAddressButton, &QPushButton::clicked, this, &SplitterWindow::onChangeLoadAddress);
}

void SplitterWindow::createSplitArea() {
  auto* title = new QLabel("Split point", this);
  title->setGeometry(184, 150, 200, 14);
  c_.splitPoint = new QSlider(Qt::Horizontal, this);
  c_.splitPoint->setObjectName("TrackBar1");
  c_.splitPoint->setGeometry(184, 166, 564, 24);
  c_.splitPoint->setRange(static_cast<int>(kMinSplitPoint), kDesignedSplitMaximum);
  connect(c_.splitPoint, &QSlider::valueChanged, this, [this](int) { onSplitPointChanged(); });

  auto part = [this](const char* captionName, const QString& caption, int x,
                     const std::array<const char*, 4>& names, const char* lastName) {
    auto* cap = new ValueBox(caption, this);
    cap->setObjectName(captionName);
    cap->setGeometry(x, 200, 60, 17);
    const FactsRow row = factsRow(this, x, 222, names);
    auto* last = new ValueBox(kLastBlockBytesInitialText, this);
    last->setObjectName(lastName);
    last->setGeometry(x, 258, 250, 17);
    return std::pair{row, last};
  };
  auto [first, firstLast] =
      part("StaticText7", "File 0", 184, {"StaticText3", "StaticText4", "StaticText6", "StaticText9"}, "StaticText29");
  auto [second, secondLast] = part("StaticText23", "File 1", 470,
                                   {"StaticText12", "StaticText20", "StaticText22", "StaticText27"}, "StaticText30");
  c_.firstBytes = first.bytes;
  c_.firstBlocks = first.blocks;
  c_.firstLoadAddress = first.load;
  c_.firstEndAddress = first.end;
  c_.firstLastBlockBytes = firstLast;
  c_.secondBytes = second.bytes;
  c_.secondBlocks = second.blocks;
  c_.secondLoadAddress = second.load;
  c_.secondEndAddress = second.end;
  c_.secondLastBlockBytes = secondLast;

  c_.splitGauge = new Gauge(this, Qt::Horizontal);
  c_.splitGauge->setObjectName("Gauge2");
  c_.splitGauge->setGeometry(184, 290, 564, 20);
  c_.splitGauge->setRange(static_cast<int>(kMinSplitPoint), kDesignedSplitMaximum);
  setGaugePosition(c_.splitGauge, kMinSplitPoint);

  c_.saveSplitButton = new FlatButton("Save Split Files", this);
  c_.saveSplitButton->setObjectName("SpeedButton1");
  c_.saveSplitButton->setGeometry(184, 330, 160, 41);
  c_.saveSplitButton->setStatusTip("SaveSplitFile");
  connect(c_.saveSplitButton, &QPushButton::clicked, this, &SplitterWindow::onSaveSplitFiles);
}

void SplitterWindow::openWith(const FileList& list) {
  {
    const QSignalBlocker b(c_.nameList);
    c_.pathList->clear();
    c_.nameList->clear();
    for (const auto& p : list.paths) c_.pathList->addItem(fromCore(p));
    for (const auto& n : list.names()) c_.nameList->addItem(fromCore(n));
    c_.pathList->setCurrentRow(list.empty() ? -1 : 0);
    c_.nameList->setCurrentRow(list.empty() ? -1 : 0);
  }
  onSelectionChanged();
  setWindowModality(Qt::ApplicationModal);
  open();
}

QString SplitterWindow::selectedPath() const {
  const int row = c_.nameList->currentRow();
  return row >= 0 && row < c_.pathList->count() ? c_.pathList->item(row)->text() : QString();
}

void SplitterWindow::onSelectionChanged() {
  c_.fileCount->setText(fromCore(filesCountText(c_.nameList->count())));
  if (c_.nameList->count() == 0) return;
  const QString path = selectedPath();
  if (path.isEmpty() || !fileExists(toCore(path))) return;
  const FactsResult r = readFacts(toCore(path));
  if (r.error) {
    port_.error(this, fromCore(r.error->text));
    return;
  }
  if (!r.facts) return;
  loadAddress_ = r.facts->loadAddress;
  size_ = r.facts->bytes;
  haveFile_ = true;
  const QString load = fromCore(addressText(loadAddress_));
  c_.loadAddress->setText(load);
  c_.fromAddress->setText(load);
  c_.firstLoadAddress->setText(load);

  // A file of fewer than 4 bytes has no split point: the slider stays at 3 and
  // the save reports why nothing can be split.
  const long long point = initialSplitPoint(size_);
  const int maximum = static_cast<int>(std::max<long long>(kMinSplitPoint, maxSplitPoint(size_)));
  {
    const QSignalBlocker b(c_.splitPoint);
    c_.splitGauge->setRange(static_cast<int>(kMinSplitPoint), maximum);
    setGaugePosition(c_.splitGauge, point);
    c_.splitPoint->setRange(static_cast<int>(kMinSplitPoint), maximum);
    c_.splitPoint->setValue(static_cast<int>(point));
    c_.splitPoint->setEnabled(canSplit(size_));
  }
  const FactsTexts whole = factsTexts(r.facts.value());
  c_.endAddress->setText(fromCore(whole.endAddress));
  c_.fileBytes->setText(fromCore(whole.bytes));
  c_.fileBlocks->setText(fromCore(whole.blocks));
  c_.lastBlockBytes->setText(fromCore(whole.lastBlockBytes));
  onSplitPointChanged();
}

void SplitterWindow::showPartFacts(long long point) {
  const SplitView v = splitView(loadAddress_, size_, point);
  c_.firstLoadAddress->setText(c_.loadAddress->text());
  c_.firstBytes->setText(QString::number(v.first.bytes));
  c_.firstBlocks->setText(QString::number(v.first.blocks));
  c_.firstEndAddress->setText(fromCore(addressText(v.first.endAddress)));
  c_.firstLastBlockBytes->setText(fromCore(partLastBlockBytesText(v.first.lastBlockBytes)));
  c_.secondLoadAddress->setText(fromCore(addressText(v.second.loadAddress)));
  c_.secondBytes->setText(QString::number(v.second.bytes));
  c_.secondBlocks->setText(QString::number(v.second.blocks));
  c_.secondLastBlockBytes->setText(fromCore(partLastBlockBytesText(v.second.lastBlockBytes)));
  c_.secondEndAddress->setText(fromCore(addressText(v.second.endAddress)));
}

void SplitterWindow::onSplitPointChanged() {
  const long long point = c_.splitPoint->value();
  setGaugePosition(c_.splitGauge, point);
  if (haveFile_ && canSplit(size_)) showPartFacts(point);
}

void SplitterWindow::onNewLoadAddressChanged() {
  c_.toAddress->setText(fromCore(newLoadAddressText(static_cast<unsigned>(c_.newLoadAddress->value()))));
}

void SplitterWindow::onSaveSplitFiles() {
  const QString source = selectedPath();
  if (source.isEmpty()) return;
  const int hiddenRow = std::max(0, c_.pathList->currentRow());
  FileDialogRequest r;
  r.filter = kSplitFilter;
  r.defaultSuffix = kSplitDefaultExtension;
  r.folder = c_.pathList->count() > 0 ? QFileInfo(c_.pathList->item(hiddenRow)->text()).absolutePath() : QString();
  r.fileName = kFirstPartName;
  const QString firstName = port_.saveFile(this, r);
  if (firstName.isEmpty()) return;

  WindowMessages messages(port_, this);
  const PreparedSplit prepared = prepareSplit(toCore(source), c_.splitPoint->value(), messages);
  if (prepared.status == PreparedSplit::Status::ReadError) {
    port_.error(this, fromCore(prepared.error ? prepared.error->text : std::string()));
    return;
  }
  if (prepared.status != PreparedSplit::Status::Ready) return;  // refused; the core has said why
  setWindowTitle(QString::number(prepared.size));

  if (auto error = writeFileAtomic(toCore(firstName), std::span<const std::uint8_t>(prepared.parts.first))) {
    port_.error(this, fromCore(error->text));
    return;
  }
  r.fileName = kSecondPartName;
  const QString secondName = port_.saveFile(this, r);
  if (secondName.isEmpty()) return;
  if (auto error = writeFileAtomic(toCore(secondName), std::span<const std::uint8_t>(prepared.parts.second)))
    port_.error(this, fromCore(error->text));
}

void SplitterWindow::onChangeLoadAddress() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  WindowMessages messages(port_, this);
  const LoadAddressChange change =
      changeLoadAddress(toCore(path), static_cast<unsigned>(c_.newLoadAddress->value()), messages);
  switch (change.status) {
    case LoadAddressChange::Status::Changed: break;
    case LoadAddressChange::Status::ReadError:
    case LoadAddressChange::Status::WriteError:
      port_.error(this, fromCore(change.error ? change.error->text : std::string()));
      return;
    default: return;  // missing: nothing happens; too big: the core has said so
  }
  onSelectionChanged();
  emit fileRewritten();
}

}  // namespace pw::ui
