#include "foundation/system_info.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QRegularExpression>

#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/kernel_info.h"

namespace {

// Takes the value of one os-release line: shell-like quoting with "..." or '...',
// backslash escapes inside double quotes.
QString OsReleaseValue(const QByteArray& raw) {
  const QString value = QString::fromUtf8(raw.trimmed());
  if (value.size() < 2) return value;
  const QChar quote = value.front();
  if ((quote != QLatin1Char('"') && quote != QLatin1Char('\'')) || value.back() != quote)
    return value;
  const QString inner = value.mid(1, value.size() - 2);
  if (quote == QLatin1Char('\'')) return inner;
  QString result;
  for (qsizetype i = 0; i < inner.size(); ++i) {
    if (inner[i] == QLatin1Char('\\') && i + 1 < inner.size()) ++i;
    result += inner[i];
  }
  return result;
}

struct TEdition {
  quint32 type;
  const char* text;
};

}  // namespace

QString OsReleaseName(const QByteArray& osRelease) {
  QString pretty;
  QString name;
  for (const QByteArray& line : osRelease.split('\n')) {
    if (line.startsWith("PRETTY_NAME="))
      pretty = OsReleaseValue(line.mid(12));
    else if (line.startsWith("NAME="))
      name = OsReleaseValue(line.mid(5));
  }
  return pretty.isEmpty() ? name : pretty;
}

bool ReadRegistryVersion(TSysVersionInfo& Info) {
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    Info.Name = OsReleaseName(file.readAll());
    return true;
  }
  return false;
}

QString GetDisplayVersion() {
  TKernelInfo kernel;
  return ReadKernelInfo(kernel) ? kernel.release : QString();
}

bool GetSysVersionInfo(TSysVersionInfo& Info) {
  TKernelInfo kernel;
  if (!ReadKernelInfo(kernel)) return false;
  Info = TSysVersionInfo();
  static const QRegularExpression kNumbers(QStringLiteral("^(\\d+)\\.(\\d+)"));
  const QRegularExpressionMatch numbers = kNumbers.match(kernel.release);
  if (numbers.hasMatch()) {
    Info.MajorVersion = numbers.captured(1).toInt();
    Info.MinorVersion = numbers.captured(2).toInt();
  }
  static const QRegularExpression kBuild(QStringLiteral("^#(\\d+)"));
  const QRegularExpressionMatch build = kBuild.match(kernel.version);
  if (build.hasMatch()) Info.Build = build.captured(1).toInt();
  Info.SubVersion = kernel.release;
  Info.IsX64 = Is64BitMachine(kernel.machine);
  if (!ReadRegistryVersion(Info) || Info.Name.isEmpty()) Info.Name = kernel.sysName;
  if (Info.Name.isEmpty()) Info.Name = QStringLiteral("Linux");
  return true;
}

QString SysVersionText(const TSysVersionInfo& Info) {
  const QString bits = Info.IsX64 ? Tr("64-bit Edition") : Tr("32-bit Edition");
  const QString edition = GetEditionName(Info.ProductType);
  if (!Info.SubVersion.isEmpty())
    return SafeFormat(Tr("%s%s (Version %s, Build %d, %s)"), Info.Name, edition, Info.SubVersion,
                      Info.Build, bits);
  const TFormatArgs args{
      Info.Name, edition, Info.MajorVersion, Info.MinorVersion, Info.Build, Info.ServicePackMajor,
      bits};
  if (Info.ServicePackMajor == 0)
    return SafeFormat(Tr("%s%s (Version %d.%d, Build %d, %6:s)"), args);
  return SafeFormat(Tr("%s%s - Service Pack %5:d (Version %2:d.%3:d, Build %4:d, %6:s)"), args);
}

QString GetWindowsVersionText() {
  TSysVersionInfo info;
  return GetSysVersionInfo(info) ? SysVersionText(info) : QString();
}

QString GetEditionName(quint32 ProductType) {
  static const TEdition kEditions[] = {
      {1, "Ultimate Edition"},
      {28, "Ultimate Edition"},
      {2, "Home Basic"},
      {5, "Home Basic"},
      {3, "Home Premium"},
      {26, "Home Premium"},
      {4, "Enterprise"},
      {27, "Enterprise"},
      {6, "Business"},
      {16, "Business"},
      {7, "Server Standard Edition (full)"},
      {8, "Server Datacenter (full)"},
      {9, "Small Business Server"},
      {10, "Server Enterprise (full)"},
      {11, "Starter Edition"},
      {12, "Server Datacenter (core)"},
      {13, "Server Standard Edition (core)"},
      {14, "Server Enterprise (core)"},
      {15, "Server Enterprise for Itanium-based Systems"},
      {17, "Web Server Edition"},
      {18, "Cluster Server"},
      {19, "Home Server"},
      {20, "Storage Server Express"},
      {21, "Storage Server Standard"},
      {22, "Storage Server Workgroup"},
      {23, "Storage Server Enterprise"},
      {24, "Essential Server"},
      {25, "Small Business Server Premium"},
      {29, "Web Server Edition (core)"},
      {30, "Essential Business Management Server"},
      {31, "Essential Business Security Server"},
      {32, "Essential Business Messaging Server"},
      {33, "Server Foundation"},
      {34, "Home Premium Server"},
      {35, "Essential Server without Hyper-V"},
      {42, "Hyper-V Server"},
      {48, "Professional"},
      {49, "Professional"},
      {103, "Professional with Media Center"},
      {0xABCDABCD, "Unlicensed product"},
  };
  for (const TEdition& e : kEditions)
    if (e.type == ProductType) return QLatin1Char(' ') + Tr(e.text);
  return QString();
}

bool IsServer() { return false; }

bool IsScreenReaderActive() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  call.setArguments({QStringLiteral("org.a11y.Status"), QStringLiteral("ScreenReaderEnabled")});
  const QDBusMessage reply = bus.call(call, QDBus::Block, 1000);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
  return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}
