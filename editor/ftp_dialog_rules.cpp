/*
 * Holds the small conversions behind the FTP dialog: ports, time offsets, proxy settings and
 * folder addresses. They share only the port and mode constants, and each works from its arguments
 * alone, save for the local offset, which reads the clock.
 */
#include "editor/ftp_dialog_rules.h"

#include <QDateTime>

#include "foundation/system_error.h"

namespace {
constexpr int kPlainPort = 21;
constexpr int kImplicitPort = 990;
constexpr int kImplicitMode = 3;
constexpr int kMaxPort = 65535;
}  // namespace

int FtpPortFor(int mode, int currentPort) {
  if (mode == 0) return kPlainPort;
  if (mode == kImplicitMode) return kImplicitPort;
  // Other modes have no port of their own here, so the current one stays.
  return currentPort;
}

int FtpPortTyped(int port) { return port == 0 ? kPlainPort : port; }

// Integer division cuts toward zero: 90 minutes give 1 hour and -90 give -1.
int OffsetHours(int minutes) { return minutes / 60; }

int OffsetMinutes(int hours) { return hours * 60; }

// Uses the offset in force now, so it can change with daylight saving time.
int LocalUtcOffsetHours() { return QDateTime::currentDateTime().offsetFromUtc() / 3600; }

QString RemoteDirectory(const QString& typed) { return DosPathToUnixPath(typed); }

TTextChange FtpCaseMode(bool upper, bool lower, bool backup) {
  if (!backup) return TTextChange::tcNone;
  return upper ? TTextChange::tcUpper : lower ? TTextChange::tcLower : TTextChange::tcNone;
}

QString ProxyText(bool used, const TFtpProxyParams& proxy) {
  if (!used || proxy.Server.isEmpty()) return {};
  return proxy.Server + QStringLiteral(":") + QString::number(proxy.Port);
}

// The type is numbered one above its list index; max keeps a type of 0 from giving -1.
int ProxyMethodIndex(TFtpProxyType mode) { return std::max(0, static_cast<int>(mode) - 1); }

TFtpProxyType ProxyMethodOf(int index) { return static_cast<TFtpProxyType>(index + 1); }

bool ParseProxyPort(const QString& text, int& port) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  // Port 0 is accepted here, and port is written only on success.
  if (!ok || value < 0 || value > kMaxPort) return false;
  port = value;
  return true;
}

QString FtpBaseAddress(int secureMode, const QString& host, int port, bool ipv6,
                       const QString& folder) {
  const QString scheme = secureMode > 0 ? QStringLiteral("ftps") : QStringLiteral("ftp");
  // The brackets keep the colons of an IPv6 address apart from the one before the port.
  const QString shownHost = ipv6 ? QStringLiteral("[") + host + QStringLiteral("]") : host;
  const QString path = folder.startsWith(u'/') ? folder : QStringLiteral("/") + folder;
  return scheme + QStringLiteral("://") + shownHost + QStringLiteral(":") + QString::number(port) +
         path;
}

QString FtpParentFolder(const QString& root) {
  QString r = root;
  // Without this, "/a/b/" would give "/a/b" instead of "/a".
  if (r.endsWith(u'/')) r.chop(1);
  const qsizetype cut = r.lastIndexOf(u'/');
  r = cut < 0 ? QString() : r.left(cut);
  return r.isEmpty() ? QStringLiteral("/") : r;
}

QString FtpChosenFolder(const QString& root, const QString& relative) {
  const QString base = root.endsWith(u'/') ? root : root + QStringLiteral("/");
  return base + relative;
}
