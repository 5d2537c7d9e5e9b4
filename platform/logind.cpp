/*
 * Talks to systemd-logind over the system bus to list sessions, find the caller's own session,
 * request power actions and take inhibitors. Calls to the manager object go through CallManager,
 * and each caller judges the reply. While KORVANE_POWER_DRYRUN names a file, the power and
 * inhibitor functions append lines to it and leave the bus alone; the session functions still use
 * the bus. An inhibitor lasts as long as its descriptor is open, so its receiver must pass it to
 * the matching release function.
 */
#include "platform/logind.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QVariantMap>

#include "platform/file_descriptor.h"
#include "platform/file_name_codec.h"
#include "platform/platform_logging.h"
#include "platform/win_error.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSession = QStringLiteral("org.freedesktop.login1.Session");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The audit layer's "no session" value.
constexpr quint32 kNoAuditSession = 0xFFFFFFFFu;

// The result says whether the dry run is on, not whether the line was written; DryRunAccepts
// reports the writing.
bool DryRunLine(const QString& line) {
  const QByteArray file = qgetenv("KORVANE_POWER_DRYRUN");
  if (file.isEmpty()) return false;
  QFile out(DecodeFileName(file));
  if (out.open(QIODevice::Append)) out.write(line.toUtf8() + '\n');
  return true;
}

// The dry run's answer to a request: accepted when its line could be written.
bool DryRunAccepts(const QString& line) {
  QFile out(DecodeFileName(qgetenv("KORVANE_POWER_DRYRUN")));
  return out.open(QIODevice::Append) && out.write(line.toUtf8() + '\n') > 0;
}

bool DryRunActive() { return !qgetenv("KORVANE_POWER_DRYRUN").isEmpty(); }

// Indexed by the numeric value of TPowerAction, so the order must match that enum. The strings are
// logind's own method names and also serve as dry-run lines.
const char* const kPowerMethods[] = {"PowerOff",    "Reboot",           "Suspend",    "Hibernate",
                                     "HybridSleep", "TerminateSession", "LockSession"};

// Blocks until a reply or a timeout. Failures come back as a message of another type than
// ReplyMessage, which callers have to check.
QDBusMessage CallManager(const QString& method, const QList<QVariant>& args) {
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kManagerPath, kManager, method);
  call.setArguments(args);
  return QDBusConnection::systemBus().call(call);
}

// Fetches all session properties in one call. A property absent from the reply becomes an empty
// string, false or 0 and is no failure.
bool ReadSession(const QString& path, TLogindSession& session) {
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
  call.setArguments({kSession});
  const QDBusReply<QVariantMap> reply = QDBusConnection::systemBus().call(call);
  if (!reply.isValid()) return false;
  const QVariantMap p = reply.value();
  session.type = p.value(QStringLiteral("Type")).toString();
  session.sessionClass = p.value(QStringLiteral("Class")).toString();
  session.remote = p.value(QStringLiteral("Remote")).toBool();
  session.active = p.value(QStringLiteral("Active")).toBool();
  session.auditId = p.value(QStringLiteral("Audit")).toUInt();
  const qulonglong usec = p.value(QStringLiteral("Timestamp")).toULongLong();
  // logind counts in microseconds: 1500000 becomes 1500 ms after the epoch.
  session.since = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(usec / 1000));
  return true;
}

// False when the process has ended, its entry cannot be read or it belongs to no audit session; id
// may have been overwritten even then.
bool ReadAuditId(const char* procEntry, quint32& id) {
  const QByteArray path = QByteArray("/proc/") + procEntry + "/sessionid";
  const TFileDescriptor fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  // The largest 32-bit id has ten digits, so 15 bytes hold it with a line end.
  char text[16] = {};
  const ssize_t n = ::read(fd.Get(), text, sizeof text - 1);
  if (n <= 0) return false;
  bool ok = false;
  id = QByteArray(text, n).trimmed().toUInt(&ok);
  return ok && id != kNoAuditSession;
}

}  // namespace

// Appends to sessions without clearing it. False means that the list itself could not be fetched,
// and then nothing was added.
bool ListLogindSessions(QList<TLogindSession>& sessions) {
  if (!QDBusConnection::systemBus().isConnected()) return false;
  const QDBusMessage reply = CallManager(QStringLiteral("ListSessions"), {});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
    qCDebug(lcPlatform) << "logind ListSessions failed:" << reply.errorMessage();
    return false;
  }
  // a(susso): id, uid, user name, seat, object path
  const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
  list.beginArray();
  while (!list.atEnd()) {
    TLogindSession s;
    QString seat;
    QDBusObjectPath path;
    list.beginStructure();
    list >> s.id >> s.uid >> s.userName >> seat >> path;
    list.endStructure();
    // A session may end between the listing and this call; it is left out and the listing goes on.
    if (ReadSession(path.path(), s)) sessions.append(s);
  }
  list.endArray();
  return true;
}

// The environment is asked first, which needs no bus. Otherwise logind maps this process to a
// session object, whose Id property is then read. Empty when neither way gives an answer.
QString CurrentLogindSessionId() {
  const QByteArray fromEnv = qgetenv("XDG_SESSION_ID");
  if (!fromEnv.isEmpty()) return QString::fromUtf8(fromEnv);
  if (!QDBusConnection::systemBus().isConnected()) return QString();
  const QDBusMessage reply = CallManager(QStringLiteral("GetSessionByPID"),
                                         {QVariant::fromValue(static_cast<quint32>(getpid()))});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return QString();
  const QString path = reply.arguments().first().value<QDBusObjectPath>().path();
  QDBusMessage call =
      QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("Get"));
  call.setArguments({kSession, QStringLiteral("Id")});
  const QDBusReply<QVariant> id = QDBusConnection::systemBus().call(call);
  return id.isValid() ? id.value().toString() : QString();
}

// Collects the distinct audit session ids of the running processes except exclude. Processes that
// cannot be read are passed over; only a failure to open /proc gives an error code.
int ProcessAuditSessionIds(pid_t exclude, QList<quint32>& ids) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return static_cast<int>(LastWinError(TErrnoSite::kFolder));
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Keeps names that are numbers throughout: "1234" passes, while "self" stops the parse at its
    // first letter.
    if (*end != '\0' || pid <= 0 || pid == exclude) continue;
    quint32 id = 0;
    // The check against ids also covers what the caller had put there before.
    if (ReadAuditId(entry->d_name, id) && !ids.contains(id)) ids.append(id);
  }
  ::closedir(proc);
  return 0;
}

bool PowerActionPossible(TPowerAction action) {
  const QString method = QString::fromLatin1(kPowerMethods[static_cast<int>(action)]);
  if (DryRunActive()) return DryRunAccepts(QStringLiteral("Can") + method);
  if (!QDBusConnection::systemBus().isConnected()) return false;
  // logind has no Can method for these two, so having a session to act on is the test.
  if (action == TPowerAction::TerminateSession || action == TPowerAction::LockSession)
    return !CurrentLogindSessionId().isEmpty();
  const QDBusReply<QString> reply = CallManager(QStringLiteral("Can") + method, {});
  // Another answer is "challenge", meaning that the user would have to authenticate. It counts as
  // no, because RequestPowerAction does not allow interaction.
  return reply.isValid() && reply.value() == QStringLiteral("yes");
}

bool RequestPowerAction(TPowerAction action) {
  const QString method = QString::fromLatin1(kPowerMethods[static_cast<int>(action)]);
  if (DryRunActive()) return DryRunAccepts(method);
  if (!QDBusConnection::systemBus().isConnected()) return false;
  QList<QVariant> args;
  // These two methods take a session id where the others take the interactive flag, so the
  // arguments must be built per action.
  if (action == TPowerAction::TerminateSession || action == TPowerAction::LockSession) {
    const QString id = CurrentLogindSessionId();
    if (id.isEmpty()) return false;
    args << id;
  } else {
    args << false;  // no interactive authorisation
  }
  const QDBusMessage reply = CallManager(method, args);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    qCWarning(lcPlatform) << "logind" << method << "failed:" << reply.errorMessage();
    return false;
  }
  return true;
}

namespace {

// Takes an inhibitor of the kinds in what ("shutdown", "sleep:idle", ...) in mode
// "block" or "delay".
int TakeInhibitor(const QString& what, const QString& who, const QString& why,
                  const QString& dryRunLine, const QString& mode = QStringLiteral("block")) {
  // A real descriptor is returned in the dry run as well, so callers hold and release it in the
  // same way.
  if (DryRunLine(dryRunLine)) return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (!QDBusConnection::systemBus().isConnected()) return -1;
  const QDBusMessage reply = CallManager(QStringLiteral("Inhibit"), {what, who, why, mode});
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
  const QDBusUnixFileDescriptor fd = reply.arguments().first().value<QDBusUnixFileDescriptor>();
  // The QDBusUnixFileDescriptor closes its own descriptor when it goes out of scope. The duplicate
  // keeps the inhibitor alive, belongs to the caller and is not inherited by programs started
  // later.
  return fd.isValid() ? ::fcntl(fd.fileDescriptor(), F_DUPFD_CLOEXEC, 0) : -1;
}

}  // namespace

int InhibitShutdown(const QString& who, const QString& why) {
  return TakeInhibitor(QStringLiteral("shutdown"), who, why,
                       QStringLiteral("Inhibit shutdown: ") + why);
}

// A delay inhibitor only postpones the shutdown, up to a limit set in logind, whereas "block"
// refuses it.
int DelayShutdown(const QString& who, const QString& why) {
  return TakeInhibitor(QStringLiteral("shutdown"), who, why,
                       QStringLiteral("Delay shutdown: ") + why, QStringLiteral("delay"));
}

// With display the kinds are joined by a colon, so one descriptor covers sleep and idle together.
int InhibitSleep(const QString& who, const QString& why, bool display) {
  return TakeInhibitor(
      display ? QStringLiteral("sleep:idle") : QStringLiteral("sleep"), who, why,
      (display ? QStringLiteral("Inhibit sleep and idle: ") : QStringLiteral("Inhibit sleep: ")) +
          why);
}

void ReleaseSleepInhibitor(int descriptor) {
  // A failed inhibit call returns -1, which may be passed here unchecked.
  if (descriptor < 0) return;
  DryRunLine(QStringLiteral("Release sleep inhibitor"));
  TFileDescriptor(descriptor).Close();  // logind ends the block with the last descriptor
}

void ReleaseShutdownInhibitor(int descriptor) {
  if (descriptor < 0) return;
  // Only the log line depends on the dry run; the descriptor is closed either way, since the dry
  // run handed out an open one too.
  DryRunLine(QStringLiteral("Release shutdown inhibitor"));
  TFileDescriptor(descriptor).Close();  // logind ends the block with the last descriptor
}
