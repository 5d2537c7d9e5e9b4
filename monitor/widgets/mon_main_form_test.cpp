/*
 * Drives a real TMonMainForm through its child widgets, found by object name, and checks what
 * reaches the monitor, the disk and the started program. The fixture puts the files a test writes
 * into a temporary folder and sets a shell script in korvane's place, so a start shows up as a
 * file with the arguments. Time is moved by hand: a FireTimer call counts as one second of the
 * interval, while changes on disk and the child process need WaitFor, which keeps the event loop
 * running.
 */
#include "monitor/widgets/mon_main_form.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/desktop_shortcut.h"
#include "monitor/monitor_services.h"
#include "monitor/monitor_settings_store.h"
#include "monitor/widgets/clk_progress.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

// Keeps the messages in lists instead of showing them, so a test can also assert that a whole run
// reported no error.
class TRecordingMessages final : public IMonitorMessages {
 public:
  void ShowError(const QString& text) override { errors.append(text); }
  void Log(const QString& text) override { log.append(text); }
  QStringList errors, log;
};

// Replaces a file that exists already, as WriteOnly truncates it. A short write counts as failure;
// the folder must be there beforehand.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Returns as soon as the condition holds, or after 60 seconds at the latest. Events must be
// processed meanwhile, as the window learns of changes through them; a plain sleep would wait in
// vain.
template <typename Done>
bool WaitFor(Done done) {
  QDeadlineTimer deadline(60000);
  while (!done() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // Asked once more, so a condition that came true in the last pass counts even when the deadline
  // has gone by.
  return done();
}

class MonMainFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QDir().mkpath(m_watched));
    ASSERT_TRUE(WriteFile(m_task, "[Global]\n"));
    m_context.KvPath = m_dir.filePath(QStringLiteral("korvane"));
    // The script writes one argument per line, so an argument with spaces stays whole. arg() fills
    // in %1 alone; the %s is left for printf.
    ASSERT_TRUE(WriteFile(
        m_context.KvPath,
        QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n")
            .arg(m_record)
            .toUtf8()));
    QFile::setPermissions(m_context.KvPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_context.IniName = m_dir.filePath(QStringLiteral("KvMon.ini"));
    m_context.DefaultJobDir = m_dir.path() + QLatin1Char('/');
    m_context.ProgramFile = QStringLiteral("/usr/lib/korvane/kvmon");
    m_context.AutostartDir = m_dir.filePath(QStringLiteral("autostart"));
  }

  // Must stay the first member: the paths below are initialised from it, in the order of
  // declaration.
  QTemporaryDir m_dir;
  QString m_watched = m_dir.filePath(QStringLiteral("My Documents"));
  QString m_task = m_dir.filePath(QStringLiteral("docs.buj"));
  QString m_record = m_dir.filePath(QStringLiteral("args.txt"));
  TMonMainFormContext m_context;
  TChildKvStarter m_starter;
  TRecordingMessages m_messages;
};

// Follows one folder through its life: added, checked, changed, backed up, lost, found again, and
// saved on closing.
TEST_F(MonMainFormTest, AChangeInAnAddedFolderStartsKorvaneWhenTheIntervalRunsOut) {
  {
    TMonMainForm form(m_context, m_starter, m_messages);
    ASSERT_TRUE(ActivateWindow(form));
    ASSERT_TRUE(form.AddDirectory(m_watched));
    auto* rows = Child<QListWidget>(form, "lbDirs");
    ASSERT_EQ(rows->count(), 1);
    EXPECT_EQ(rows->item(0)->text(), QStringLiteral("01: ") + m_watched);
    // The task goes in before the check mark, because a row without a task refuses to be checked.
    Child<THistoryCombo>(form, "cbTask")->setCurrentText(m_task);
    rows->item(0)->setCheckState(Qt::Checked);
    EXPECT_TRUE(form.MonitorForTests().Rows()[0]->Enabled);
    Child<QSpinBox>(form, "seInterval")->setValue(5);
    Child<QPushButton>(form, "btStart")->click();
    ASSERT_TRUE(form.MonitorForTests().Monitoring());
    EXPECT_FALSE(Child<QPushButton>(form, "btStart")->isEnabled());

    ASSERT_TRUE(WriteFile(m_watched + QStringLiteral("/report.odt"), "x"));
    // The change has to be known before the seconds are counted, or the interval could run out
    // with nothing to back up.
    ASSERT_TRUE(WaitFor([&] { return !form.MonitorForTests().ChangedFiles().isEmpty(); }));
    ASSERT_TRUE(FireTimer(form));
    // One second of five is gone: 4 remain, and the clock stands at 1/5, which is 20 percent.
    EXPECT_EQ(Child<QLabel>(form, "laCountdown")->text(), QStringLiteral("4s"));
    EXPECT_EQ(Child<TClkProgress>(form, "ClkProgress")->StateForTests().Position(), 20);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(FireTimer(form));
    EXPECT_FALSE(QFile::exists(m_record));  // not before the interval ran out
    // The fifth tick ends the interval and starts the script.
    ASSERT_TRUE(FireTimer(form));
    // Waits for content and not for the file, since the shell creates the file empty before printf
    // fills it.
    ASSERT_TRUE(WaitFor([&] { return QFile(m_record).size() > 0; }));
    QFile record(m_record);
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(record.readAll()).trimmed().split(QLatin1Char('\n'));
    // Just the first two arguments are compared: the task file, then the mark that kvmon made the
    // start.
    EXPECT_EQ(args.mid(0, 2), QStringList({m_task, QStringLiteral("-startapp:kvmon")}));

    // The folder goes away: its row says so; it comes back: watched again.
    ASSERT_TRUE(QDir(m_watched).removeRecursively());
    // The watch ends through an event, but the row's text is checked after the next tick.
    ASSERT_TRUE(WaitFor([&] { return !form.MonitorForTests().Rows()[0]->IsRunning(); }));
    ASSERT_TRUE(FireTimer(form));
    EXPECT_TRUE(rows->item(0)->text().endsWith(QStringLiteral(" (not found)")));
    ASSERT_TRUE(QDir().mkpath(m_watched));
    // A single tick finds the folder again, takes the suffix off the row and restarts its watch.
    ASSERT_TRUE(FireTimer(form));
    EXPECT_EQ(rows->item(0)->text(), QStringLiteral("01: ") + m_watched);
    EXPECT_TRUE(form.MonitorForTests().Rows()[0]->IsRunning());
    form.close();
    EXPECT_FALSE(form.MonitorForTests().Monitoring());
  }
  // Closing wrote the folder with its task and the interval.
  TMonTasks rows;
  QString error;
  // A second store reads the file anew, so the values compared come from the disk and not from the
  // window's memory.
  const TMonitorSettings back =
      TMonitorSettingsStore(m_context.IniName, QString()).Load(rows, error);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->Dir, m_watched);
  EXPECT_EQ(rows[0]->BuTask, m_task);
  EXPECT_TRUE(rows[0]->Enabled);
  EXPECT_EQ(back.Interval, 5u);
  EXPECT_TRUE(m_messages.errors.isEmpty())
      << m_messages.errors.join(QLatin1Char('|')).toStdString();
}

// Covers two check marks with a consequence: the row's, refused without a task, and the logon box,
// which creates and deletes a desktop entry.
TEST_F(MonMainFormTest, ARowWithoutItsTaskCannotBeCheckedAndTheLogonEntryFollowsItsBox) {
  TMonMainForm form(m_context, m_starter, m_messages);
  ASSERT_TRUE(ActivateWindow(form));
  ASSERT_TRUE(form.AddDirectory(m_watched));
  auto* rows = Child<QListWidget>(form, "lbDirs");
  // Puts the row into a known state first: setting a check state the item already has sends no
  // change signal, and the refusal below would not be tried.
  rows->item(0)->setCheckState(Qt::Unchecked);
  {
    // Has to exist before the row is checked, because the message box opens and is closed within
    // setCheckState.
    const TAnswerWhen answer("ShowMsgDialog", [](QWidget& box) { box.close(); });
    rows->item(0)->setCheckState(Qt::Checked);  // no task yet
    EXPECT_TRUE(answer.answered);
  }
  // The refusal must show in both places, the list's check mark and the monitor's row.
  EXPECT_EQ(rows->item(0)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(form.MonitorForTests().Rows()[0]->Enabled);
  auto* logon = Child<QCheckBox>(form, "cbLogon");
  logon->setChecked(true);
  const QString entry = m_context.AutostartDir + QStringLiteral("/KvMon.desktop");
  QString target, args, description, workDir;
  ASSERT_TRUE(ReadShortcut(entry, target, args, description, workDir));
  EXPECT_EQ(target, m_context.ProgramFile);
  // At logon the program thus starts hidden and monitors at once.
  EXPECT_EQ(args, QStringLiteral("-hide -force"));
  logon->setChecked(false);
  EXPECT_FALSE(QFile::exists(entry));
  EXPECT_EQ(ClashingAccelerators(form), QStringList());
  EXPECT_EQ(UnreachableControls(form), QStringList());
}

// Guards the link between a list row and its monitor row when the order changes.
TEST_F(MonMainFormTest, AMovedRowTakesItsSettingsAlongAndTheRowsAreNumberedAnew) {
  const QString other = m_dir.filePath(QStringLiteral("Mail"));
  ASSERT_TRUE(QDir().mkpath(other));
  TMonMainForm form(m_context, m_starter, m_messages);
  ASSERT_TRUE(ActivateWindow(form));
  ASSERT_TRUE(form.AddDirectory(m_watched));
  Child<THistoryCombo>(form, "cbTask")->setCurrentText(m_task);
  ASSERT_TRUE(form.AddDirectory(other));
  // Acts on the row added last, which became the current one: it goes from index 1 to 0 and pushes
  // the first folder down.
  form.MoveRow(-1);
  auto* rows = Child<QListWidget>(form, "lbDirs");
  ASSERT_EQ(rows->count(), 2);
  EXPECT_EQ(rows->item(0)->text(), QStringLiteral("01: ") + other);
  EXPECT_EQ(rows->item(1)->text(), QStringLiteral("02: ") + m_watched);
  EXPECT_EQ(rows->currentRow(), 0);
  // The selection moved along with the row, so the editor shows the task of the second folder,
  // which has none.
  EXPECT_EQ(Child<THistoryCombo>(form, "cbTask")->currentText(), QString());
  EXPECT_EQ(form.MonitorForTests().Rows()[1]->BuTask, m_task);
  form.ShowSettings(1);
  EXPECT_EQ(Child<THistoryCombo>(form, "cbTask")->currentText(), m_task);
}

// The log's path comes from the task file and the printer settings from Korvane.ini, which lies
// beside KvMon.ini in the temporary folder.
TEST_F(MonMainFormTest, TheTaskLogOpensUnderKvMonsTitleWithKorvanesPrinterSettings) {
  const QString log = m_dir.filePath(QStringLiteral("docs.log"));
  ASSERT_TRUE(WriteFile(log, "Korvane - run\n"));
  // Overwrites the bare task from SetUp with one that names its log.
  ASSERT_TRUE(WriteFile(m_task, ("[Global]\nLogName=" + log + "\n").toUtf8()));
  ASSERT_TRUE(WriteFile(m_dir.filePath(QStringLiteral("Korvane.ini")),
                        "[Printer]\r\nFontName=DejaVu Sans Mono\r\nFontSize=8\r\nTopMargin=90\r\n"
                        "Orientation=1\r\n"));
  TMonMainForm form(m_context, m_starter, m_messages);
  ASSERT_TRUE(ActivateWindow(form));
  ASSERT_TRUE(form.AddDirectory(m_watched));
  Child<THistoryCombo>(form, "cbTask")->setCurrentText(m_task);
  Child<QPushButton>(form, "btShowLog")->click();
  TShowTextDialog* viewer = TextViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->windowTitle().startsWith(QStringLiteral("File change monitor for Korvane")))
      << viewer->windowTitle().toStdString();
  const TPrinterSettings& printer = viewer->PrinterSettings();
  EXPECT_EQ(printer.FontName, QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(printer.FontSize, 8);
  EXPECT_EQ(printer.Margins.top(), 90);
  EXPECT_EQ(printer.Margins.left(), 200);  // a key not given keeps its default
  EXPECT_EQ(printer.Orientation, TPrinterOrientation::poLandscape);
  FreeTextViewer();
}

}  // namespace
