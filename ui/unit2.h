#pragma once
// Form2, the splitting window: cuts a program file of the list in two at a
// byte chosen on a slider, and rewrites a file's load address in place. It gets
// a copy of the main window's list and never changes the list itself.
#include <QDialog>

#include "files/file_list.h"
#include "ui/dialog_port.h"

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSlider;
class QStatusBar;

namespace pw::ui {

class Form2 : public QDialog {
  Q_OBJECT

 public:
  explicit Form2(DialogPort& port, QWidget* parent = nullptr);

  // SpeedButton12Click of the main window: copy the list, select the first
  // entry, show its facts and show this window modally.
  void openWith(const FileList& list);

  void ListBox2Click();
  void TrackBar1Change();
  void TrackBar2Change();
  void SaveSplitFileExecute();
  void ChangeLoadAdressExecute();

  struct Controls {
    QListWidget* ListBox1 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QLabel* StaticText19 = nullptr;  // Files n
    QLabel* StaticText15 = nullptr;  // whole: bytes
    QLabel* StaticText16 = nullptr;  // blocks
    QLabel* StaticText18 = nullptr;  // load address
    QLabel* StaticText26 = nullptr;  // end address
    QLabel* StaticText28 = nullptr;  // last block bytes
    QSlider* TrackBar1 = nullptr;    // split point
    QProgressBar* Gauge2 = nullptr;
    QLabel* StaticText3 = nullptr;   // File 0: bytes
    QLabel* StaticText4 = nullptr;   // blocks
    QLabel* StaticText6 = nullptr;   // load address
    QLabel* StaticText9 = nullptr;   // end address
    QLabel* StaticText29 = nullptr;  // last block bytes
    QLabel* StaticText12 = nullptr;  // File 1: bytes
    QLabel* StaticText20 = nullptr;  // blocks
    QLabel* StaticText22 = nullptr;  // load address
    QLabel* StaticText27 = nullptr;  // end address
    QLabel* StaticText30 = nullptr;  // last block bytes
    QLabel* StaticText32 = nullptr;  // From Address
    QLabel* StaticText34 = nullptr;  // To Address
    QSlider* TrackBar2 = nullptr;    // new load address
    QPushButton* SpeedButton1 = nullptr;  // Save Split Files
    QPushButton* SpeedButton2 = nullptr;  // Change Load Address
    QStatusBar* StatusBar1 = nullptr;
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
