#include "ui/run_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cctype>

#include "base/hex.h"
#include "ui/dialog_port.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {

constexpr int kTickMs = 20;       // 50 frames per second
constexpr int kWarpBudgetMs = 16;  // the part of a tick warp fills with frames
constexpr int kWarpLeastFrames = 4;  // and at least this many, however slow the host

}  // namespace

QImage frameImage(const emu::VicFrame& frame) {
  QImage image(emu::VicFrame::kWidth, emu::VicFrame::kHeight, QImage::Format_RGB888);
  for (int y = 0; y < emu::VicFrame::kHeight; ++y) {
    uchar* line = image.scanLine(y);
    for (int x = 0; x < emu::VicFrame::kWidth; ++x) {
      const emu::Rgb& c = emu::kVicPalette[frame.at(x, y) & 0x0F];
      line[x * 3] = c.r;
      line[x * 3 + 1] = c.g;
      line[x * 3 + 2] = c.b;
    }
  }
  return image;
}

C64ScreenView::C64ScreenView(QWidget* parent) : QWidget(parent) {
  setObjectName("c64Screen");
  setMinimumSize(emu::VicFrame::kWidth, emu::VicFrame::kHeight);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void C64ScreenView::setFrame(const QImage& frame) {
  frame_ = frame;
  update();
}

int C64ScreenView::scale() const {
  return std::max(1, std::min(width() / emu::VicFrame::kWidth, height() / emu::VicFrame::kHeight));
}

QRect C64ScreenView::frameRect() const {
  const int s = scale();
  const QSize size(emu::VicFrame::kWidth * s, emu::VicFrame::kHeight * s);
  return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QSize C64ScreenView::sizeHint() const { return {emu::VicFrame::kWidth * 2, emu::VicFrame::kHeight * 2}; }

void C64ScreenView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (frame_.isNull()) return;
  // Whole-number scaling without smoothing: every C64 pixel a sharp square.
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(frameRect(), frame_);
}

RunWindow::RunWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("RunWindow");
  setWindowTitle("Run - last built disk on the emulated C64");
  setFont(formFont());
  view_ = new C64ScreenView(this);
  resetButton_ = new QPushButton("Reset", this);
  resetButton_->setObjectName("runReset");
  resetButton_->setFocusPolicy(Qt::NoFocus);
  warp_ = new QCheckBox("Warp", this);
  warp_->setObjectName("runWarp");
  warp_->setFocusPolicy(Qt::NoFocus);
  warp_->setToolTip("Run the emulation as fast as this computer allows");
  status_ = new QLabel(this);
  table_ = new QTableWidget(this);
  table_->setObjectName("runLoads");
  table_->setColumnCount(8);
  table_->setHorizontalHeaderLabels({"File", "Blocks", "Tracks", "Start", "ms", "Frames", "kB/s", "Equal"});
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setFocusPolicy(Qt::NoFocus);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(resetButton_);
  buttons->addWidget(warp_);
  buttons->addWidget(status_, 1);
  auto* left = new QVBoxLayout;
  left->addWidget(view_, 1);
  left->addLayout(buttons);
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel("Loads of every file (simulate):", this));
  side->addWidget(table_, 1);
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(left, 1);
  layout->addLayout(side, 0);
  table_->setMinimumWidth(420);

  connect(resetButton_, &QPushButton::clicked, this, &RunWindow::reset);
  connect(warp_, &QCheckBox::toggled, this, &RunWindow::setWarp);
  connect(&timer_, &QTimer::timeout, this, &RunWindow::tick);
  timer_.setInterval(kTickMs);
  timer_.setTimerType(Qt::PreciseTimer);
}

RunWindow::~RunWindow() = default;

bool RunWindow::start(const std::vector<std::uint8_t>& d64, QString* error) {
  timer_.stop();
  held_.clear();
  disk_ = d64;
  run_ = std::make_unique<sim::C64Run>();
  std::string why;
  if (!run_->start(disk_, &why)) {
    if (error) *error = fromCore(why);
    run_.reset();
    return false;
  }
  fillLoadTable(sim::simulateDisk(disk_));
  showFrame();
  timer_.start();
  return true;
}

void RunWindow::present() {
  show();
  raise();
  activateWindow();
  view_->setFocus();
}

void RunWindow::fillLoadTable(const sim::DiskSimulation& s) {
  table_->setRowCount(0);
  if (!s.ok()) {
    status_->setText(fromCore(s.error));
    return;
  }
  table_->setRowCount(static_cast<int>(s.files.size()) + 1);
  int row = 0;
  for (const sim::FileLoad& f : s.files) {
    const QString tracks = f.tracks.empty() ? "-"
                           : f.tracks.size() == 1
                               ? QString::number(f.tracks.front())
                               : QString("%1-%2").arg(f.tracks.front()).arg(f.tracks.back());
    const QStringList cells = {QString::number(f.file), QString::number(f.blocks), tracks,
                               QString("%1/%2").arg(f.track).arg(f.sector), QString::number(f.ms(), 'f', 1),
                               QString::number(f.frames(), 'f', 1), QString::number(f.kbps(), 'f', 2),
                               f.equal ? "yes" : "NO"};
    for (int col = 0; col < cells.size(); ++col) table_->setItem(row, col, new QTableWidgetItem(cells[col]));
    ++row;
  }
  table_->setItem(row, 0, new QTableWidgetItem("total"));
  table_->setItem(row, 4, new QTableWidgetItem(QString::number(s.totalMs(), 'f', 1)));
  status_->setText(s.allEqual() ? "Every file loads whole." : "A file does not load whole.");
}

QImage RunWindow::currentFrame() {
  if (!run_) return {};
  return frameImage(run_->frame());
}

void RunWindow::showFrame() { view_->setFrame(currentFrame()); }

void RunWindow::tick() {
  if (!run_) return;
  if (warp_->isChecked()) {
    QElapsedTimer spent;
    spent.start();
    for (int frames = 0; (frames < kWarpLeastFrames || spent.elapsed() < kWarpBudgetMs) && !run_->jammed(); ++frames)
      run_->run(sim::C64Run::kFrameCycles);
  } else {
    run_->run(sim::C64Run::kFrameCycles);
  }
  if (run_->jammed())
    status_->setText("The processor jammed at " + fromCore(addressText(run_->jamAddress())) + ".");
  showFrame();
}

void RunWindow::runFrames(int n) {
  if (!run_) return;
  for (int i = 0; i < n; ++i) run_->run(sim::C64Run::kFrameCycles);
  showFrame();
}

void RunWindow::reset() {
  if (!run_) return;
  held_.clear();
  std::string why;
  if (!run_->reset(&why)) status_->setText(fromCore(why));
  showFrame();
}

void RunWindow::setWarp(bool on) {
  if (warp_->isChecked() != on) warp_->setChecked(on);
}

std::optional<RunWindow::Pressed> RunWindow::mapKey(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return: case Qt::Key_Enter: return Pressed{sim::kReturnKey, 0};
    case Qt::Key_Up: return Pressed{sim::kCursorUpKey, 0};
    case Qt::Key_Down: return Pressed{sim::kCursorDownKey, 0};
    case Qt::Key_Left: return Pressed{sim::kCursorLeftKey, 0};
    case Qt::Key_Right: return Pressed{sim::kCursorRightKey, 0};
    case Qt::Key_Escape: return Pressed{sim::kRunStopKey, 0};
    case Qt::Key_Space: return Pressed{sim::kSpaceKey, 0};
    case Qt::Key_Backspace: return Pressed{sim::kDeleteKey, 0};
    case Qt::Key_Home: return Pressed{(e->modifiers() & Qt::ShiftModifier) ? sim::kClearKey : sim::kHomeKey, 0};
    default: break;
  }
  const QString text = e->text();
  if (text.size() == 1 && text[0].unicode() < 0x80 && std::isprint(text[0].unicode())) {
    return Pressed{std::nullopt, static_cast<char>(std::toupper(text[0].unicode()))};
  }
  return std::nullopt;
}

void RunWindow::keyPressEvent(QKeyEvent* e) {
  if (!run_ || e->isAutoRepeat()) return;
  const auto pressed = mapKey(e);
  if (!pressed) {
    QDialog::keyPressEvent(e);
    return;
  }
  if (pressed->key) run_->setKey(*pressed->key, true);
  else if (!run_->setCharacterKey(pressed->character, true)) return;
  held_[e->key()] = *pressed;
}

void RunWindow::keyReleaseEvent(QKeyEvent* e) {
  if (!run_ || e->isAutoRepeat()) return;
  const auto found = held_.find(e->key());
  if (found == held_.end()) return;
  if (found->second.key) run_->setKey(*found->second.key, false);
  else run_->setCharacterKey(found->second.character, false);
  held_.erase(found);
}

void RunWindow::closeEvent(QCloseEvent* e) {
  timer_.stop();
  QDialog::closeEvent(e);
}

}  // namespace pw::ui
