#pragma once
// Start-up of the window program: the windows created in their fixed order,
// and the command line's effects on the main window when it names no output.
#include <memory>
#include <string>
#include <vector>

#include "project/legacy_command_line.h"
#include "ui/dialog_port.h"

class QWidget;

namespace pw::ui {

class MainWindow;
class SplitterWindow;
class HelpWindow;
class CommandLineWindow;
class DiskMapWindow;
class AdditionalFunctionsWindow;

// MainWindow owns the other windows (they are its children and die with it).
struct Windows {
  std::unique_ptr<MainWindow> mainWindow;
  SplitterWindow* splitter = nullptr;
  HelpWindow* help = nullptr;
  CommandLineWindow* commandLine = nullptr;
  AdditionalFunctionsWindow* additionalFunctions = nullptr;  // a child of the help window
  DiskMapWindow* diskMap = nullptr;
  Windows();
  ~Windows();
};

// MainWindow first, then SplitterWindow, HelpWindow, CommandLineWindow, AdditionalFunctionsWindow and
// the disk map, all hidden.
[[nodiscard]] std::unique_ptr<Windows> createWindows(DialogPort& port);

// Start-up for a line without output names: the messages the line gave while
// it was read (missing project arguments), the options applied to the window's
// settings, the project loaded, the split button updated.
void applyCommandLine(MainWindow& mainWindow, const LegacyCommandLine& line,
                      const std::vector<std::string>& lineMessages, DialogPort& port);

void centreOnScreen(QWidget* window);

}  // namespace pw::ui
