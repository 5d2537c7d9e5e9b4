/*
 * Answers questions about user, computer, sessions and files in Windows terms by translating calls
 * to the platform layer; where there is no counterpart, a fixed value comes back. The session
 * functions read from an ILogonSessions, so their source can be swapped: one picks this process's
 * own session, another joins the session list with the ids of running processes. Shutdown blocks
 * are the mutable state kept here between calls, one descriptor per window behind a mutex. A
 * stream enumeration lives in the caller's TWin32FindStream, which FindFirstStream must fill
 * before FindNextStream yields entries.
 */
#include "foundation/system_services.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <mutex>

#include "platform/elf_file.h"
#include "platform/kernel_info.h"
#include "platform/private_folder.h"
#include "platform/system_log.h"
#include "platform/user_account.h"
#include "platform/win_error.h"

namespace {

class TLogindLogonSessions final : public ILogonSessions {
 public:
  bool listSessions(QList<TLogindSession>& sessions) const override {
    return ListLogindSessions(sessions);
  }
  QString currentSessionId() const override { return CurrentLogindSessionId(); }
  int processSessionIds(pid_t exclude, QList<quint32>& ids) const override {
    return ProcessAuditSessionIds(exclude, ids);
  }
};

// Sessions are matched to processes by this number, so the audit id wins whenever it is non-zero.
// Otherwise the id text is read as decimal: "12" gives 12, while "c1" is no number and gives 0.
quint64 SessionLuid(const TLogindSession& s) { return s.auditId ? s.auditId : s.id.toULongLong(); }

// Only sessions of people: not greeters, lock screens or background services.
bool IsUserSession(const TLogindSession& s) { return s.sessionClass == QLatin1String("user"); }

TSessionData ToSessionData(const TLogindSession& s) {
  TSessionData d;
  d.UserLuid = SessionLuid(s);
  d.UserName = s.userName;
  d.Domain = GetLocalComputerName();
  d.LogonType = s.remote ? kLogonRemoteInteractive : kLogonInteractive;
  // An unknown start time becomes the present moment, so LogonTime is valid in every result.
  d.LogonTime = s.since.isValid() ? s.since : QDateTime::currentDateTime();
  return d;
}

// Descriptors of the inhibitors now held, keyed by window. Hold the mutex for the whole of a
// lookup and change, since calls may come from several threads.
struct TShutdownBlocks {
  std::mutex mutex;
  QHash<quintptr, int> descriptors;
};

// A function-local static is built on first use, and C++ guarantees that this happens once even
// when threads race for it.
TShutdownBlocks& ShutdownBlocks() {
  static TShutdownBlocks blocks;
  return blocks;
}

}  // namespace

QString GetWindowsDir() { return QString(); }
QString GetSystemDir() { return QString(); }

// Only the fallback gets a "/" added here; PrivateTempBase is returned as it comes.
QString GetTempDir() {
  const QString base = PrivateTempBase();
  return base.isEmpty() ? QDir::tempPath() + QLatin1Char('/') : base;
}

QString GetLoginName() { return EffectiveUserName(); }
QString GetDomainUserName() { return GetLoginName(); }
QString GetLocalComputerName() { return ShortHostName(); }

QString GetUserProfileDir() {
  const QString home = UserHomeFolder();
  return home.isEmpty() ? GetWindowsDir() : home;
}

QString GetAllUsersProfileDir() { return GetWindowsDir(); }
QString GetPublicDir() { return QString(); }

bool IsWinNT4Up() { return true; }
bool IsWin2000OrLater() { return true; }
bool IsWinVistaOrLater() { return true; }

bool IsWindows64() {
  TKernelInfo kernel;
  return ReadKernelInfo(kernel) && Is64BitMachine(kernel.machine);
}

// The pointer size tells what this process is, the kernel what the machine is. A 32-bit process on
// a 64-bit kernel gives false, and so does a kernel that cannot be read.
bool Is64BitProcess() { return sizeof(void*) == 8 && IsWindows64(); }

bool ReadFileVersionInfo(const QString& FileName, TFileVersionInfo& Info) {
  Info = TFileVersionInfo();
  const std::optional<QByteArray> block = TElfFile(FileName).section(".korvane_version");
  if (!block) return false;
  // Splitting after a final NUL leaves an extra empty piece, so six terminated texts give seven
  // pieces. The loop below stops at six, or earlier for a shorter block, whose remaining fields
  // stay empty.
  const QList<QByteArray> texts = block->split('\0');
  QString* const fields[] = {&Info.Company,      &Info.Description, &Info.Version,
                             &Info.InternalName, &Info.Copyright,   &Info.Comments};
  for (qsizetype i = 0; i < 6 && i < texts.size(); ++i) *fields[i] = QString::fromUtf8(texts[i]);
  return true;
}

int WriteEventLog(const QString& Source, quint16 EventType, quint16 Category, quint32 EventId,
                  const QStringList& Strings) {
  Q_UNUSED(Category);
  if (Source.isEmpty()) return 0;
  // Upper case is applied before the strings are appended, so they keep their own case: id
  // 0xC000000D with "Disk full" becomes "C000000D Disk full".
  QString text = QStringLiteral("%1").arg(EventId, 8, 16, QLatin1Char('0')).toUpper();
  for (const QString& s : Strings) text += QLatin1Char(' ') + s;
  // The pair has to go first: replacing "\n" and "\r" singly would turn one Windows line break
  // into two separators.
  text.replace(QLatin1String("\r\n"), QLatin1String(" / "));
  text.replace(QLatin1Char('\n'), QLatin1String(" / "));
  text.replace(QLatin1Char('\r'), QLatin1String(" / "));
  const TLogSeverity severity = EventType == 1   ? TLogSeverity::Error
                                : EventType == 2 ? TLogSeverity::Warning
                                                 : TLogSeverity::Information;
  return WriteSystemLog(Source, severity, text);
}

bool EventSourceExists(const QString& Source) { return !Source.isEmpty(); }

bool IsGroupMember(quint32 Rid) {
  if (Rid == DOMAIN_ALIAS_RID_ADMINS) return UserMayAdminister();
  return Rid == DOMAIN_ALIAS_RID_USERS;
}

bool IsAdmin() { return IsGroupMember(DOMAIN_ALIAS_RID_ADMINS); }
bool IsElevated() { return RunsAsRoot(); }
QString GetUserSidString() { return EffectiveUserIdText(); }

// Nothing is switched on or off; enabling and disabling give the same answer.
bool EnablePrivilege(const QString& Name, bool Enable) {
  Q_UNUSED(Name);
  Q_UNUSED(Enable);
  return RunsAsRoot();
}

const ILogonSessions& SystemLogonSessions() {
  static const TLogindLogonSessions sessions;
  return sessions;
}

bool GetInteractiveSessionData(TSessionData& Data, const ILogonSessions& Source) {
  QList<TLogindSession> sessions;
  if (!Source.listSessions(sessions)) return false;
  const QString current = Source.currentSessionId();
  for (const TLogindSession& s : sessions) {
    // An unknown current id is empty and must match nothing, not even a listed session whose id is
    // empty too. Data is left untouched unless a session matches.
    if (IsUserSession(s) && s.active && !current.isEmpty() && s.id == current) {
      Data = ToSessionData(s);
      return true;
    }
  }
  return false;
}

QDateTime GetLogonTime(const ILogonSessions& Source) {
  TSessionData data;
  return GetInteractiveSessionData(data, Source) ? data.LogonTime : QDateTime::currentDateTime();
}

// Ids is added to, not cleared, and the duplicate test also covers ids the caller had in it. On an
// error it stays as it was.
int GetProcessLogonIds(quint32 ExcludePid, TLuidArray& Ids, const ILogonSessions& Source) {
  if (ExcludePid == 0) return 0;
  QList<quint32> ids;
  const int error = Source.processSessionIds(static_cast<pid_t>(ExcludePid), ids);
  if (error != 0) return error;
  for (quint32 id : ids)
    if (!Ids.contains(id)) Ids.append(id);
  return 0;
}

bool GetLoggedOnSessions(TSessionList& List, const ILogonSessions& Source) {
  TLuidArray ids;
  if (GetProcessLogonIds(static_cast<quint32>(getpid()), ids, Source) != 0) return false;
  QList<TLogindSession> sessions;
  if (!Source.listSessions(sessions)) return false;
  bool appended = false;
  for (const TLogindSession& s : sessions) {
    // Joins both sources on the session number, which drops user sessions without another process
    // as well as process ids that belong to no listed session.
    if (IsUserSession(s) && ids.contains(SessionLuid(s))) {
      List.append(ToSessionData(s));
      appended = true;
    }
  }
  return appended;
}

int GetLoggedOnSessionCount(const ILogonSessions& Source) {
  TSessionList list;
  // Zero cannot come back: GetLoggedOnSessions returns false when it appended nothing, and that
  // becomes -1.
  return GetLoggedOnSessions(list, Source) ? static_cast<int>(list.size()) : -1;
}

bool GetTopLevelWindows(QList<QPair<QString, quintptr>>& List) {
  List.clear();
  return false;
}

quintptr GetFirstAppWindow() { return 0; }
quintptr GetSecondAppWindow() { return 0; }

bool SuspendComputer(bool Hibernate, bool Force, bool DisableWakeEvents) {
  Q_UNUSED(Force);
  Q_UNUSED(DisableWakeEvents);
  return RequestPowerAction(Hibernate ? TPowerAction::Hibernate : TPowerAction::Suspend);
}

bool SetShutdownBlockReason(quintptr Window, const QString& Reason) {
  TShutdownBlocks& blocks = ShutdownBlocks();
  std::lock_guard<std::mutex> lock(blocks.mutex);
  // The old inhibitor is released before the new one is requested, so if that request fails the
  // window holds no block at all.
  if (blocks.descriptors.contains(Window))
    ReleaseShutdownInhibitor(blocks.descriptors.take(Window));
  const int fd = InhibitShutdown(QStringLiteral("Korvane"), Reason);
  if (fd < 0) return false;
  blocks.descriptors.insert(Window, fd);
  return true;
}

bool ClearShutdownBlockReason(quintptr Window) {
  TShutdownBlocks& blocks = ShutdownBlocks();
  std::lock_guard<std::mutex> lock(blocks.mutex);
  if (!blocks.descriptors.contains(Window)) return false;
  ReleaseShutdownInhibitor(blocks.descriptors.take(Window));
  return true;
}

int FindFirstStream(const QString& FileName, TWin32FindStream& Stream) {
  Stream = TWin32FindStream();
  QList<TUserAttribute> attributes;
  const int error = ListUserAttributes(FileName, attributes);
  // A file system without attribute support is reported as 120, the code callers know for missing
  // stream support; other errors pass unchanged. Stream was reset above, so FindHandle is -1 on
  // each of these paths.
  if (error != 0)
    return error == static_cast<int>(kErrorNotSupported)
               ? static_cast<int>(kErrorCallNotImplemented)
               : error;
  // The handle is only a marker for an open enumeration. All attributes are already in Pending, so
  // later steps do not read the file again.
  Stream.FindHandle = 1;
  Stream.Size = QFileInfo(FileName).size();
  Stream.Name = QStringLiteral("::$DATA");
  Stream.Pending = attributes;
  return 0;
}

int FindNextStream(TWin32FindStream& Stream) {
  // Tested before Pending, because closing empties the list too: a closed enumeration must give 6,
  // not the 38 of one that ran to its end.
  if (Stream.FindHandle < 0) return static_cast<int>(kErrorInvalidHandle);
  if (Stream.Pending.isEmpty()) return static_cast<int>(kErrorHandleEof);
  const TUserAttribute next = Stream.Pending.takeFirst();
  Stream.Name = QLatin1Char(':') + next.name + QStringLiteral(":$DATA");
  Stream.Size = next.size;
  return 0;
}

void FindCloseStream(TWin32FindStream& Stream) {
  Stream.FindHandle = -1;
  Stream.Pending.clear();
}
