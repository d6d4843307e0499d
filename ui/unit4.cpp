/*
 * Shows a given command line in a fixed-size dialog, in an edit field from which it can be copied.
 * The constructor lays out the controls by pixel position; showText then fills the field and opens
 * the window, replacing the previous text on each call. Esc and the button share one action, which
 * closes it.
 */
#include "ui/unit4.h"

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

Form4::Form4(QWidget* parent) : QDialog(parent) {
  setObjectName("Form4");
  setWindowTitle("Example of CMD line text for this case");
  setFont(formFont());
  setFixedSize(kClientWidth, kClientHeight);
  // An explicit position also stops QDialog from centring itself over its parent when shown.
  move(kDesignedLeft, kDesignedTop);

  auto* action1 = new QAction("Go back - Esc", this);
  action1->setObjectName("Action1");
  action1->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(action1, &QAction::triggered, this, &Form4::Action1Execute);
  addAction(action1);

  edit1_ = new QLineEdit(this);
  edit1_->setObjectName("Edit1");
  edit1_->setGeometry(8, 56, 833, 21);
  QFont bold = edit1_->font();
  bold.setBold(true);
  edit1_->setFont(bold);

  speedButton1_ = new FlatButton("ESC to Exit", this);
  speedButton1_->setObjectName("SpeedButton1");
  speedButton1_->setGeometry(376, 112, 121, 41);
  connect(speedButton1_, &QPushButton::clicked, action1, &QAction::trigger);

  auto* status = new QStatusBar(this);
  status->setObjectName("StatusBar1");
  // 172 + 19 = 191, the client height, so the bar ends at the bottom edge.
  status->setGeometry(0, 172, kClientWidth, 19);
  status->setSizeGripEnabled(false);
  status->addWidget(new StatusPanel(200, status));
  status->addWidget(new StatusPanel(50, status));
}

void Form4::showText(const QString& text) {
  edit1_->setText(text);
  // setText leaves the cursor at the end, which would scroll a long line to its tail.
  edit1_->setCursorPosition(0);
  setWindowModality(Qt::ApplicationModal);
  open();
}

void Form4::Action1Execute() { close(); }

}  // namespace pw::ui
