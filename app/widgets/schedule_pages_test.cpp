// The main window's two schedule pages driven as a user would: a slot made on the page of
// automatic schedules is what the settings file holds after a restart, and runs in
// korvane's automatic start at its time (on a clock of the test's); a scheduled task
// made on the page of scheduled tasks is in the store and has its timer, is listed with
// its details and the picture of its last run's result, runs through the service
// manager, and is deleted with its timer.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolTip>
#include <QTreeWidget>

#include "app/command_line.h"
#include "app/list_row_rules.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/auto_schedules_page.h"
#include "app/widgets/sched_tasks_page.h"
#include "app/widgets/testing/window_context.h"
#include "foundation/date_format.h"
#include "foundation/system_error.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/file_choice.h"
#include "winsched/task_names.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/widgets/testing/modal_steps.h"

namespace {

template <class W>
W* Find(QWidget& w, const char* name) {
  W* child = w.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

class SchedulePagesTest : public ::testing::Test, protected TTestWindowContext {
 protected:
  SchedulePagesTest() {
    QDir().mkpath(Tasks());
    QFile(Tasks() + QStringLiteral("a.buj")).open(QIODevice::WriteOnly);
    SetDefaultSettings(state.ProgramSettings, Tasks());
    state.TaskFolder = Tasks();
    state.SettingsFolder = m_root.path() + u'/';
    settings.DefTaskDir = Tasks();
    settings.LoadFromIni(m_root.path() + QStringLiteral("/Korvane.ini"));
    settings.CurrentTask = Tasks() + QStringLiteral("a.buj");
    SetFileChooserForTests([this](const TFileChoice&) { return chosen; });
  }
  ~SchedulePagesTest() override { SetFileChooserForTests({}); }
  QString Tasks() const { return m_root.path() + QStringLiteral("/tasks/"); }

  // A store of scheduled tasks below root with its scheduler, the service manager's
  // stand-in recording what is asked of it.
  struct TSchedulerSetUp {
    explicit TSchedulerSetUp(const QString& root)
        : paths{root + QStringLiteral("/store"), root + QStringLiteral("/units"),
                QStringLiteral("/bin/true")},
          store(paths, checker),
          scheduler(store) {}
    TSystemCtlStandIn systemctl;
    TFakePasswordChecker checker;
    TTaskStorePaths paths;
    TTaskStore store;
    TWinTaskScheduler scheduler;
  };

  // Shows page on the scheduler of setUp, and makes the task "Backup-a" of a.buj on it
  // with the wizard's defaults.
  void ShowWithFirstTask(TSchedTasksPage& page, TSchedulerSetUp& setUp) {
    ASSERT_EQ(setUp.scheduler.Init(), 0);
    page.SetSchedulerForTests(&setUp.scheduler);
    page.show();
    chosen = {Tasks() + QStringLiteral("a.buj")};
    TModalSteps modal({TModalSteps::Press(QStringLiteral("OK")), TModalSteps::FinishWizard()});
    Find<QPushButton>(page, "btnCreateSched")->click();
  }

  TScratchDir m_root;
  TMessageRoutes routes{[](const QString&) {}};
  TPageServices services{context, routes, [](const std::function<void()>& job) { job(); },
                         [](const QString&) {}, [this] { settings.SaveToIni(); }};
  QStringList chosen;
};

void Choose(QWidget& w, const char* name, int index) {
  auto* combo = Find<QComboBox>(w, name);
  combo->setCurrentIndex(index);
  Q_EMIT combo->activated(index);
}

TEST_F(SchedulePagesTest, SlotMadeOnThePageIsWhatTheSettingsFileHolds) {
  // 2026-03-27 is a Friday; 14:37 has come, so 14:37 is next tomorrow.
  const TDateTime now = ToDateTime(QDate(2026, 3, 27), QTime(14, 37, 20));
  TAutoSchedulesPage page(services, nullptr, [now] { return now; });
  page.show();
  page.ShowAutoBackups(-1);
  auto* list = Find<QTreeWidget>(page, "lvSchedules");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("No automatic backups configured"));
  chosen = {Tasks() + QStringLiteral("a.buj")};
  Find<QAbstractButton>(page, "sbAuto3")->click();
  Find<QPushButton>(page, "bbLoadAutoTask")->click();
  EXPECT_EQ(Find<QLineEdit>(page, "AutoTaskName")->text(), QStringLiteral("a"));
  Choose(page, "cbAutoStart", static_cast<int>(TAutoStart::asDailyAt));
  EXPECT_EQ(Find<QTimeEdit>(page, "dtpAutoTime")->time(), QTime(14, 37));
  EXPECT_TRUE(settings.WaitActive);
  // Declining the question keeps the kind.
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("No"))});
    Choose(page, "cbAutoStart", static_cast<int>(TAutoStart::asNone));
  }
  EXPECT_EQ(Find<QComboBox>(page, "cbAutoStart")->currentIndex(),
            static_cast<int>(TAutoStart::asDailyAt));
  EXPECT_EQ(list->topLevelItemCount(), 2);

  TProgramState other;
  SetDefaultSettings(other.ProgramSettings, Tasks());
  TGlobalSettings again(other);
  again.DefTaskDir = Tasks();
  again.LoadFromIni(settings.IniName);
  ASSERT_GE(again.AutoTasks.size(), 3u);
  const TAutoTask& slot = again.AutoTasks[2];
  EXPECT_EQ(slot.TaskPath, Tasks() + QStringLiteral("a.buj"));
  EXPECT_EQ(slot.BuProcess, TAutoStart::asDailyAt);
  EXPECT_EQ(slot.WeekDay, 127u);
  EXPECT_EQ(DateOf(slot.NextTime), QDate(2026, 3, 28));
  EXPECT_EQ(TimeOf(slot.NextTime), QTime(14, 37));
  EXPECT_EQ(slot.AutoEnd, TInteraction::iaDelay);
}

QByteArray ReadFile(const QString& file) {
  QFile f(file);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A line that each backup run writes into its log once.
constexpr char kRunLine[] = "Elapsed time: ";

// The text of a settings file (UTF-16 with its byte-order mark).
QString IniText(const QString& file) {
  const QByteArray bytes = ReadFile(file).mid(2);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

// korvane -auto with the settings file of the page, on a clock that starts at the
// moment start and runs on. It ends by a termination signal once it waits in the
// background and done() holds (or ten minutes passed); its exit code.
int AutomaticStart(const QString& iniName, const QString& start, const std::function<bool()>& done,
                   QByteArray& err) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  QProcess korvane;
  korvane.setProcessEnvironment(env);
  korvane.start(QStringLiteral(KORVANE_CLOCKED_EXE),
                {start, QStringLiteral("-auto"), QStringLiteral("-verbose"),
                 QStringLiteral("-ini:") + iniName});
  if (!korvane.waitForStarted()) return -1;
  bool waiting = false;
  for (int round = 0; round < 6000 && korvane.state() == QProcess::Running && !(waiting && done());
       ++round) {
    korvane.waitForReadyRead(100);
    err += korvane.readAllStandardError();
    waiting = err.contains("Korvane stays active to perform scheduled backups.");
  }
  ::kill(static_cast<pid_t>(korvane.processId()), SIGTERM);
  korvane.waitForFinished(300000);
  err += korvane.readAllStandardError();
  return korvane.exitStatus() == QProcess::NormalExit ? korvane.exitCode() : -1;
}

// A slot "daily at 09:00" made on the page: korvane started in the background shortly
// before that moment runs it when the schedule timer finds the minute come; started
// after days on which the computer was off, it catches up on the missed run once, and
// a later start on the same day runs nothing.
TEST_F(SchedulePagesTest, SlotMadeOnThePageRunsInTheAutomaticStart) {
  const QString root = m_root.path() + u'/';
  QDir().mkpath(root + QStringLiteral("src"));
  {
    QFile source(root + QStringLiteral("src/a.txt"));
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    source.write("a");
    QFile task(Tasks() + QStringLiteral("a.buj"));
    ASSERT_TRUE(task.open(QIODevice::WriteOnly));
    task.write(
        QStringLiteral("[Global]\nLogFile=3\nLogName=%1a.log\nDirCount=1\nDestination=%1dest\n"
                       "DestMode=2\nCompress=0\n[Dir000]\nEnabled=1\nBackupMode=1\nSource=%1src\n")
            .arg(root)
            .toUtf8());
  }
  // The shortest start delay: the runs below are found by the schedule timer and by the
  // check at the start, neither of which needs the delay's length.
  state.ProgramSettings.StartSettings.StartupDelay = 1;
  // 2027-03-25 is a Thursday: at 10:00 the slot at 09:00 is next due on Friday.
  const TDateTime now = ToDateTime(QDate(2027, 3, 25), QTime(10, 0));
  TAutoSchedulesPage page(services, nullptr, [now] { return now; });
  page.show();
  page.ShowAutoBackups(-1);
  chosen = {Tasks() + QStringLiteral("a.buj")};
  Find<QPushButton>(page, "bbLoadAutoTask")->click();
  Choose(page, "cbAutoStart", static_cast<int>(TAutoStart::asDailyAt));
  Find<QTimeEdit>(page, "dtpAutoTime")->setTime(QTime(9, 0));
  ASSERT_TRUE(Find<QCheckBox>(page, "cbRunIfMissed")->isChecked());
  ASSERT_EQ(settings.AutoTasks[0].NextTime, ToDateTime(QDate(2027, 3, 26), QTime(9, 0)));

  const QString log = root + QStringLiteral("a.log");
  auto runs = [&log] { return ReadFile(log).count(kRunLine); };
  QByteArray err;
  // Friday, five seconds before the slot's time: the check at the start finds nothing due
  // yet, and the schedule timer's next round finds the minute come. The run moves the next
  // start to Saturday.
  auto next = [&](const char* day) {
    return IniText(settings.IniName).contains(QLatin1String(day));
  };
  EXPECT_EQ(AutomaticStart(
                settings.IniName, QStringLiteral("2027-03-26T08:59:55"),
                [&] { return runs() >= 1 && next("; 2027-03-27"); }, err),
            0)
      << err.constData();
  EXPECT_EQ(runs(), 1) << ReadFile(log).constData() << err.constData();
  EXPECT_EQ(ReadFile(root + QStringLiteral("dest/a.txt")), "a");
  EXPECT_TRUE(next("; 2027-03-27")) << IniText(settings.IniName).toStdString();

  // Monday 10:00, the computer off since Friday: one run at the start.
  err.clear();
  EXPECT_EQ(AutomaticStart(
                settings.IniName, QStringLiteral("2027-03-29T10:00:00"), [] { return true; }, err),
            0)
      << err.constData();
  EXPECT_EQ(runs(), 2) << ReadFile(log).constData() << err.constData();
  EXPECT_TRUE(next("; 2027-03-30")) << IniText(settings.IniName).toStdString();
  err.clear();
  EXPECT_EQ(AutomaticStart(
                settings.IniName, QStringLiteral("2027-03-29T10:05:00"), [] { return true; }, err),
            0)
      << err.constData();
  EXPECT_EQ(runs(), 2) << ReadFile(log).constData() << err.constData();
}

TEST_F(SchedulePagesTest, ScheduledTaskMadeOnThePage) {
  TSchedulerSetUp setUp(m_root.path());
  TTaskStore& store = setUp.store;
  const TTaskStorePaths& paths = setUp.paths;
  TSchedTasksPage page(services);
  ASSERT_NO_FATAL_FAILURE(ShowWithFirstTask(page, setUp));
  EXPECT_EQ(store.TaskNames(QStringLiteral("\\")), QStringList{QStringLiteral("Backup-a")});
  EXPECT_TRUE(QFile::exists(paths.units + u'/' + TaskTimerUnit(QStringLiteral("Backup-a"))));
  auto* list = Find<QTreeWidget>(page, "lvTasks");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(1), QStringLiteral("Not yet run"));
  EXPECT_EQ(Find<QLineEdit>(page, "edBuTask")->text(), QStringLiteral("a.buj"));
  // The task's details end where the backup task above them ends.
  const int right = Find<QLineEdit>(page, "edBuTask")->geometry().right();
  for (const char* detail : {"edCreated", "edUserAccount", "edStatus"})
    EXPECT_EQ(Find<QLineEdit>(page, detail)->geometry().right(), right) << detail;
  EXPECT_EQ(Find<QLabel>(page, "laTrigger")->text(), QStringLiteral("Backup-a: 1 schedule"));
  EXPECT_TRUE(Find<QPushButton>(page, "btnExpSched")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(page, "btnNextTrigger")->isEnabled());
  EXPECT_EQ(page.GetSchedIndex(Tasks() + QStringLiteral("a.buj")), 0);

  // The result of the last run: its picture at the right end of the name, and over that
  // picture alone the system's message of a failure.
  const QRect cell = list->visualItemRect(list->topLevelItem(0));
  const QRect name(cell.left(), cell.top(), list->columnWidth(0), cell.height());
  const QRect picture = StatusPictureRect(name, std::min(16, name.height()));
  auto shot = [&](const QRect& r) { return list->viewport()->grab(r).toImage(); };
  const QImage succeeded = shot(picture),
               text = shot(QRect(name.left(), name.top(), 20, name.height()));
  auto hint = [&](const QPoint& at) {
    QToolTip::hideText();  // the hint fades: wait until it has gone
    for (int i = 0; i < 250 && QToolTip::isVisible(); ++i) QTest::qWait(20);
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(hint(picture.center()), QString());
  store.WriteState(QStringLiteral("Backup-a"),
                   {ToDateTime(QDate(2027, 1, 4), QTime(8, 0)), static_cast<int>(0x80070002u), 0});
  page.RefreshTaskList(0, 0);
  EXPECT_NE(shot(picture), succeeded);
  EXPECT_EQ(shot(QRect(name.left(), name.top(), 20, name.height())), text);
  EXPECT_EQ(hint(picture.center()), WrapHint(SystemErrorMessage(2)));
  EXPECT_FALSE(hint(picture.center()).isEmpty());
  EXPECT_EQ(hint(QPoint(name.left() + 10, name.center().y())), QString());

  TSystemCtlStandIn& systemctl = setUp.systemctl;
  systemctl.ClearCalls();
  Find<QPushButton>(page, "btbRunWinSched")->click();
  EXPECT_EQ(systemctl.Calls(), QStringList{QStringLiteral("--user start --no-block ") +
                                           TaskServiceUnit(QStringLiteral("Backup-a"))});
  {
    TModalSteps modal({TModalSteps::Press(QStringLiteral("Yes"))});
    Find<QPushButton>(page, "btnDelSched")->click();
  }
  EXPECT_TRUE(store.TaskNames(QStringLiteral("\\")).isEmpty());
  EXPECT_FALSE(QFile::exists(paths.units + u'/' + TaskTimerUnit(QStringLiteral("Backup-a"))));
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_FALSE(Find<QPushButton>(page, "btnExpSched")->isEnabled());
}

// "New backup as scheduled task" by keys alone, through the real file dialog: the task
// file typed there and taken with Return, the proposed name taken with Return, and the
// wizard that follows walked to its end, makes the scheduled task of that file.
TEST_F(SchedulePagesTest, NewBackupAsScheduledTaskByKeysThroughTheFileDialog) {
  TSchedulerSetUp setUp(m_root.path());
  TSchedTasksPage page(services);
  ASSERT_NO_FATAL_FAILURE(ShowWithFirstTask(page, setUp));
  QFile(Tasks() + QStringLiteral("b.buj")).open(QIODevice::WriteOnly);
  SetFileChooserForTests({});
  QApplication::setActiveWindow(&page);
  const auto typeAndReturn = [](const QString& text) {
    return [text](QWidget& w) {
      QApplication::setActiveWindow(&w);
      if (!text.isEmpty()) {
        auto* name = w.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr) << w.windowTitle().toStdString();
        name->setFocus();
        QTest::keyClicks(name, text);
      }
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
  };
  TModalSteps modal({typeAndReturn(QStringLiteral("b.buj")), typeAndReturn(QString()),
                     TModalSteps::FinishWizard()});
  QTest::keyClick(&page, Qt::Key_N, Qt::AltModifier);
  for (int i = 0; i < 200 && setUp.store.TaskNames(QStringLiteral("\\")).size() < 2; ++i)
    QTest::qWait(50);
  ASSERT_EQ(modal.seen.size(), 3) << modal.seen.join(u'\n').toStdString();
  EXPECT_TRUE(modal.seen[2].contains(QStringLiteral("Scheduled Task Wizard")))
      << modal.seen.join(u'\n').toStdString();
  EXPECT_EQ(setUp.store.TaskNames(QStringLiteral("\\")),
            (QStringList{QStringLiteral("Backup-a"), QStringLiteral("Backup-b")}));
  EXPECT_EQ(Find<QLineEdit>(page, "edBuTask")->text(), QStringLiteral("b.buj"));
}

// The export writes the task's XML in the encoding chosen in its save dialog, as an
// independent converter reads it; an export in "Unicode" is imported again as a task.
TEST_F(SchedulePagesTest, ExportWritesTheChosenEncodingAndImportReadsItBack) {
  TSchedulerSetUp setUp(m_root.path());
  TTaskStore& store = setUp.store;
  TSchedTasksPage page(services);
  ASSERT_NO_FATAL_FAILURE(ShowWithFirstTask(page, setUp));
  const QString xml = store.TaskXml(QStringLiteral("\\"), QStringLiteral("Backup-a"));
  ASSERT_TRUE(xml.contains(QStringLiteral("a.buj")));
  const struct {
    const char* bom;
    const char* iconvName;
  } encodings[] = {{"\xFF\xFE", "UTF-16"}, {"\xEF\xBB\xBF", "UTF-8"}, {"", "UTF-8"}, {"", "ASCII"}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(encodings[i].iconvName);
    const QString file = m_root.path() + QStringLiteral("/export%1.xml").arg(i);
    SetFileChooserForTests([&](const TFileChoice& c) {
      EXPECT_EQ(c.encodings, QStringList({"Unicode", "UTF-8", "ANSI", "ASCII"}));
      if (c.encoding) *c.encoding = i;
      return QStringList{file};
    });
    Find<QPushButton>(page, "btnExpSched")->click();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The marks of the Unicode forms; the others begin with the XML declaration.
    EXPECT_TRUE(bytes.startsWith(*encodings[i].bom ? encodings[i].bom : "<?xml"));
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"), QString::fromLatin1(encodings[i].iconvName),
                 QStringLiteral("-t"), QStringLiteral("UTF-8"), file});
    ASSERT_TRUE(iconv.waitForFinished());
    EXPECT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().constData();
    QString read = QString::fromUtf8(iconv.readAllStandardOutput());
    if (read.startsWith(QChar(0xFEFF))) read.remove(0, 1);
    EXPECT_EQ(read, xml);
  }
  chosen = {m_root.path() + QStringLiteral("/export0.xml")};
  SetFileChooserForTests([this](const TFileChoice&) { return chosen; });
  TModalSteps modal({TModalSteps::Press(QStringLiteral("OK")), TModalSteps::FinishWizard()});
  Find<QPushButton>(page, "btnImpSched")->click();
  EXPECT_EQ(store.TaskNames(QStringLiteral("\\")).size(), 2) << modal.seen.join('\n').toStdString();
}

}  // namespace
