#include "ui/render.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/disk_map.h"
#include "ui/startup.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui/unit3.h"
#include "ui/unit4.h"

namespace pw::ui {

namespace {

struct SampleFile {
  const char* name;
  unsigned loadAddress;
  int size;
};

// A small trackmo: an intro, music, parts and a picture.
constexpr SampleFile kSamples[] = {
    {"intro.prg", 0x0801, 3310},      {"music.prg", 0x1000, 4200},     {"part1.prg", 0x2000, 12800},
    {"bitmap.bmpc64", 0x6000, 10003}, {"part2.exo.prg", 0x3000, 9140}, {"outro.prg", 0x0801, 6020},
};

QStringList writeSamples(const QString& folder) {
  QStringList paths;
  unsigned seed = 0x6502;
  for (const SampleFile& s : kSamples) {
    QByteArray bytes(s.size, '\0');
    bytes[0] = static_cast<char>(s.loadAddress & 0xFF);
    bytes[1] = static_cast<char>(s.loadAddress >> 8);
    for (int i = 2; i < s.size; ++i) {
      seed = seed * 1103515245u + 12345u;
      bytes[i] = static_cast<char>(seed >> 16);
    }
    const QString path = QDir(folder).filePath(s.name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    paths << path;
  }
  return paths;
}

bool save(QWidget* w, const QString& folder, const QString& name) {
  w->show();
  QApplication::processEvents();
  const QString path = QDir(folder).filePath(name);
  const bool ok = w->grab().save(path, "PNG");
  std::fprintf(ok ? stdout : stderr, "%s %s\n", ok ? "wrote" : "cannot write", qPrintable(path));
  return ok;
}

}  // namespace

int renderScreenshots(const QString& folder) {
  if (!QDir().mkpath(folder)) {
    std::fprintf(stderr, "cannot create folder %s\n", qPrintable(folder));
    return 1;
  }
  QTemporaryDir samples;
  if (!samples.isValid()) return 1;
  ScriptedDialogPort port;  // every save dialog answers "cancel": nothing is written
  auto windows = createWindows(port);
  Form1& form1 = *windows->form1;
  form1.setExecutablePath("platterwright");
  form1.addPaths(writeSamples(samples.path()));
  form1.controls().RadioButton1->setChecked(true);
  form1.CREATED64Execute();
  form1.controls().ListBox2->setCurrentRow(2);
  form1.WYSWNASTAT("Ctrl + D or F5");

  bool ok = save(&form1, folder, "form1.png");

  windows->form2->openWith(form1.fileList());
  windows->form2->controls().ListBox2->setCurrentRow(2);
  windows->form2->controls().TrackBar1->setValue(5000);
  ok = save(windows->form2, folder, "form2.png") && ok;
  windows->form2->close();

  windows->form3->showModal();
  ok = save(windows->form3, folder, "form3.png") && ok;
  windows->form3->close();

  form1.SpeedButton15Click();
  ok = save(windows->form4, folder, "form4.png") && ok;
  windows->form4->close();

  form1.DiskMapClick();
  DiskMapView* view = windows->diskMap->view();
  const QPoint at = view->cellRect(3, 7).center();
  QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  ok = save(windows->diskMap, folder, "disk_map.png") && ok;
  return ok ? 0 : 1;
}

}  // namespace pw::ui
