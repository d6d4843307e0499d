#include "ui/additional_functions_window.h"

#include <QAction>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStatusBar>

#include "ui/source_texts.h"
#include "ui/startup.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {
// 870 x 480 with a Windows frame (the client area is 16 narrower, 38 lower).
constexpr int kClientWidth = 870 - 16;
constexpr int kClientHeight = 480 - 38;
constexpr int kStatusHeight = 19;
constexpr int kLeftWidth = 417;
constexpr int kRightWidth = 430;

QPlainTextEdit* sourceView(const QString& name, const QString& text, QWidget* parent) {
  auto* view = new QPlainTextEdit(parent);
  view->setObjectName(name);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(text);
  return view;
}
}  // namespace

AdditionalFunctionsWindow::AdditionalFunctionsWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("AdditionalFunctionsWindow");
  setWindowTitle("Additional functions... Esc - go back");
  setFont(formFont());
  resize(kClientWidth, kClientHeight);

  auto* escape = new QAction("ESCAPE", this);
  escape->setObjectName("ESCAPE");
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escape, &QAction::triggered, this, &AdditionalFunctionsWindow::onEscape);
  addAction(escape);

  changeDisk_ = sourceView("Memo1", writeProtectChangeDiskSource(), this);
  silentDir_ = sourceView("Memo2", silentDirSource(), this);

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("StatusBar1");
  statusBar_->setSizeGripEnabled(false);
  statusBar_->addWidget(new StatusPanel(250, statusBar_));
  statusBar_->addWidget(new StatusPanel(50, statusBar_));
}

void AdditionalFunctionsWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // Memo1 along the left, Memo2 along the right, the status bar below.
  const int textHeight = height() - kStatusHeight;
  changeDisk_->setGeometry(0, 0, kLeftWidth, textHeight);
  const int right = std::max(kLeftWidth, width() - kRightWidth);
  silentDir_->setGeometry(right, 0, width() - right, textHeight);
  statusBar_->setGeometry(0, textHeight, width(), kStatusHeight);
}

void AdditionalFunctionsWindow::showModal() {
  setWindowModality(Qt::ApplicationModal);
  centreOnScreen(this);
  open();
}

void AdditionalFunctionsWindow::onEscape() { close(); }

}  // namespace pw::ui
