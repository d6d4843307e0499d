#pragma once
// The help window: the user documentation of the program and its loader.
#include <QDialog>

class QPlainTextEdit;
class QStatusBar;

namespace pw::ui {

// The help text carried by the program.
[[nodiscard]] QString helpText();

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // HELP of the main window: shown modally, hidden again on Esc.
  void showModal();
  void onEscape();

  [[nodiscard]] QPlainTextEdit* textView() const { return textView_; }

 private:
  QPlainTextEdit* textView_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
};

}  // namespace pw::ui
