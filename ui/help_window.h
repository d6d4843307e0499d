#pragma once
// The help window: the user documentation of the program and its loader, and
// the loader panel that exports the loader's programs at chosen pages.
#include <QDialog>

#include "ui/dialog_port.h"
#include "ui/loader_panel.h"

class QPlainTextEdit;
class QStatusBar;

namespace pw::ui {

// The help text carried by the program.
[[nodiscard]] QString helpText();

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  explicit HelpWindow(DialogPort& port, QWidget* parent = nullptr);

  // HELP of the main window: shown modally, hidden again on Esc.
  void showModal();
  void onEscape();

  [[nodiscard]] QPlainTextEdit* textView() const { return textView_; }
  [[nodiscard]] LoaderPanel* loaderPanel() const { return loaderPanel_; }
  [[nodiscard]] const HelpSaveDialog& saveDialog() const { return saveDialog_; }

 private:
  HelpSaveDialog saveDialog_;
  QPlainTextEdit* textView_ = nullptr;
  LoaderPanel* loaderPanel_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
};

}  // namespace pw::ui
