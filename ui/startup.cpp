#include "ui/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/additional_functions_window.h"
#include "ui/disk_map.h"
#include "ui/main_window.h"
#include "ui/splitter_window.h"
#include "ui/help_window.h"
#include "ui/command_line_window.h"

namespace pw::ui {

Windows::Windows() = default;
Windows::~Windows() = default;

std::unique_ptr<Windows> createWindows(DialogPort& port) {
  auto w = std::make_unique<Windows>();
  w->mainWindow = std::make_unique<MainWindow>(port);
  w->splitter = new SplitterWindow(port, w->mainWindow.get());
  w->help = new HelpWindow(port, w->mainWindow.get());
  w->commandLine = new CommandLineWindow(w->mainWindow.get());
  w->additionalFunctions = new AdditionalFunctionsWindow(w->help);
  w->help->attachAdditionalFunctions(w->additionalFunctions);
  w->diskMap = new DiskMapWindow(w->mainWindow.get());
  w->mainWindow->attachWindows(w->splitter, w->help, w->commandLine, w->diskMap);
  return w;
}

void applyCommandLine(MainWindow& mainWindow, const LegacyCommandLine& line,
                      const std::vector<std::string>& lineMessages, DialogPort& port) {
  for (const auto& m : lineMessages) port.message(&mainWindow, fromCore(m));
  mainWindow.applySettings(line.settings);
  mainWindow.setSilent(line.silent);
  if (!line.projectPath.empty()) {
    mainWindow.setProjectPath(fromCore(line.projectPath));
    mainWindow.loadProjectFromPath();
  }
  mainWindow.updateSplitButton();
}

void centreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  QRect frame = window->frameGeometry();
  frame.moveCenter(area.center());
  window->move(frame.topLeft());
}

}  // namespace pw::ui
