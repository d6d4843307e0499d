#pragma once
// The command-line window: the example command line of the batch run for the main window's
// current settings, for copying into a build script.
#include <QDialog>

class QLabel;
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
  void onCopy();                         // the line to the clipboard
  void setNote(const QString& note);     // what the line builds, in the status bar

  [[nodiscard]] QPushButton* copyButton() const { return copyButton_; }
  [[nodiscard]] QString note() const;

  [[nodiscard]] QLineEdit* commandLineEdit() const { return edit_; }

 private:
  QLineEdit* edit_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QPushButton* copyButton_ = nullptr;
  QLabel* notePanel_ = nullptr;
};

}  // namespace pw::ui
