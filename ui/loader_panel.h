#pragma once
// The loader panel at the bottom of the help window: the start pages of the
// installer and the resident loader chosen on two track bars over the pages
// offered, their lengths, the 2 MHz option for 1570/1571 drives, the choice
// of transfer (the lengths and the pages offered follow it), and the export
// of both programs as program files through two save dialogs.
#include <QWidget>
#include <optional>

#include "loader/export.h"
#include "ui/dialog_port.h"

class QCheckBox;
class QRadioButton;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

namespace pw::ui {

// The help window's one save dialog: the source saves and the export share
// its filter, filter index and default extension, which stay as the last use left them.
struct HelpSaveDialog {
  QString filter = "C64 assembler source files (*.ASM)|*.ASM|C64 execute PRG file (*.prg)|*.prg";
  int filterIndex = 1;
  QString defaultSuffix = "*.ASM";
};

class LoaderPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 180;
  static constexpr const char* kBufferHint =
      "Remember this loader use one 256 bbytes block data before self  for buffer";
  static constexpr const char* kTimedCaption = "Transfer: timed \u2014 sprites off, fine scroll 3";
  static constexpr const char* kPacedCaption = "paced \u2014 any screen";

  LoaderPanel(DialogPort& port, HelpSaveDialog& saveDialog, QWidget* parent);

  // Reload a pair from the carried builds: length box, page list, track bar range, value box.
  void reloadInstaller();
  void reloadLoader();
  // The value boxes and the address fields follow their track bars.
  void onInstallerPageChanged();
  void onLoaderPageChanged();
  // A start typed into an address field ("$C000" or decimal): the bar moves
  // to it when it is one of the pages offered; otherwise the field is marked
  // and its tip names the pages, and the bar stays.
  void onAddressTyped(QLineEdit* field, QListWidget* pages, QSlider* bar);
  // "Save PRG file installer and loader": the installer's dialog, then the loader's.
  void onExport();
  // The transfer chosen with the two buttons; choosing one reloads both pairs.
  [[nodiscard]] Transfer transfer() const;

  struct Controls {
    QLabel* installerStart = nullptr;   // StaticText2, bold
    QLabel* installerLength = nullptr;  // StaticText4
    QSlider* installerPage = nullptr;   // TrackBar1
    QListWidget* installerPages = nullptr;  // ListBox1, hidden
    QLineEdit* installerAddress = nullptr;  // the start typed: the bar goes to it
    QLabel* loaderStart = nullptr;      // StaticText6, bold
    QLabel* loaderLength = nullptr;     // StaticText8
    QSlider* loaderPage = nullptr;      // TrackBar2
    QListWidget* loaderPages = nullptr;  // ListBox2, hidden
    QLineEdit* loaderAddress = nullptr;  // the start typed: the bar goes to it
    QCheckBox* twoMhz = nullptr;        // CheckBox2
    QRadioButton* timed = nullptr;      // TransferTimed, checked at start
    QRadioButton* paced = nullptr;      // TransferPaced
    QPushButton* exportButton = nullptr;       // SpeedButton1
    QPushButton* additionalButton = nullptr;   // SpeedButton2, enabled once its window is attached
  };
  [[nodiscard]] const Controls& controls() const { return c_; }

 private:
  void reload(const BuildPair* pair, QLabel* length, QListWidget* list, QSlider* bar,
              std::vector<unsigned> (*pages)(std::size_t));
  bool saveImage(const QString& proposedName, const std::vector<std::uint8_t>& image);

  DialogPort& port_;
  HelpSaveDialog& saveDialog_;
  std::optional<LoaderPairs> pairs_;
  Controls c_;
};

}  // namespace pw::ui
