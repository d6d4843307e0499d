#pragma once
// The help window: the user documentation of the program and its loader, the
// viewer of the loader's 6502 sources with their saves as ".ASM" files, and
// the loader panel that exports the loader's programs at chosen pages.
#include <QDialog>
#include <array>
#include <optional>

#include "ui/dialog_port.h"
#include "ui/loader_panel.h"

class QAction;
class QPlainTextEdit;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace pw::ui {

class AdditionalFunctionsWindow;

// The help text carried by the program.
[[nodiscard]] QString helpText();

class HelpWindow : public QDialog {
  Q_OBJECT

 public:
  // The sources of the viewer, in the order of the tool bar.
  enum class Source { Installer, Loader, ChangeDisk, Demo };
  static constexpr std::size_t kSources = 4;

  explicit HelpWindow(DialogPort& port, QWidget* parent = nullptr);

  // HELP of the main window: shown modally, hidden again on Esc.
  void showModal();
  void onEscape();

  // The loader panel's "Additional loaders functions" opens this window.
  void attachAdditionalFunctions(AdditionalFunctionsWindow* window);

  // A show action: the source into the display area, the bottom button bound
  // to its save. A save action: the shown text through the save dialog.
  void onShowSource(Source source);
  void onSaveSource(Source source);
  // The loader panel's transfer changed: the installer's and the loader's
  // sources become those of its build (a shown one is shown again).
  void onTransferChanged();

  [[nodiscard]] QPlainTextEdit* textView() const { return textView_; }
  [[nodiscard]] QPlainTextEdit* sourceView() const { return sourceView_; }
  [[nodiscard]] QToolButton* saveButton() const { return saveButton_; }
  [[nodiscard]] QAction* showAction(Source source) const { return show_[index(source)]; }
  [[nodiscard]] QAction* saveAction(Source source) const { return save_[index(source)]; }
  [[nodiscard]] QToolButton* showButton(Source source) const { return showButtons_[index(source)]; }
  [[nodiscard]] LoaderPanel* loaderPanel() const { return loaderPanel_; }
  [[nodiscard]] const HelpSaveDialog& saveDialog() const { return saveDialog_; }
  // The file name each save proposes.
  [[nodiscard]] static QString proposedName(Source source);

 private:
  static std::size_t index(Source source) { return static_cast<std::size_t>(source); }

  DialogPort& port_;
  HelpSaveDialog saveDialog_;
  std::array<QString, kSources> sources_;
  std::optional<Source> shown_;  // the source in the display
  std::array<QAction*, kSources> show_{};
  std::array<QAction*, kSources> save_{};
  std::array<QToolButton*, kSources> showButtons_{};
  QToolBar* showBar_ = nullptr;
  QPlainTextEdit* textView_ = nullptr;
  QPlainTextEdit* sourceView_ = nullptr;
  LoaderPanel* loaderPanel_ = nullptr;
  QToolBar* saveBar_ = nullptr;
  QToolButton* saveButton_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
};

}  // namespace pw::ui
