// Real backup runs through the progress window, driven as a user would: buttons
// pressed and questions answered while the run goes on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <deque>

#include "backup/backup_run.h"
#include "backup/testing/run_fixture.h"
#include "engine/net/ext_ftp.h"
#include "foundation/mem_ini_file.h"
#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "platform/testing/python_runner.h"
#include "runkit/task_log.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/show_text_dialog.h"
#include "ui/widgets/testing/run_script.h"
#include "ui/widgets/window_run_ui.h"

namespace {

class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path();
    for (const char* d : {"settings", "tasks", "logs", "src/sub", "dest"})
      ASSERT_TRUE(QDir().mkpath(m_root + "/" + d));
    for (int i = 0; i < 4; ++i) WriteFile(QStringLiteral("src/f%1.bin").arg(i), 200000 + i);
    WriteFile(QStringLiteral("src/sub/g.bin"), 70000);
    m_state.SettingsFolder = m_root + "/settings/";
    m_state.TaskFolder = m_root + "/tasks/";
    m_state.TempFolder = m_root + "/settings/";
    m_state.DefaultTempFolder = m_state.TempFolder;
    m_state.ProgramLogName = m_root + "/logs/Korvane.log";
    m_state.ProgramSettings.LogSettings.LogMode = 3;
    m_state.ProgramSettings.ViewSettings.AutoWaitTime = 3;
    m_state.ProgramSettings.CopySettings.BufferSize = 0x4000;
    m_host = std::make_unique<TQuietTaskLogHost>(m_root + "/logs/", false);
    TRunServices services;
    services.state = &m_state;
    services.ui = &m_ui;
    services.logHost = m_host.get();
    m_run = std::make_unique<TBackupRun>(services);
  }
  void TearDown() override { m_ui.Window().CloseProgress(); }

  void WriteFile(const QString& name, int size) {
    QFile f(m_root + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray data(size, '\0');
    for (int i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + size) & 0xFF);
    f.write(data);
  }

  // Adds n small files beside the five, so that a press in the middle of the run finds
  // files still to copy however fast copies side by side go; the number of files.
  int AddFilesToCopy(int n) {
    for (int i = 0; i < n; ++i)
      WriteFile(QStringLiteral("src/m%1.bin").arg(i, 3, 10, QLatin1Char('0')), 20000 + i);
    return 5 + n;
  }

  QString WriteTask(const QStringList& extra = {}) {
    QString text = QStringLiteral(
                       "[Global]\r\nLogFile=3\r\nDirCount=1\r\nDestination=%1/dest\r\nLogName=%1/"
                       "logs/task.log\r\n")
                       .arg(m_root);
    for (const QString& line : extra) text += line + "\r\n";
    text +=
        QStringLiteral("[Dir000]\r\nEnabled=1\r\nBackupMode=1\r\nSource=%1/src\r\n").arg(m_root);
    const QString path = m_root + "/tasks/task.buj";
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    return path;
  }

  TBuResult Run(TInteraction mode = TInteraction::iaPrompt, int nr = -1) {
    return m_run->DoBackupJob(nr, mode, TThreadPriority::tpNormal, WriteTask(m_taskLines));
  }

  QString LogText() {
    QFile f(m_root + "/logs/task.log");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }

  // Every file under dest is a whole copy of its source, byte for byte (cmp): no
  // partial file under a final name.
  void ExpectWholeCopies(int expected) {
    int found = 0;
    QDirIterator it(m_root + "/dest", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString copy = it.next();
      const QString name = it.fileName();
      const QString source = m_root + (name == "g.bin" ? "/src/sub/" : "/src/") + name;
      ASSERT_TRUE(QFile::exists(source)) << copy.toStdString();
      ++found;
      EXPECT_EQ(QProcess::execute("/usr/bin/cmp", {"-s", source, copy}), 0) << copy.toStdString();
    }
    if (expected >= 0) {
      EXPECT_EQ(found, expected);
    }
  }

  QStringList DestNames() {
    QStringList names;
    QDirIterator it(m_root + "/dest", QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) names << QFileInfo(it.next()).fileName();
    return names;
  }

  QPushButton* Button(const char* name) {
    return m_ui.Window().findChild<QPushButton*>(QLatin1String(name));
  }
  QString Label(const char* name) {
    const QLabel* label = m_ui.Window().findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
  }

  QTemporaryDir m_dir;
  QString m_root;
  TProgramState m_state;
  std::unique_ptr<TQuietTaskLogHost> m_host;
  TWindowRunUi m_ui{m_state};
  std::unique_ptr<TBackupRun> m_run;
  QStringList m_taskLines;
};

TEST_F(WindowRunTest, CancelDeclinedGoesOnAndConfirmedStopsTheRunWithItsLogLine) {
  TScript script;
  int pressed = 0;
  script.onRound = [&] {
    // First press after the first copy (declined), the second after the second.
    if (m_run->Counters().CopiedFiles > pressed && pressed < 2 && !m_ui.Window().Stopped()) {
      ++pressed;
      Button("Button")->click();
    }
  };
  script.Answer([](QWidget& d) { QTest::keyClick(&d, Qt::Key_Escape); });  // No
  script.Answer([](QWidget& d) { Press(d, QStringLiteral("Yes")); });
  const int files = AddFilesToCopy(100);
  Run(TInteraction::iaQuiet);
  EXPECT_EQ(pressed, 2);
  EXPECT_EQ(m_run->ExitCode(), 5);
  EXPECT_EQ(m_run->RunStatus(), TBuStatus::bsCanceled);
  EXPECT_GE(m_run->Counters().CopiedFiles, 2);
  EXPECT_LT(m_run->Counters().CopiedFiles, files);
  EXPECT_TRUE(LogText().contains("Canceled by user")) << LogText().toStdString();
  ExpectWholeCopies(-1);
}

// An automatic task's cancel question offers to cancel all tasks.
TEST_F(WindowRunTest, CancelAllOfAnAutomaticTaskStopsTheRun) {
  TScript script;
  bool pressed = false;
  script.onRound = [&] {
    if (!pressed && m_run->Counters().CopiedFiles > 0 && !m_ui.Window().Stopped()) {
      pressed = true;
      Button("Button")->click();
    }
  };
  script.Answer([](QWidget& d) { Press(d, QStringLiteral("Cancel all")); });
  const int files = AddFilesToCopy(100);
  Run(TInteraction::iaQuiet, 1);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(m_run->RunStatus(), TBuStatus::bsCancelAll);
  EXPECT_EQ(m_run->ExitCode(), 5);
  EXPECT_LT(m_run->Counters().CopiedFiles, files);
  EXPECT_TRUE(LogText().contains("Canceled by user")) << LogText().toStdString();
  ExpectWholeCopies(-1);
}

// The task's rate limit holds with the window shown: the run's clock moves by the
// time the bytes may take, and the copies are whole.
TEST_F(WindowRunTest, SpeedLimitHoldsTheRateAndCopiesWhole) {
  TManualTicks ticks;
  m_run->SetTicksForTests(ticks);
  m_taskLines = {QStringLiteral("Speed=100")};  // kB/s: 100 bytes a millisecond
  TScript script;
  script.onRound = [this] {
    if (Button("Button")->text() == QStringLiteral("Done")) Button("Button")->click();
  };
  EXPECT_EQ(Run(TInteraction::iaQuiet), TBuResult::brOK);
  ExpectWholeCopies(5);
  const int bytes = 4 * 200000 + 6 + 70000;
  EXPECT_GE(ticks.slept, bytes / 100 - 100);
  EXPECT_LE(ticks.slept, bytes / 100 + 100);
}

TEST_F(WindowRunTest, PauseStopsTheDisplayAndResumeFinishesTheRun) {
  TScript script;
  int step = 0;
  bool pausedSeen = false, cancelWhilePaused = true;
  script.onRound = [&] {
    // Paused at the first round of the live run: copies side by side can all be done
    // before a round sees one of them being waited for.
    if (step == 0 && !m_ui.Window().Stopped()) {
      Button("PauseBtn")->click();
      step = 1;
    } else if (step == 1) {
      pausedSeen = m_ui.Paused();
      cancelWhilePaused = Button("Button")->isEnabled();
      Button("PauseBtn")->click();
      step = 2;
    }
  };
  EXPECT_EQ(Run(TInteraction::iaQuiet), TBuResult::brOK);
  EXPECT_TRUE(pausedSeen);
  EXPECT_FALSE(cancelWhilePaused);
  EXPECT_FALSE(m_ui.Paused());
  EXPECT_EQ(m_run->ExitCode(), 0);
  ExpectWholeCopies(5);
}

// What the window says while a run goes on and when it ends, read from its labels: the
// action in words (no placeholder of a log line), a total that never names more files
// than there are, and a headline that says what became of the run.
TEST_F(WindowRunTest, WindowTextsSayWhatTheRunDoes) {
  m_state.ProgramSettings.ViewSettings.SizeProgress = false;
  const int files = AddFilesToCopy(40);
  const QRegularExpression total(QStringLiteral("^\\d+% of (\\d+) files$"));
  QStringList actions, totals;
  QString headline, status;
  const auto watch = [&] {
    const QString action = Label("FileLabel") + Label("ActionLabel");
    if (Button("Button")->text() == QStringLiteral("Done")) {
      headline = Label("ActionLabel");
      status = Label("StatusLabel1");
      totals << Label("TotalPercentLabel");
      Button("Button")->click();
    } else if (!Label("ActionLabel").isEmpty()) {
      actions << action + u'|' + Label("HinweisLabel") + u'|' + Label("FilePercentLabel");
      totals << Label("TotalPercentLabel");
    }
  };
  {
    TScript script;
    script.onRound = watch;
    EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brOK);
  }
  EXPECT_EQ(headline, QStringLiteral("Backup completed"));
  EXPECT_TRUE(status.startsWith(QStringLiteral("%1 of %1 files copied").arg(files)))
      << status.toStdString();
  // The rounds sample the window while files are copied: a fast machine may end the copies
  // between two rounds, and then only the final texts are read.
  if (!actions.isEmpty()) {
    EXPECT_TRUE(actions.filter(QStringLiteral("File is being copied|")).size() > 0)
        << actions.join('\n').toStdString();
  }
  for (const QString& shown : actions) {
    EXPECT_FALSE(shown.section(u'|', 0, 1).contains(u'%')) << shown.toStdString();
  }
  for (const QString& shown : totals) {
    if (shown.isEmpty()) continue;
    const QRegularExpressionMatch m = total.match(shown);
    ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
    EXPECT_LE(m.captured(1).toInt(), files) << shown.toStdString();
  }

  // A source that is gone: nothing counted, nothing claimed as completed.
  ASSERT_TRUE(QDir(m_root + "/src").removeRecursively());
  actions.clear();
  totals.clear();
  TScript script;
  script.onRound = watch;
  script.Answer([](QWidget& d) { d.close(); });  // the message of the missing folder
  Run(TInteraction::iaPrompt);
  EXPECT_EQ(m_run->ExitCode(), 3);
  EXPECT_EQ(headline, QStringLiteral("Backup failed"));
  EXPECT_FALSE(status.isEmpty());
  for (const QString& shown : totals) {
    EXPECT_TRUE(shown.isEmpty() || shown.startsWith(QStringLiteral("100% of No files")))
        << shown.toStdString();
  }
}

TEST_F(WindowRunTest, FinalStateOffersLogAndRepeatAndTheActionChosenDuringTheRun) {
  // "Log" opens the task's log in the viewer, and the run waits until it is closed.
  {
    TScript script;
    QString shown;
    script.onRound = [&] {
      if (TShowTextDialog* viewer = TextViewer(); viewer && viewer->isVisible()) {
        shown = viewer->TextName();
        viewer->close();
      } else if (m_ui.Window().isVisible() && Button("ViewLog")->isVisible()) {
        Button("ViewLog")->click();
      }
    };
    EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brOK);
    EXPECT_EQ(shown, m_run->Log().LastLogFile());
    EXPECT_FALSE(TextViewer() && TextViewer()->isVisible());
  }
  // An after-run action picked during the run: the countdown of the preference ends
  // the final state and the run asks for standby.
  {
    TScript script;
    int fired = 0;
    AddFilesToCopy(100);  // a run long enough for a round to find it going
    script.onRound = [&] {
      auto* standby = m_ui.Window().findChild<QRadioButton*>(QStringLiteral("rgAction3"));
      if (Button("Button")->text() == QStringLiteral("Cancel") && !standby->isChecked())
        standby->click();
      if (Button("Button")->text().startsWith("Done (") && FireTimer(m_ui.Window(), "tmWait"))
        ++fired;
      // A final state without a countdown would wait for a person: the test fails instead.
      if (Button("Button")->text() == QStringLiteral("Done")) Button("Button")->click();
    };
    EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brStandby);
    EXPECT_EQ(fired, 3);  // AutoWaitTime 3: three seconds counted down
    EXPECT_TRUE(LogText().contains("standby")) << LogText().toStdString();
  }
}

// "Repeat" after a failed run: the same task runs again at once, its lines appended to
// the same task log, and the second run finds what the first one missed.
TEST_F(WindowRunTest, RepeatRunsTheTaskAgainIntoTheSameLog) {
  m_state.ProgramSettings.LogSettings.LogSize = 1000;  // the program's default: no log set aside
  ASSERT_TRUE(QDir().rename(m_root + "/src", m_root + "/away"));
  TScript script;
  int finalStates = 0;
  script.onRound = [&] {
    if (Button("Button")->text() != QStringLiteral("Done")) return;
    auto* repeat = m_ui.Window().findChild<QCheckBox*>(QStringLiteral("cbRepeat"));
    if (++finalStates == 1) {
      ASSERT_TRUE(repeat->isVisible());
      ASSERT_TRUE(QDir().rename(m_root + "/away", m_root + "/src"));
      repeat->click();
    }
    Button("Button")->click();
  };
  script.Answer([](QWidget& d) { d.close(); });  // the message of the missing folder
  EXPECT_EQ(Run(), TBuResult::brRepeat);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_TRUE(DestNames().isEmpty());
  const QString firstLog = m_run->Log().LastLogFile();
  const QString firstText = LogText();
  EXPECT_EQ(Run(), TBuResult::brOK);
  EXPECT_EQ(m_run->Log().LastLogFile(), firstLog);
  const QString text = LogText();
  EXPECT_TRUE(text.startsWith(firstText)) << text.toStdString();
  EXPECT_GT(text.size(), firstText.size());
  ExpectWholeCopies(5);
}

TEST_F(WindowRunTest, EncryptedTaskAsksForItsPassword) {
  m_taskLines = {QStringLiteral("Encrypt=1"), QStringLiteral("FixPassword=0")};
  const auto pressDone = [this] {
    if (Button("Button")->text() == QStringLiteral("Done")) Button("Button")->click();
  };
  {
    TScript script;
    script.Answer([](QWidget& d) { d.close(); });  // Cancel: nothing is backed up
    script.onRound = pressDone;
    EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brError);
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_TRUE(DestNames().isEmpty());
  }
  TScript script;
  // The password is asked twice: both fields get it.
  script.Answer([](QWidget& d) {
    for (QLineEdit* field : d.findChildren<QLineEdit*>())
      field->setText(QStringLiteral("Secret-Pass-42"));
    QTest::keyClick(&d, Qt::Key_Return);
  });
  script.onRound = pressDone;
  EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brOK);
  EXPECT_TRUE(script.AllAnswered());
  const QStringList written = DestNames();
  EXPECT_TRUE(written.contains("f0.bin.enc")) << written.join(' ').toStdString();
  EXPECT_FALSE(written.contains("f0.bin"));
  QDirIterator found(m_root + "/dest", {QStringLiteral("f0.bin.enc")}, QDir::Files,
                     QDirIterator::Subdirectories);
  ASSERT_TRUE(found.hasNext());
  QFile source(m_root + "/src/f0.bin"), copy(found.next());
  ASSERT_TRUE(source.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
  const TPythonResult plain =
      RunPythonFile(QStringLiteral(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py"),
                    {"enc", QByteArray("Secret-Pass-42").toHex(), "3"}, copy.readAll());
  ASSERT_TRUE(plain.ok()) << plain.err.constData();
  EXPECT_TRUE(plain.out == source.readAll());
}

// A run started while the task editor is shown asks for a new password typed twice;
// without the editor it asks with the encryption-password dialog.
TEST_F(WindowRunTest, TheShownEditorDecidesWhichPasswordDialogAsks) {
  m_taskLines = {QStringLiteral("Encrypt=1"), QStringLiteral("FixPassword=0")};
  QWidget editor;
  editor.setObjectName(QStringLiteral("BackupForm"));
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    editor.setVisible(shown);
    QString asked;
    TScript script;
    script.Answer([&asked](QWidget& d) {
      asked = d.objectName();
      d.close();
    });
    EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brError);
    EXPECT_EQ(asked, shown ? QStringLiteral("NewPwdDialog") : QStringLiteral("CryptPwdDialog"));
  }
}

// A progress window minimised during the run is shown again for its final state.
TEST_F(WindowRunTest, AMinimisedWindowComesBackForTheFinalState) {
  const int files = AddFilesToCopy(100);
  bool minimised = false, minimisedAtEnd = true;
  TScript script;
  script.onRound = [&] {
    if (!minimised && m_run->Counters().CopiedFiles > 0 &&
        !Button("Button")->text().startsWith("Done")) {
      Button("MinimizeBtn")->click();
      minimised = m_ui.Window().isMinimized();
    } else if (Button("Button")->text() == QStringLiteral("Done")) {
      minimisedAtEnd = m_ui.Window().isMinimized();
      Button("Button")->click();
    }
  };
  EXPECT_EQ(Run(TInteraction::iaPrompt), TBuResult::brOK);
  EXPECT_TRUE(minimised);
  EXPECT_FALSE(minimisedAtEnd);
  ExpectWholeCopies(files);
}

// A server certificate that could not be verified is shown in the certificate dialog,
// whose answer the connection takes.
TEST_F(WindowRunTest, AnUnverifiedCertificateIsAskedInTheCertificateDialog) {
  TCerticateInfo info;
  info.Server = QStringLiteral("ftp.example.org");
  info.Fingerprint = QStringLiteral("AB:CD");
  info.VerifyError = QStringLiteral("self-signed certificate");
  for (const bool accepted : {true, false}) {
    QString asked;
    TScript script;
    script.Answer([&](QWidget& d) {
      asked = d.objectName();
      Press(d, accepted ? QStringLiteral("Yes") : QStringLiteral("No"));
    });
    EXPECT_EQ(m_ui.ConfirmCertificate(info), accepted);
    EXPECT_EQ(asked, QStringLiteral("ConfirmCertDialog"));
  }
}

TEST_F(WindowRunTest, TimeSlotQuestionEndsTheRunOnCancelAndSelectsItsFilesOnOk) {
  QFile old(m_root + "/src/f0.bin");
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  ASSERT_TRUE(old.setFileTime(QDateTime(QDate(2020, 6, 1), QTime(9, 0)),
                              QFileDevice::FileModificationTime));
  old.close();
  TJobCommandValues values;
  values.CmdTmPeriod.Mode = TTimeMode::tmPrompt;
  m_run->SetCommandValues(values);
  const auto pressDone = [this] {
    if (Button("Button")->text() == QStringLiteral("Done")) Button("Button")->click();
  };
  {
    TScript script;
    script.Answer([](QWidget& d) { Press(d, QStringLiteral("Cancel")); });
    script.onRound = pressDone;
    EXPECT_EQ(Run(), TBuResult::brError);
    EXPECT_TRUE(script.AllAnswered());
    EXPECT_TRUE(DestNames().isEmpty());
  }
  // "All before" the first day of 2021: only the file of 2020.
  TScript script;
  script.Answer([](QWidget& d) {
    d.findChild<QRadioButton*>(QStringLiteral("rbTmOlder"))->click();
    d.findChild<QDateTimeEdit*>(QStringLiteral("ToDate"))->setDate(QDate(2021, 1, 1));
    Press(d, QStringLiteral("OK"));
  });
  script.onRound = pressDone;
  EXPECT_EQ(Run(), TBuResult::brOK);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(DestNames(), QStringList{QStringLiteral("f0.bin")});
  ExpectWholeCopies(1);
}

}  // namespace

namespace {

// "-status" and "-nosound" of the start override the preferences of the window for
// every run; without them the preferences decide.
TEST_F(WindowRunTest, TheStartsOptionsOverrideTheWindowsPreferences) {
  TKvViewSettings& view = m_state.ProgramSettings.ViewSettings;
  view.StatusOnTop = true;
  view.PlaySound = true;
  struct Case {
    std::optional<bool> onTop;
    bool soundOn;
    bool expectOnTop, expectSound;
  } const cases[] = {
      {false, false, false, false},
      {std::nullopt, true, true, true},
  };
  for (const Case& c : cases) {
    m_ui.SetStartOptions(c.onTop, false, c.soundOn);
    m_ui.ShowProgress(nullptr, "task", "", "", {}, 0, -1, false);
    EXPECT_EQ(m_ui.Window().ShowsOnTopForTests(), c.expectOnTop);
    EXPECT_EQ(m_ui.Window().PlaysSoundForTests(), c.expectSound);
    m_ui.CloseProgress();
  }
  view.StatusOnTop = false;
  m_ui.SetStartOptions(true, false, true);
  m_ui.ShowProgress(nullptr, "task", "", "", {}, 0, -1, false);
  EXPECT_TRUE(m_ui.Window().ShowsOnTopForTests());
}

// The progress window opens where the settings file says it stood, shows the version
// and the user, and writes its new place back when it closes.
TEST_F(WindowRunTest, TheWindowKeepsItsPlaceInTheSettingsFileAndShowsVersionAndUser) {
  m_state.SettingsFileName = m_root + "/settings/Korvane.ini";
  {
    TMemIniFile ini(m_state.SettingsFileName);
    ini.WriteInteger(QStringLiteral("StatusWindow"), QStringLiteral("Left"), 130);
    ini.WriteInteger(QStringLiteral("StatusWindow"), QStringLiteral("Top"), 110);
    ini.UpdateFile();
  }
  m_ui.ShowProgress(nullptr, "task", "", "", {}, 0, 0, false);
  EXPECT_EQ(m_ui.Window().pos(), QPoint(130, 110));
  // The program's version block is not read in a test: the version it was built as.
  EXPECT_EQ(Label("VersionLabel"),
            "Version " + QString::fromLatin1(kv::kVersionText).section('.', 0, 2));
  EXPECT_EQ(Label("UserLabel"), UserNameLine());
  m_ui.Window().move(140, 120);
  m_ui.CloseProgress();
  const TMemIniFile read(m_state.SettingsFileName);
  EXPECT_EQ(read.ReadInteger(QStringLiteral("StatusWindow"), QStringLiteral("Left"), 0), 140);
  EXPECT_EQ(read.ReadInteger(QStringLiteral("StatusWindow"), QStringLiteral("Top"), 0), 120);
}

// xwininfo's answer on the test's display about the X window of widget.
QString XWindowId(const QWidget& widget) {
  return QStringLiteral("0x%1").arg(widget.winId(), 0, 16);
}
QString XQuery(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(10000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// "-status:behind": the progress window opens below the window the user works in and
// tells the window manager not to give it the focus; without it, it opens in front.
TEST_F(WindowRunTest, BehindOpensTheProgressWindowBelowTheWindowInFront) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "no X server";
  QWidget work;
  work.setWindowTitle(QStringLiteral("work"));
  work.resize(300, 200);
  work.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&work));
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind);
    work.raise();
    m_ui.SetStartOptions(false, behind, false);
    m_ui.ShowProgress(nullptr, "task", "", "", {}, 0, 0, false);
    QGuiApplication::sync();  // the X server has the window's requests before it is asked
    // The top-level windows from the top of the stack down.
    QStringList stack;
    for (const QString& line : XQuery("xwininfo", {"-root", "-children"}).split(u'\n'))
      if (line.trimmed().startsWith(QLatin1String("0x")))
        stack << line.trimmed().section(u' ', 0, 0);
    const qsizetype progress = stack.indexOf(XWindowId(m_ui.Window()));
    ASSERT_GE(progress, 0) << stack.join(' ').toStdString();
    EXPECT_EQ(progress > stack.indexOf(XWindowId(work)), behind) << stack.join(' ').toStdString();
    // A user time of 0 is the window manager's sign to leave the focus where it is.
    EXPECT_EQ(XQuery("xprop", {"-id", XWindowId(m_ui.Window()), "_NET_WM_USER_TIME"})
                  .contains(QLatin1String("= 0\n")),
              behind);
    m_ui.CloseProgress();
  }
}

}  // namespace
