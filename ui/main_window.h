#pragma once
// The main window: the file list and its facts, the settings of the
// disk to build, the include text of the last build, and every command with
// its window-wide shortcut. The list operations, the project file and the
// build are the core's; this window holds their state and shows it.
#include <QWidget>
#include <optional>

#include "ui/window_plan.h"
#include "project/disk_settings.h"
#include "project/file_list.h"
#include "project/file_list_ops.h"
#include "ui/dialog_port.h"

class QAction;
class QButtonGroup;
class QCheckBox;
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

class SplitterWindow;
class HelpWindow;
class CommandLineWindow;
class DiskMapWindow;
class RunWindow;

// The outcome of the last complete build, with the names shown for its files.
struct LastBuild {
  BuildOutcome outcome;
  std::vector<std::string> names;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  explicit MainWindow(DialogPort& port, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The other windows, created after this one; opened from here.
  void attachWindows(SplitterWindow* splitter, HelpWindow* help, CommandLineWindow* commandLine,
                     DiskMapWindow* diskMap);

  // ---- State the command line sets before the window is shown ----
  void applySettings(const DiskSettings& settings);
  [[nodiscard]] DiskSettings settings() const;
  void setSilent(bool silent) { silentFlag_ = silent; }
  [[nodiscard]] bool silent() const { return silentFlag_; }
  void setProjectPath(const QString& path) { projectPath_ = path; }  // the project the command line names
  // The program named in the example command line and in the file-type registration;
  // the running executable unless set.
  void setExecutablePath(const QString& path);
  [[nodiscard]] QString executablePath() const;

  [[nodiscard]] const FileList& fileList() const { return list_; }
  [[nodiscard]] const std::optional<LastBuild>& lastBuild() const { return lastBuild_; }
  [[nodiscard]] QString includeText() const;
  // Whether the list has changed since it was last loaded or saved as a project,
  // or, for a project file, the settings it keeps.
  [[nodiscard]] bool unsavedChanges() const;
  // The project file the list was last loaded from or saved to ("" for none).
  [[nodiscard]] const QString& listProject() const { return listProject_; }
  // The sides of the project file the window edits (empty for a ".C64LINK" list).
  [[nodiscard]] const std::vector<DiskPlan>& projectSides() const { return projectSides_; }

  // ---- Actions of the form (window-wide shortcuts) ----
  void onExit();
  void onAddFile();
  void checkFilesExist();
  void onDeleteFile();
  void onMoveUp();
  void onMoveDown();
  void onSaveProject();
  void onLoadProject();
  void loadProjectFromPath();  // a ".pwproj" file as a project file, any other as a ".C64LINK" list
  void onBuildDisk();
  void onSaveIncludeText();
  void clearFileFacts();
  void onRegisterFileType();
  void onBuildWithoutDirLoaderAndExit();
  void onBuildWithDirLoaderV1();
  void onBuildWithDirLoaderV2();
  void onClearAll();
  void onStartWithFirstFile();
  void onStartWithLastFile();
  void updateSplitButton();
  void onHelp();

  // ---- Event handlers ----
  void onSelectionChanged();    // shows the facts of the selected file
  void onOpenSplitter();        // opens the splitting window
  void onBindProjectFiles();    // registers the project file type
  void onComposeCommandLine();  // composes the example command line
  void onShowDiskMap();         // opens the disk map of the last build
  void onRun();                 // opens the Run window on the last built disk
  void onBestInterleave();      // sweeps the interleaves 1-21 and puts the fastest in the box
  // The application's hint handler: panel 0 of the status bar shows the hint.
  void showHint(const QString& hint);

  // Adds files as the add dialog does (also for files dropped on the list).
  void addPaths(const QStringList& paths);

  // The controls, for the views of the other windows and for tests.
  struct Controls {
    QListWidget* pathList = nullptr;  // full paths, hidden
    QListWidget* nameList = nullptr;  // names, with each file's label and placement
    QLineEdit* fileLabel = nullptr;   // the selected file's include label
    QCheckBox* newTrack = nullptr;    // the selected file starts a new track
    QRadioButton* dirLoaderV1 = nullptr;
    QRadioButton* dirLoaderV2 = nullptr;
    QRadioButton* noDirLoader = nullptr;
    QRadioButton* dirEntries = nullptr;
    QRadioButton* startFirstFile = nullptr;
    QRadioButton* startLastFile = nullptr;
    QRadioButton* startOtherSector = nullptr;
    QSpinBox* startTrack = nullptr;
    QSpinBox* startSector = nullptr;
    QLineEdit* diskName = nullptr;
    QLineEdit* diskId = nullptr;
    QLineEdit* interleave = nullptr;
    QPlainTextEdit* includeArea = nullptr;
    QLabel* fileCount = nullptr;                // "Files n"
    QLabel* fileBytes = nullptr;
    QLabel* fileBlocks = nullptr;
    QLabel* loadAddress = nullptr;
    QLabel* endAddress = nullptr;
    QLabel* lastBlockBytes = nullptr;
    QLabel* diskBlocks = nullptr;               // 664
    QLabel* freeBlocks = nullptr;
    QLabel* allocatedBlocks = nullptr;
    QProgressBar* allFilesGauge = nullptr;      // 0..169984, 1/256 blocks
    QProgressBar* fileGauge = nullptr;          // 0..664
    QPushButton* splitButton = nullptr;         // "Splitting files"
    QPushButton* bindButton = nullptr;          // "Bind C64LINK files"
    QPushButton* commandLineButton = nullptr;   // "Build CMD"
    QPushButton* diskMapButton = nullptr;       // "Disk map"
    QPushButton* runButton = nullptr;           // "Run"
    QPushButton* bestInterleaveButton = nullptr;  // "Best interleave..."
    QProgressBar* sweepGauge = nullptr;         // the sweep's progress, interleave by interleave
    QStatusBar* statusBar = nullptr;
    QLabel* statusPanel0 = nullptr;
    QLabel* statusPanel1 = nullptr;
  };
  [[nodiscard]] const Controls& controls() const { return c_; }
  [[nodiscard]] QAction* action(const QString& name) const;

 signals:
  // The program is to end (exit, build-without-loader-and-exit, closing the window).
  void endRequested();

 protected:
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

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
                     const QList<QKeySequence>& shortcuts, void (MainWindow::*handler)());
  QPushButton* actionButton(const QString& actionName, const QRect& geometry);

  // Every control's place at the default size, and the stretch rule: the list
  // and the include text share the extra width and take the extra height;
  // the gauges grow with them, the right-hand controls move along.
  void recordDefaultLayout();
  void stretchLayout();
  struct Placed {
    QWidget* widget;
    QRect geometry;
  };
  std::vector<Placed> defaultLayout_;

  void rebuildNames();
  void selectEntry(int index);  // sets the list selection without firing the click handler
  void showFacts(const FileFacts& facts);
  void showUsage(long long allocated);
  void applyBuildOutcome(const BuildOutcome& outcome);
  void saveImage(const BuildOutcome& outcome);
  void loadTomlProjectFromPath();
  bool saveTomlProject(const QString& name);
  void onLabelEdited(const QString& text);  // marks a label the assemblers would refuse
  void onLabelFinished();                   // Enter or leaving the field: the label is the file's
  void onNewTrackToggled(bool on);
  void showSelectedOptions();

  DialogPort& port_;
  FileList list_;
  bool silentFlag_ = false;
  bool batchFlag_ = false;
  QString projectPath_;      // the project to load
  QString projectSaveName_;  // last name the project was saved under
  QString d64Name_;          // last image name
  QString incName_;          // last include file name
  int incFilter_ = 1;        // the include save's last filter: the assembler the text was saved for
  std::optional<LastBuild> lastBuild_;
  bool ending_ = false;
  bool unsaved_ = false;     // the list changed since the last project load or save
  // The sides of the ".pwproj" project last loaded or saved (none for a ".C64LINK" one):
  // the window edits the first side's files and the settings; the other sides,
  // the first side's outputs, art and indicator are written back as they were.
  std::vector<DiskPlan> projectSides_;
  std::optional<DiskSettings> projectSettings_;  // the settings as the project file holds them
  QString listProject_;  // the project file the list was last loaded from or saved to ("" for none)
  QString executablePath_;

  Controls c_;
  QList<QAction*> actions_;
  SplitterWindow* splitter_ = nullptr;
  HelpWindow* help_ = nullptr;
  CommandLineWindow* commandLine_ = nullptr;
  DiskMapWindow* diskMap_ = nullptr;
  RunWindow* runWindow_ = nullptr;  // made at the first Run

 public:
  [[nodiscard]] RunWindow* runWindow() const { return runWindow_; }
};

}  // namespace pw::ui
