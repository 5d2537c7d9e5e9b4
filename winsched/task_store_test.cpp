/*
 * Checks the task store end to end in scratch folders: the definitions and unit files it writes,
 * the systemctl calls it makes and the errors it raises. A fake systemctl records calls and can be
 * switched offline, and a fake checker knows one right password. Tests register weekly tasks
 * through Register, where an exception fails the test, or through RegisterCode, which turns the
 * exception into a code to compare. The written files are then judged by separate tools (xmllint,
 * Python, systemd-escape, systemd-analyze) and not only by the program's own reader. The last test
 * calls the real PAM check.
 */
#include "winsched/task_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "foundation/date_format.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/user_account.h"
#include "winsched/pam_password_checker.h"
#include "winsched/task_names.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/win_task_scheduler.h"

namespace {

class TaskStoreTest : public ::testing::Test {
 protected:
  // Only the paths are set up here. The store folder does not exist yet; the first registration
  // makes it, which is why a test can check the mode it was given.
  TaskStoreTest()
      : paths{m_root.path() + QStringLiteral("/config/Korvane6/ScheduledTasks"),
              m_root.path() + QStringLiteral("/config/systemd/user"), QStringLiteral("/bin/true")},
        store(paths, checker) {}

  // A weekly task on Monday at 08:30 that runs korvane.
  QString WeeklyXml(TLogonType logon = TLogonType::ltToken) {
    // The text comes from the same model and writer the program uses, and equal arguments must
    // give equal text, since several tests call this again and compare the result with what was
    // stored.
    TWinTask task(std::make_shared<TDefinitionData>());
    task.SetUserData(QStringLiteral("Backup"));
    task.SetLogonType(logon);
    task.NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/korvane"));
    TWinTaskTrigger& t = task.NewTrigger(TWinTaskTriggerType::ttWeekly);
    t.SetStartTime(ToDateTime(QDate(2024, 3, 4), QTime(8, 30)));
    // Bit 0 is Sunday and bit 1 Monday, so 2 selects Monday. The start date, 4 March 2024, is a
    // Monday too, so the first start and the weekday agree.
    t.SetDaysOfWeek(2);
    return task.XmlText();
  }
  void Register(const QString& name, const QString& xml) {
    store.RegisterTask(QStringLiteral("\\"), name, xml, TLogonType::ltToken, QString(), QString());
  }
  // Returns 0 when the store accepts the task and otherwise the code it threw. An exception of
  // another type is not caught and fails the test.
  HRESULT RegisterCode(const QString& name, const QString& xml, TLogonType logon,
                       const QString& user, const QString& password) {
    try {
      store.RegisterTask(QStringLiteral("\\"), name, xml, logon, user, password);
      return 0;
    } catch (const EOleSysError& e) {
      return e.ErrorCode();
    }
  }

  // The order of these members matters: they are built from top to bottom, paths needs the scratch
  // folder, and store needs both paths and checker. They go in reverse, so the store is gone
  // before the folder and the checker it refers to.
  TScratchDir m_root;
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStorePaths paths;
  TTaskStore store;
};

TEST_F(TaskStoreTest, DefinitionIsValidXmlInAPrivateFolder) {
  Register(QStringLiteral("Backup-Daily"), WeeklyXml());
  const QString file = paths.store + QStringLiteral("/Backup-Daily.xml");
  struct stat st {};
  ASSERT_EQ(stat(paths.store.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(file.toUtf8().constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(RunTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}).ok());
  // The lookups name the scheduler's namespace, so they find nothing if the root element fails to
  // declare it. Counting Monday elements shows that the day mask became exactly one such element.
  const TToolResult py = RunPython(QStringLiteral(R"(
import sys, xml.etree.ElementTree as ET
ns = {'t': 'http://schemas.microsoft.com/windows/2004/02/mit/task'}
root = ET.parse(sys.argv[1]).getroot()
print(root.find('t:Actions/t:Exec/t:Command', ns).text)
print(root.find('t:Triggers/t:CalendarTrigger/t:StartBoundary', ns).text)
print(len(root.findall('t:Triggers/t:CalendarTrigger/t:ScheduleByWeek/t:DaysOfWeek/t:Monday', ns)))
print(root.find('t:Data', ns).text)
)"),
                                   {file});
  ASSERT_TRUE(py.ok()) << py.err.constData();
  // The last entry is empty because the output ends with a newline, and splitting leaves an empty
  // piece after it.
  EXPECT_EQ(QString::fromUtf8(py.out).split(u'\n'),
            QStringList({"/usr/bin/korvane", "2024-03-04T08:30:00", "1", "Backup", ""}));
  // The reload must come first: the service manager has to read the new timer file before it can
  // enable it. The dash in the name appears as \x2d because systemd's escaping uses a plain dash
  // for a slash.
  EXPECT_EQ(systemctl.Calls(),
            QStringList({"--user daemon-reload",
                         "--user enable --now korvane-task@Backup\\x2dDaily.timer"}));
  EXPECT_TRUE(QFile::exists(paths.units + QStringLiteral("/korvane-task@.service")));
  // Written as it was given.
  EXPECT_EQ(store.TaskXml(QStringLiteral("\\"), QStringLiteral("backup-daily")), WeeklyXml());
}

TEST_F(TaskStoreTest, NamesAreChecked) {
  // Covers the empty name, the two folder entries "." and "..", both slashes, the other characters
  // Windows forbids in file names, and the control characters newline and 0x7f.
  const char* refused[] = {"",    ".",   "..",  "a/b", "a\\b", "a:b",  "a*b",
                           "a?b", "a<b", "a>b", "a|b", "a\"b", "a\nb", "a\x7f"};
  for (const char* name : refused)
    EXPECT_EQ(RegisterCode(QString::fromUtf8(name), WeeklyXml(), TLogonType::ltToken, {}, {}),
              kHrInvalidArg)
        << name;
  EXPECT_EQ(RegisterCode(QString(201, u'a'), WeeklyXml(), TLogonType::ltToken, {}, {}),
            kHrInvalidArg);
  // The two sides of the limit on the name itself: 200 letters pass and 201 do not. The next name
  // has only 40 letters and is still refused, so the escaped length is limited as well.
  EXPECT_EQ(RegisterCode(QString(200, u'a'), WeeklyXml(), TLogonType::ltToken, {}, {}), 0);
  // Each non-ASCII letter takes eight characters of the unit name.
  EXPECT_EQ(RegisterCode(QString(40, QChar(0x65E5)), WeeklyXml(), TLogonType::ltToken, {}, {}),
            kHrInvalidArg);
  // Only the 200-letter name was accepted, so one file shows that the refused names left nothing
  // behind.
  EXPECT_TRUE(QDir(paths.store).entryList(QDir::Files).size() == 1);
}

TEST_F(TaskStoreTest, UnitNamesTurnBack) {
  for (const char* raw : {"Backup Daily", "100% done", "$HOME and $(x)", "Sicherung für Müller",
                          "日本", ".hidden-x", "a\\x20b"}) {
    const QString name = QString::fromUtf8(raw);
    // Names the store would refuse are skipped. The last one holds a backslash, which
    // NamesAreChecked expects to be refused.
    if (!IsValidTaskName(name)) continue;
    const QString unit = TaskTimerUnit(name);
    // Cuts the 13 characters of "korvane-task@" from the front and the 6 of ".timer" from the end,
    // leaving the escaped name alone.
    const QString instance = unit.mid(13).chopped(6);
    const TToolResult escaped = RunTool(QStringLiteral("systemd-escape"), {name});
    EXPECT_EQ(QString::fromUtf8(escaped.out).trimmed(), instance) << raw;
    const TToolResult back =
        RunTool(QStringLiteral("systemd-escape"), {QStringLiteral("--unescape"), instance});
    // Only the tool's final newline is removed here, not all outer white space, so a blank lost
    // from the name would show up as a difference.
    EXPECT_EQ(QString::fromUtf8(back.out).chopped(1), name) << raw;
  }
}

TEST_F(TaskStoreTest, LinksAreNotFollowed) {
  TScratchDir elsewhere;
  const QString target = elsewhere.path() + QStringLiteral("/victim.xml");
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The target is a complete, readable definition. If the link were followed, the task would be
  // listed, so its absence from TaskNames comes from the link and not from bad content.
  f.write(WeeklyXml().toUtf8());
  f.close();
  Register(QStringLiteral("Real"), WeeklyXml());
  ASSERT_EQ(symlink(target.toUtf8().constData(),
                    (paths.store + QStringLiteral("/Planted.xml")).toUtf8().constData()),
            0);
  EXPECT_EQ(store.TaskNames(QStringLiteral("\\")), QStringList({"Real"}));
  // A link in place of the state file is neither read nor written through.
  ASSERT_EQ(symlink(target.toUtf8().constData(),
                    (paths.store + QStringLiteral("/Real.state")).toUtf8().constData()),
            0);
  EXPECT_EQ(store.State(QStringLiteral("Real")).lastResult, 0);
  // Writing must put a real file where the link was: the next read returns 3, while the link's
  // target, read afterwards, still holds its old text.
  store.WriteState(QStringLiteral("Real"), {45000, 3, 0});
  EXPECT_EQ(store.State(QStringLiteral("Real")).lastResult, 3);
  QFile check(target);
  ASSERT_TRUE(check.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(check.readAll()), WeeklyXml());

  // A store folder that is a link is refused.
  TScratchDir other;
  const QString linked = other.path() + QStringLiteral("/store");
  ASSERT_EQ(symlink(elsewhere.path().toUtf8().constData(), linked.toUtf8().constData()), 0);
  TTaskStore linkedStore(
      {linked, other.path() + QStringLiteral("/units"), QStringLiteral("/bin/true")}, checker);
  // Here the folder itself is the link, so checking single files would not be enough; opening the
  // store has to fail.
  EXPECT_THROW(linkedStore.Connect(), EOleSysError);
}

TEST_F(TaskStoreTest, CorruptDefinitionIsLeftAlone) {
  Register(QStringLiteral("Good"), WeeklyXml());
  QDir().mkpath(paths.store);
  QFile bad(paths.store + QStringLiteral("/Bad.xml"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  // The text stops inside two open elements, so the parser reaches the end of input before the
  // root is closed.
  bad.write("<Task><Triggers>");
  bad.close();
  TWinTaskScheduler scheduler(store);
  // One unreadable file must not stop the others from loading: Init succeeds and the list holds
  // only the good task. The bytes are compared afterwards to show that loading did not repair or
  // remove the bad file.
  ASSERT_EQ(scheduler.Init(), 0);
  ASSERT_EQ(scheduler.TaskFolder()->TaskCount(), 1);
  EXPECT_EQ(scheduler.TaskFolder()->Tasks(0).TaskName(), QStringLiteral("Good"));
  ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
  EXPECT_EQ(bad.readAll(), QByteArray("<Task><Triggers>"));
}

TEST_F(TaskStoreTest, OperationsCallTheServiceManager) {
  Register(QStringLiteral("Nightly Copy"), WeeklyXml());
  systemctl.ClearCalls();
  const QString timer = QStringLiteral("korvane-task@Nightly\\x20Copy.timer");
  const QString service = QStringLiteral("korvane-task@Nightly\\x20Copy.service");
  // The lower-case name must reach the unit of the stored name, "Nightly Copy", because unit names
  // distinguish case.
  store.RunTask(QStringLiteral("\\"), QStringLiteral("nightly copy"));
  store.StopTask(QStringLiteral("\\"), QStringLiteral("Nightly Copy"));
  store.SetEnabled(QStringLiteral("\\"), QStringLiteral("Nightly Copy"), false);
  EXPECT_EQ(store.Runtime(QStringLiteral("\\"), QStringLiteral("Nightly Copy")).state, 1);
  store.SetEnabled(QStringLiteral("\\"), QStringLiteral("Nightly Copy"), true);
  store.DeleteTask(QStringLiteral("\\"), QStringLiteral("Nightly Copy"));
  // Run and stop act on the service, enabling and disabling on the timer. With --no-block,
  // systemctl returns without waiting for the started job. Deletion disables the timer before the
  // reload, while the manager still knows the unit. Switching a task on or off needs no reload.
  EXPECT_EQ(systemctl.Calls(),
            QStringList({"--user start --no-block " + service, "--user stop " + service,
                         "--user disable --now " + timer, "--user enable --now " + timer,
                         "--user disable --now " + timer, "--user daemon-reload"}));
  EXPECT_TRUE(store.TaskNames(QStringLiteral("\\")).isEmpty());
  EXPECT_FALSE(QFile::exists(paths.units + u'/' + timer));
  // Still six calls, so listing the tasks after the deletion added none.
  EXPECT_TRUE(systemctl.Calls().size() == 6);
}

TEST_F(TaskStoreTest, OfflineServiceManager) {
  systemctl.SetOffline(true);
  EXPECT_FALSE(store.ServiceRunning());
  std::unique_ptr<TWinTaskScheduler> scheduler;
  EXPECT_EQ(InitWinTaskScheduler(store, scheduler), kHrServiceNotRunning);
  EXPECT_EQ(RegisterCode(QStringLiteral("T"), WeeklyXml(), TLogonType::ltToken, {}, {}),
            kHrServiceNotRunning);
  EXPECT_EQ(TaskSchedulerErrorText(kHrServiceNotRunning),
            QStringLiteral("Error on connecting to the systemd user manager:\r\nThe systemd "
                           "user manager is not running."));
  systemctl.SetOffline(false);
  // The same store object recovers once the manager is back, so a failed connection is not
  // remembered.
  EXPECT_TRUE(store.ServiceRunning());
  EXPECT_EQ(InitWinTaskScheduler(store, scheduler), 0);
}

// A registration that the service manager refuses leaves the definition and the
// timer as they were: a changed task keeps its old ones, a new task leaves nothing.
TEST_F(TaskStoreTest, RefusedRegistrationChangesNothing) {
  Register(QStringLiteral("Kept"), WeeklyXml());
  const auto read = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QString xmlFile = paths.store + QStringLiteral("/Kept.xml");
  const QString timerFile = paths.units + QStringLiteral("/korvane-task@Kept.timer");
  const QByteArray xml = read(xmlFile), timer = read(timerFile);
  // The helper returns empty bytes for a file it cannot open. Without this check, a missing timer
  // would compare equal to itself later and prove nothing.
  ASSERT_FALSE(timer.isEmpty());
  TWinTask changed(std::make_shared<TDefinitionData>());
  changed.SetXmlText(WeeklyXml());
  // 64 is bit 6, Saturday, in place of Monday, so a registration that got through would change the
  // stored definition.
  changed.Triggers(0).SetDaysOfWeek(64);
  systemctl.SetOffline(true);
  EXPECT_EQ(RegisterCode(QStringLiteral("Kept"), changed.XmlText(), TLogonType::ltToken, {}, {}),
            kHrServiceNotRunning);
  EXPECT_EQ(RegisterCode(QStringLiteral("New"), WeeklyXml(), TLogonType::ltToken, {}, {}),
            kHrServiceNotRunning);
  EXPECT_EQ(read(xmlFile), xml);
  EXPECT_EQ(read(timerFile), timer);
  EXPECT_FALSE(QFile::exists(paths.store + QStringLiteral("/New.xml")));
  EXPECT_FALSE(QFile::exists(paths.units + QStringLiteral("/korvane-task@New.timer")));
  // Nor does a refused deletion remove anything.
  EXPECT_THROW(store.DeleteTask(QStringLiteral("\\"), QStringLiteral("Kept")), EOleSysError);
  EXPECT_EQ(read(xmlFile), xml);
  EXPECT_EQ(read(timerFile), timer);
}

TEST_F(TaskStoreTest, AccountsAndPasswords) {
  // The low 16 bits of an HRESULT made from a Windows error hold that error's number; 1326 is the
  // logon failure.
  EXPECT_EQ(RegisterCode(QStringLiteral("P"), WeeklyXml(TLogonType::ltPassword),
                         TLogonType::ltPassword, EffectiveUserName(), QStringLiteral("wrong")) &
                0xFFFF,
            1326);
  EXPECT_EQ(RegisterCode(QStringLiteral("P"), WeeklyXml(TLogonType::ltPassword),
                         TLogonType::ltPassword, QStringLiteral("someone-else"), checker.right),
            kHrAccessDenied);
  EXPECT_EQ(RegisterCode(QStringLiteral("P"), WeeklyXml(TLogonType::ltPassword),
                         TLogonType::ltPassword, EffectiveUserName(), checker.right),
            0);
  // Three registrations but two questions: the one for another account is refused before its
  // password is checked, although that password was the right one.
  EXPECT_EQ(checker.asked, 2);
  // No file of the store or the units holds the password.
  for (const QString& folder : {paths.store, paths.units}) {
    // Hidden files and subfolders are searched too, so a temporary file or a link folder beside
    // the units would also be noticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      EXPECT_FALSE(file.readAll().contains(checker.right.toUtf8()))
          << file.fileName().toStdString();
    }
  }
}

// The unit files as the user's service manager reads them: every kind of trigger,
// a store folder whose name holds a blank and "%", and a name with a blank.
TEST(TaskStoreUnits, UnitFilesPassVerify) {
  TScratchDir root;
  const QString config = root.path() + QStringLiteral("/config");
  const QString runtime = root.path() + QStringLiteral("/run");
  QDir().mkpath(runtime);
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStore store({root.path() + QStringLiteral("/a b%c/store"),
                    config + QStringLiteral("/systemd/user"), QStringLiteral("/bin/true")},
                   checker);
  TWinTask task(std::make_shared<TDefinitionData>());
  task.NewAction(TWinTaskActionType::taExec).SetPath(QStringLiteral("/usr/bin/korvane"));
  task.Settings().SetRunIfMissed(true);
  using T = TWinTaskTriggerType;
  for (T type :
       {T::ttTime, T::ttDaily, T::ttWeekly, T::ttMonthly, T::ttMonthlyDow, T::ttLogon, T::ttBoot}) {
    // Each trigger gets the same values, whatever its kind, so the unit writer also has to cope
    // with fields that do not belong to the kind at hand.
    TWinTaskTrigger& t = task.NewTrigger(type);
    t.SetDaysInterval(2);
    // Monday and Saturday here; the masks below select day 1 and, by bit 31, the last day of the
    // month, then January and March.
    t.SetDaysOfWeek(2 | 64);
    t.SetDaysOfMonth(static_cast<int>(1u | (1u << 31)));
    t.SetMonthsOfYear(1 | 4);
    t.SetWeeksOfMonth(1);
    t.SetRunOnLastWeekOfMonth(true);
    t.SetRandomDelay(300);
    t.SetDelay(30);
  }
  // Trigger 1 is the daily one, second in the list above: it repeats every hour for four hours.
  task.Triggers(1).SetInterval(3600);
  task.Triggers(1).SetDuration(4 * 3600);
  store.RegisterTask(QStringLiteral("\\"), QStringLiteral("Nightly Copy 100%"), task.XmlText(),
                     TLogonType::ltToken, {}, {});
  // systemd-analyze looks for user units under XDG_CONFIG_HOME, so this must name the same folder
  // tree the store wrote to, or the template service would not be found.
  TScopedEnv configEnv("XDG_CONFIG_HOME", config.toUtf8());
  TScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime.toUtf8());
  const QString units = config + QStringLiteral("/systemd/user/");
  const QString timer = TaskTimerUnit(QStringLiteral("Nightly Copy 100%"));
  for (const QString& unit : {timer, TaskServiceUnit(QStringLiteral("Nightly Copy 100%"))}) {
    const TToolResult r =
        RunTool(QStringLiteral("systemd-analyze"),
                {QStringLiteral("--user"), QStringLiteral("verify"), units + unit});
    // Without a reachable bus the tool cannot judge the files, so the test is skipped and not
    // counted as failed.
    if (r.err.contains("Failed to") && r.err.contains("bus"))
      GTEST_SKIP() << "systemd-analyze cannot run here: " << r.err.constData();
    EXPECT_TRUE(r.ok()) << unit.toStdString() << r.err.constData();
    // A zero exit status can come with warnings, so the output must be empty as well.
    EXPECT_EQ(r.out + r.err, QByteArray()) << unit.toStdString();
  }
  QFile timerFile(units + timer);
  ASSERT_TRUE(timerFile.open(QIODevice::ReadOnly));
  const QByteArray text = timerFile.readAll();
  EXPECT_TRUE(text.contains("OnCalendar=2")) << text.constData();
  // The delay of 30 set above must appear as a start relative to the manager's own start, and
  // Persistent=true below answers SetRunIfMissed, since it makes systemd catch up on missed
  // calendar times.
  EXPECT_TRUE(text.contains("OnStartupSec=30\n")) << text.constData();
  EXPECT_TRUE(text.contains("Persistent=true")) << text.constData();
}

}  // namespace

namespace {

// The system's check refuses a password that is not the account's (nobody here
// knows the real one, so only the refusal can be shown).
TEST(PamPasswordChecker, RefusesAWrongPassword) {
  TPamPasswordChecker checker;
  EXPECT_FALSE(
      checker.CheckPassword(EffectiveUserName(), QStringLiteral("not-the-password-\u00e4")));
  // An account that does not exist is answered with false, like a wrong password, and not with an
  // exception.
  EXPECT_FALSE(checker.CheckPassword(QStringLiteral("no-such-user-kv"), QString()));
}

}  // namespace
