#include "ui/startup.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "ui/disk_map.h"
#include "ui/unit1.h"
#include "ui/unit2.h"
#include "ui/unit3.h"
#include "ui/unit4.h"

namespace pw::ui {

Windows::Windows() = default;
Windows::~Windows() = default;

std::unique_ptr<Windows> createWindows(DialogPort& port) {
  auto w = std::make_unique<Windows>();
  w->form1 = std::make_unique<Form1>(port);
  w->form2 = new Form2(port, w->form1.get());
  w->form3 = new Form3(w->form1.get());
  w->form4 = new Form4(w->form1.get());
  w->diskMap = new DiskMapWindow(w->form1.get());
  w->form1->attachWindows(w->form2, w->form3, w->form4, w->diskMap);
  return w;
}

void applyCommandLine(Form1& form1, const LegacyCommandLine& line, const std::vector<std::string>& lineMessages,
                      DialogPort& port) {
  for (const auto& m : lineMessages) port.message(&form1, fromCore(m));
  form1.applySettings(line.settings);
  form1.setSilent(line.silent);
  if (!line.projectPath.empty()) {
    form1.setProjectPath(fromCore(line.projectPath));
    form1.LOADFROMPARAMSExecute();
  }
  form1.check12Execute();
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
