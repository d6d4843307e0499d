#include <gtest/gtest.h>

#ifdef PW_TEST_WITH_QT_MIME
#include <QMimeDatabase>
#endif
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "project/assoc/file_association.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file under a folder with its content: the whole state a registration leaves.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readText(e.path());
  return files;
}

// The value of Exec= with the desktop entry's string and quoting escapes undone,
// split into arguments.
std::vector<std::string> execArguments(const std::string& entry) {
  const auto at = entry.find("\nExec=");
  if (at == std::string::npos) return {};
  const auto end = entry.find('\n', at + 1);
  const std::string raw = entry.substr(at + 6, end - at - 6);
  std::string value;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char n = raw[++i];
      value += n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n == 's' ? ' ' : n;
    } else {
      value += raw[i];
    }
  }
  std::vector<std::string> args;
  std::string cur;
  bool inQuotes = false, any = false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (inQuotes && c == '\\' && i + 1 < value.size()) {
      cur += value[++i];
    } else if (c == '"') {
      inQuotes = !inQuotes;
      any = true;
    } else if (c == ' ' && !inQuotes) {
      if (any || !cur.empty()) args.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
    }
  }
  if (any || !cur.empty()) args.push_back(cur);
  for (auto& a : args) {  // %% is a literal percent sign
    std::string u;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] == '%' && i + 1 < a.size() && a[i + 1] == '%') ++i;
      u += a[i];
    }
    if (a != "%f") a = u;
  }
  return args;
}

class FileAssociationXdg : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of this run alone: the same test runs at the same time in other
    // build trees of the machine, and a name from the clock and the test's name
    // let one run's clean-up delete another's files.
    std::random_device rd;
    do {
      root = fs::temp_directory_path() / ("pw_assoc_" +
                                          std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                          "_" + std::to_string(rd()) + std::to_string(rd()));
    } while (!fs::create_directory(root));
    fs::create_directories(root / "home");
    folders.dataHome = (root / "home/.local/share").string();
    folders.configHome = (root / "home/.config").string();
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  pw::XdgFolders folders;
};

}  // namespace

TEST(FileAssociation, WindowsKeysAreTheFiveDefaultValuesInOrder) {
  const auto keys = pw::windowsAssociationKeys("C:\\Tools\\platterwright.exe");
  ASSERT_EQ(keys.size(), 5u);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {".C64LINK", "C64LINKfile"},
      {"C64LINKfile", "File of programs Platterwright"},
      {"C64LINKfile\\DefaultIcon", "C:\\Tools\\platterwright.exe,0"},
      {"C64LINKfile\\shell\\open", "&Open"},
      {"C64LINKfile\\shell\\open\\command", "\"C:\\Tools\\platterwright.exe\" \"%1\""},
  };
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].key, expected[i].first);
    EXPECT_EQ(keys[i].value, expected[i].second);
  }
}

TEST(FileAssociation, ExecLineGivesBackTheProgramAndOneFileForAwkwardPaths) {
  for (const std::string exe : {"/opt/pw/platterwright", "/home/a b/pw", "/x/$HOME/\"q\"/back\\slash/100%/pw"}) {
    const auto args = execArguments("\nExec=" + pw::desktopExecLine(exe) + "\n");
    ASSERT_EQ(args.size(), 2u) << exe;
    EXPECT_EQ(args[0], exe);
    EXPECT_EQ(args[1], "%f");
  }
}

TEST(FileAssociation, DefaultApplicationIsSetAndOtherChoicesKept) {
  const std::string before =
      "[Added Associations]\ntext/plain=gedit.desktop;\n\n[Default Applications]\n"
      "image/png=viewer.desktop\napplication/x-platterwright-project=old.desktop\n\n[Other]\nk=v\n";
  const std::string after = pw::withDefaultApplication(before);
  EXPECT_NE(after.find("text/plain=gedit.desktop;"), std::string::npos);
  EXPECT_NE(after.find("image/png=viewer.desktop"), std::string::npos);
  EXPECT_NE(after.find("application/x-platterwright-project=platterwright.desktop\n"), std::string::npos);
  EXPECT_EQ(after.find("old.desktop"), std::string::npos);
  EXPECT_NE(after.find("[Other]\nk=v"), std::string::npos);
  EXPECT_EQ(pw::withDefaultApplication(after), after);

  const std::string fresh = pw::withDefaultApplication("");
  EXPECT_EQ(fresh, "[Default Applications]\napplication/x-platterwright-project=platterwright.desktop\n");
  // The entry goes into the existing section, not after the next one.
  const std::string two = pw::withDefaultApplication("[Default Applications]\na/b=c.desktop\n\n[X]\ny=z\n");
  EXPECT_LT(two.find("application/x-platterwright-project"), two.find("[X]"));
}

#if !defined(_WIN32) && !defined(__APPLE__)
TEST_F(FileAssociationXdg, RegistrationMakesTheTypeKnownAndOpensWithTheProgram) {
  const std::string exe = (root / "bin/platterwright-gui").string();
  setenv("HOME", (root / "home").c_str(), 1);
  setenv("XDG_DATA_HOME", folders.dataHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", folders.configHome.c_str(), 1);
  ASSERT_FALSE(pw::registerProjectFileType(exe).has_value());

  const auto paths = pw::xdgRegistrationPaths(folders);
  const std::string entry = readText(paths.desktopEntry);
  const auto args = execArguments(entry);
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], exe);
  EXPECT_EQ(args[1], "%f");
  EXPECT_NE(entry.find("MimeType=application/x-platterwright-project;"), std::string::npos);
  EXPECT_NE(entry.find("Icon=platterwright"), std::string::npos);
  EXPECT_TRUE(fs::exists(paths.appIcon));
  EXPECT_NE(readText(paths.mimeappsList).find("application/x-platterwright-project=platterwright.desktop"),
            std::string::npos);

#ifdef PW_TEST_WITH_QT_MIME
  // Qt reads the user's shared-mime-info folder on its own.
  const fs::path project = root / "DEMO.C64LINK";
  std::ofstream(project) << "/tmp/a.prg\r\n";
  QMimeDatabase db;
  const QMimeType type = db.mimeTypeForFile(QString::fromStdString(project.string()));
  EXPECT_EQ(type.name().toStdString(), "application/x-platterwright-project");
  EXPECT_EQ(type.comment().toStdString(), "File of programs Platterwright");
  EXPECT_EQ(db.mimeTypeForFile(QString::fromStdString((root / "lower.c64link").string()), QMimeDatabase::MatchExtension)
                .name()
                .toStdString(),
            "application/x-platterwright-project");
#endif
  EXPECT_NE(readText(paths.mimePackage).find("<glob pattern=\"*.c64link\"/>"), std::string::npos);
  // Where shared-mime-info's tool is installed, it has compiled the type into the user's database.
  const fs::path globs = fs::path(folders.dataHome) / "mime/globs2";
  if (fs::exists(globs)) {
    EXPECT_NE(readText(globs).find("application/x-platterwright-project:*.c64link"), std::string::npos);
  }
}

#endif

TEST_F(FileAssociationXdg, RegisteringTwiceLeavesTheSameState) {
  ASSERT_FALSE(pw::registerXdgAssociation(folders, "/opt/pw/platterwright-gui").has_value());
  const auto first = snapshot(root / "home");
  ASSERT_FALSE(pw::registerXdgAssociation(folders, "/opt/pw/platterwright-gui").has_value());
  EXPECT_EQ(snapshot(root / "home"), first);
}

TEST_F(FileAssociationXdg, RegisteringAgainAfterAMovePointsAtTheNewPlace) {
  ASSERT_FALSE(pw::registerXdgAssociation(folders, "/old/place/pw").has_value());
  ASSERT_FALSE(pw::registerXdgAssociation(folders, "/new/place/pw").has_value());
  const auto args = execArguments(readText(pw::xdgRegistrationPaths(folders).desktopEntry));
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[0], "/new/place/pw");
}

TEST_F(FileAssociationXdg, AFolderThatCannotBeCreatedIsReportedWithItsErrorText) {
  fs::create_directories(folders.dataHome);
  std::ofstream(fs::path(folders.dataHome) / "mime") << "a file where the folder belongs";
  const auto error = pw::registerXdgAssociation(folders, "/opt/pw/pw");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->text.find("mime"), std::string::npos);
  EXPECT_FALSE(error->text.empty());
}

#ifndef _WIN32
TEST(FileAssociation, NoHomeMeansNoFoldersAndAReason) {
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const char* d = std::getenv("XDG_DATA_HOME");
  const char* c = std::getenv("XDG_CONFIG_HOME");
  const std::string savedData = d ? d : "", savedConfig = c ? c : "";
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  std::string why;
  EXPECT_FALSE(pw::xdgFoldersFromEnvironment(&why).has_value());
  EXPECT_NE(why.find("HOME"), std::string::npos);
  if (!savedHome.empty()) setenv("HOME", savedHome.c_str(), 1);
  if (!savedData.empty()) setenv("XDG_DATA_HOME", savedData.c_str(), 1);
  if (!savedConfig.empty()) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}
#endif
