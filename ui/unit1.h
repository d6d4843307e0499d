#pragma once
// Form1, the main window: the file list and its facts, the settings of the
// disk to build, the include text of the last build, and every command with
// its window-wide shortcut. The list operations, the project file and the
// build are the core's; this window holds their state and shows it.
#include <QWidget>
#include <optional>

#include "disk/builder.h"
#include "disk/disk_settings.h"
#include "files/file_list.h"
#include "files/file_list_ops.h"
#include "ui/dialog_port.h"

class QAction;
class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStatusBar;

namespace pw::ui {

class Form2;
class Form3;
class Form4;
class DiskMapWindow;

// The outcome of the last complete build, with the names shown for its files.
struct LastBuild {
  BuildOutcome outcome;
  std::vector<std::string> names;
};

class Form1 : public QWidget {
  Q_OBJECT

 public:
  explicit Form1(DialogPort& port, QWidget* parent = nullptr);
  ~Form1() override;

  // The other windows, created after this one; opened from here.
  void attachWindows(Form2* form2, Form3* form3, Form4* form4, DiskMapWindow* diskMap);

  // ---- State the command line sets before the window is shown ----
  void applySettings(const DiskSettings& settings);
  [[nodiscard]] DiskSettings settings() const;
  void setSilent(bool silent) { silentFlag_ = silent; }
  [[nodiscard]] bool silent() const { return silentFlag_; }
  void setProjectPath(const QString& path) { projectPath_ = path; }  // OpenDialog2's file name
  // The program named in the example command line and in the file-type registration;
  // the running executable unless set.
  void setExecutablePath(const QString& path);
  [[nodiscard]] QString executablePath() const;

  [[nodiscard]] const FileList& fileList() const { return list_; }
  [[nodiscard]] const std::optional<LastBuild>& lastBuild() const { return lastBuild_; }
  [[nodiscard]] QString includeText() const;

  // ---- Actions of the form (window-wide shortcuts) ----
  void EXITAPPExecute();
  void addfileExecute();
  void checkexistsExecute();
  void DELFILEExecute();
  void movupExecute();
  void movdownExecute();
  void saveprojExecute();
  void loadprojExecute();
  void LOADFROMPARAMSExecute();
  void CREATED64Execute();
  void SavememoExecute();
  void staticclearExecute();
  void SKOJARZExecute();
  void MAKEWITHOUTExecute();
  void MAKEV1Execute();
  void MAKEV2Execute();
  void clearallExecute();
  void SETFIRSTFILEExecute();
  void SETLASTFILEExecute();
  void check12Execute();
  void HELPExecute();

  // ---- Event handlers ----
  void ListBox2Click();
  void SpeedButton12Click();  // opens the splitting window
  void SpeedButton13Click();  // registers the project file type
  void SpeedButton15Click();  // composes the example command line
  void DiskMapClick();        // opens the disk map of the last build
  // The application's hint handler: panel 0 of the status bar shows the hint.
  void WYSWNASTAT(const QString& hint);

  // Adds files as the add dialog does (also for files dropped on the list).
  void addPaths(const QStringList& paths);

  // The controls, for the views of the other windows and for tests.
  struct Controls {
    QListWidget* ListBox1 = nullptr;  // full paths, hidden
    QListWidget* ListBox2 = nullptr;  // names
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton7 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton5 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QLineEdit* edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* StaticText19 = nullptr;  // "Files n"
    QLabel* StaticText15 = nullptr;  // bytes
    QLabel* StaticText16 = nullptr;  // blocks
    QLabel* StaticText18 = nullptr;  // load address
    QLabel* StaticText26 = nullptr;  // end address
    QLabel* StaticText5 = nullptr;   // last block bytes
    QLabel* StaticText3 = nullptr;   // 664
    QLabel* StaticText4 = nullptr;   // free
    QLabel* StaticText10 = nullptr;  // allocated
    QProgressBar* Gauge1 = nullptr;  // all, 0..169984
    QProgressBar* Gauge2 = nullptr;  // file, 0..664
    QPushButton* SpeedButton12 = nullptr;  // "Splitting files"
    QPushButton* SpeedButton13 = nullptr;  // "Bind C64LINK files"
    QPushButton* SpeedButton15 = nullptr;  // "Build CMD"
    QPushButton* diskMapButton = nullptr;  // "Disk map"
    QStatusBar* StatusBar1 = nullptr;
    QLabel* statusPanel0 = nullptr;
    QLabel* statusPanel1 = nullptr;
  };
  [[nodiscard]] const Controls& controls() const { return c_; }
  [[nodiscard]] QAction* action(const QString& name) const;

 signals:
  // The program is to end (EXITAPP, MAKEWITHOUT, closing the window).
  void endRequested();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Move Up / Move Down: the core moves the entry, the window shows the moved list.
  void moveSelection(ListEdit (*move)(FileList&, MessagePort&));
  void createStartFileOptions();
  void createDirLoaderOptions();
  void createListAndButtons();
  void createFactsFields();
  void createUsageFields();
  void createDiskFields();
  void createIncludeArea();
  void createStatusBar();
  void createActions();
  QAction* addAction(const QString& name, const QString& caption, const QString& hint,
                     const QList<QKeySequence>& shortcuts, void (Form1::*handler)());
  QPushButton* actionButton(const QString& actionName, const QRect& geometry);

  void rebuildNames();
  void selectEntry(int index);  // sets the list selection without firing the click handler
  void showFacts(const FileFacts& facts);
  void showUsage(long long allocated);
  void applyBuildOutcome(const BuildOutcome& outcome);
  void saveImage(const BuildOutcome& outcome);

  DialogPort& port_;
  FileList list_;
  bool silentFlag_ = false;
  bool batchFlag_ = false;
  QString projectPath_;   // OpenDialog2
  QString projectSaveName_;  // SaveDialog2
  QString d64Name_;       // SaveDialog1
  QString incName_;       // SaveDialog3
  std::optional<LastBuild> lastBuild_;
  bool ending_ = false;
  QString executablePath_;

  Controls c_;
  QList<QAction*> actions_;
  Form2* form2_ = nullptr;
  Form3* form3_ = nullptr;
  Form4* form4_ = nullptr;
  DiskMapWindow* diskMap_ = nullptr;
};

}  // namespace pw::ui
