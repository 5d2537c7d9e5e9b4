#include "app/program_start.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalSocket>
#include <cmath>

#include "app/global_settings.h"
#include "app/instance_channel.h"
#include "app/instance_lock.h"
#include "app/main_window_start.h"
#include "app/system_actions.h"
#include "editor/editor_entry.h"
#include "editor/editor_run_host.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/stream_output.h"
#include "runkit/task_log.h"
#include "task/run_ui.h"

namespace {

TEST(ProgramStartTest, SettingsFolderAndNamedSettingsFile) {
  TIniLoc loc = TIniLoc::ilCommand;
  EXPECT_EQ(ResolveSettingsFolder("/h/.config/Korvane6/", "/opt/kv/", false, "", loc),
            "/h/.config/Korvane6/");
  EXPECT_EQ(loc, TIniLoc::ilNormal);
  EXPECT_EQ(ResolveSettingsFolder("/h/.config/Korvane6/", "/opt/kv/", false, "/srv/kv", loc),
            "/srv/kv/");
  EXPECT_EQ(loc, TIniLoc::ilRegistry);
  EXPECT_EQ(ResolveSettingsFolder("/h/.config/Korvane6/", "/media/usb/kv/", true, "/srv/kv", loc),
            "/media/usb/kv/");
  EXPECT_EQ(ResolveSettingsFolder("", "/opt/kv/", false, "", loc), "/opt/kv/");

  struct Case {
    const char* given;
    const char* result;
  } const cases[] = {
      {"x", "/set/x.ini"},
      {"x.cfg", "/set/x.cfg"},
      {"/etc/kv/", "/etc/kv/Korvane.ini"},
      {"/etc/kv/my", "/etc/kv/my.ini"},
      {"/etc/kv/my.INI", "/etc/kv/my.INI"},
      {"sub/my", "/work/sub/my.ini"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveNamedIniFile(c.given, "/set/", "/work"), c.result) << c.given;
}

class KorvaneRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KORVANE_EVENT_LOG"})
      saved[name] = qgetenv(name);
    qputenv("HOME", dir.bytes());
    qputenv("XDG_CONFIG_HOME", dir.bytes() + "/config");
    qputenv("XDG_RUNTIME_DIR", dir.bytes() + "/run");
    qputenv("KORVANE_EVENT_LOG", dir.bytes() + "/events.log");
    QDir().mkpath(dir.path() + "/run");
    QFile(dir.path() + "/run")
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    for (auto it = saved.begin(); it != saved.end(); ++it) {
      if (it->second.isNull())
        qunsetenv(it->first.c_str());
      else
        qputenv(it->first.c_str(), it->second);
    }
  }
  int Run(const QStringList& args, QString* output = nullptr) {
    int code = -1;
    const QByteArray bytes =
        PrintedBy([&args](std::FILE* out) { return RunKorvane(args, out); }, &code);
    if (output) *output = QString::fromUtf8(bytes);
    return code;
  }
  QString Read(const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  TScratchDir dir;
  std::map<std::string, QByteArray> saved;
};

TEST_F(KorvaneRunTest, MissingTaskFileExitsWithTaskNotFound) {
  EXPECT_EQ(Run({"-force", "missing.buj", "-quiet"}), 1);
  const QString settings = dir.path() + "/config/Korvane6/";
  const QString log = Read(settings + "Korvane.log");
  EXPECT_TRUE(
      log.contains(" - File not found: " + dir.path() + "/Documents/Korvane/missing.buj\r\n"))
      << log.toStdString();
  EXPECT_EQ(Read(settings + "KvErrors.log").count("\r\n"), 4);
  EXPECT_TRUE(Read(dir.path() + "/events.log").contains("C000000E"))
      << Read(dir.path() + "/events.log").toStdString();
}

// The log host a desktop gives: its messages reach the user instead of standard error.
class TShownLogHost final : public TQuietTaskLogHost {
 public:
  TShownLogHost(const QString& folder, bool portable, QStringList& shown)
      : TQuietTaskLogHost(folder, portable), m_shown(shown) {}
  void ShowError(const QString& text, int) override { m_shown << text; }

 private:
  QStringList& m_shown;
};

TEST_F(KorvaneRunTest, ADesktopRunShowsTheMessagesOfItsLogThroughTheWindowsHost) {
  TQuietRunUi runUi;
  QStringList shown;
  QString folder;
  TStartInterfaces interfaces;
  interfaces.runUi = &runUi;
  interfaces.logHost = [&](const QString& logFolder,
                           bool portable) -> std::unique_ptr<ITaskLogHost> {
    folder = logFolder;
    return std::make_unique<TShownLogHost>(logFolder, portable, shown);
  };
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunKorvane({"-force", "missing.buj"}, out, interfaces), 1);
  std::fclose(out);
  EXPECT_EQ(folder, dir.path() + "/config/Korvane6/");
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0], "File\n\"" + dir.path() + "/Documents/Korvane/missing.buj\"\nnot found!");
}

TEST_F(KorvaneRunTest, HelpAndMissingOptionFile) {
  QString text;
  EXPECT_EQ(Run({"--help"}, &text), 0);
  EXPECT_TRUE(text.contains("-force"));
  EXPECT_TRUE(text.contains("-erractions:mask"));
  EXPECT_EQ(Run({"-?"}, &text), 0);
  EXPECT_TRUE(text.startsWith("Usage: korvane"));
  EXPECT_EQ(Run({"@" + dir.path() + "/none.txt"}), 1);
}

TEST_F(KorvaneRunTest, ShowLogPrintsTheLog) {
  const QString logs = dir.path() + "/logs/";
  QDir().mkpath(logs);
  QFile f(logs + "Daily.log");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("\xEF\xBB\xBFline one\r\nline two\r\n");
  f.close();
  QString text;
  EXPECT_EQ(Run({"-showlog", "Daily", "-logdir:" + logs}, &text), 0);
  EXPECT_EQ(text, "line one\nline two\n");
}

// The editor window of -edit: what it was shown.
class TSeenWindow final : public IEditorWindow {
 public:
  void ShowModal(TEditorSession& session) override {
    Caption = session.TaskCaption().Label;
    Page = session.ShowPageIndex;
    Sources = static_cast<int>(session.Draft().Dirs.size());
  }
  QString Caption;
  int Page = -1;
  int Sources = -1;
};

TEST_F(KorvaneRunTest, EditShowsTheTaskInTheEditorWindowAndWithoutOneChangesNothing) {
  const QString task = dir.path() + "/daily.buj";
  QFile f(task);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Global]\nDestination=/backup\nDirCount=1\n[Dir000]\nEnabled=1\nSource=/src/a\n");
  f.close();
  const QString before = Read(task);
  TSeenWindow window;
  TStartInterfaces interfaces;
  interfaces.editorWindow = &window;
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunKorvane({"-edit", task}, out, interfaces), 0);
  std::fclose(out);
  EXPECT_EQ(window.Caption, "Backup task: daily");
  EXPECT_EQ(window.Page, 0);
  EXPECT_EQ(window.Sources, 1);

  EXPECT_EQ(Run({"-edit", task}), 1);
  EXPECT_EQ(Read(task), before);
}

// The editor window of -edit whose run the user asked to shut down afterwards.
class TShutDownAfterRunWindow final : public IEditorWindow {
 public:
  void AttachRuns(IEditorRunHost& runs) override { m_runs = &runs; }
  void ShowModal(TEditorSession&) override {
    if (m_runs) m_runs->PerformAction(TBuResult::brShutdown);
  }

 private:
  IEditorRunHost* m_runs = nullptr;
};

// A run from the editor alone that ends with a shut-down goes the way of every start's
// end of the session: the backup due at log-off runs first, then the computer powers off.
TEST_F(KorvaneRunTest, EditAloneRunsTheLogOffBackupBeforeItShutsDown) {
  const QString power = dir.path() + "/power.log";
  const TScopedEnv dryRun("KORVANE_POWER_DRYRUN", QFile::encodeName(power));
  QDir().mkpath(dir.path() + "/src");
  QFile source(dir.path() + "/src/one.txt");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("one");
  source.close();
  const QString task = dir.path() + "/daily.buj";
  QFile f(task);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("[Global]\nDestination=" + dir.path() +
           "/dst\nDestMode=2\nCompress=0\nDirCount=1\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=" +
           dir.path() + "/src\n")
              .toUtf8());
  f.close();
  {
    // The settings file holds a slot that backs the task up at log-off.
    TProgramState state;
    SetDefaultSettings(state.ProgramSettings, dir.path() + "/Documents/Korvane/");
    TGlobalSettings settings(state);
    const QString folder = dir.path() + "/config/Korvane6/";
    QDir().mkpath(folder);
    settings.LoadFromIni(folder + "Korvane.ini");
    TAutoTask& slot = settings.AutoTasks[0];
    slot = TAutoTask(task, settings.Clock);
    slot.BuProcess = TAutoStart::asLogoff;
    slot.NextTime = std::floor(settings.Clock());  // due from midnight on
    slot.WeekDay = 127;
    settings.SaveToIni();
  }
  TShutDownAfterRunWindow window;
  TStartInterfaces interfaces;
  interfaces.editorWindow = &window;
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunKorvane({"-edit", task}, out, interfaces), 0);
  std::fclose(out);
  QStringList copied;
  for (QDirIterator it(dir.path() + "/dst", {"one.txt"}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    copied << it.next();
  EXPECT_EQ(copied.size(), 1) << copied.join(' ').toStdString();
  EXPECT_TRUE(Read(power).contains("PowerOff")) << Read(power).toStdString();
}

// The main window of a start on a desktop: what it was given, and whether a later
// start could reach it while it was shown.
class TSeenMainWindow final : public IMainWindowStart {
 public:
  // "Control Panel" to the start dialog: the window shows with the task.
  int AskHandOver(const QString&, const QString&) override { return 7; }
  int Run(TMainWindowContext& context) override {
    FirstStart = context.firstStart;
    Task = context.taskParam;
    QLocalSocket probe;
    probe.connectToServer(HandOverSocketPath(TInstanceLock().Folder()));
    Listening = probe.waitForConnected(5000);
    return 0;
  }
  bool FirstStart = false;
  bool Listening = false;
  QString Task;
};

// A start without a batch kind opens the main window as the first instance, listening
// for later starts; before it shows, the old logs go when the preference says "at
// program start", the progress window gets the options of the command line, and the
// long-lived windows the settings file in use.
TEST_F(KorvaneRunTest, TheMainWindowStartListensDeletesOldLogsAndPassesTheProgressOptions) {
  const QString settingsFolder = dir.path() + "/config/Korvane6/";
  TSeenMainWindow window;
  std::optional<bool> onTop = false;
  bool behind = true;
  bool soundOn = false;
  TStartInterfaces interfaces;
  interfaces.mainWindow = &window;
  interfaces.applyProgressOptions = [&](std::optional<bool> top, bool back, bool sound) {
    onTop = top;
    behind = back;
    soundOn = sound;
  };
  QString settingsFile;
  int instance = -1;
  interfaces.useSettingsFile = [&](const QString& iniName, int kvInstance) {
    settingsFile = iniName;
    instance = kvInstance;
  };
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunKorvane({}, out, interfaces), 0);
  EXPECT_EQ(settingsFile, settingsFolder + "Korvane.ini");
  EXPECT_EQ(instance, 0);
  EXPECT_TRUE(window.FirstStart);
  EXPECT_TRUE(window.Listening);
  EXPECT_EQ(onTop, std::nullopt);
  EXPECT_FALSE(behind);
  EXPECT_TRUE(soundOn);

  for (const int automatic : {1, 2}) {
    SCOPED_TRACE(automatic);
    {
      TProgramState other;
      TGlobalSettings settings(other);
      SetDefaultSettings(other.ProgramSettings, dir.path() + "/");
      settings.LoadFromIni(settingsFolder + "Korvane.ini");
      other.ProgramSettings.LogSettings.LogDelSettings = {1, 3, automatic, 0};  // 3 days
      settings.SaveToIni();
    }
    for (const char* name : {"old.log", "fresh.log"}) {
      QFile f(settingsFolder + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("Korvane - run\n");
      f.flush();  // before the time is set, which closing would otherwise renew
      if (QByteArray(name) == "old.log")
        f.setFileTime(QDateTime::currentDateTime().addDays(-10), QFileDevice::FileModificationTime);
    }
    EXPECT_EQ(RunKorvane({"-status:behind", "-nosound", dir.path() + "/t.buj"}, out, interfaces),
              0);
    EXPECT_FALSE(window.FirstStart);
    EXPECT_EQ(window.Task, dir.path() + "/t.buj");
    EXPECT_EQ(onTop, std::optional<bool>(false));
    EXPECT_TRUE(behind);
    EXPECT_FALSE(soundOn);
    EXPECT_EQ(QFile::exists(settingsFolder + "old.log"), automatic != 2);
    EXPECT_TRUE(QFile::exists(settingsFolder + "fresh.log"));
  }
  std::fclose(out);
}

// The main window of a window start: the question it was asked and how it was shown.
class TAskedMainWindow final : public IMainWindowStart {
 public:
  explicit TAskedMainWindow(int answer) : m_answer(answer) {}
  int AskHandOver(const QString& task, const QString&) override {
    asked << task;
    return m_answer;
  }
  int Run(TMainWindowContext& context) override {
    shown = true;
    editTask = context.editTask;
    return 0;
  }
  QStringList asked;
  bool shown = false;
  bool editTask = false;

 private:
  int m_answer;
};

// The runs that the system was told of, as its icon's balloon would name them.
class TRunStartsSeen final : public TQuietSystemActions {
 public:
  void ShowRunStart(const QString& kind, const QString& tasks) override {
    starts << kind + u':' + tasks;
  }
  QStringList starts;
};

// A window start given a backup task asks the start dialog before the window shows:
// "Start backup" runs the task without the window (its icon saying so), "Cancel" ends,
// "Edit" has the window open the editor first, "Control Panel" only shows it. A tool
// task is not asked about.
TEST_F(KorvaneRunTest, AWindowStartWithABackupTaskAsksTheStartDialogFirst) {
  const QString task = dir.path() + "/daily.buj";
  QDir().mkpath(dir.path() + "/src");
  QFile source(dir.path() + "/src/a.txt");
  ASSERT_TRUE(source.open(QIODevice::WriteOnly));
  source.write("alpha\n");
  source.close();
  QFile f(task);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("[Global]\nDestination=" + dir.path() +
           "/dest\nDestMode=2\nCompress=0\nDirCount=1\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=" +
           dir.path() + "/src\n")
              .toUtf8());
  f.close();
  const struct {
    const char* file;
    int answer;
    bool asked, backedUp, shown, editTask;
  } cases[] = {
      {"daily.buj", 2, true, false, false, false}, {"daily.buj", 7, true, false, true, false},
      {"daily.buj", 6, true, false, true, true},   {"daily.buj", 1, true, true, false, false},
      {"check.vfj", 1, false, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    QDir(dir.path() + "/dest").removeRecursively();
    TAskedMainWindow window(c.answer);
    TRunStartsSeen system;
    TStartInterfaces interfaces;
    interfaces.mainWindow = &window;
    interfaces.system = &system;
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunKorvane({dir.path() + "/" + c.file}, out, interfaces), 0);
    std::fclose(out);
    EXPECT_EQ(window.asked, c.asked ? QStringList{task} : QStringList());
    EXPECT_EQ(QFile::exists(dir.path() + "/dest/a.txt"), c.backedUp)
        << QDir(dir.path() + "/dest").entryList().join(' ').toStdString();
    EXPECT_EQ(window.shown, c.shown);
    EXPECT_EQ(window.editTask, c.editTask);
    EXPECT_EQ(system.starts, c.backedUp ? QStringList{"Backup task:" + task} : QStringList());
  }
}

}  // namespace
