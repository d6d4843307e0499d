#pragma once
// A main window with its secondary windows, scripted dialogs, and a folder of
// program files made for the test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ui/dialog_port.h"
#include "ui/disk_map.h"
#include "ui/startup.h"
#include "ui/main_window.h"
#include "ui/splitter_window.h"
#include "ui/help_window.h"
#include "ui/command_line_window.h"

// Readable failures for texts of the windows.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace pwtest {

namespace fs = std::filesystem;

inline std::vector<unsigned char> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = freshFolder();
    windows = pw::ui::createWindows(port);
    mainWindow().setExecutablePath("/opt/c64/platterwright.exe");
  }
  void TearDown() override {
    windows.reset();
    fs::remove_all(dir);
  }

  // A folder of this test run alone. The same test runs at the same time in
  // other build trees and CI jobs of this machine, so the test's name is not
  // enough: a shared name let one run's clean-up delete another's files.
  static fs::path freshFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::random_device rd;
    for (;;) {
      const fs::path p = fs::temp_directory_path() / (std::string("pw_ui_") + info->name() + "_" +
                                                      std::to_string(rd()) + std::to_string(rd()));
      if (fs::create_directory(p)) return p;  // false: the name exists already, take another
    }
  }

  pw::ui::MainWindow& mainWindow() { return *windows->mainWindow; }
  const pw::ui::MainWindow::Controls& c() { return mainWindow().controls(); }

  // A program file: load address, then size - 2 data bytes (a counting pattern).
  QString program(const std::string& name, unsigned loadAddress, int size) {
    const fs::path p = dir / name;
    std::ofstream out(p, std::ios::binary);
    for (int i = 0; i < size; ++i) {
      const unsigned char b = i == 0 ? loadAddress & 0xFF : i == 1 ? (loadAddress >> 8) & 0xFF : (i * 7) & 0xFF;
      out.put(static_cast<char>(b));
    }
    return QString::fromStdString(p.string());
  }
  QString path(const std::string& name) const { return QString::fromStdString((dir / name).string()); }

  void add(const QStringList& files) {
    port.openAnswers.push_back(files);
    mainWindow().onAddFile();
  }

  // Shortcuts act only in the active window.
  void showActive() {
    mainWindow().show();
    QApplication::setActiveWindow(&mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&mainWindow()));
  }
  // A key as the keyboard sends it: to the focused control, else to the window.
  void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &mainWindow();
    QTest::keyClick(target, k, m);
  }

  fs::path dir;
  pw::ui::ScriptedDialogPort port;
  std::unique_ptr<pw::ui::Windows> windows;
};

}  // namespace pwtest
