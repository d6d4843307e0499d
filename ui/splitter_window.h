#pragma once
// The splitting window: cuts a program file of the list in two at a
// byte chosen on a slider, and rewrites a file's load address in place. It gets
// a copy of the main window's list and never changes the list itself.
#include <QDialog>

#include "project/file_list.h"
#include "ui/dialog_port.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;

namespace pw::ui {

class SplitterWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SplitterWindow(DialogPort& port, QWidget* parent = nullptr);

  // onOpenSplitter of the main window: copy the list, select the first
  // entry, show its facts and show this window modally.
  void openWith(const FileList& list);

  void onSelectionChanged();
  void onSplitPointChanged();
  void onNewLoadAddressChanged();
  void onSaveSplitFiles();
  void onChangeLoadAddress();

  struct Controls {
    QListWidget* pathList = nullptr;
    QListWidget* nameList = nullptr;
    QLabel* fileCount = nullptr;                        // "Files n"
    QLabel* fileBytes = nullptr;                        // the whole file
    QLabel* fileBlocks = nullptr;
    QLabel* loadAddress = nullptr;
    QLabel* endAddress = nullptr;
    QLabel* lastBlockBytes = nullptr;
    QSlider* splitPoint = nullptr;
    QProgressBar* splitGauge = nullptr;
    QLabel* firstBytes = nullptr;                       // "File 0"
    QLabel* firstBlocks = nullptr;
    QLabel* firstLoadAddress = nullptr;
    QLabel* firstEndAddress = nullptr;
    QLabel* firstLastBlockBytes = nullptr;
    QLabel* secondBytes = nullptr;                      // "File 1"
    QLabel* secondBlocks = nullptr;
    QLabel* secondLoadAddress = nullptr;
    QLabel* secondEndAddress = nullptr;
    QLabel* secondLastBlockBytes = nullptr;
    QLabel* fromAddress = nullptr;                      // "From Address"
    QLabel* toAddress = nullptr;                        // "To Address"
    QSlider* newLoadAddress = nullptr;
    QPushButton* saveSplitButton = nullptr;             // "Save Split Files"
    QPushButton* changeLoadAddressButton = nullptr;     // "Change Load Address"
    QStatusBar* statusBar = nullptr;
  };
  [[nodiscard]] const Controls& controls() const { return c_; }

 signals:
  // A listed file was rewritten (new load address): the main window shows its facts again.
  void fileRewritten();

 private:
  void createWholeFileFacts();
  void createSplitArea();
  void createLoadAddressArea();
  [[nodiscard]] QString selectedPath() const;
  void showPartFacts(long long point);

  DialogPort& port_;
  Controls c_;
  unsigned loadAddress_ = 0;  // L of the selected file
  long long size_ = 0;        // N of the selected file
  bool haveFile_ = false;
};

}  // namespace pw::ui
