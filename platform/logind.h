#pragma once
// Login sessions and power management through systemd-logind on the system D-Bus.
//
// Power requests and shutdown inhibitors can be redirected for tests and for
// machines without logind: when the environment variable KORVANE_POWER_DRYRUN
// names a file, each request appends one line naming it ("Suspend", "Hibernate",
// "Inhibit shutdown: <why>", ...) to that file and nothing is sent. A power request
// or its check ("CanPowerOff", ...) succeeds only when its line could be written, so
// that a file that cannot be written stands for a session manager that refuses.
//
// All calls block until logind answers (the bus's default time-out) and may be
// made from any thread.
#include <sys/types.h>

#include <QDateTime>
#include <QList>
#include <QString>

// One session as logind describes it.
struct TLogindSession {
  QString id;  // logind's session id
  quint32 uid = 0;
  QString userName;
  quint32 auditId = 0;   // the kernel's audit session id, 0 when unknown
  QString type;          // "x11", "wayland", "tty", "unspecified", ...
  QString sessionClass;  // "user", "greeter", "lock-screen", "background"
  bool remote = false;
  bool active = false;
  QDateTime since;  // when the session began
};

// Sessions known to logind, in its order. False when logind cannot be reached.
bool ListLogindSessions(QList<TLogindSession>& sessions);

// logind's id of the session this process belongs to; empty when there is none.
QString CurrentLogindSessionId();

// The audit session ids ("/proc/<pid>/sessionid") of all processes but exclude,
// each once, in the order found; processes without a session or that cannot be
// read are skipped. Returns 0, or a Windows error code when /proc cannot be listed.
int ProcessAuditSessionIds(pid_t exclude, QList<quint32>& ids);

enum class TPowerAction {
  PowerOff,
  Reboot,
  Suspend,
  Hibernate,
  HybridSleep,
  TerminateSession,
  LockSession
};

// True when logind would carry out the action without interactive authorisation
// (its "Can..." answer is "yes"; for the session actions: there is a session).
bool PowerActionPossible(TPowerAction action);

// Asks logind for the action without interactive authorisation (TerminateSession
// ends the current session, LockSession locks it). True when logind accepted the request.
bool RequestPowerAction(TPowerAction action);

// Takes a "block" inhibitor on shutdown with the given reason. Returns a
// descriptor that holds the inhibitor until ReleaseShutdownInhibitor, or -1.
int InhibitShutdown(const QString& who, const QString& why);
// Takes a "delay" inhibitor on shutdown: a shut-down is never refused, but logind
// announces it (PrepareForShutdown) and waits, at most its configured delay, until
// the descriptor is released. Returns the descriptor, or -1. The dry-run line is
// "Delay shutdown: <why>".
int DelayShutdown(const QString& who, const QString& why);
// Releases an inhibitor of either kind; nothing for -1.
void ReleaseShutdownInhibitor(int descriptor);

// Keeps the computer from sleeping (a "block" inhibitor on sleep), with display also
// from going idle, so that the screen stays on. Returns a descriptor that holds the
// inhibitor until ReleaseSleepInhibitor, or -1 when logind cannot be reached.
int InhibitSleep(const QString& who, const QString& why, bool display);
void ReleaseSleepInhibitor(int descriptor);
