/*
 * Drives a second listener by hand inside a running test, beside the one the test main installs.
 * The test records the current state, constructs the listener, calls OnTestStart and checks the
 * new home, then changes globals, environment, locales and working folder, and calls OnTestEnd.
 * The recorded values must then be back. The order matters: the listener has to be constructed
 * before the changes, or it would save them as the start.
 */
#include "tests/support/fresh_start_listener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <clocale>

#include "engine/stored_password.h"
#include "foundation/language_setup.h"
#include "foundation/process_execution.h"
#include "foundation/program_environment.h"
#include "foundation/shell_operation_ui.h"
#include "foundation/stream_hash.h"
#include "platform/archive_store.h"
#include "platform/testing/qt_printers.h"

namespace {

QString Cwd() { return QDir::currentPath(); }

// Windows that a windowed start installs for the rest of its program.
struct TLeftWindows final : IShellOperationUi, IProcessMessages {
  bool ConfirmOperation(int, const QStringList&, bool) override { return true; }
  void ProgressStart(int, const QString&, int) override {}
  bool ProgressStep(int, const QString&) override { return true; }
  void ProgressEnd() override {}
  void ShowOperationError(const QString&, std::uint32_t) override {}
  void ShowText(const QString&, const QString&) override {}
  void ShowError(const QString&, const QString&) override {}
};

// The recorded values are copies, so later changes to the globals do not reach them.
TEST(FreshStartListener, GivesEachTestItsOwnHomeAndPutsTheStartBack) {
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const QString programName = ProgramName;
  const QString internalName = ProgramVersionInfo.InternalName;
  const QString subPath = AppDataSubPath;
  const QString configFile = ConfigFileName;
  const QString langCode = CurrentLangCode;
  const QString cwd = Cwd();
  const QLocale locale;
  const QString cLocale = QString::fromLatin1(std::setlocale(LC_ALL, nullptr));
  const QByteArray key = ProgramKeyMaterial();
  const QString store = ArchiveStore()->DatabaseFileForTests();
  const TProgramState state = ProgramState();

  TFreshStartListener listener;
  // The home in force for the running test, which OnTestEnd must bring back; OnTestStart replaces
  // it with a nested one.
  const QByteArray home = qgetenv("HOME");
  listener.OnTestStart(test);
  const QString testHome = qEnvironmentVariable("HOME");
  EXPECT_NE(testHome.toUtf8(), home);
  EXPECT_TRUE(QFileInfo(testHome).isDir());
  const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  // The user folders are siblings: with HOME at /x/home, the settings folder must lie below /x/.
  EXPECT_TRUE(config.startsWith(QFileInfo(testHome).path() + "/")) << config.toStdString();
  EXPECT_EQ(ArchiveStore()->DatabaseFileForTests(), config + "/Korvane6/ArchiveAttributes.db");
  struct stat runtime {};
  ASSERT_EQ(::stat(qgetenv("XDG_RUNTIME_DIR").constData(), &runtime), 0);
  // Masks off the file type, leaving the permission bits; 0700 is what TTestHome sets for the
  // runtime folder.
  EXPECT_EQ(runtime.st_mode & 0777, 0700u);
  // The session bus: none, at the runtime folder's socket, never started on demand.
  EXPECT_EQ(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
            "unix:path=" + qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus");
  EXPECT_FALSE(QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus"));

  // What a test may leave behind.
  ProgramName = "left";
  // One member stands for the whole version block, which the listener saves and restores as one
  // object.
  ProgramVersionInfo.InternalName = "left";
  AppDataSubPath = "left/";
  ConfigFileName = "/left.cfg";
  CurrentLangCode = "de";
  LangFromConfig = true;
  HashAbort = true;
  ProgramState().ProgramExitCode = 5;
  ProgramState().SettingsFolder = "/left/";
  ProgramState().ProgramSettings.LogSettings.LogMode = 0x1FF;
  SetProgramKeyMaterial("0123");
  // Replaces the store file that OnTestStart chose, so the end check covers a change made by the
  // test itself.
  SetArchiveStoreFile("/left.db");
  TLeftWindows windows;
  SetShellOperationUi(&windows);
  SetProcessMessages(&windows);
  // A variable unknown to the snapshot: it must be unset, not just overwritten.
  qputenv("KV_LEFT", "1");
  ASSERT_EQ(::chdir("/"), 0);
  // Keeps the mask from before the change for the comparison at the end.
  const mode_t mask = ::umask(077);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Changes a single category; the string for LC_ALL covers it, so the last check would notice if
  // it stayed.
  std::setlocale(LC_NUMERIC, "C");

  listener.OnTestEnd(test);
  // The path was saved in testHome because HOME names another folder by now.
  EXPECT_FALSE(QFileInfo::exists(testHome));
  EXPECT_EQ(qgetenv("HOME"), home);
  EXPECT_FALSE(qEnvironmentVariableIsSet("KV_LEFT"));
  EXPECT_EQ(ProgramName, programName);
  EXPECT_EQ(ProgramVersionInfo.InternalName, internalName);
  EXPECT_EQ(AppDataSubPath, subPath);
  EXPECT_EQ(ConfigFileName, configFile);
  EXPECT_EQ(CurrentLangCode, langCode);
  // Compared with false, not with a recorded value: the test relies on the flag being unset at the
  // start.
  EXPECT_FALSE(LangFromConfig);
  EXPECT_FALSE(HashAbort);
  EXPECT_EQ(ProgramState().ProgramExitCode, state.ProgramExitCode);
  EXPECT_EQ(ProgramState().SettingsFolder, state.SettingsFolder);
  EXPECT_EQ(ProgramState().ProgramSettings.LogSettings.LogMode,
            state.ProgramSettings.LogSettings.LogMode);
  EXPECT_EQ(ProgramKeyMaterial(), key);
  EXPECT_EQ(ArchiveStore()->DatabaseFileForTests(), store);
  // The listener clears both window hooks, so no pointer to the local windows object is left when
  // the test returns.
  EXPECT_EQ(ShellOperationUi(), nullptr);
  EXPECT_EQ(InstalledProcessMessagesForTests(), nullptr);
  EXPECT_EQ(Cwd(), cwd);
  // umask returns the mask in force, which must equal the one from before the change; setting that
  // same value leaves nothing altered.
  EXPECT_EQ(::umask(mask), mask);
  EXPECT_EQ(QLocale(), locale);
  EXPECT_EQ(QString::fromLatin1(std::setlocale(LC_ALL, nullptr)), cLocale);
}

}  // namespace
