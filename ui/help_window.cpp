#include "ui/help_window.h"

#include <QAction>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "ui/widgets.h"

extern const unsigned char pw_help_text[];
extern const std::size_t pw_help_text_size;

namespace pw::ui {

namespace {
// 950 x 643 with a Windows frame, as the other windows count their sizes: the client
// area is 16 pixels narrower and 38 lower. The width is fixed; the outer height may
// not go below 480.
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 38;
constexpr int kWidth = 950 - kFrameWidth;
constexpr int kInitialHeight = 643 - kFrameHeight;
constexpr int kMinimumHeight = 480 - kFrameHeight;
}  // namespace

QString helpText() {
  return QString::fromLatin1(reinterpret_cast<const char*>(pw_help_text), static_cast<qsizetype>(pw_help_text_size));
}

HelpWindow::HelpWindow(DialogPort& port, QWidget* parent) : QDialog(parent) {
  setObjectName("HelpWindow");
  setWindowTitle("HELP FOR PLATTERWRIGHT AND DETERMINISTIC LOADER");
  setFont(formFont());
  setFixedWidth(kWidth);
  setMinimumHeight(kMinimumHeight);
  setMaximumHeight(QWIDGETSIZE_MAX);
  resize(kWidth, kInitialHeight);

  auto* escape = new QAction("ESCAPE", this);
  escape->setObjectName("ESCAPE");
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escape, &QAction::triggered, this, &HelpWindow::onEscape);
  addAction(escape);

  textView_ = new QPlainTextEdit(this);
  textView_->setObjectName("Memo1");
  textView_->setReadOnly(true);
  textView_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  textView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  textView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  textView_->setPlainText(helpText());

  loaderPanel_ = new LoaderPanel(port, saveDialog_, this);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar1");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->addWidget(new StatusPanel(222, statusBar_));
  statusBar_->addWidget(new StatusPanel(50, statusBar_));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(textView_, 1);
  layout->addWidget(loaderPanel_);
  layout->addWidget(statusBar_);
}

void HelpWindow::showModal() {
  setWindowModality(Qt::ApplicationModal);
  open();
}

void HelpWindow::onEscape() { close(); }

}  // namespace pw::ui
