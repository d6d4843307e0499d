#pragma once
// The small controls the windows are made of: flat buttons, sunken value
// boxes, vertical bar gauges, status-bar panels, edit fields that limit typing.
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace pw::ui {

// "MS Sans Serif" at 8 points (11 pixels), the windows' font; the platform substitutes its
// own sans-serif face where that one is missing.
[[nodiscard]] QFont formFont();

class FlatButton : public QPushButton {
 public:
  explicit FlatButton(const QString& text, QWidget* parent);
};

// A centred, sunken, fixed-size text.
class ValueBox : public QLabel {
 public:
  explicit ValueBox(const QString& text, QWidget* parent);
};

// A navy bar that grows upward (or to the right).
class Gauge : public QProgressBar {
 public:
  explicit Gauge(QWidget* parent, Qt::Orientation orientation = Qt::Vertical);
};

// A bar gauge clamps its position into its range (Qt ignores values outside it).
void setGaugePosition(QProgressBar* gauge, long long position);

// One panel of a status bar, of a fixed width.
class StatusPanel : public QLabel {
 public:
  StatusPanel(int width, QWidget* parent);
};

// An edit field whose typing stops at a length; texts set by the program (the
// command line's values) are kept whole.
class TypingLimitEdit : public QLineEdit {
 public:
  TypingLimitEdit(int typingLimit, QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* e) override;

 private:
  int limit_;
};

}  // namespace pw::ui
