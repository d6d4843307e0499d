#pragma once
// Form4: the example command line of the batch run for the main window's
// current settings, for copying into a build script.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pw::ui {

class Form4 : public QDialog {
  Q_OBJECT

 public:
  explicit Form4(QWidget* parent = nullptr);

  // Puts the text into Edit1 and shows the window modally.
  void showText(const QString& text);
  void Action1Execute();

  [[nodiscard]] QLineEdit* Edit1() const { return edit1_; }

 private:
  QLineEdit* edit1_ = nullptr;
  QPushButton* speedButton1_ = nullptr;
};

}  // namespace pw::ui
