#pragma once
// Form3, the help window: the user documentation of the program and its loader.
#include <QDialog>

class QPlainTextEdit;
class QStatusBar;

namespace pw::ui {

// The help text carried by the program.
[[nodiscard]] QString helpText();

class Form3 : public QDialog {
  Q_OBJECT

 public:
  explicit Form3(QWidget* parent = nullptr);

  // HELP of the main window: shown modally, hidden again on Esc.
  void showModal();
  void ESCAPEExecute();

  [[nodiscard]] QPlainTextEdit* Memo1() const { return memo1_; }

 private:
  QPlainTextEdit* memo1_ = nullptr;
  QStatusBar* statusBar1_ = nullptr;
};

}  // namespace pw::ui
