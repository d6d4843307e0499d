#pragma once
// The command-line window: the example command line of the batch run for the main window's
// current settings, for copying into a build script.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace pw::ui {

class CommandLineWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CommandLineWindow(QWidget* parent = nullptr);

  // Puts the text into the line and shows the window modally.
  void showText(const QString& text);
  void onGoBack();

  [[nodiscard]] QLineEdit* commandLineEdit() const { return edit_; }

 private:
  QLineEdit* edit_ = nullptr;
  QPushButton* backButton_ = nullptr;
};

}  // namespace pw::ui
