#pragma once
// The window of additional loader routines, opened from the help window's
// loader panel: the change-disk engine of the write-protect type and the
// silent directory reader GET_SILENT_DIR, as two texts the user may edit
// (to set the indicator sector, say) and copy; nothing is saved from here.
#include <QDialog>

class QPlainTextEdit;
class QStatusBar;

namespace pw::ui {

class AdditionalFunctionsWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AdditionalFunctionsWindow(QWidget* parent = nullptr);

  // Shown modally over the help window; hidden again on Esc.
  void showModal();
  void onEscape();

  [[nodiscard]] QPlainTextEdit* changeDiskView() const { return changeDisk_; }
  [[nodiscard]] QPlainTextEdit* silentDirView() const { return silentDir_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPlainTextEdit* changeDisk_ = nullptr;  // Memo1
  QPlainTextEdit* silentDir_ = nullptr;   // Memo2
  QStatusBar* statusBar_ = nullptr;
};

}  // namespace pw::ui
