#include "planer/widgets/haupt_form.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <optional>

#include "foundation/desktop_shortcut.h"
#include "foundation/testing/german_texts.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "winsched/task_store.h"
#include "winsched/testing/fake_password_checker.h"
#include "winsched/testing/systemctl_stand_in.h"
#include "winsched/widgets/testing/modal_steps.h"
#include "winsched/win_task_scheduler.h"

namespace {

class TRecordingStarter final : public IProgramStarter {
 public:
  std::uint32_t StartAndWait(const QString& program, const QStringList& args, bool) override {
    starts.append(program + QLatin1Char('|') + args.join(QLatin1Char('|')));
    return 0;
  }
  QStringList starts;
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The sections of an INI file as Python's configparser reads them (after iconv for a
// file in UTF-16), one "section.key=value" per line, sorted.
QString IniAsPython(const QString& path, bool utf16) {
  QByteArray text;
  if (utf16) {
    const TToolResult utf8 =
        RunTool(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("UTF-16"),
                                          QStringLiteral("-t"), QStringLiteral("UTF-8"), path});
    EXPECT_TRUE(utf8.ok()) << utf8.err.constData();
    text = utf8.out;
  } else {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    text = file.readAll();
  }
  const TPythonResult py = RunPython(
      QStringLiteral(
          "import configparser,sys\n"
          "c=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
          "c.read_string(sys.stdin.read().lstrip('\\ufeff'))\n"
          "print('\\n'.join(sorted(s+'.'+k+'='+v for s in c.sections() if s.startswith('Sched') "
          "for k,v in c[s].items())))\n"),
      {}, text);
  EXPECT_TRUE(py.ok()) << py.err.constData();
  return QString::fromUtf8(py.out.trimmed());
}

// The rows of the schedule list and the text of one of its cells, as the user sees them.
int Rows(THauptForm& form) { return Child<QTreeView>(form, "lvSchedules")->model()->rowCount(); }
QString Cell(THauptForm& form, int row, int column) {
  const QAbstractItemModel* model = Child<QTreeView>(form, "lvSchedules")->model();
  return model->index(row, column).data().toString();
}

// Presses Remove and answers its question with Yes.
void RemoveAnswered(THauptForm& form) {
  const TAnswerWhen answer("ShowMsgDialog", [](QWidget& box) {
    for (QPushButton* b : box.findChildren<QPushButton*>())
      if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Yes"))
        return b->click();
    box.close();
  });
  Child<QPushButton>(form, "btRemove")->click();
  EXPECT_TRUE(answer.answered);
}

class HauptFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(WriteFile(m_task, "[Global]\n"));
    m_context.Setup.KvPath = m_dir.filePath(QStringLiteral("bin/korvane"));
    m_context.Setup.IniName = m_dir.filePath(QStringLiteral("KvPlaner.ini"));
    m_context.Setup.DefOptions = {QStringLiteral("-hide"), QStringLiteral("-logmode:1")};
    m_context.DefaultJobDir = m_dir.path() + QLatin1Char('/');
    m_context.ProgramFile = QStringLiteral(KVPLANER_EXE);
    m_context.DesktopDir = m_dir.filePath(QStringLiteral("Desktop"));
  }
  // Fills the editor as a user does.
  static void Edit(THauptForm& form, const QString& name, const QString& task, int cycles,
                   int steps, int weekday, int mode) {
    Child<QPushButton>(form, "btNew")->click();
    auto* nameField = Child<QLineEdit>(form, "edName");
    EXPECT_EQ(form.focusWidget(), nameField);
    QTest::keyClicks(nameField, name);
    Child<QLineEdit>(form, "edTask")->setText(task);
    Child<QSpinBox>(form, "seCycles")->setValue(cycles);
    Child<QSpinBox>(form, "seSteps")->setValue(steps);
    auto* day = Child<QComboBox>(form, "cbWeekday");
    if (day->isEnabled()) {
      day->setCurrentIndex(weekday);
      Q_EMIT day->activated(weekday);
    }
    Child<QComboBox>(form, "cbMode")->setCurrentIndex(mode);
  }

  QTemporaryDir m_dir;
  QString m_task = m_dir.filePath(QStringLiteral("My Docs.buj"));
  THauptFormContext m_context;
  TRecordingStarter m_starter;
};

TEST_F(HauptFormTest, AScheduleMadeInTheEditorEqualsOneWrittenByHandAndRunsItsStep) {
  {
    THauptForm form(m_context, m_starter);
    ASSERT_TRUE(ActivateWindow(form));
    Edit(form, QStringLiteral("Docs weekly"), m_task, 3, 7, 5, 0);
    Child<QPushButton>(form, "btAdd")->click();
    Edit(form, QStringLiteral("Ten days"), m_task, 2, 10, 0, 1);
    EXPECT_FALSE(Child<QComboBox>(form, "cbWeekday")->isEnabled());
    Child<QPushButton>(form, "btAdd")->click();
    ASSERT_EQ(Rows(form), 2);
    // A second schedule of the same name (without regard to case) is refused.
    Edit(form, QStringLiteral("ten DAYS"), m_task, 2, 10, 0, 1);
    {
      const TAnswerWhen answer("ShowMsgDialog", [](QWidget& box) { box.close(); });
      Child<QPushButton>(form, "btAdd")->click();
      EXPECT_TRUE(answer.answered);
    }
    EXPECT_EQ(Rows(form), 2);
    // Selecting a row loads it; "Edit backup task" starts korvane for its task.
    form.SelectRow(0);
    EXPECT_EQ(Child<QComboBox>(form, "cbWeekday")->currentIndex(), 5);
    Child<QPushButton>(form, "btEditTask")->click();
    EXPECT_EQ(m_starter.starts, QStringList{m_context.Setup.KvPath + QLatin1Char('|') + m_task +
                                            QStringLiteral("|-startapp:kvplaner|-edit")});
    form.close();
  }
  const QString byHand = m_dir.filePath(QStringLiteral("by-hand.ini"));
  ASSERT_TRUE(WriteFile(
      byHand, QStringLiteral("[Config]\nCount=2\n"
                             "[Sched00]\nName=Docs weekly\nTask=%1\nCycles=3\nSteps=7\n"
                             "FirstDay=5\nDifferential=1\nNextCycle=0\nLastFull=0\nLastDay=0\n"
                             "Silent=0\n"
                             "[Sched01]\nName=Ten days\nTask=%1\nCycles=2\nSteps=10\n"
                             "FirstDay=0\nDifferential=0\nNextCycle=0\nLastFull=0\nLastDay=0\n"
                             "Silent=0\n")
                  .arg(m_task)
                  .toUtf8()));
  EXPECT_EQ(IniAsPython(m_context.Setup.IniName, true), IniAsPython(byHand, false));

  // "kvplaner NAME" as a scheduled start runs the schedule's first step: a stand-in
  // korvane beside a copy of kvplaner records its arguments.
  const QString bin = m_dir.filePath(QStringLiteral("bin"));
  ASSERT_TRUE(QDir().mkpath(bin));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KVPLANER_EXE), bin + QStringLiteral("/kvplaner")));
  const QString record = m_dir.filePath(QStringLiteral("args.txt"));
  ASSERT_TRUE(WriteFile(
      m_context.Setup.KvPath,
      QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
          .arg(record)
          .toUtf8()));
  QFile::setPermissions(m_context.Setup.KvPath,
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcess planer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DISPLAY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  planer.setProcessEnvironment(env);
  planer.start(bin + QStringLiteral("/kvplaner"),
               {QStringLiteral("Ten days"), QStringLiteral("-ini:") + m_context.Setup.IniName});
  ASSERT_TRUE(planer.waitForFinished(120000));
  EXPECT_EQ(planer.exitCode(), 0) << planer.readAllStandardError().constData();
  QFile recorded(record);
  for (int i = 0; i < 600 && !recorded.exists(); ++i)
    QTest::qWait(50);  // the child is not waited for
  ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
  const QStringList args = QString::fromUtf8(recorded.readAll()).trimmed().split(QLatin1Char('\n'));
  ASSERT_GE(args.size(), 5);
  EXPECT_EQ(args.mid(0, 5),
            QStringList({m_task, QStringLiteral("-startapp:kvplaner"), QStringLiteral("-mode:full"),
                         QStringLiteral("-backupdir:Bu01F"), QStringLiteral("-force")}));
}

TEST_F(HauptFormTest, RemoveKeepsTheRowAndTheDesktopShortcutKeepsItsNameOneArgument) {
  THauptForm form(m_context, m_starter);
  ASSERT_TRUE(ActivateWindow(form));
  for (const char* name : {"a", "My $(touch x) plan", "c"}) {
    Edit(form, QString::fromUtf8(name), m_task, 2, 5, 0, 0);
    Child<QPushButton>(form, "btAdd")->click();
  }
  ASSERT_EQ(Rows(form), 3);
  // The shortcut of the selected schedule through the shortcut dialog, confirmed as it is.
  form.SelectRow(1);
  {
    const TAnswerWhen answer("DesktopIconDialog",
                             [](QWidget& d) { Child<QPushButton>(d, "btOk")->click(); });
    Child<QPushButton>(form, "btShortcut")->click();
    EXPECT_TRUE(answer.answered);
  }
  const QString link = m_context.DesktopDir + QStringLiteral("/KvSched-My $(touch x) plan.desktop");
  QString target, args, description, workDir;
  ASSERT_TRUE(ReadShortcut(link, target, args, description, workDir));
  EXPECT_EQ(target, QStringLiteral(KVPLANER_EXE));
  const TToolResult valid = RunTool(QStringLiteral("desktop-file-validate"), {link});
  EXPECT_TRUE(valid.ok() && valid.out.trimmed().isEmpty())
      << valid.out.constData() << valid.err.constData();
  // The Exec line split by the desktop entry rules: the name stays one argument.
  const TPythonResult exec =
      RunPythonFile(QStringLiteral(KV_SOURCE_DIR "/planer/widgets/testing/exec_split.py"), {link});
  ASSERT_TRUE(exec.ok()) << exec.err.constData();
  EXPECT_EQ(QString::fromUtf8(exec.out.trimmed()).split(QLatin1Char('\n')),
            QStringList({QStringLiteral(KVPLANER_EXE), QStringLiteral("My $(touch x) plan"),
                         QStringLiteral("-prompt:delay"), QStringLiteral("-hide"),
                         QStringLiteral("-logmode:1"), QStringLiteral("-interactive")}));
  // Remove the middle row: the row index stays; then the last row: the new last one.
  RemoveAnswered(form);
  EXPECT_EQ(Child<QTreeView>(form, "lvSchedules")->currentIndex().row(), 1);
  EXPECT_EQ(Child<QLineEdit>(form, "edName")->text(), QStringLiteral("c"));
  RemoveAnswered(form);
  ASSERT_EQ(Rows(form), 1);
  EXPECT_EQ(Child<QLineEdit>(form, "edName")->text(), QStringLiteral("a"));
  // The window has the focus back from the last question before Tab walks it: on a busy
  // machine the activation comes a moment after the question closed.
  ASSERT_TRUE(ActivateWindow(form));
  Child<QTreeView>(form, "lvSchedules")->setFocus();
  EXPECT_EQ(UnreachableControls(form), QStringList());
  EXPECT_EQ(ClashingAccelerators(form), QStringList());
}

TEST_F(HauptFormTest, AStoredPlaceBeyondTheOnlyMonitorIsFittedIntoIt) {
  if (QGuiApplication::screens().size() != 1) GTEST_SKIP() << "the desktop has several monitors";
  ASSERT_TRUE(
      WriteFile(m_context.Setup.IniName, "[Config]\r\nTop=5000\r\nLeft=6000\r\nCount=0\r\n"));
  THauptForm form(m_context, m_starter);
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_TRUE(area.contains(QRect(form.pos(), form.size())))
      << form.x() << "," << form.y() << " in " << area.width() << "x" << area.height();
}

// At the window's size the list of schedules shows every column, the type last, without
// scrolling sideways, and every heading whole (the active mark's narrow column has none),
// in English and in German.
TEST_F(HauptFormTest, TheScheduleListShowsEveryColumnAtTheWindowsSize) {
  for (const bool inGerman : {false, true}) {
    std::optional<TGermanTexts> german;
    if (inGerman) {
      ASSERT_TRUE(german.emplace().Built());
    }
    THauptForm form(m_context, m_starter);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();
    auto* list = Child<QTreeView>(form, "lvSchedules");
    const QHeaderView* header = list->header();
    const int last = header->count() - 1;
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0) << inGerman;
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last),
              list->viewport()->width())
        << inGerman;
    const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column <= last; ++column) {
      const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
      EXPECT_EQ(title.isEmpty(), column == 2) << column;
      EXPECT_LE(header->fontMetrics().horizontalAdvance(title) + margins,
                header->sectionSize(column))
          << title.toStdString();
    }
  }
}

// "Create scheduled task" registers a start of kvplaner with the schedule's name and
// the default options, and the schedule shows as active; "Edit scheduled task" opens
// the program's scheduled tasks. A name that cannot be a file name is refused first.
TEST_F(HauptFormTest, ScheduledTaskOfAScheduleStartsKvPlanerWithItsName) {
  TSystemCtlStandIn systemctl;
  TFakePasswordChecker checker;
  TTaskStore store({m_dir.filePath(QStringLiteral("store")),
                    m_dir.filePath(QStringLiteral("units")), QStringLiteral("/bin/true")},
                   checker);
  TWinTaskScheduler scheduler(store);
  ASSERT_EQ(scheduler.Init(), 0);
  m_context.Scheduler = &scheduler;
  THauptForm form(m_context, m_starter);
  ASSERT_TRUE(ActivateWindow(form));
  Edit(form, QStringLiteral("Docs weekly"), m_task, 3, 7, 5, 0);
  Child<QPushButton>(form, "btAdd")->click();
  {
    // The wizard opens at once: the schedule names the task.
    TModalSteps modal({TModalSteps::FinishWizard()});
    Child<QPushButton>(form, "btCreateSched")->click();
    ASSERT_EQ(scheduler.TaskFolder()->TaskCount(), 1) << modal.seen.join('\n').toStdString();
  }
  TWinTask& task = scheduler.TaskFolder()->Tasks(0).Definition();
  ASSERT_EQ(task.IndexOfApp(QStringLiteral("kvplaner")), 0);
  EXPECT_TRUE(task.Actions(0).Arguments().startsWith(QStringLiteral("\"Docs weekly\"")))
      << task.Actions(0).Arguments().toStdString();
  EXPECT_TRUE(task.Actions(0).Arguments().contains(QStringLiteral("-hide")))
      << task.Actions(0).Arguments().toStdString();
  // The list marks the schedule that has a scheduled start as active.
  EXPECT_EQ(Cell(form, 0, 2), QStringLiteral("A"));
  {
    TModalSteps modal;
    Child<QPushButton>(form, "btEditSched")->click();
    EXPECT_FALSE(modal.seen.isEmpty());
  }
  EXPECT_EQ(scheduler.TaskFolder()->TaskCount(), 1);

  Child<QLineEdit>(form, "edName")->setText(QStringLiteral("a:b"));
  {
    const TAnswerWhen answer("ShowMsgDialog", [](QWidget& box) { box.close(); });
    Child<QPushButton>(form, "btCreateSched")->click();
    EXPECT_TRUE(answer.answered);
  }
  EXPECT_EQ(scheduler.TaskFolder()->TaskCount(), 1);
}

}  // namespace
