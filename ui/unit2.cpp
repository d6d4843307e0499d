/*
 * Builds a fixed-size dialog in code and runs its two operations on the selected file. openWith
 * fills a visible list of names and a hidden list of paths, row for row, and ListBox2Click reads
 * the selected file's facts into loadAddress_, size_ and haveFile_. Moving the split slider
 * recomputes both parts from those numbers alone, without reading the file again. Saving a split
 * and changing the load address instead go back to the path and leave the work on the bytes to
 * core functions. A changed address makes the dialog reread the file and then tell its listeners.
 */
#include "ui/unit2.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStatusBar>

#include "files/display_text.h"
#include "files/file_list_ops.h"
#include "files/load_address.h"
#include "files/split.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

// 772 x 498 with a Windows frame.
constexpr int kClientWidth = 756;
constexpr int kClientHeight = 460;
constexpr int kDesignedSplitMaximum = 32222;  // replaced by N - 1 once a file is selected
// Load addresses are 16 bits wide; this is the upper end of TrackBar2.
constexpr int kMaxLoadAddress = 0xFFFF;
constexpr const char* kSplitFilter = "C64 PRG files (*.prg)|*.PRG";
constexpr const char* kSplitDefaultExtension = "*.PRG";
constexpr const char* kFirstPartName = "file01.prg";
constexpr const char* kSecondPartName = "file02.prg";

// Only carries the pointers out of factsRow; the labels belong to their parent widget.
struct FactsRow {
  QLabel* bytes;
  QLabel* blocks;
  QLabel* load;
  QLabel* end;
};

// The names must come in the order bytes, blocks, load address, end address, which the return
// relies on. Each box starts 2 pixels after the one before: x = 184 gives 184, 242, 288 and 362,
// ending at 434, flush with the 250-pixel last-block box below.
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

Form2::Form2(DialogPort& port, QWidget* parent) : QDialog(parent), port_(port) {
  setObjectName("Form2");
  setWindowTitle(" SPLITTING FILES");
  setFixedSize(kClientWidth, kClientHeight);
  setFont(formFont());
  setModal(true);

  auto* escape = new QAction("escape", this);
  escape->setObjectName("escape");
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escape, &QAction::triggered, this, &QDialog::close);
  addAction(escape);

  c_.StaticText19 = new ValueBox(kFilesInitialText, this);
  c_.StaticText19->setObjectName("StaticText19");
  c_.StaticText19->setGeometry(8, 8, 161, 17);
  c_.ListBox2 = new QListWidget(this);
  c_.ListBox2->setObjectName("ListBox2");
  c_.ListBox2->setGeometry(8, 32, 161, 368);
  // The handler uses labels that are created further down, which works because the list stays
  // empty, and so emits no row change, until openWith fills it.
  connect(c_.ListBox2, &QListWidget::currentRowChanged, this, [this](int) { ListBox2Click(); });
  c_.ListBox1 = new QListWidget(this);
  c_.ListBox1->setObjectName("ListBox1");
  c_.ListBox1->setGeometry(40, 80, 100, 200);
  // Never shown: it holds the full path for each row that ListBox2 shows by name.
  c_.ListBox1->hide();

  createWholeFileFacts();
  createLoadAddressArea();
  createSplitArea();

  c_.StatusBar1 = new QStatusBar(this);
  c_.StatusBar1->setObjectName("StatusBar1");
  // Takes the bottom 19 of the 460 pixels, so its top is at 441.
  c_.StatusBar1->setGeometry(0, kClientHeight - 19, kClientWidth, 19);
  c_.StatusBar1->setSizeGripEnabled(false);
}

void Form2::createWholeFileFacts() {
  const FactsRow row = factsRow(this, 184, 8, {"StaticText15", "StaticText16", "StaticText18", "StaticText26"});
  c_.StaticText15 = row.bytes;
  c_.StaticText16 = row.blocks;
  c_.StaticText18 = row.load;
  c_.StaticText26 = row.end;
  c_.StaticText28 = new ValueBox(kLastBlockBytesInitialText, this);
  c_.StaticText28->setObjectName("StaticText28");
  c_.StaticText28->setGeometry(184, 44, 250, 17);
}

void Form2::createLoadAddressArea() {
  auto* heading = new QLabel("Change load address", this);
  heading->setObjectName("StaticText35");
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->setGeometry(480, 8, 268, 16);
  auto* from = new QLabel("From Address", this);
  from->setObjectName("StaticText31");
  from->setGeometry(480, 28, 90, 14);
  c_.StaticText32 = new ValueBox("", this);
  c_.StaticText32->setObjectName("StaticText32");
  c_.StaticText32->setGeometry(480, 43, 90, 17);
  auto* to = new QLabel("To Address", this);
  to->setObjectName("StaticText33");
  to->setGeometry(600, 28, 90, 14);
  c_.StaticText34 = new ValueBox(fromCore(newLoadAddressText(kInitialNewLoadAddress)), this);
  c_.StaticText34->setObjectName("StaticText34");
  c_.StaticText34->setGeometry(600, 43, 90, 17);

  c_.TrackBar2 = new QSlider(Qt::Horizontal, this);
  c_.TrackBar2->setObjectName("TrackBar2");
  c_.TrackBar2->setGeometry(480, 66, 268, 24);
  // The range is set before the value because a new slider ends at 99 and would clamp a larger
  // start address.
  c_.TrackBar2->setRange(0, kMaxLoadAddress);
  c_.TrackBar2->setSingleStep(1);
  c_.TrackBar2->setValue(static_cast<int>(kInitialNewLoadAddress));
  // Connected after setValue, so the setup does not call the handler; StaticText34 already has its
  // text from the same constant.
  connect(c_.TrackBar2, &QSlider::valueChanged, this, [this](int) { TrackBar2Change(); });

  c_.SpeedButton2 = new FlatButton("Change Load Address", this);
  c_.SpeedButton2->setObjectName("SpeedButton2");
  c_.SpeedButton2->setGeometry(480, 96, 160, 33);
  c_.SpeedButton2->setStatusTip("Change Load Adress");
  connect(c_.SpeedButton2, &QPushButton::clicked, this, &Form2::ChangeLoadAdressExecute);
}

void Form2::createSplitArea() {
  auto* title = new QLabel("Split point", this);
  title->setGeometry(184, 150, 200, 14);
  c_.TrackBar1 = new QSlider(Qt::Horizontal, this);
  c_.TrackBar1->setObjectName("TrackBar1");
  c_.TrackBar1->setGeometry(184, 166, 564, 24);
  // Raises the new slider's value from 0 to the minimum split point. The signal is connected only
  // afterwards, because TrackBar1Change uses Gauge2, which does not exist yet.
  c_.TrackBar1->setRange(static_cast<int>(kMinSplitPoint), kDesignedSplitMaximum);
  connect(c_.TrackBar1, &QSlider::valueChanged, this, [this](int) { TrackBar1Change(); });

  // Lays out one half of the split: caption, row of four boxes and last-block line. The names
  // follow the order that factsRow expects.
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
  c_.StaticText3 = first.bytes;
  c_.StaticText4 = first.blocks;
  c_.StaticText6 = first.load;
  c_.StaticText9 = first.end;
  c_.StaticText29 = firstLast;
  c_.StaticText12 = second.bytes;
  c_.StaticText20 = second.blocks;
  c_.StaticText22 = second.load;
  c_.StaticText27 = second.end;
  c_.StaticText30 = secondLast;

  c_.Gauge2 = new Gauge(this, Qt::Horizontal);
  c_.Gauge2->setObjectName("Gauge2");
  c_.Gauge2->setGeometry(184, 290, 564, 20);
  // The gauge has the slider's range so that both stand at the same place; ListBox2Click has to
  // change the two together.
  c_.Gauge2->setRange(static_cast<int>(kMinSplitPoint), kDesignedSplitMaximum);
  setGaugePosition(c_.Gauge2, kMinSplitPoint);

  c_.SpeedButton1 = new FlatButton("Save Split Files", this);
  c_.SpeedButton1->setObjectName("SpeedButton1");
  c_.SpeedButton1->setGeometry(184, 330, 160, 41);
  c_.SpeedButton1->setStatusTip("SaveSplitFile");
  connect(c_.SpeedButton1, &QPushButton::clicked, this, &Form2::SaveSplitFileExecute);
}

void Form2::openWith(const FileList& list) {
  {
    // Filling the list would otherwise run ListBox2Click by signal; it is called once below
    // instead, when paths, names and current row are all in place.
    const QSignalBlocker b(c_.ListBox2);
    c_.ListBox1->clear();
    c_.ListBox2->clear();
    for (const auto& p : list.paths) c_.ListBox1->addItem(fromCore(p));
    for (const auto& n : list.names()) c_.ListBox2->addItem(fromCore(n));
    c_.ListBox1->setCurrentRow(list.empty() ? -1 : 0);
    c_.ListBox2->setCurrentRow(list.empty() ? -1 : 0);
  }
  ListBox2Click();
  setWindowModality(Qt::ApplicationModal);
  // Returns at once instead of waiting for the dialog to close, so the caller learns of a
  // rewritten file through the fileRewritten signal.
  open();
}

QString Form2::selectedPath() const {
  // The row of the visible list indexes the hidden one. With no selection the result is an empty
  // string, which callers treat as nothing to do.
  const int row = c_.ListBox2->currentRow();
  return row >= 0 && row < c_.ListBox1->count() ? c_.ListBox1->item(row)->text() : QString();
}

void Form2::ListBox2Click() {
  c_.StaticText19->setText(fromCore(filesCountText(c_.ListBox2->count())));
  if (c_.ListBox2->count() == 0) return;
  const QString path = selectedPath();
  if (path.isEmpty() || !fileExists(toCore(path))) return;
  const FactsResult r = readFacts(toCore(path));
  if (r.error) {
    port_.error(this, fromCore(r.error->text));
    return;
  }
  if (!r.facts) return;
  // The three fields change together and only after a successful read, so address and size always
  // come from the same file.
  loadAddress_ = r.facts->loadAddress;
  size_ = r.facts->bytes;
  haveFile_ = true;
  const QString load = fromCore(addressText(loadAddress_));
  c_.StaticText18->setText(load);
  c_.StaticText32->setText(load);
  // The first part starts where the whole file starts, so it has the same load address.
  c_.StaticText6->setText(load);

  // A file of fewer than 4 bytes has no split point: the slider stays at 3 and
  // the save reports why nothing can be split.
  const long long point = initialSplitPoint(size_);
  // Keeps the range from turning upside down: a file of 1000 bytes gives 999, while one of 2 bytes
  // would give 1 and is raised to 3.
  const int maximum = static_cast<int>(std::max<long long>(kMinSplitPoint, maxSplitPoint(size_)));
  {
    // Range and value would each emit a change while the other controls still show the previous
    // file.
    const QSignalBlocker b(c_.TrackBar1);
    c_.Gauge2->setRange(static_cast<int>(kMinSplitPoint), maximum);
    setGaugePosition(c_.Gauge2, point);
    // The range must come before the value: after a 1000-byte file the slider ends at 999 and
    // would clamp a larger starting point of the next file.
    c_.TrackBar1->setRange(static_cast<int>(kMinSplitPoint), maximum);
    c_.TrackBar1->setValue(static_cast<int>(point));
    c_.TrackBar1->setEnabled(canSplit(size_));
  }
  const FactsTexts whole = factsTexts(r.facts.value());
  c_.StaticText26->setText(fromCore(whole.endAddress));
  c_.StaticText15->setText(fromCore(whole.bytes));
  c_.StaticText16->setText(fromCore(whole.blocks));
  c_.StaticText28->setText(fromCore(whole.lastBlockBytes));
  // Called directly because the signals were blocked above, and because a slider that lands on its
  // old value would emit none, although the file is a different one.
  TrackBar1Change();
}

void Form2::showPartFacts(long long point) {
  // Works only on the stored numbers and does not open the file, so it can run for each step of
  // the slider.
  const SplitView v = splitView(loadAddress_, size_, point);
  c_.StaticText6->setText(c_.StaticText18->text());
  c_.StaticText3->setText(QString::number(v.first.bytes));
  c_.StaticText4->setText(QString::number(v.first.blocks));
  c_.StaticText9->setText(fromCore(addressText(v.first.endAddress)));
  c_.StaticText29->setText(fromCore(partLastBlockBytesText(v.first.lastBlockBytes)));
  c_.StaticText22->setText(fromCore(addressText(v.second.loadAddress)));
  c_.StaticText12->setText(QString::number(v.second.bytes));
  c_.StaticText20->setText(QString::number(v.second.blocks));
  c_.StaticText30->setText(fromCore(partLastBlockBytesText(v.second.lastBlockBytes)));
  c_.StaticText27->setText(fromCore(addressText(v.second.endAddress)));
}

void Form2::TrackBar1Change() {
  const long long point = c_.TrackBar1->value();
  setGaugePosition(c_.Gauge2, point);
  // Until a file has been read, or when it is too short to split, only the gauge follows and the
  // part boxes keep their contents.
  if (haveFile_ && canSplit(size_)) showPartFacts(point);
}

void Form2::TrackBar2Change() {
  // Updates the text only; the file changes when ChangeLoadAdressExecute runs. The cast cannot
  // meet a negative value, since the slider starts at 0.
  c_.StaticText34->setText(fromCore(newLoadAddressText(static_cast<unsigned>(c_.TrackBar2->value()))));
}

void Form2::SaveSplitFileExecute() {
  const QString source = selectedPath();
  if (source.isEmpty()) return;
  // A hidden list without a current row reports -1; raising it to 0 gives item() a valid row
  // whenever the list has entries.
  const int hiddenRow = std::max(0, c_.ListBox1->currentRow());
  FileDialogRequest r;
  r.filter = kSplitFilter;
  r.defaultSuffix = kSplitDefaultExtension;
  r.folder = c_.ListBox1->count() > 0 ? QFileInfo(c_.ListBox1->item(hiddenRow)->text()).absolutePath() : QString();
  r.fileName = kFirstPartName;
  const QString firstName = port_.saveFile(this, r);
  if (firstName.isEmpty()) return;

  WindowMessages messages(port_, this);
  // Both parts are cut before anything is written, so the second write takes its bytes from
  // prepared and not from a fresh read of the source.
  const PreparedSplit prepared = prepareSplit(toCore(source), c_.TrackBar1->value(), messages);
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
  // The request is reused, so filter, suffix and folder carry over to the second dialog and only
  // the proposed name changes.
  r.fileName = kSecondPartName;
  const QString secondName = port_.saveFile(this, r);
  // Cancelling here leaves the first part on disk; it was written before this dialog opened.
  if (secondName.isEmpty()) return;
  if (auto error = writeFileAtomic(toCore(secondName), std::span<const std::uint8_t>(prepared.parts.second)))
    port_.error(this, fromCore(error->text));
}

void Form2::ChangeLoadAdressExecute() {
  const QString path = selectedPath();
  if (path.isEmpty()) return;
  WindowMessages messages(port_, this);
  // Acts on the path directly, so the address comes from the slider's position at this moment and
  // not from the text box beside it.
  const LoadAddressChange change =
      changeLoadAddress(toCore(path), static_cast<unsigned>(c_.TrackBar2->value()), messages);
  switch (change.status) {
    case LoadAddressChange::Status::Changed: break;
    case LoadAddressChange::Status::ReadError:
    case LoadAddressChange::Status::WriteError:
      port_.error(this, fromCore(change.error ? change.error->text : std::string()));
      return;
    default: return;  // missing: nothing happens; too big: the core has said so
  }
  // Reads the file again so that all addresses shown match the rewritten file; this also puts the
  // split point back to its initial place. The signal follows only after a successful change.
  ListBox2Click();
  emit fileRewritten();
}

}  // namespace pw::ui
