#pragma once
// Every message box and file dialog of the windows goes through this port, so
// the windows never open a modal loop themselves: the program answers with the
// real dialogs, tests answer from a script.
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "base/message_port.h"

class QWidget;

namespace pw::ui {

struct FileDialogRequest {
  QString filter;          // in the form "Description (*.A;*.B)|*.A;*.B|..." as the windows declare it
  int filterIndex = 1;     // 1-based, as declared
  QString defaultSuffix;   // e.g. "*.D64"; the leading "*." is dropped when the dialog is built
  QString folder;          // folder to open in; empty: the dialog's own choice
  QString fileName;        // proposed file name
  bool multiSelect = false;
  bool confirmOverwrite = true;
};

class DialogPort {
 public:
  virtual ~DialogPort() = default;
  // A modal box with one OK button.
  virtual void message(QWidget* parent, const QString& text) = 0;
  // The error box of the event loop: an input/output failure, with the platform's text.
  virtual void error(QWidget* parent, const QString& text) = 0;
  // The chosen files, empty when cancelled.
  [[nodiscard]] virtual QStringList openFiles(QWidget* parent, const FileDialogRequest& request) = 0;
  // The chosen name, empty when cancelled. Overwriting has been confirmed when asked for.
  [[nodiscard]] virtual QString saveFile(QWidget* parent, const FileDialogRequest& request) = 0;
  // A question with Yes and No; true for Yes.
  [[nodiscard]] virtual bool confirm(QWidget* parent, const QString& question) = 0;
  // The filter (1-based, as declared) under which the last saveFile chose its name.
  [[nodiscard]] int chosenSaveFilter() const { return chosenSaveFilter_; }

 protected:
  int chosenSaveFilter_ = 1;
};

// The real thing: QMessageBox and QFileDialog, shown modally.
class QtDialogPort final : public DialogPort {
 public:
  void message(QWidget* parent, const QString& text) override;
  void error(QWidget* parent, const QString& text) override;
  [[nodiscard]] QStringList openFiles(QWidget* parent, const FileDialogRequest& request) override;
  [[nodiscard]] QString saveFile(QWidget* parent, const FileDialogRequest& request) override;
  [[nodiscard]] bool confirm(QWidget* parent, const QString& question) override;
};

// Answers from queues; records what was asked. An empty queue answers "cancel".
class ScriptedDialogPort final : public DialogPort {
 public:
  void message(QWidget*, const QString& text) override { messages.push_back(text); }
  void error(QWidget*, const QString& text) override { errors.push_back(text); }
  [[nodiscard]] QStringList openFiles(QWidget*, const FileDialogRequest& request) override;
  [[nodiscard]] QString saveFile(QWidget*, const FileDialogRequest& request) override;
  // A question answers Yes unless a No is queued for it.
  [[nodiscard]] bool confirm(QWidget*, const QString& question) override;

  std::deque<QStringList> openAnswers;
  std::deque<bool> confirmAnswers;
  std::vector<QString> questions;
  std::deque<QString> saveAnswers;
  std::deque<int> saveFilterAnswers;  // the filter each save answer is chosen under; empty: the proposed one
  std::vector<QString> messages;
  std::vector<QString> errors;
  std::vector<FileDialogRequest> openRequests;
  std::vector<FileDialogRequest> saveRequests;
};

// The core's message port, shown through a dialog port.
class WindowMessages final : public pw::MessagePort {
 public:
  WindowMessages(DialogPort& port, QWidget* parent) : port_(port), parent_(parent) {}
  void show(const std::string& text) override;

 private:
  DialogPort& port_;
  QWidget* parent_;
};

// "Desc (*.A;*.B)|*.A;*.B|All (*.*)|*.*" -> the Qt filters "Desc (*.A *.B)", "All (*)".
[[nodiscard]] QStringList qtFilters(const QString& declaredFilter);

// 8-bit texts of the core (paths, messages) and Qt strings: paths are handed
// over as the platform's local 8-bit encoding.
[[nodiscard]] QString fromCore(const std::string& s);
[[nodiscard]] std::string toCore(const QString& s);

}  // namespace pw::ui
