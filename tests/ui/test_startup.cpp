// The window program's start-up from a legacy command line without output
// names, as when a project is opened from the file manager.
#include <cstdlib>
#include <optional>

#include "base/message_port.h"
#include "project/legacy_command_line.h"
#include "ui_fixture.h"

using pwtest::UiTest;

namespace {
pw::LegacyCommandLine parse(const std::vector<std::string>& args, pw::RecordingMessages& messages) {
  return pw::parseLegacyCommandLine(args, messages);
}
}  // namespace

TEST_F(UiTest, AProjectAsTheOnlyArgumentOpensTheWindowWithItLoaded) {
  const QString a = program("a.prg", 0x0801, 300), b = program("b.prg", 0x1000, 600);
  std::ofstream(dir / "LINKNEW.C64LINK", std::ios::binary) << a.toStdString() << "\r\n" << b.toStdString() << "\r\n";
  pw::RecordingMessages lineMessages;
  const auto line = parse({(dir / "LINKNEW.C64LINK").string()}, lineMessages);
  ASSERT_FALSE(line.runsBatch());
  pw::ui::applyCommandLine(mainWindow(), line, lineMessages.messages, port);
  EXPECT_EQ(c().nameList->count(), 2);
  EXPECT_EQ(c().nameList->currentRow(), 0);
  EXPECT_EQ(c().loadAddress->text(), "$0801");
  EXPECT_EQ(c().fileCount->text(), "Files 2");
  EXPECT_TRUE(c().splitButton->isEnabled());
  EXPECT_TRUE(port.saveRequests.empty());  // nothing built
  EXPECT_FALSE(mainWindow().lastBuild().has_value());
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(UiTest, OptionsWithoutAnOutputPrepareTheWindowsSettings) {
  pw::RecordingMessages lineMessages;
  const auto line = parse({"-interleave", "4", "-DISKNAME", "demo1", "-diskid", "ab", "-L1", "-FF", "-SILENT", "-D64"},
                          lineMessages);
  ASSERT_FALSE(line.runsBatch());  // "-D64" last: no name
  pw::ui::applyCommandLine(mainWindow(), line, lineMessages.messages, port);
  EXPECT_EQ(c().interleave->text(), "$0004");
  EXPECT_EQ(c().diskName->text(), "DEMO1");
  EXPECT_EQ(c().diskId->text(), "AB");
  EXPECT_TRUE(c().dirLoaderV1->isChecked());
  EXPECT_TRUE(c().startFirstFile->isChecked());
  EXPECT_TRUE(mainWindow().silent());
  EXPECT_EQ(c().nameList->count(), 0);
  EXPECT_EQ(c().lastBlockBytes->text(), "Last block bytes : 0");
}

TEST_F(UiTest, AMissingProjectArgumentIsShownInABoxAndTheWindowStillOpens) {
  pw::RecordingMessages lineMessages;
  const std::string missing = (dir / "gone.C64LINK").string();
  const auto line = parse({missing, "-SILENT"}, lineMessages);
  pw::ui::applyCommandLine(mainWindow(), line, lineMessages.messages, port);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].toStdString(), "Error ! File does not exist : " + missing);
  EXPECT_EQ(c().nameList->count(), 0);
}

TEST_F(UiTest, TheWindowsAreCreatedHiddenWithTheMainWindowFirst) {
  EXPECT_FALSE(windows->splitter->isVisible());
  EXPECT_FALSE(windows->help->isVisible());
  EXPECT_FALSE(windows->commandLine->isVisible());
  EXPECT_FALSE(windows->diskMap->isVisible());
  EXPECT_EQ(windows->splitter->parentWidget(), &mainWindow());
  EXPECT_EQ(windows->commandLine->windowTitle(), "Example of CMD line text for this case");
  EXPECT_EQ(windows->commandLine->size(), QSize(854, 191));
  // The splitter's bar starts at its minimum, the first split point.
  EXPECT_EQ(windows->splitter->controls().splitGauge->value(), 3);
}

#if !defined(_WIN32) && !defined(__APPLE__)
namespace {
// HOME and the XDG folders pointed somewhere else for one test.
class HomeFolder {
 public:
  explicit HomeFolder(const std::string& home) {
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
    setenv("HOME", home.c_str(), 1);
  }
  ~HomeFolder() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
}  // namespace

TEST_F(UiTest, BindButtonRegistersForTheUserAndReportsAFailureWithoutStopping) {
  {
    const HomeFolder home((dir / "home").string());
    c().bindButton->click();
    EXPECT_TRUE(port.errors.empty());
    const std::string entry = (dir / "home/.local/share/applications/platterwright.desktop").string();
    ASSERT_TRUE(std::filesystem::exists(entry));
    const auto bytes = pwtest::readBytes(entry);
    EXPECT_NE(std::string(bytes.begin(), bytes.end()).find("/opt/c64/platterwright.exe"), std::string::npos);
  }
  {
    std::filesystem::create_directories(dir / "blocked/.local");
    std::ofstream(dir / "blocked/.local/share") << "a file where the folder belongs";
    const HomeFolder home((dir / "blocked").string());
    c().bindButton->click();
    ASSERT_EQ(port.errors.size(), 1u);
    EXPECT_TRUE(port.errors[0].contains("share"));
  }
  add({program("a.prg", 0x0801, 300)});  // the window goes on
  EXPECT_EQ(c().nameList->count(), 1);
}
#endif
