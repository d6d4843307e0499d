/*
 * Builds the help dialog once, in the constructor: a read-only text view filled from a byte array
 * linked into the program, above a two-panel status bar. Closing only hides the dialog, so
 * showModal can open the same object again without reloading the text.
 */
#include "ui/unit3.h"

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
// 643 - 38 gives 605 pixels at opening; the minimum below is 480 - 38 = 442.
constexpr int kInitialHeight = 643 - kFrameHeight;
constexpr int kMinimumHeight = 480 - kFrameHeight;
}  // namespace

QString helpText() {
  // The explicit length means the array needs no terminating zero; Latin-1 turns each byte into
  // exactly one character.
  return QString::fromLatin1(reinterpret_cast<const char*>(pw_help_text), static_cast<qsizetype>(pw_help_text_size));
}

Form3::Form3(QWidget* parent) : QDialog(parent) {
  setObjectName("Form3");
  setWindowTitle("HELP FOR PLATTERWRIGHT AND DETERMINISTIC LOADER");
  setFont(formFont());
  setFixedWidth(kWidth);
  setMinimumHeight(kMinimumHeight);
  setMaximumHeight(QWIDGETSIZE_MAX);
  resize(kWidth, kInitialHeight);

  auto* escape = new QAction("ESCAPE", this);
  escape->setObjectName("ESCAPE");
  escape->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(escape, &QAction::triggered, this, &Form3::ESCAPEExecute);
  // The shortcut works only once its action belongs to a widget; being a child object is not
  // enough.
  addAction(escape);

  memo1_ = new QPlainTextEdit(this);
  memo1_->setObjectName("Memo1");
  memo1_->setReadOnly(true);
  memo1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo1_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo1_->setPlainText(helpText());

  statusBar1_ = new QStatusBar(this);
  statusBar1_->setObjectName("StatusBar1");
  statusBar1_->setSizeGripEnabled(false);
  statusBar1_->addWidget(new StatusPanel(222, statusBar1_));
  statusBar1_->addWidget(new StatusPanel(50, statusBar1_));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 gives extra height to the text, while the status bar keeps its own.
  layout->addWidget(memo1_, 1);
  layout->addWidget(statusBar1_);
}

void Form3::showModal() {
  setWindowModality(Qt::ApplicationModal);
  // Returns at once, unlike exec(), so the caller runs on while the window is up.
  open();
}

void Form3::ESCAPEExecute() { close(); }

}  // namespace pw::ui
