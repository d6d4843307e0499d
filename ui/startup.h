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

class Form1;
class Form2;
class Form3;
class Form4;
class DiskMapWindow;

// Form1 owns the other windows (they are its children and die with it).
struct Windows {
  std::unique_ptr<Form1> form1;
  Form2* form2 = nullptr;
  Form3* form3 = nullptr;
  Form4* form4 = nullptr;
  DiskMapWindow* diskMap = nullptr;
  Windows();
  ~Windows();
};

// Form1 first, then Form2, Form3, Form4 and the disk map, all hidden.
[[nodiscard]] std::unique_ptr<Windows> createWindows(DialogPort& port);

// FormCreate for a line without output names: the messages the line gave while
// it was read (missing project arguments), the options applied to the window's
// settings, the project loaded (LOADFROMPARAMS), check12.
void applyCommandLine(Form1& form1, const LegacyCommandLine& line, const std::vector<std::string>& lineMessages,
                      DialogPort& port);

void centreOnScreen(QWidget* window);

}  // namespace pw::ui
