#include "ui/command_line_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include "ui/widgets.h"

namespace pw::ui {

namespace {
// 870 x 229 with a Windows frame.
constexpr int kClientWidth = 854;
constexpr int kClientHeight = 191;
// The window opens where it was designed, not centred.
constexpr int kDesignedLeft = 192;
constexpr int kDesignedTop = 160;
}  // namespace

CommandLineWindow::CommandLineWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("CommandLineWindow");
  setWindowTitle("Example of CMD line text for this case");
  setFont(formFont());
  setFixedSize(kClientWidth, kClientHeight);
  move(kDesignedLeft, kDesignedTop);

  auto* action1 = new QAction("Go back - Esc", this);
  action1->setObjectName("Action1");
  action1->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(action1, &QAction::triggered, this, &CommandLineWindow::onGoBack);
  addAction(action1);

  edit_ = new QLineEdit(this);
  edit_->setObjectName("Edit1");
  edit_->setGeometry(8, 56, 833, 21);
  QFont bold = edit_->font();
  bold.setBold(true);
  edit_->setFont(bold);

  backButton_ = new FlatButton("ESC to Exit", this);
  backButton_->setObjectName("SpeedButton1");
  backButton_->setGeometry(376, 112, 121, 41);
  connect(backButton_, &QPushButton::clicked, action1, &QAction::trigger);

  copyButton_ = new FlatButton("Copy", this);
  copyButton_->setObjectName("copyButton");
  copyButton_->setGeometry(248, 112, 121, 41);
  copyButton_->setStatusTip("Copy the line to the clipboard");
  connect(copyButton_, &QPushButton::clicked, this, &CommandLineWindow::onCopy);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar1");
  status->setGeometry(0, 172, kClientWidth, 19);
  status->setSizeGripEnabled(false);
  notePanel_ = new StatusPanel(200, status);
  notePanel_->setMinimumWidth(200);
  notePanel_->setMaximumWidth(QWIDGETSIZE_MAX);  // the line's outputs can be long
  status->addWidget(notePanel_, 1);
  status->addWidget(new StatusPanel(50, status));
}

void CommandLineWindow::onCopy() {
  QGuiApplication::clipboard()->setText(edit_->text());
  notePanel_->setText("Copied to the clipboard");
}

void CommandLineWindow::setNote(const QString& note) { notePanel_->setText(note); }

QString CommandLineWindow::note() const { return notePanel_->text(); }

void CommandLineWindow::showText(const QString& text) {
  edit_->setText(text);
  edit_->setCursorPosition(0);
  setWindowModality(Qt::ApplicationModal);
  open();
}

void CommandLineWindow::onGoBack() { close(); }

}  // namespace pw::ui
