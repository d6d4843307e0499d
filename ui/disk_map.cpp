#include "ui/disk_map.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "disk/block_table.h"
#include "disk/disk_image.h"
#include "ui/dialog_port.h"
#include "ui/main_window.h"
#include "ui/widgets.h"

namespace pw::ui {

namespace {
constexpr int kCell = 18;        // pixels per sector cell
constexpr int kLeftMargin = 56;  // room for the sector numbers
constexpr int kTopMargin = 22;   // room for the track numbers
constexpr int kGap = 2;
}  // namespace

DiskMapModel DiskMapModel::fromBuild(const LastBuild& build) {
  DiskMapModel m;
  m.names = build.names;
  m.fileBlocks.assign(build.names.size(), 0);
  const auto& owners = build.outcome.blockOwner;
  if (owners.size() <= static_cast<std::size_t>(kDataBlockCount)) return m;
  const BlockTable table(build.outcome.interleave.value());
  for (int p = 1; p <= kDataBlockCount; ++p) {
    const int file = owners[static_cast<std::size_t>(p)];
    if (file < 0) continue;
    const BlockEntry& e = table.block(p);
    if (static_cast<std::size_t>(file) >= m.fileBlocks.size()) m.fileBlocks.resize(static_cast<std::size_t>(file) + 1);
    const int block = ++m.fileBlocks[static_cast<std::size_t>(file)];
    m.sectors[e.track][e.sector] = SectorOwner{file, block};
    ++m.usedBlocks;
  }
  return m;
}

QString DiskMapModel::describe(int track, int sector) const {
  const QString where = QString("track %1, sector %2").arg(track).arg(sector);
  if (track == kDirectoryTrack) return where + ": directory track (BAM, directory, loader info 18/2)";
  const SectorOwner& o = sectors[static_cast<std::size_t>(track)][static_cast<std::size_t>(sector)];
  if (o.file < 0) return where + ": free";
  const QString name = static_cast<std::size_t>(o.file) < names.size() ? fromCore(names[static_cast<std::size_t>(o.file)])
                                                                        : QString("file %1").arg(o.file);
  return QString("%1 - block %2 of %3 - %4")
      .arg(name)
      .arg(o.block)
      .arg(fileBlocks[static_cast<std::size_t>(o.file)])
      .arg(where);
}

DiskMapView::DiskMapView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFixedSize(kLeftMargin + kTrackCount * (kCell + kGap) + 8, kTopMargin + kMaxSectorsPerTrack * (kCell + kGap) + 8);
}

void DiskMapView::setModel(const DiskMapModel* model) {
  model_ = model;
  update();
}

QRect DiskMapView::cellRect(int track, int sector) const {
  return {kLeftMargin + (track - 1) * (kCell + kGap), kTopMargin + sector * (kCell + kGap), kCell, kCell};
}

std::optional<std::pair<int, int>> DiskMapView::sectorAt(const QPoint& p) const {
  const int track = (p.x() - kLeftMargin) / (kCell + kGap) + 1;
  const int sector = (p.y() - kTopMargin) / (kCell + kGap);
  if (p.x() < kLeftMargin || p.y() < kTopMargin || track < 1 || track > kTrackCount) return std::nullopt;
  if (sector < 0 || sector >= sectorsPerTrack(track)) return std::nullopt;
  if (!cellRect(track, sector).contains(p)) return std::nullopt;
  return std::pair{track, sector};
}

QColor DiskMapView::fileColour(int file) {
  // Neighbouring files get far-apart hues (golden-angle steps), alternating in brightness.
  const int hue = (file * 137) % 360;
  return QColor::fromHsv(hue, 150, file % 2 == 0 ? 235 : 185);
}

void DiskMapView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().window());
  QFont small = font();
  small.setPixelSize(10);
  p.setFont(small);
  p.setPen(palette().color(QPalette::WindowText));
  for (int s = 0; s < kMaxSectorsPerTrack; ++s)
    p.drawText(QRect(0, kTopMargin + s * (kCell + kGap), kLeftMargin - 6, kCell), Qt::AlignRight | Qt::AlignVCenter,
               s == 0 ? QString("sector 0") : QString::number(s));
  for (int t = 1; t <= kTrackCount; ++t) {
    const QRect head(kLeftMargin + (t - 1) * (kCell + kGap), 2, kCell, kTopMargin - 4);
    if (t == kDirectoryTrack) p.fillRect(head.adjusted(-1, 0, 1, 0), QColor(200, 40, 40));
    p.setPen(t == kDirectoryTrack ? Qt::white : palette().color(QPalette::WindowText));
    p.drawText(head, Qt::AlignCenter, QString::number(t));
    for (int s = 0; s < sectorsPerTrack(t); ++s) {
      const QRect cell = cellRect(t, s);
      if (t == kDirectoryTrack) {
        p.fillRect(cell, QColor(120, 120, 120));
        p.fillRect(cell, QBrush(QColor(200, 40, 40), Qt::BDiagPattern));
      } else {
        const SectorOwner o = model_ ? model_->sectors[static_cast<std::size_t>(t)][static_cast<std::size_t>(s)]
                                     : SectorOwner{};
        p.fillRect(cell, o.file < 0 ? QColor(Qt::white) : fileColour(o.file));
      }
      p.setPen(QColor(90, 90, 90));
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
  if (hovered_) {
    p.setPen(QPen(Qt::black, 2));
    p.drawRect(cellRect(hovered_->first, hovered_->second).adjusted(-1, -1, 0, 0));
  }
}

void DiskMapView::mouseMoveEvent(QMouseEvent* e) {
  const auto at = sectorAt(e->position().toPoint());
  if (at != hovered_) {
    hovered_ = at;
    update();
  }
  emit hovered(at && model_ ? model_->describe(at->first, at->second) : QString());
}

void DiskMapView::leaveEvent(QEvent*) {
  hovered_.reset();
  update();
  emit hovered(QString());
}

DiskMapWindow::DiskMapWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("DiskMap");
  setWindowTitle("Disk map - last build");
  setFont(formFont());
  summary_ = new QLabel("No disk built yet: press Create D64 (Ctrl+D).", this);
  view_ = new DiskMapView(this);
  view_->setModel(&model_);
  info_ = new ValueBox("", this);
  info_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  info_->setMinimumHeight(20);
  connect(view_, &DiskMapView::hovered, info_, &QLabel::setText);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(summary_);
  layout->addWidget(view_);
  legend_ = new QLabel(this);
  legend_->setWordWrap(true);
  legend_->setTextFormat(Qt::RichText);
  legend_->setMaximumWidth(view_->width());
  layout->addWidget(legend_);
  layout->addWidget(info_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DiskMapWindow::showBuild(const LastBuild& build) {
  model_ = DiskMapModel::fromBuild(build);
  view_->setModel(&model_);
  const int files = static_cast<int>(model_.names.size());
  summary_->setText(QString("%1 files, %2 of %3 blocks used, interleave %4")
                        .arg(files)
                        .arg(model_.usedBlocks)
                        .arg(kDataBlockCount)
                        .arg(fromCore(build.outcome.settings.interleave)));
  info_->clear();
  QString legend;
  for (int i = 0; i < files; ++i) {
    if (i > 0) legend += "&nbsp;&nbsp; ";
    legend += QString("<span style='background-color:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span>&nbsp;%2 (%3)")
                  .arg(DiskMapView::fileColour(i).name())
                  .arg(fromCore(model_.names[static_cast<std::size_t>(i)]).toHtmlEscaped())
                  .arg(static_cast<std::size_t>(i) < model_.fileBlocks.size() ? model_.fileBlocks[static_cast<std::size_t>(i)] : 0);
  }
  legend_->setText(legend);
}

void DiskMapWindow::present() {
  show();
  raise();
  activateWindow();
}

QString DiskMapWindow::hoverText() const { return info_->text(); }

}  // namespace pw::ui
