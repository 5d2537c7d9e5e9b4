#pragma once
// Small, failure-tolerant services of the operating system that every program of
// the suite uses: folders and names of the user and the computer, version tests,
// the version block of our program files, the event log, the user's rights, logon
// sessions, suspend and shutdown inhibition, and the named data streams of files.
//
// Nothing here throws; failures come back as false, empty text, 0, -1 or a
// Windows error code, as each call says. Every call may be made from any thread.
#include <sys/types.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/extended_attributes.h"
#include "platform/logind.h"

// Version block of a program file: six texts in this order.
struct TFileVersionInfo {
  QString Company;
  QString Description;
  QString Version;
  QString InternalName;
  QString Copyright;
  QString Comments;
};

// One entry of a stream enumeration. The first entry of a file is its unnamed main
// stream "::$DATA"; each user extended attribute follows as ":<name>:$DATA".
struct TWin32FindStream {
  qintptr FindHandle = -1;  // -1 when no enumeration is open
  qint64 Size = 0;
  QString Name;
  QList<TUserAttribute> Pending;  // entries still to come
};

// Logon types of sessions.
constexpr quint32 kLogonInteractive = 2;
constexpr quint32 kLogonRemoteInteractive = 10;

struct TSessionData {
  quint64 UserLuid = 0;  // the audit session id (logind's numeric session id without one)
  QString UserName;
  QString Domain;  // the computer's name: accounts are local
  quint32 LogonType = 0;
  QDateTime LogonTime;
};
using TSessionList = QList<TSessionData>;
using TLuidArray = QList<quint64>;

// Relative ids of the built-in groups that IsGroupMember knows.
constexpr quint32 DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr quint32 DOMAIN_ALIAS_RID_USERS = 545;

// --- Folders and names -----------------------------------------------------
// There is no system folder of the Windows kind: both give empty text.
QString GetWindowsDir();
QString GetSystemDir();
// The user's private temporary folder with a trailing "/" ($XDG_RUNTIME_DIR or
// the cache folder); the system's temporary folder when there is none.
QString GetTempDir();
QString GetLoginName();
// Accounts have no domain here: the login name.
QString GetDomainUserName();
QString GetLocalComputerName();
// The home folder; GetWindowsDir when unknown.
QString GetUserProfileDir();
// No profile is shared by all users: GetWindowsDir.
QString GetAllUsersProfileDir();
// No public folder: empty.
QString GetPublicDir();

// --- Version tests ---------------------------------------------------------
// Every feature that these guard is available: true.
bool IsWinNT4Up();
bool IsWin2000OrLater();
bool IsWinVistaOrLater();
// The machine is a 64-bit architecture.
bool IsWindows64();
// This process is a 64-bit process on a 64-bit machine.
bool Is64BitProcess();

// --- Version block of program files ------------------------------------------
// Our programs carry their version block in the ELF section ".korvane_version"
// (six NUL-terminated UTF-8 texts in the order of TFileVersionInfo). Info is
// cleared; false when the file has no such block.
bool ReadFileVersionInfo(const QString& FileName, TFileVersionInfo& Info);

// --- Event log ----------------------------------------------------------------
// Writes one event to the system log (see platform/system_log.h) under the ident
// Source: the event id as eight upper-case hexadecimal digits, a blank, then the
// strings separated by blanks, line breaks folded into " / ". Types: 1 error,
// 2 warning, anything else information. Returns 0 (also for an empty Source,
// which writes nothing) or a Windows error code.
int WriteEventLog(const QString& Source, quint16 EventType, quint16 Category, quint32 EventId,
                  const QStringList& Strings);
// The system log needs no registration: true for every non-empty source.
bool EventSourceExists(const QString& Source);

// --- Rights -------------------------------------------------------------------
// DOMAIN_ALIAS_RID_ADMINS: root or a member of an administering group ("sudo",
// "wheel", "admin"); DOMAIN_ALIAS_RID_USERS: true; any other id: false.
bool IsGroupMember(quint32 Rid);
bool IsAdmin();
// Runs with effective user id 0.
bool IsElevated();
// The effective user id as decimal text: the per-user key of names.
QString GetUserSidString();
// Privileges are capabilities that only root holds: true for root, else false.
bool EnablePrivilege(const QString& Name, bool Enable);

// --- Logon sessions --------------------------------------------------------------
// Where the session functions get their facts; the default is logind and /proc.
class ILogonSessions {
 public:
  virtual ~ILogonSessions() = default;
  virtual bool listSessions(QList<TLogindSession>& sessions) const = 0;
  virtual QString currentSessionId() const = 0;
  virtual int processSessionIds(pid_t exclude, QList<quint32>& ids) const = 0;
};
const ILogonSessions& SystemLogonSessions();

// The active user session of this process (first in logind's order).
bool GetInteractiveSessionData(TSessionData& Data,
                               const ILogonSessions& Source = SystemLogonSessions());
// LogonTime of that session; now when there is none.
QDateTime GetLogonTime(const ILogonSessions& Source = SystemLogonSessions());
// The session ids of all processes but ExcludePid, each once (nothing for 0).
// Returns 0 or a Windows error code.
int GetProcessLogonIds(quint32 ExcludePid, TLuidArray& Ids,
                       const ILogonSessions& Source = SystemLogonSessions());
// The user sessions that own processes other than this one, appended to List.
// True when at least one was appended.
bool GetLoggedOnSessions(TSessionList& List, const ILogonSessions& Source = SystemLogonSessions());
// The number of those sessions, or -1 when there is none or they cannot be read.
int GetLoggedOnSessionCount(const ILogonSessions& Source = SystemLogonSessions());

// --- Windows of other programs ----------------------------------------------------
// The windows of other programs are the window system's business, out of reach
// of a program without a display: GetTopLevelWindows gives false and an empty
// list, GetFirstAppWindow and GetSecondAppWindow give 0. The program's own
// windows are found through the toolkit.
bool GetTopLevelWindows(QList<QPair<QString, quintptr>>& List);
quintptr GetFirstAppWindow();
quintptr GetSecondAppWindow();

// --- Power ------------------------------------------------------------------------
// Suspends (or hibernates) through logind; Force and DisableWakeEvents have no
// counterpart. False when logind refused or cannot be reached.
bool SuspendComputer(bool Hibernate, bool Force, bool DisableWakeEvents);
// Blocks shutdown with a reason, once per window (a second call replaces the
// first); ClearShutdownBlockReason lifts it. False when no block could be taken,
// or none was held for that window.
bool SetShutdownBlockReason(quintptr Window, const QString& Reason);
bool ClearShutdownBlockReason(quintptr Window);

// --- Data streams -------------------------------------------------------------------
// FindFirstStream fills the first entry and returns 0, or an error code (with
// FindHandle -1): 120 when the file system keeps no extended attributes.
// FindNextStream returns 0 and the next entry, 38 at the end, or 6 when no
// enumeration is open. FindCloseStream ends the enumeration.
int FindFirstStream(const QString& FileName, TWin32FindStream& Stream);
int FindNextStream(TWin32FindStream& Stream);
void FindCloseStream(TWin32FindStream& Stream);
