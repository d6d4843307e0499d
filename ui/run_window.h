#pragma once
// The "Run" window: the last built disk on the emulated C64 + 1541, its
// screen live at 50 frames per second (one PAL frame of emulated time per
// tick, or as many as fit in the tick with warp on), the host keyboard on the
// C64's (RETURN, cursor keys, RUN/STOP on Esc, SPACE, DEL on Backspace,
// CLR/HOME on Home, letters, digits and the symbols of the keys), a reset,
// and beside the screen the loads of every file of the disk as `simulate`
// reports them. The screen scales by whole pixels, never blurred.
#include <QDialog>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sim/c64_run.h"
#include "sim/disk_simulation.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace pw::ui {

// The emulated screen: the frame's picture drawn as large as the widget
// allows, centred, each C64 pixel a square of the same whole number of
// screen pixels.
class C64ScreenView : public QWidget {
  Q_OBJECT

 public:
  explicit C64ScreenView(QWidget* parent = nullptr);
  void setFrame(const QImage& frame);
  [[nodiscard]] const QImage& frame() const { return frame_; }
  // Where the frame is drawn and the whole-number scale.
  [[nodiscard]] QRect frameRect() const;
  [[nodiscard]] int scale() const;
  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QImage frame_;
};

class RunWindow : public QDialog {
  Q_OBJECT

 public:
  explicit RunWindow(QWidget* parent = nullptr);
  ~RunWindow() override;

  // Boots the C64 with the disk in the drive, fills the side panel and starts
  // the 50 Hz ticks; false and the reason when the machines do not start.
  bool start(const std::vector<std::uint8_t>& d64, QString* error = nullptr);
  void present();

  // One tick: a frame of emulated time (more with warp), the screen redrawn.
  void tick();
  // Runs n frames of emulated time and shows the last (for tests, ticks stopped).
  void runFrames(int n);
  void stopTicks() { timer_.stop(); }
  void reset();
  void setWarp(bool on);

  [[nodiscard]] sim::C64Run* session() { return run_.get(); }
  [[nodiscard]] C64ScreenView* view() const { return view_; }
  [[nodiscard]] QTableWidget* loadTable() const { return table_; }
  [[nodiscard]] QCheckBox* warpBox() const { return warp_; }
  [[nodiscard]] QPushButton* resetButton() const { return resetButton_; }
  // The frame of the emulated C64's state now, as the view shows it.
  [[nodiscard]] QImage currentFrame();

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  struct Pressed {
    std::optional<sim::MatrixKey> key;
    char character = 0;
  };
  [[nodiscard]] static std::optional<Pressed> mapKey(const QKeyEvent* e);
  void fillLoadTable(const sim::DiskSimulation& s);
  void showFrame();

  std::unique_ptr<sim::C64Run> run_;
  std::vector<std::uint8_t> disk_;
  std::map<int, Pressed> held_;  // by host key code, so the release lifts what the press put down
  QTimer timer_;
  C64ScreenView* view_ = nullptr;
  QTableWidget* table_ = nullptr;
  QCheckBox* warp_ = nullptr;
  QPushButton* resetButton_ = nullptr;
  QLabel* status_ = nullptr;
};

// The frame as a QImage (384 x 272, RGB).
[[nodiscard]] QImage frameImage(const emu::VicFrame& frame);

}  // namespace pw::ui
