#include "ui/widgets.h"

#include <algorithm>

namespace pw::ui {

QFont formFont() {
  QFont f;
  // Where the Windows face is missing, a face of similar width.
  f.setFamilies({"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans Condensed"});
  f.setPixelSize(11);  // 8 points at 96 dpi, the forms' designed height
  f.setStyleHint(QFont::SansSerif);
  return f;
}

FlatButton::FlatButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
  setFlat(true);
  // Without the pictures of the original buttons, a light frame shows where to click.
  setStyleSheet(
      "QPushButton { border: 1px solid #b8b8b8; border-radius: 2px; padding: 1px; }"
      "QPushButton:hover { background-color: #e4ecf7; border-color: #6f8fbf; }"
      "QPushButton:pressed { background-color: #c9d8ee; }"
      "QPushButton:disabled { color: #9a9a9a; border-color: #d4d4d4; }");
  setFocusPolicy(Qt::NoFocus);  // a speed button never takes the focus
}

ValueBox::ValueBox(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setAlignment(Qt::AlignCenter);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setAutoFillBackground(true);
}

Gauge::Gauge(QWidget* parent, Qt::Orientation orientation) : QProgressBar(parent) {
  setOrientation(orientation);
  setTextVisible(false);
  setStyleSheet(
      "QProgressBar { border: 1px solid gray; background: white; }"
      "QProgressBar::chunk { background-color: navy; }");
}

void setGaugePosition(QProgressBar* gauge, long long position) {
  const long long clamped = std::clamp<long long>(position, gauge->minimum(), gauge->maximum());
  gauge->setValue(static_cast<int>(clamped));
}

StatusPanel::StatusPanel(int width, QWidget* parent) : QLabel(parent) {
  setFixedWidth(width);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

TypingLimitEdit::TypingLimitEdit(int typingLimit, QWidget* parent) : QLineEdit(parent), limit_(typingLimit) {}

void TypingLimitEdit::keyPressEvent(QKeyEvent* e) {
  // Typing that makes the text longer than the limit is undone; a longer text
  // set by the program can still be shortened.
  const QString before = text();
  const int cursor = cursorPosition();
  QLineEdit::keyPressEvent(e);
  if (text().size() > limit_ && text().size() > before.size()) {
    setText(before);
    setCursorPosition(cursor);
  }
}

}  // namespace pw::ui
