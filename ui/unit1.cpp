// Form1: construction and layout. The commands are in unit1_commands.cpp.
#include "ui/unit1.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QUrl>

#include "files/file_list_ops.h"
#include "ui/unit2.h"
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

Form1::Form1(DialogPort& port, QWidget* parent) : QWidget(parent), port_(port) {
  setObjectName("Form1");
  setWindowTitle("PLATTERWRIGHT V1.2 (plus Deterministic Loader) by brym - press F1 for Help");
  setFixedSize(kClientWidth, kClientHeight);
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
  check12Execute();
  c_.ListBox2->setFocus();  // the list is what the keys act on first
}

Form1::~Form1() = default;

void Form1::attachWindows(Form2* form2, Form3* form3, Form4* form4, DiskMapWindow* diskMap) {
  form2_ = form2;
  form3_ = form3;
  form4_ = form4;
  diskMap_ = diskMap;
  if (form2_ != nullptr) {
    // Closing the splitter, and a load-address change in it, refresh the facts of
    // this window's selected file (the file may have been rewritten).
    connect(form2_, &QDialog::finished, this, [this](int) { ListBox2Click(); });
    connect(form2_, &Form2::fileRewritten, this, &Form1::ListBox2Click);
  }
}

QAction* Form1::addAction(const QString& name, const QString& caption, const QString& hint,
                          const QList<QKeySequence>& shortcuts, void (Form1::*handler)()) {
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

QAction* Form1::action(const QString& name) const {
  for (QAction* a : actions_)
    if (a->objectName() == name) return a;
  return nullptr;
}

void Form1::createActions() {
  using K = QKeySequence;
  addAction("EXITAPP", "Exit - ESC", "", {K(Qt::Key_Escape)}, &Form1::EXITAPPExecute);
  addAction("addfile", "Add File", "Ctrl + A", {K(Qt::CTRL | Qt::Key_A)}, &Form1::addfileExecute);
  addAction("checkexists", "checkexists", "", {}, &Form1::checkexistsExecute);
  addAction("DELFILE", "Delete File", "Delete", {K(Qt::Key_Delete)}, &Form1::DELFILEExecute);
  addAction("movdown", "Move Down", "Ctrl + DOWN", {K(Qt::CTRL | Qt::Key_Down)}, &Form1::movdownExecute);
  addAction("movup", "Move   Up  ", "Ctrl+ UP", {K(Qt::CTRL | Qt::Key_Up)}, &Form1::movupExecute);
  addAction("saveproj", "Save Project", "Ctrl + S", {K(Qt::CTRL | Qt::Key_S)}, &Form1::saveprojExecute);
  addAction("loadproj", "Load Project", "Ctrl + O", {K(Qt::CTRL | Qt::Key_O)}, &Form1::loadprojExecute);
  addAction("CREATED64", "Create D64", "Ctrl + D or F5", {K(Qt::CTRL | Qt::Key_D), K(Qt::Key_F5)},
            &Form1::CREATED64Execute);
  addAction("LOADFROMPARAMS", "LOADFROMPARAMS", "", {}, &Form1::LOADFROMPARAMSExecute);
  addAction("Savememo", "Save Tekst", "Ctrl + T", {K(Qt::CTRL | Qt::Key_T)}, &Form1::SavememoExecute);
  addAction("staticclear", "staticclear", "", {}, &Form1::staticclearExecute);
  addAction("SKOJARZ", "SKOJARZ", "", {}, &Form1::SKOJARZExecute);
  addAction("MAKEWITHOUT", "MAKEWITHOUT", "", {K(Qt::CTRL | Qt::Key_W)}, &Form1::MAKEWITHOUTExecute);
  addAction("MAKEV1", "MAKEV1", "", {K(Qt::CTRL | Qt::Key_1)}, &Form1::MAKEV1Execute);
  addAction("MAKEV2", "MAKEV2", "", {K(Qt::CTRL | Qt::Key_2)}, &Form1::MAKEV2Execute);
  addAction("clearall", "Clear All", "Ctrl + Delete", {K(Qt::CTRL | Qt::Key_Delete)}, &Form1::clearallExecute);
  addAction("SETFIRSTFILE", "SETFIRSTFILE", "", {K(Qt::CTRL | Qt::Key_F)}, &Form1::SETFIRSTFILEExecute);
  addAction("SETLASTFILE", "SETLASTFILE", "", {K(Qt::CTRL | Qt::Key_L)}, &Form1::SETLASTFILEExecute);
  addAction("check12", "check12", "", {}, &Form1::check12Execute);
  addAction("HELP", "HELP", "", {K(Qt::Key_F1)}, &Form1::HELPExecute);
}

QPushButton* Form1::actionButton(const QString& actionName, const QRect& geometry) {
  QAction* a = action(actionName);
  auto* b = new FlatButton(a->text(), this);
  b->setObjectName("button_" + actionName);
  b->setGeometry(geometry);
  b->setStatusTip(a->statusTip());
  connect(b, &QPushButton::clicked, a, &QAction::trigger);
  return b;
}

void Form1::createStartFileOptions() {
  auto* frame = new QGroupBox(" Start File options ", this);
  frame->setObjectName("RadioGroup2");
  frame->setGeometry(8, 8, 137, 161);

  c_.RadioButton4 = new QRadioButton("First File 1,0", this);
  c_.RadioButton4->setObjectName("RadioButton4");
  c_.RadioButton4->setGeometry(16, 32, 113, 17);
  c_.RadioButton4->setStatusTip("Ctrl + F");
  c_.RadioButton5 = new QRadioButton("Last File ...", this);
  c_.RadioButton5->setObjectName("RadioButton5");
  c_.RadioButton5->setGeometry(16, 56, 113, 17);
  c_.RadioButton5->setStatusTip("Ctrl + L");
  c_.RadioButton6 = new QRadioButton("Other choice ...", this);
  c_.RadioButton6->setObjectName("RadioButton6");
  c_.RadioButton6->setGeometry(16, 80, 113, 17);
  auto* group = new QButtonGroup(this);
  group->addButton(c_.RadioButton4);
  group->addButton(c_.RadioButton5);
  group->addButton(c_.RadioButton6);
  c_.RadioButton5->setChecked(true);

  auto* track = new QLabel("Track", this);
  track->setObjectName("StaticText23");
  track->move(16, 112);
  auto* sector = new QLabel("Sector", this);
  sector->setObjectName("StaticText24");
  sector->move(80, 112);
  c_.SpinEdit1 = new QSpinBox(this);
  c_.SpinEdit1->setObjectName("SpinEdit1");
  c_.SpinEdit1->setGeometry(16, 136, 49, 22);
  c_.SpinEdit1->setRange(1, 35);
  c_.SpinEdit1->setValue(1);
  c_.SpinEdit2 = new QSpinBox(this);
  c_.SpinEdit2->setObjectName("SpinEdit2");
  c_.SpinEdit2->setGeometry(80, 136, 49, 22);
  c_.SpinEdit2->setRange(0, 21);
  c_.SpinEdit2->setValue(0);
  frame->lower();
}

void Form1::createDirLoaderOptions() {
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
  c_.RadioButton1 = make("RadioButton1", "With Dir Loader V1 - $0801 - $E5FF", "Ctrl + 1", 24);
  c_.RadioButton2 = make("RadioButton2", "With Dir Loader V2 - $0801 - $FFFF", "Ctrl + 2", 48);
  c_.RadioButton3 = make("RadioButton3", "Without Dir Loader", "Ctrl + W", 72);
  c_.RadioButton7 = make("RadioButton7", "With DIRENTRIES", "Ctrl + W", 96);
  c_.RadioButton7->setChecked(true);  // the four share their group box's exclusive group
}

void Form1::createListAndButtons() {
  actionButton("saveproj", QRect(16, 176, 105, 41));
  actionButton("loadproj", QRect(16, 216, 105, 41));
  actionButton("CREATED64", QRect(16, 256, 105, 41));
  actionButton("clearall", QRect(152, 64, 97, 41));
  actionButton("addfile", QRect(152, 112, 97, 41));
  actionButton("DELFILE", QRect(152, 168, 97, 41));
  actionButton("movup", QRect(152, 216, 97, 41));
  actionButton("movdown", QRect(152, 256, 97, 41));

  c_.ListBox2 = new QListWidget(this);
  c_.ListBox2->setObjectName("ListBox2");
  c_.ListBox2->setGeometry(256, 56, 185, 368);
  c_.ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  c_.ListBox2->viewport()->setAcceptDrops(true);
  c_.ListBox2->setDragDropMode(QAbstractItemView::DropOnly);
  c_.ListBox2->viewport()->installEventFilter(this);
  connect(c_.ListBox2, &QListWidget::currentRowChanged, this, [this](int) { ListBox2Click(); });

  c_.ListBox1 = new QListWidget(this);
  c_.ListBox1->setObjectName("ListBox1");
  c_.ListBox1->setGeometry(296, 176, 121, 217);
  c_.ListBox1->hide();

  auto* createData = new QPushButton("CREATEDATA", this);
  createData->setObjectName("SpeedButton8");
  createData->setGeometry(292, 373, 109, 32);
  createData->hide();
  auto* interleave = new QPushButton("interleave", this);
  interleave->setObjectName("SpeedButton14");
  interleave->setGeometry(264, 344, 161, 30);
  interleave->hide();

  c_.SpeedButton13 = new FlatButton("Bind C64LINK files", this);
  c_.SpeedButton13->setObjectName("SpeedButton13");
  c_.SpeedButton13->setGeometry(445, 3, 108, 41);
  const QString bindHint = "Merge D64 projects - to use it you must run Platterwright as administrator!";
  c_.SpeedButton13->setToolTip(bindHint);
  c_.SpeedButton13->setStatusTip(bindHint);
  connect(c_.SpeedButton13, &QPushButton::clicked, this, &Form1::SpeedButton13Click);

  c_.SpeedButton15 = new FlatButton("Build CMD", this);
  c_.SpeedButton15->setObjectName("SpeedButton15");
  c_.SpeedButton15->setGeometry(757, 3, 69, 31);
  c_.SpeedButton15->setStatusTip("Example of CMD line text for this case");
  connect(c_.SpeedButton15, &QPushButton::clicked, this, &Form1::SpeedButton15Click);

  // Beside "Build CMD"; the usage columns are narrowed to make room.
  c_.diskMapButton = new FlatButton("Disk map", this);
  c_.diskMapButton->setObjectName("diskMapButton");
  c_.diskMapButton->setGeometry(702, 3, 53, 31);
  c_.diskMapButton->setStatusTip("Map of the last built disk: tracks, sectors and files");
  connect(c_.diskMapButton, &QPushButton::clicked, this, &Form1::DiskMapClick);

  c_.SpeedButton12 = new FlatButton("Splitting files", this);
  c_.SpeedButton12->setObjectName("SpeedButton12");
  c_.SpeedButton12->setGeometry(520, 384, 105, 33);
  QFont bold = c_.SpeedButton12->font();
  bold.setBold(true);
  bold.setPixelSize(13);  // 10 points
  c_.SpeedButton12->setFont(bold);
  connect(c_.SpeedButton12, &QPushButton::clicked, this, &Form1::SpeedButton12Click);

  auto* saveText = actionButton("Savememo", QRect(632, 384, 97, 33));
  saveText->setText("Save text (INC file)");
  auto* exitButton = actionButton("EXITAPP", QRect(736, 384, 89, 33));
  exitButton->setStatusTip("Esc");
}

void Form1::createFactsFields() {
  c_.StaticText19 = new ValueBox("Files 0", this);
  c_.StaticText19->setObjectName("StaticText19");
  c_.StaticText19->setGeometry(168, 34, 81, 17);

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
  c_.StaticText15 = field("StaticText13", "Bytes", "StaticText15", 168, 52);
  c_.StaticText16 = field("StaticText14", "Blocks", "StaticText16", 222, 44);
  c_.StaticText18 = field("StaticText17", "Load Address", "StaticText18", 268, 86);
  c_.StaticText26 = field("StaticText25", "End Address", "StaticText26", 356, 85);
  c_.StaticText5 = new ValueBox("Last block bytes : 0", this);
  c_.StaticText5->setObjectName("StaticText5");
  c_.StaticText5->setGeometry(256, 34, 185, 17);
}

void Form1::createUsageFields() {
  auto label = [this](const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(x, y);
    return l;
  };
  label("StaticText21", "Disk used by", 448, 59);
  label("StaticText20", "File", 448, 75);
  label("StaticText22", "All", 480, 75);

  c_.Gauge2 = new Gauge(this);
  c_.Gauge2->setObjectName("Gauge2");
  c_.Gauge2->setGeometry(448, 92, 33, 331);
  c_.Gauge2->setRange(0, kFileGaugeMax);
  c_.Gauge1 = new Gauge(this);
  c_.Gauge1->setObjectName("Gauge1");
  c_.Gauge1->setGeometry(480, 92, 33, 331);
  c_.Gauge1->setRange(0, kAllGaugeMax);
  // Both bars start empty at position 0 (a fresh progress bar sits below its range).
  setGaugePosition(c_.Gauge2, 0);
  setGaugePosition(c_.Gauge1, 0);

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
  c_.StaticText3 = column("StaticText1", "Blocks", "StaticText3", "664", 556).second;
  auto [freeCaption, freeBox] = column("StaticText2", "Free", "StaticText4", "664", 604);
  QFont bold = freeCaption->font();
  bold.setBold(true);
  freeCaption->setFont(bold);
  freeBox->setFont(bold);
  freeBox->setStyleSheet("background-color: yellow;");
  c_.StaticText4 = freeBox;
  c_.StaticText10 = column("StaticText9", "Allocated", "StaticText10", "0", 652).second;
}

void Form1::createDiskFields() {
  auto label = [this](const char* name, const QString& text, int x, int y) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->move(x, y);
  };
  label("Label1", "Disk name", 568, 40);
  label("Label2", "Disk ID", 696, 40);
  label("Label3", "Interleave", 752, 40);
  c_.edit1 = new TypingLimitEdit(16, this);
  c_.edit1->setObjectName("edit1");
  c_.edit1->setGeometry(520, 56, 153, 21);
  c_.edit1->setText("PLATTERWRIGHT");
  c_.Edit2 = new TypingLimitEdit(5, this);
  c_.Edit2->setObjectName("Edit2");
  c_.Edit2->setGeometry(688, 56, 57, 21);
  c_.Edit2->setText("V1.2!");
  c_.Edit3 = new QLineEdit(this);
  c_.Edit3->setObjectName("Edit3");
  c_.Edit3->setGeometry(752, 56, 49, 21);
  c_.Edit3->setText("$0a");
}

void Form1::createIncludeArea() {
  c_.Memo1 = new QPlainTextEdit(this);
  c_.Memo1->setObjectName("Memo1");
  c_.Memo1->setGeometry(520, 88, 281, 273);
  c_.Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  c_.Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  c_.Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void Form1::createStatusBar() {
  c_.StatusBar1 = new QStatusBar(this);
  c_.StatusBar1->setObjectName("StatusBar1");
  c_.StatusBar1->setGeometry(0, 433, kClientWidth, 19);
  c_.StatusBar1->setSizeGripEnabled(false);
  c_.statusPanel0 = new StatusPanel(200, c_.StatusBar1);
  c_.statusPanel1 = new StatusPanel(50, c_.StatusBar1);
  c_.StatusBar1->addWidget(c_.statusPanel0);
  c_.StatusBar1->addWidget(c_.statusPanel1);
}

bool Form1::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    WYSWNASTAT(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QWidget::event(e);
}

void Form1::WYSWNASTAT(const QString& hint) { c_.statusPanel0->setText(hint); }

void Form1::closeEvent(QCloseEvent* e) {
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

void Form1::dragEnterEvent(QDragEnterEvent* e) {
  if (!droppedFiles(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* e) {
  const QStringList files = droppedFiles(e->mimeData());
  if (files.isEmpty()) return;
  e->acceptProposedAction();
  addPaths(files);
}

// Drops on the list's viewport are handled by the window, not by the list
// (which would try to insert the URLs as items).
bool Form1::eventFilter(QObject* watched, QEvent* e) {
  if (watched == c_.ListBox2->viewport()) {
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
