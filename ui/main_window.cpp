// MainWindow: construction and layout. The commands are in main_window_commands.cpp.
#include "ui/main_window.h"

#include <algorithm>

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QResizeEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>

#include "project/file_list_ops.h"
#include "ui/splitter_window.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

// The form's outer size is 845 x 490 with a Windows frame; the controls sit in
// its client area of 829 x 452 (the status bar fills the last 19 lines).
constexpr int kClientWidth = 829;
constexpr int kClientHeight = 452;
constexpr int kFileGaugeMax = kDiskDataBlocks;         // blocks of one file
constexpr int kAllGaugeMax = kDiskDataBlocks * 256;    // 1/256 blocks of the whole list

}  // namespace

MainWindow::MainWindow(DialogPort& port, QWidget* parent) : QWidget(parent), port_(port) {
  setObjectName("MainWindow");
  setWindowTitle("PLATTERWRIGHT V1.2 (plus Deterministic Loader) by brym - press F1 for Help");
  // The default size is the form's; a larger window stretches the list and the include text.
  setMinimumSize(kClientWidth, kClientHeight);
  resize(kClientWidth, kClientHeight);
  setFont(formFont());
  setAcceptDrops(true);

  createActions();
  createStartFileOptions();
  createListAndButtons();
  createDirLoaderOptions();
  createFactsFields();
  createUsageFields();
  createDiskFields();
  createIncludeArea();
  createStatusBar();
  updateSplitButton();
  recordDefaultLayout();
  c_.nameList->setFocus();  // the list is what the keys act on first
}

void MainWindow::recordDefaultLayout() {
  for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    defaultLayout_.push_back({w, w->geometry()});
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  stretchLayout();
}

void MainWindow::stretchLayout() {
  const int dx = std::max(0, width() - kClientWidth);
  const int dy = std::max(0, height() - kClientHeight);
  const int half = dx / 2;                  // the list's share of the extra width
  constexpr int kRightHalf = 445;           // the controls right of the list
  constexpr int kRightEdge = 700;           // the ones at the window's right edge
  constexpr int kBottomRow = 363;           // the rows under the include text
  for (const Placed& p : defaultLayout_) {
    QRect g = p.geometry;
    if (p.widget == c_.nameList) {
      g.setWidth(g.width() + half);
      g.setHeight(g.height() + dy);
    } else if (p.widget == c_.includeArea) {
      g.translate(half, 0);
      g.setWidth(g.width() + dx - half);
      g.setHeight(g.height() + dy);
    } else if (p.widget == c_.fileGauge || p.widget == c_.allFilesGauge) {
      g.translate(half, 0);
      g.setHeight(g.height() + dy);
    } else if (p.widget == c_.statusBar) {
      g.translate(0, dy);
      g.setWidth(g.width() + dx);
    } else if (g.left() >= kRightHalf - 4 && p.widget != c_.pathList) {  // the usage captions start at 448
      g.translate(g.left() >= kRightEdge ? dx : half, g.top() >= kBottomRow ? dy : 0);
    }
    p.widget->setGeometry(g);
  }
}

MainWindow::~MainWindow() = default;

void MainWindow::attachWindows(SplitterWindow* splitter, HelpWindow* help, CommandLineWindow* commandLine,
                               DiskMapWindow* diskMap) {
  splitter_ = splitter;
  help_ = help;
  commandLine_ = commandLine;
  diskMap_ = diskMap;
  if (splitter_ != nullptr) {
    // Closing the splitter, and a load-address change in it, refresh the facts of
    // this window's selected file (the file may have been rewritten).
    connect(splitter_, &QDialog::finished, this, [this](int) { onSelectionChanged(); });
    connect(splitter_, &SplitterWindow::fileRewritten, this, &MainWindow::onSelectionChanged);
  }
}

QAction* MainWindow::addAction(const QString& name, const QString& caption, const QString& hint,
                          const QList<QKeySequence>& shortcuts, void (MainWindow::*handler)()) {
  auto* a = new QAction(caption, this);
  a->setObjectName(name);
  a->setStatusTip(hint);
  a->setShortcuts(shortcuts);
  a->setShortcutContext(Qt::WindowShortcut);
  connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  QWidget::addAction(a);
  actions_.push_back(a);
  return a;
}

QAction* MainWindow::action(const QString& name) const {
  for (QAction* a : actions_)
    if (a->objectName() == name) return a;
  return nullptr;
}

void MainWindow::createActions() {
  using K = QKeySequence;
  addAction("EXITAPP", "Exit - ESC", "", {K(Qt::Key_Escape)}, &MainWindow::onExit);
  addAction("addfile", "Add File", "Ctrl + A", {K(Qt::CTRL | Qt::Key_A)}, &MainWindow::onAddFile);
  addAction("checkexists", "checkexists", "", {}, &MainWindow::checkFilesExist);
  addAction("DELFILE", "Delete File", "Delete", {K(Qt::Key_Delete)}, &MainWindow::onDeleteFile);
  addAction("movdown", "Move Down", "Ctrl + DOWN", {K(Qt::CTRL | Qt::Key_Down)}, &MainWindow::onMoveDown);
  addAction("movup", "Move   Up  ", "Ctrl+ UP", {K(Qt::CTRL | Qt::Key_Up)}, &MainWindow::onMoveUp);
  addAction("saveproj", "Save Project", "Ctrl + S", {K(Qt::CTRL | Qt::Key_S)}, &MainWindow::onSaveProject);
  addAction("loadproj", "Load Project", "Ctrl + O", {K(Qt::CTRL | Qt::Key_O)}, &MainWindow::onLoadProject);
  addAction("CREATED64", "Create D64", "Ctrl + D or F5", {K(Qt::CTRL | Qt::Key_D), K(Qt::Key_F5)},
            &MainWindow::onBuildDisk);
  addAction("LOADFROMPARAMS", "LOADFROMPARAMS", "", {}, &MainWindow::loadProjectFromPath);
  addAction("Savememo", "Save Tekst", "Ctrl + T", {K(Qt::CTRL | Qt::Key_T)}, &MainWindow::onSaveIncludeText);
  addAction("staticclear", "staticclear", "", {}, &MainWindow::clearFileFacts);
  addAction("SKOJARZ", "SKOJARZ", "", {}, &MainWindow::onRegisterFileType);
  addAction("MAKEWITHOUT", "MAKEWITHOUT", "", {K(Qt::CTRL | Qt::Key_W)}, &MainWindow::onBuildWithoutDirLoaderAndExit);
  addAction("MAKEV1", "MAKEV1", "", {K(Qt::CTRL | Qt::Key_1)}, &MainWindow::onBuildWithDirLoaderV1);
  addAction("MAKEV2", "MAKEV2", "", {K(Qt::CTRL | Qt::Key_2)}, &MainWindow::onBuildWithDirLoaderV2);
  addAction("clearall", "Clear All", "Ctrl + Delete", {K(Qt::CTRL | Qt::Key_Delete)}, &MainWindow::onClearAll);
  addAction("SETFIRSTFILE", "SETFIRSTFILE", "", {K(Qt::CTRL | Qt::Key_F)}, &MainWindow::onStartWithFirstFile);
  addAction("SETLASTFILE", "SETLASTFILE", "", {K(Qt::CTRL | Qt::Key_L)}, &MainWindow::onStartWithLastFile);
  addAction("check12", "check12", "", {}, &MainWindow::updateSplitButton);
  addAction("HELP", "HELP", "", {K(Qt::Key_F1)}, &MainWindow::onHelp);
}

QPushButton* MainWindow::actionButton(const QString& actionName, const QRect& geometry) {
  QAction* a = action(actionName);
  auto* b = new FlatButton(a->text(), this);
  b->setObjectName("button_" + actionName);
  b->setGeometry(geometry);
  b->setStatusTip(a->statusTip());
  connect(b, &QPushButton::clicked, a, &QAction::trigger);
  return b;
}

void MainWindow::createStartFileOptions() {
  auto* frame = new QGroupBox(" Start File options ", this);
  frame->setObjectName("RadioGroup2");
  frame->setGeometry(8, 8, 137, 161);

  c_.startFirstFile = new QRadioButton("First File 1,0", this);
  c_.startFirstFile->setObjectName("RadioButton4");
  c_.startFirstFile->setGeometry(16, 32, 113, 17);
  c_.startFirstFile->setStatusTip("Ctrl + F");
  c_.startLastFile = new QRadioButton("Last File ...", this);
  c_.startLastFile->setObjectName("RadioButton5");
  c_.startLastFile->setGeometry(16, 56, 113, 17);
  c_.startLastFile->setStatusTip("Ctrl + L");
  c_.startOtherSector = new QRadioButton("Other choice ...", this);
  c_.startOtherSector->setObjectName("RadioButton6");
  c_.startOtherSector->setGeometry(16, 80, 113, 17);
  auto* group = new QButtonGroup(this);
  group->addButton(c_.startFirstFile);
  group->addButton(c_.startLastFile);
  group->addButton(c_.startOtherSector);
  c_.startLastFile->setChecked(true);

  auto* track = new QLabel("Track", this);
  track->setObjectName("StaticText23");
  track->move(16, 112);
  auto* sector = new QLabel("Sector", this);
  sector->setObjectName("StaticText24");
  sector->move(80, 112);
  c_.startTrack = new QSpinBox(this);
  c_.startTrack->setObjectName("SpinEdit1");
  c_.startTrack->setGeometry(16, 136, 49, 22);
  c_.startTrack->setRange(1, 35);
  c_.startTrack->setValue(1);
  c_.startSector = new QSpinBox(this);
  c_.startSector->setObjectName("SpinEdit2");
  c_.startSector->setGeometry(80, 136, 49, 22);
  c_.startSector->setRange(0, 21);
  c_.startSector->setValue(0);
  frame->lower();
}

void MainWindow::createDirLoaderOptions() {
  auto* box = new QGroupBox(" Dir Loader Options ", this);
  box->setObjectName("GroupBox1");
  box->setGeometry(8, 304, 225, 121);
  auto make = [box](const char* name, const QString& caption, const QString& hint, int y) {
    auto* r = new QRadioButton(caption, box);
    r->setObjectName(name);
    r->setGeometry(8, y, 209, 17);
    r->setStatusTip(hint);
    return r;
  };
  c_.dirLoaderV1 = make("RadioButton1", "With Dir Loader V1 - $0801 - $E5FF", "Ctrl + 1", 24);
  c_.dirLoaderV2 = make("RadioButton2", "With Dir Loader V2 - $0801 - $FFFF", "Ctrl + 2", 48);
  c_.noDirLoader = make("RadioButton3", "Without Dir Loader", "Ctrl + W", 72);
  c_.dirEntries = make("RadioButton7", "With DIRENTRIES", "Ctrl + W", 96);
  c_.dirEntries->setChecked(true);  // the four share their group box's exclusive group
}

void MainWindow::createListAndButtons() {
  actionButton("saveproj", QRect(16, 176, 105, 41));
  actionButton("loadproj", QRect(16, 216, 105, 41));
  actionButton("CREATED64", QRect(16, 256, 105, 41));
  actionButton("clearall", QRect(152, 64, 97, 41));
  actionButton("addfile", QRect(152, 112, 97, 41));
  actionButton("DELFILE", QRect(152, 168, 97, 41));
  actionButton("movup", QRect(152, 216, 97, 41));
  actionButton("movdown", QRect(152, 256, 97, 41));

  c_.nameList = new QListWidget(this);
  c_.nameList->setObjectName("ListBox2");
  c_.nameList->setGeometry(256, 56, 185, 368);
  c_.nameList->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.nameList->viewport()->setAcceptDrops(true);
  c_.nameList->setDragDropMode(QAbstractItemView::DropOnly);
  c_.nameList->viewport()->installEventFilter(this);
  connect(c_.nameList, &QListWidget::currentRowChanged, this, [this](int) { onSelectionChanged(); });

  c_.pathList = new QListWidget(this);
  c_.pathList->setObjectName("ListBox1");
  c_.pathList->setGeometry(296, 176, 121, 217);
  c_.pathList->hide();

  auto* createData = new QPushButton("CREATEDATA", this);
  createData->setObjectName("SpeedButton8");
  createData->setGeometry(292, 373, 109, 32);
  createData->hide();
  auto* interleave = new QPushButton("interleave", this);
  interleave->setObjectName("SpeedButton14");
  interleave->setGeometry(264, 344, 161, 30);
  interleave->hide();

  c_.bindButton = new FlatButton("Bind C64LINK files", this);
  c_.bindButton->setObjectName("SpeedButton13");
  c_.bindButton->setGeometry(445, 3, 108, 41);
  const QString bindHint = "Merge D64 projects - to use it you must run Platterwright as administrator!";
  c_.bindButton->setToolTip(bindHint);
  c_.bindButton->setStatusTip(bindHint);
  connect(c_.bindButton, &QPushButton::clicked, this, &MainWindow::onBindProjectFiles);

  c_.commandLineButton = new FlatButton("Build CMD", this);
  c_.commandLineButton->setObjectName("SpeedButton15");
  c_.commandLineButton->setGeometry(757, 3, 69, 31);
  c_.commandLineButton->setStatusTip("Example of CMD line text for this case");
  connect(c_.commandLineButton, &QPushButton::clicked, this, &MainWindow::onComposeCommandLine);

  // Beside "Build CMD"; the usage columns are narrowed to make room.
  c_.diskMapButton = new FlatButton("Disk map", this);
  c_.diskMapButton->setObjectName("diskMapButton");
  c_.diskMapButton->setGeometry(702, 3, 53, 31);
  c_.diskMapButton->setStatusTip("Map of the last built disk: tracks, sectors and files");
  connect(c_.diskMapButton, &QPushButton::clicked, this, &MainWindow::onShowDiskMap);

  // Under the include text: the emulated C64.
  c_.runButton = new FlatButton("Run", this);
  c_.runButton->setObjectName("runButton");
  c_.runButton->setGeometry(520, 363, 53, 19);
  c_.runButton->setStatusTip("Run the last built disk on the emulated C64 and 1541");
  connect(c_.runButton, &QPushButton::clicked, this, &MainWindow::onRun);
  c_.bestInterleaveButton = new FlatButton("Best interleave...", this);
  c_.bestInterleaveButton->setObjectName("bestInterleaveButton");
  c_.bestInterleaveButton->setGeometry(576, 363, 105, 19);
  c_.bestInterleaveButton->setStatusTip("Build at every interleave 1-21, load each disk on the emulated C64, take the fastest");
  connect(c_.bestInterleaveButton, &QPushButton::clicked, this, &MainWindow::onBestInterleave);
  c_.sweepGauge = new QProgressBar(this);
  c_.sweepGauge->setObjectName("sweepGauge");
  c_.sweepGauge->setGeometry(684, 363, 117, 19);
  c_.sweepGauge->setRange(0, 21);
  c_.sweepGauge->setValue(0);
  c_.sweepGauge->setTextVisible(false);

  c_.splitButton = new FlatButton("Splitting files", this);
  c_.splitButton->setObjectName("SpeedButton12");
  c_.splitButton->setGeometry(520, 384, 105, 33);
  QFont bold = c_.splitButton->font();
  bold.setBold(true);
  bold.setPixelSize(13);  // 10 points
  c_.splitButton->setFont(bold);
  connect(c_.splitButton, &QPushButton::clicked, this, &MainWindow::onOpenSplitter);

  auto* saveText = actionButton("Savememo", QRect(632, 384, 97, 33));
  saveText->setText("Save text (INC file)");
  auto* exitButton = actionButton("EXITAPP", QRect(736, 384, 89, 33));
  exitButton->setStatusTip("Esc");
}

void MainWindow::createFactsFields() {
  c_.fileCount = new ValueBox("Files 0", this);
  c_.fileCount->setObjectName("StaticText19");
  c_.fileCount->setGeometry(168, 34, 81, 17);

  auto field = [this](const char* captionName, const QString& caption, const char* name, int x, int w) {
    auto* cap = new QLabel(caption, this);
    cap->setObjectName(captionName);
    cap->setAlignment(Qt::AlignCenter);
    cap->setGeometry(x, 1, w, 14);
    auto* value = new ValueBox("", this);
    value->setObjectName(name);
    value->setGeometry(x, 15, w, 17);
    return value;
  };
  c_.fileBytes = field("StaticText13", "Bytes", "StaticText15", 168, 52);
  c_.fileBlocks = field("StaticText14", "Blocks", "StaticText16", 222, 44);
  c_.loadAddress = field("StaticText17", "Load Address", "StaticText18", 268, 86);
  c_.endAddress = field("StaticText25", "End Address", "StaticText26", 356, 85);
  c_.lastBlockBytes = new ValueBox("Last block bytes : 0", this);
  c_.lastBlockBytes->setObjectName("StaticText5");
  c_.lastBlockBytes->setGeometry(256, 34, 185, 17);
}

void MainWindow::createUsageFields() {
  auto label = [this](const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(x, y);
    return l;
  };
  label("StaticText21", "Disk used by", 448, 59);
  label("StaticText20", "File", 448, 75);
  label("StaticText22", "All", 480, 75);

  c_.fileGauge = new Gauge(this);
  c_.fileGauge->setObjectName("Gauge2");
  c_.fileGauge->setGeometry(448, 92, 33, 331);
  c_.fileGauge->setRange(0, kFileGaugeMax);
  c_.allFilesGauge = new Gauge(this);
  c_.allFilesGauge->setObjectName("Gauge1");
  c_.allFilesGauge->setGeometry(480, 92, 33, 331);
  c_.allFilesGauge->setRange(0, kAllGaugeMax);
  // Both bars start empty at position 0 (a fresh progress bar sits below its range).
  setGaugePosition(c_.fileGauge, 0);
  setGaugePosition(c_.allFilesGauge, 0);

  auto column = [this](const char* capName, const QString& caption, const char* name, const QString& value, int x) {
    auto* cap = new QLabel(caption, this);
    cap->setObjectName(capName);
    cap->setAlignment(Qt::AlignCenter);
    cap->setGeometry(x, 1, 46, 14);
    auto* box = new ValueBox(value, this);
    box->setObjectName(name);
    box->setGeometry(x, 15, 46, 17);
    return std::pair{cap, box};
  };
  c_.diskBlocks = column("StaticText1", "Blocks", "StaticText3", "664", 556).second;
  auto [freeCaption, freeBox] = column("StaticText2", "Free", "StaticText4", "664", 604);
  QFont bold = freeCaption->font();
  bold.setBold(true);
  freeCaption->setFont(bold);
  freeBox->setFont(bold);
  freeBox->setStyleSheet("background-color: yellow;");
  c_.freeBlocks = freeBox;
  c_.allocatedBlocks = column("StaticText9", "Allocated", "StaticText10", "0", 652).second;
}

void MainWindow::createDiskFields() {
  auto label = [this](const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(x, y);
  };
  label("Label1", "Disk name", 568, 40);
  label("Label2", "Disk ID", 696, 40);
  label("Label3", "Interleave", 752, 40);
  c_.diskName = new TypingLimitEdit(16, this);
  c_.diskName->setObjectName("edit1");
  c_.diskName->setGeometry(520, 56, 153, 21);
  c_.diskName->setText("PLATTERWRIGHT");
  c_.diskId = new TypingLimitEdit(5, this);
  c_.diskId->setObjectName("Edit2");
  c_.diskId->setGeometry(688, 56, 57, 21);
  c_.diskId->setText("V1.2!");
  c_.interleave = new QLineEdit(this);
  c_.interleave->setObjectName("Edit3");
  c_.interleave->setGeometry(752, 56, 49, 21);
  c_.interleave->setText("$0a");
}

void MainWindow::createIncludeArea() {
  // Over the include text: the selected file's options, as a project file keeps them.
  auto* labelCaption = new QLabel("Label", this);
  labelCaption->setObjectName("fileLabelCaption");
  labelCaption->move(520, 85);
  c_.fileLabel = new QLineEdit(this);
  c_.fileLabel->setObjectName("fileLabel");
  c_.fileLabel->setGeometry(552, 82, 121, 21);
  c_.fileLabel->setPlaceholderText("Label");
  c_.fileLabel->setStatusTip("Include label of the selected file (Enter sets it): STARTTRCK_label, STARTSECT_label, LDADR_label, LENBLK_label");
  c_.fileLabel->setEnabled(false);
  connect(c_.fileLabel, &QLineEdit::textEdited, this, &MainWindow::onLabelEdited);
  connect(c_.fileLabel, &QLineEdit::editingFinished, this, &MainWindow::onLabelFinished);
  c_.newTrack = new QCheckBox("New track", this);
  c_.newTrack->setObjectName("newTrack");
  c_.newTrack->setGeometry(688, 84, 113, 17);
  c_.newTrack->setStatusTip("The selected file starts at sector 0 of a new track");
  c_.newTrack->setEnabled(false);
  connect(c_.newTrack, &QCheckBox::toggled, this, &MainWindow::onNewTrackToggled);

  c_.includeArea = new QPlainTextEdit(this);
  c_.includeArea->setObjectName("Memo1");
  c_.includeArea->setGeometry(520, 106, 281, 255);
  c_.includeArea->setLineWrapMode(QPlainTextEdit::NoWrap);
  c_.includeArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c_.includeArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void MainWindow::createStatusBar() {
  c_.statusBar = new QStatusBar(this);
  c_.statusBar->setObjectName("StatusBar1");
  c_.statusBar->setGeometry(0, 433, kClientWidth, 19);
  c_.statusBar->setSizeGripEnabled(false);
  c_.statusPanel0 = new StatusPanel(200, c_.statusBar);
  c_.statusPanel1 = new StatusPanel(50, c_.statusBar);
  c_.statusBar->addWidget(c_.statusPanel0);
  c_.statusBar->addWidget(c_.statusPanel1);
}

bool MainWindow::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    showHint(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QWidget::event(e);
}

void MainWindow::showHint(const QString& hint) { c_.statusPanel0->setText(hint); }

void MainWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  if (!ending_) {
    ending_ = true;
    emit endRequested();
  }
}

namespace {
QStringList droppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}
}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (!droppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  const QStringList files = droppedFiles(e->mimeData());
  if (files.isEmpty()) return;
  e->acceptProposedAction();
  addPaths(files);
}

// Drops on the list's viewport are handled by the window, not by the list
// (which would try to insert the URLs as items).
bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == c_.nameList->viewport()) {
    if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
      auto* d = static_cast<QDragMoveEvent*>(e);
      if (!droppedFiles(d->mimeData()).isEmpty()) {
        d->acceptProposedAction();
        return true;
      }
    } else if (e->type() == QEvent::Drop) {
      dropEvent(static_cast<QDropEvent*>(e));
      return true;
    }
  }
  return QWidget::eventFilter(watched, e);
}

}  // namespace pw::ui
