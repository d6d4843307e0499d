// platterwright-gui: the window program. With an output name on the legacy
// command line it builds headless like the command-line program; otherwise it
// opens the main window with the options applied and the project loaded.
#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "host/display_check.h"
#include "host/program_exit.h"
#include "base/message_port.h"
#include "base/stream_messages.h"
#include "project/batch.h"
#include "project/legacy_command_line.h"
#include "ui/dialog_port.h"
#include "ui/render.h"
#include "ui/startup.h"
#include "ui/main_window.h"

namespace {

constexpr const char* kRenderOption = "--render-png";

int runWindowProgram(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);

  if (!args.empty() && args[0] == kRenderOption) {
    if (args.size() < 2) {
      std::fprintf(stderr, "usage: platterwright-gui %s <folder>\n", kRenderOption);
      return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return pw::ui::renderScreenshots(QString::fromLocal8Bit(args[1].c_str()));
  }

  pw::RecordingMessages lineMessages;
  const pw::LegacyCommandLine line = pw::parseLegacyCommandLine(args, lineMessages);
  if (line.runsBatch()) {
    pw::StderrMessages err;
    for (const auto& m : lineMessages.messages) err.show(m);
    const pw::BatchResult result = pw::runBatch(pw::classicBatchRun(line), err);
    return result.succeeded ? 0 : 1;
  }

  // Without a display the toolkit would abort the program; say why instead.
  if (const pw::DisplayCheck display = pw::checkDisplay(); !display.available) {
    pw::StderrMessages err;
    for (const auto& m : lineMessages.messages) err.show(m);
    err.show("No window can be opened here (" + display.why +
             "). To build a disk without the window, name an output: -D64 NAME and/or -INC NAME, "
             "or use platterwright build. See: platterwright help");
    return 2;
  }
  QApplication app(argc, argv);
  pw::ui::QtDialogPort port;
  auto windows = pw::ui::createWindows(port);
  pw::ui::MainWindow& mainWindow = *windows->mainWindow;
  QObject::connect(&mainWindow, &pw::ui::MainWindow::endRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
  pw::ui::applyCommandLine(mainWindow, line, lineMessages.messages, port);
  pw::ui::centreOnScreen(&mainWindow);
  mainWindow.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  pw::StderrMessages messages;
  return pw::runToExitStatus([&] { return runWindowProgram(argc, argv); }, messages);
}
