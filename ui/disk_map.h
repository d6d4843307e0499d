#pragma once
// The disk map: the last built disk drawn as its 35 tracks of sectors, each
// sector coloured by the file it holds, track 18 marked; the sector under the
// mouse is named (file, block of the file, track and sector).
#include <QDialog>
#include <QWidget>
#include <array>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace pw::ui {

struct LastBuild;

// Who holds one sector of the disk.
struct SectorOwner {
  int file = -1;   // list index, -1 for a free sector
  int block = 0;   // 1-based block of that file
};

// The sector-by-sector picture of a build: index [track][sector], tracks 1..35.
struct DiskMapModel {
  std::array<std::array<SectorOwner, 21>, 36> sectors{};
  std::vector<std::string> names;
  std::vector<int> fileBlocks;  // blocks written per file
  int usedBlocks = 0;

  [[nodiscard]] static DiskMapModel fromBuild(const LastBuild& build);
  // "INTRO.PRG - block 2 of 5 - track 1, sector 10", "track 5, sector 3: free", ...
  [[nodiscard]] QString describe(int track, int sector) const;
};

class DiskMapView : public QWidget {
  Q_OBJECT

 public:
  explicit DiskMapView(QWidget* parent = nullptr);
  void setModel(const DiskMapModel* model);
  // The sector drawn at a point of the view, if any: (track, sector).
  [[nodiscard]] std::optional<std::pair<int, int>> sectorAt(const QPoint& p) const;
  [[nodiscard]] QRect cellRect(int track, int sector) const;
  [[nodiscard]] static QColor fileColour(int file);

 signals:
  void hovered(const QString& description);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;

 private:
  const DiskMapModel* model_ = nullptr;
  std::optional<std::pair<int, int>> hovered_;
};

class DiskMapWindow : public QDialog {
  Q_OBJECT

 public:
  explicit DiskMapWindow(QWidget* parent = nullptr);
  void showBuild(const LastBuild& build);
  void present();  // shown beside the main window, not modal
  [[nodiscard]] DiskMapView* view() const { return view_; }
  [[nodiscard]] QString hoverText() const;
  [[nodiscard]] const DiskMapModel& model() const { return model_; }

 private:
  DiskMapModel model_;
  DiskMapView* view_ = nullptr;
  QLabel* info_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* legend_ = nullptr;
};

}  // namespace pw::ui
