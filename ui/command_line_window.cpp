#include "ui/command_line_window.h"

#include <QAction>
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

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar1");
  status->setGeometry(0, 172, kClientWidth, 19);
  status->setSizeGripEnabled(false);
  status->addWidget(new StatusPanel(200, status));
  status->addWidget(new StatusPanel(50, status));
}

void CommandLineWindow::showText(const QString& text) {
  edit_->setText(text);
  edit_->setCursorPosition(0);
  setWindowModality(Qt::ApplicationModal);
  open();
}

void CommandLineWindow::onGoBack() { close(); }

}  // namespace pw::ui
