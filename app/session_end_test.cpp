/*
 * Drives TSessionEnd against recording doubles and compares the order of what it asks for. The
 * system and host doubles append to one shared list of texts, so an expected list shows the calls
 * to both as they interleave. The idle step and the resume delay are real timers that fire only
 * while events are processed, which is why a test calls Idle between a request and the check of
 * its effect. Power actions are only recorded, and can be made to fail.
 */
#include "app/session_end.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include "app/power_actions.h"

namespace {

// Records what the session end asks of the system; power requests succeed unless
// refusePower is set.
class TRecordingSystem : public TQuietSystemActions {
 public:
  // The id is padded to eight hex digits, so kEventEndSessionRefused shows as 4000000c.
  void WriteEvent(int type, quint32 id, const QStringList& strings) override {
    calls << QStringLiteral("event %1 %2 %3")
                 .arg(type)
                 .arg(id, 8, 16, QLatin1Char('0'))
                 .arg(strings.join(u','));
  }
  void ShowError(const QString& text) override { calls << QStringLiteral("error ") + text; }
  void WriteLine(const QString& text) override { calls << QStringLiteral("line ") + text; }
  void WaitSeconds(int seconds) override { calls << QStringLiteral("wait %1").arg(seconds); }
  bool RequestPower(TPowerAction action) override {
    calls << QStringLiteral("power %1").arg(static_cast<int>(action));
    return !refusePower;
  }
  int LoggedOnSessionCount() override { return otherSessions; }
  bool BlockShutdown(const QString& why) override {
    calls << QStringLiteral("block ") + why;
    return true;
  }
  void UnblockShutdown() override { calls << QStringLiteral("unblock"); }
  bool DelayShutdown(const QString& why) override {
    calls << QStringLiteral("delay ") + why;
    return true;
  }
  void ReleaseShutdownDelay() override { calls << QStringLiteral("release delay"); }
  QStringList calls;
  bool refusePower = false;
  int otherSessions = 0;
};

// Writes into the list it is given instead of keeping one of its own, so that list must outlive
// it.
class TRecordingHost : public ISessionHost {
 public:
  explicit TRecordingHost(QStringList& calls) : m_calls(calls) {}
  TBuResult RunExitTasks() override {
    m_calls << QStringLiteral("exit tasks");
    return exitResult;
  }
  void SaveSettings() override { m_calls << QStringLiteral("save"); }
  void CloseWindows() override { m_calls << QStringLiteral("close windows"); }
  void EndProgram() override { m_calls << QStringLiteral("end"); }
  void SetScheduleTimer(bool on) override {
    m_calls << QStringLiteral("timer %1").arg(on ? "on" : "off");
  }
  QStringList ExitTaskNames() const override { return names; }
  TBuResult exitResult = TBuResult::brOK;
  QStringList names{QStringLiteral("Documents"), QStringLiteral("Mail")};

 private:
  QStringList& m_calls;
};

// Builds an expected entry in the form RequestPower records; the two must change together.
QString Power(TPowerAction action) {
  return QStringLiteral("power %1").arg(static_cast<int>(action));
}

class SessionEndTest : public ::testing::Test {
 protected:
  // Without this HoldEnd writes no event, and the expected lists that contain one would fail.
  SessionEndTest() { state.EventSourceRegistered = true; }
  // Lets the idle step run.
  static void Idle() { QCoreApplication::processEvents(); }
  // The order of these members matters: host binds to system.calls and session to all three, so
  // each is built after what it refers to and destroyed before it.
  TProgramState state;
  TRecordingSystem system;
  TRecordingHost host{system.calls};
  TSessionEnd session{state, system, host};
};

const QString kDelay = QStringLiteral("delay Backups are due at log-off or shut-down");
// The line break of the reason appears here as a blank, and the names are the host's defaults.
const QString kLogoffBlock = QStringLiteral(
    "block is interrupting logoff process to perform backups! The logoff will be continued "
    "automatically "
    "afterwards! Backup: Documents, Mail");

}  // namespace

// While log-off slots wait, the end of the session is only delayed; the block that
// names the tasks stands exactly around their run, ended or cancelled alike.
TEST_F(SessionEndTest, LogOffIsRefusedOnceThenCarriedOutAfterTheBackups) {
  state.ProgramSettings.ShutdownSettings.ShutdownDelay = 30;
  // A failed backup must not hold the session back for good, so both results expect the same
  // calls.
  for (TBuResult result : {TBuResult::brOK, TBuResult::brError}) {
    SCOPED_TRACE(static_cast<int>(result));
    // Fresh objects hide those of the fixture, because CanEndSession stays true after one run;
    // only state, with its delay of 30, is shared.
    TRecordingSystem system;
    TRecordingHost host{system.calls};
    host.exitResult = result;
    TSessionEnd session{state, system, host};
    session.SetLogOffActive(true);
    EXPECT_EQ(system.calls, QStringList{kDelay});  // idle: nothing blocks the end
    EXPECT_FALSE(session.QueryEndSession(true));
    EXPECT_FALSE(session.QueryEndSession(true));  // asked again before the run: one run
    EXPECT_TRUE(session.IdleBackup);
    EXPECT_TRUE(session.DownTask);
    Idle();
    EXPECT_TRUE(session.QueryEndSession(true));  // after the backups the session may end
    session.Finish();
    // The first unblock and release come from RunLogoffTasks, the second pair from ShutdownSystem,
    // which clears both before it asks for the log-off.
    EXPECT_EQ(system.calls, QStringList({kDelay, QStringLiteral("close windows"),
                                         QStringLiteral("event 4 4000000c logoff"), kLogoffBlock,
                                         QStringLiteral("exit tasks"), QStringLiteral("unblock"),
                                         QStringLiteral("wait 30"), QStringLiteral("release delay"),
                                         QStringLiteral("end"), QStringLiteral("unblock"),
                                         QStringLiteral("release delay"),
                                         Power(TPowerAction::TerminateSession)}));
  }
}

// logind's announcement comes with the shut-down under way: the backups run under the
// block, the delay goes, and the program asks for no shut-down of its own.
TEST_F(SessionEndTest, AnnouncedShutDownRunsTheBackupsAndLetsItGoOn) {
  state.ProgramSettings.ShutdownSettings.DownMode = TDownMode::dmPowerOff;
  session.ShutdownAnnounced();  // without log-off slots
  Idle();
  EXPECT_TRUE(system.calls.isEmpty());
  session.SetLogOffActive(true);
  session.ShutdownAnnounced();
  // This call finds IdleBackup set and the one after the run finds CanEndSession, so the backups
  // run once.
  session.ShutdownAnnounced();
  Idle();
  session.ShutdownAnnounced();  // after the backups
  Idle();
  session.Finish();
  // There is no power entry, since DownTask is false and Finish returns at once. The replace
  // changes both places of the word in the block's text.
  EXPECT_EQ(
      system.calls,
      QStringList(
          {kDelay, QStringLiteral("close windows"), QStringLiteral("event 4 4000000c shutdown"),
           QString(kLogoffBlock).replace(QStringLiteral("logoff"), QStringLiteral("shutdown")),
           QStringLiteral("exit tasks"), QStringLiteral("unblock"), QStringLiteral("release delay"),
           QStringLiteral("end")}));
  EXPECT_FALSE(session.DownTask);
}

TEST_F(SessionEndTest, ShutDownRequestTakesThePreferenceWithoutHybridWhenLocking) {
  struct Case {
    TDownMode preference;
    bool lock;
    TDownMode carriedOut;
    const char* word;
  };
  // Only hybrid with locking changes, to dmShutdown; a power-off with locking stays as it is, and
  // dmNone gets its word from the default branch.
  const Case cases[] = {
      {TDownMode::dmHybrid, true, TDownMode::dmShutdown, "shutdown"},
      {TDownMode::dmHybrid, false, TDownMode::dmHybrid, "shutdown"},
      {TDownMode::dmRestart, false, TDownMode::dmRestart, "restart"},
      {TDownMode::dmPowerOff, true, TDownMode::dmPowerOff, "shutdown"},
      {TDownMode::dmNone, false, TDownMode::dmNone, "logoff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TKvShutdownSettings settings;
    settings.DownMode = c.preference;
    settings.LockComputer = c.lock;
    EXPECT_EQ(ModeAfterEndSession(false, settings), c.carriedOut);
    EXPECT_EQ(ModeAfterEndSession(true, settings), TDownMode::dmLogOff);
    EXPECT_EQ(DownModeWord(c.carriedOut), QLatin1String(c.word));
  }
  state.ProgramSettings.ShutdownSettings = {TDownMode::dmHybrid, true, 0};
  session.SetLogOffActive(true);
  EXPECT_FALSE(session.QueryEndSession(false));
  // Of the calls recorded by now, mid(3) below drops the delay, the closed windows and the event,
  // and the pattern drops the block line.
  Idle();
  // Locking comes first, and no delay without a wait set.
  EXPECT_EQ(system.calls.mid(3).filter(QRegularExpression(QStringLiteral("^(?!block)"))),
            QStringList({Power(TPowerAction::LockSession), QStringLiteral("exit tasks"),
                         QStringLiteral("unblock"), QStringLiteral("release delay"),
                         QStringLiteral("end")}));
  EXPECT_EQ(session.LogOffMode, TDownMode::dmShutdown);
}

// With no log-off slots nothing is held: the request is allowed at once and leaves neither an
// entry nor a pending action.
TEST_F(SessionEndTest, WithoutLogOffSlotsTheSessionEndsFreely) {
  EXPECT_TRUE(session.QueryEndSession(false));
  Idle();
  EXPECT_TRUE(system.calls.isEmpty());
  EXPECT_FALSE(session.DownTask);
}

// Shut-down and log-off only end the program here; their power request would come from Finish,
// which is not called. The suspend requests go out at once and leave DownTask false.
TEST_F(SessionEndTest, AfterRunActions) {
  struct Case {
    TBuResult result;
    QStringList calls;
    bool downTask;
  };
  const Case cases[] = {
      {TBuResult::brShutdown, {"close windows", "save", "exit tasks", "end"}, true},
      {TBuResult::brLogOff, {"close windows", "save", "exit tasks", "end"}, true},
      {TBuResult::brStandby, {Power(TPowerAction::Suspend)}, false},
      {TBuResult::brHibernate, {Power(TPowerAction::Hibernate)}, false},
      {TBuResult::brOK, {}, false},
      {TBuResult::brError, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.result));
    // One session serves all cases, so the list and the flag are reset before each.
    system.calls.clear();
    session.DownTask = false;
    session.PerformAction(c.result);
    EXPECT_EQ(system.calls, c.calls);
    EXPECT_EQ(session.DownTask, c.downTask);
  }
  session.PerformAction(TBuResult::brLogOff);
  EXPECT_EQ(session.LogOffMode, TDownMode::dmLogOff);
}

TEST_F(SessionEndTest, FailedLogOffTasksStopTheEndButNotTheSuspend) {
  host.exitResult = TBuResult::brError;
  EXPECT_FALSE(session.EndWithBackups(TDownMode::dmShutdown));
  EXPECT_FALSE(session.DownTask);
  system.calls.clear();
  // The suspend goes ahead although a task failed; the false result only reports the failure.
  EXPECT_FALSE(session.SuspendWithBackups(TSuspendMode::smHibernate));
  EXPECT_EQ(system.calls, QStringList({"save", "exit tasks", Power(TPowerAction::Hibernate)}));
  // After a success the same session takes a new mode, and Finish turns dmRestart into a Reboot
  // request.
  host.exitResult = TBuResult::brOK;
  EXPECT_TRUE(session.EndWithBackups(TDownMode::dmRestart));
  EXPECT_TRUE(session.DownTask);
  system.calls.clear();
  session.Finish();
  EXPECT_EQ(system.calls, QStringList({"unblock", "release delay", Power(TPowerAction::Reboot)}));
}

TEST_F(SessionEndTest, RefusedActionsAreReportedByInteraction) {
  system.refusePower = true;
  session.InterActiveMode = TInteraction::iaQuiet;
  session.DoHibernate();
  // The three entries are the refused power request, a written line because the mode is quiet, and
  // the event.
  ASSERT_EQ(system.calls.size(), 3);
  EXPECT_TRUE(system.calls[1].startsWith(QStringLiteral("line Error on suspending system!\n")))
      << system.calls[1].toStdString();
  EXPECT_TRUE(
      system.calls[2].startsWith(QStringLiteral("event 1 c0000013 Error on suspending system!")));
  EXPECT_EQ(state.ProgramExitCode, 5);

  system.calls.clear();
  // In this mode the text goes to ShowError instead of a line, while the event is written in both.
  session.InterActiveMode = TInteraction::iaErrorPrompt;
  // This sets the mode and DownTask and ends the program; the refused power request comes only
  // with Finish.
  session.ShutdownWithoutBackup();
  session.Finish();
  EXPECT_TRUE(system.calls.filter(QStringLiteral("error Error on shutting down or logging off!\n"))
                  .size() == 1)
      << system.calls.join(u'|').toStdString();
  EXPECT_EQ(system.calls.filter(QStringLiteral("event 1 c0000012")).size(), 1);
}

TEST_F(SessionEndTest, IdleShutDownWaitsForOtherUsers) {
  session.DownTask = true;
  session.LogOffMode = TDownMode::dmIdleOff;
  system.otherSessions = 1;
  // With one other session Finish returns early but keeps DownTask, so the second call below can
  // still power off.
  session.Finish();
  EXPECT_TRUE(system.calls.filter(QStringLiteral("power")).isEmpty());
  system.otherSessions = 0;
  session.Finish();
  EXPECT_EQ(system.calls.filter(QStringLiteral("power")),
            QStringList{Power(TPowerAction::PowerOff)});
}

TEST_F(SessionEndTest, ScheduleTimerRestartsAfterTheStartUpDelay) {
  state.ProgramSettings.StartSettings.StartupDelay = 10;
  session.OnSuspending();
  EXPECT_EQ(system.calls, QStringList{"timer off"});
  // The 10 seconds become a timer of 10000 ms, and the schedule timer stays off until it fires.
  session.OnResumed();
  EXPECT_EQ(session.ResumeDelayMsForTests(), 10000);
  EXPECT_EQ(system.calls.size(), 1);  // not yet on
  session.OnSuspending();             // asleep again before the delay ran out
  EXPECT_EQ(session.ResumeDelayMsForTests(), -1);
  // A delay of 0 still goes through the timer, so Idle is needed before the last entry appears.
  state.ProgramSettings.StartSettings.StartupDelay = 0;
  session.OnResumed();
  Idle();
  EXPECT_EQ(system.calls.last(), QStringLiteral("timer on"));
}
