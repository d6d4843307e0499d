#include "ui/render.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>

#include "ui/disk_map.h"
#include "ui/run_window.h"
#include "ui/startup.h"
#include "ui/main_window.h"
#include "ui/splitter_window.h"
#include "ui/help_window.h"
#include "ui/command_line_window.h"
#include "ui/additional_functions_window.h"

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
  MainWindow& mainWindow = *windows->mainWindow;
  mainWindow.setExecutablePath("platterwright");
  mainWindow.addPaths(writeSamples(samples.path()));
  // The first part carries an include label, as a project file keeps it.
  mainWindow.controls().nameList->setCurrentRow(0);
  mainWindow.controls().fileLabel->setText("INTRO");
  emit mainWindow.controls().fileLabel->editingFinished();
  mainWindow.controls().dirLoaderV1->setChecked(true);
  mainWindow.onBuildDisk();
  mainWindow.controls().nameList->setCurrentRow(2);
  mainWindow.showHint("Ctrl + D or F5");

  bool ok = save(&mainWindow, folder, "main_window.png");

  windows->splitter->openWith(mainWindow.fileList());
  windows->splitter->controls().nameList->setCurrentRow(2);
  windows->splitter->controls().splitPoint->setValue(5000);
  ok = save(windows->splitter, folder, "splitter_window.png") && ok;
  windows->splitter->close();

  windows->help->showModal();
  windows->help->onShowSource(HelpWindow::Source::Installer);
  ok = save(windows->help, folder, "help_window.png") && ok;
  windows->additionalFunctions->showModal();
  ok = save(windows->additionalFunctions, folder, "additional_functions_window.png") && ok;
  windows->additionalFunctions->close();
  windows->help->close();

  mainWindow.onComposeCommandLine();
  ok = save(windows->commandLine, folder, "command_line_window.png") && ok;
  windows->commandLine->close();

  mainWindow.onShowDiskMap();
  DiskMapView* view = windows->diskMap->view();
  const QPoint at = view->cellRect(3, 7).center();
  QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  ok = save(windows->diskMap, folder, "disk_map.png") && ok;
  windows->diskMap->close();

  // The Run window with the disk's directory listed on the emulated C64.
  mainWindow.onRun();
  if (RunWindow* run = mainWindow.runWindow()) {
    run->stopTicks();
    run->session()->type(sim::parseTypedText("load\"$\",8{return}{wait:3}list{return}{wait:1}").steps);
    run->runFrames(1);
    run->resize(1240, 610);  // the screen at twice its size
    ok = save(run, folder, "run_window.png") && ok;
    run->close();
  } else {
    ok = false;
  }
  return ok ? 0 : 1;
}

}  // namespace pw::ui
