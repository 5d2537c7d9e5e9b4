/*
 * Converts FTP connection settings between TFtpParams and the keys of an INI file, and builds an
 * ftp or ftps address from them. InitFtpParams comes before a read, because ReadFtpParams takes
 * two of its fallbacks from the values already in params. ReadFtpParams and WriteFtpParams have to
 * agree on key names and stored forms: protected passwords, the packed time offset and enum
 * ordinals. The address functions all end in FtpParamsToUrl.
 */
#include "backup/ftp_params.h"

#include <QDateTime>
#include <QFileInfo>

#include "backup/protected_text.h"
#include "foundation/text_fields.h"
#include "foundation/unicode_ini_file.h"

namespace {

const QString kProxy = QStringLiteral("Proxy");
// Makes offsets from -720 minutes upwards non-negative, so the stored number needs no sign.
constexpr std::int32_t kOffsetShift = 720;
// The first bit above the 12 that DecodeTimeOffset keeps for the shifted offset.
constexpr std::int32_t kUseOffsetFlag = 4096;

// Strips one enclosing pair of quotes and halves doubled quotes inside it: "a""b" becomes a"b.
// Text without both outer quotes comes back unchanged.
QString Unquote(const QString& value) {
  // The size test keeps a lone quote, which both starts and ends the value, from counting as a
  // pair.
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    return value.mid(1, value.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return value;
}

}  // namespace

// With use set, an offset of 60 is shifted to 780 and stored as 4876. The offset must lie between
// -720 and 3375, since a shifted value outside 0 to 4095 would spill into the flag bit.
std::int32_t EncodeTimeOffset(std::int32_t offset, bool use) {
  const std::int32_t shifted = offset + kOffsetShift;
  return use ? (shifted | kUseOffsetFlag) : shifted;
}

void DecodeTimeOffset(std::int32_t stored, std::int32_t& offset, bool& use) {
  use = (stored & kUseOffsetFlag) != 0;
  // The mask removes the flag before the shift is undone: 4876 gives 780, then 60.
  offset = (stored & 0xFFF) - kOffsetShift;
}

void InitFtpParams(TFtpParams& params) {
  // The assignment below resets the whole struct, so the caption is carried across it.
  const QString caption = params.Caption;
  params = TFtpParams{};
  params.Caption = caption;
  // Qt reports seconds, with daylight saving as of now: 7200 becomes 120.
  params.TimeOffset = QDateTime::currentDateTime().offsetFromUtc() / 60;
}

// Caption and KeepAliveCmd have no key and keep the values params came with.
void ReadFtpParams(const TUnicodeIniFile& ini, const QString& section, TFtpParams& params) {
  params.Host = ini.ReadString(section, QStringLiteral("Host"), QString());
  params.Port = ini.ReadInteger(section, QStringLiteral("Port"), 21);
  params.Username = ini.ReadString(section, QStringLiteral("Username"), QString());
  params.Password =
      UnprotectPassword(ini.ReadString(section, QStringLiteral("Password"), QString()));
  params.Directory = ini.ReadString(section, QStringLiteral("SubDir"), QString());
  params.SecureMode = ini.ReadInteger(section, QStringLiteral("UseFTPS"), 0);
  params.Passive = ini.ReadBool(section, QStringLiteral("Passive"), true);
  params.ForceUtf8 = ini.ReadBool(section, QStringLiteral("ForceUtf8"), false);
  params.UseIPv6 = ini.ReadBool(section, QStringLiteral("UseIPv6"), false);
  params.UseOpts = ini.ReadBool(section, QStringLiteral("UseOpts"), false);
  params.UseExts = ini.ReadBool(section, QStringLiteral("UseExtensions"), false);
  params.UseHost = ini.ReadBool(section, QStringLiteral("UseHost"), false);
  // The fallback is the offset already in params in its stored form but without the flag bit, so a
  // missing key also turns UseTimeOffset off.
  const std::int32_t offset =
      ini.ReadInteger(section, QStringLiteral("TimeOffset"), params.TimeOffset + kOffsetShift);
  DecodeTimeOffset(offset, params.TimeOffset, params.UseTimeOffset);
  params.ConnAttempts = ini.ReadInteger(section, QStringLiteral("Retry"), 1);
  // This must stay ahead of the read of "Timeout": the fallback is the ResponseTimeOut from before
  // the call, 60000 after InitFtpParams, even if the file holds another "Timeout".
  params.ConnTimeout =
      ini.ReadInteger(section, QStringLiteral("ConnTimeout"), params.ResponseTimeOut);
  params.ResponseTimeOut = ini.ReadInteger(section, QStringLiteral("Timeout"), 60000);
  params.CertVerify = ini.ReadInteger(section, QStringLiteral("PeerVerify"), 0);
  params.Fingerprint = ini.ReadString(section, QStringLiteral("PeerFingerprint"), QString());
  params.KeepAlive = ini.ReadInteger(section, QStringLiteral("KeepAlive"), 0);
  params.WriteLog = ini.ReadBool(section, QStringLiteral("LogFile"), false);
  // A missing key counts as ordinal 1, whereas a number that OrdinalToEnum rejects gives tcNone.
  params.CaseMode =
      OrdinalToEnum<TTextChange>(ini.ReadInteger(section, QStringLiteral("ChangeNames"), 1))
          .value_or(TTextChange::tcNone);
  params.InvalidChars = Unquote(ini.ReadString(section, QStringLiteral("ReplChar"), QString()));
  params.Quotes = ini.ReadBool(section, QStringLiteral("Quotes"), false);

  params.Proxy.Server = ini.ReadString(kProxy, QStringLiteral("Server"), QString());
  params.Proxy.Port = ini.ReadInteger(kProxy, QStringLiteral("Port"), 2121);
  params.Proxy.Username = ini.ReadString(kProxy, QStringLiteral("Username"), QString());
  params.Proxy.Password =
      UnprotectPassword(ini.ReadString(kProxy, QStringLiteral("Password"), QString()));
  params.Proxy.Mode =
      OrdinalToEnum<TFtpProxyType>(ini.ReadInteger(kProxy, QStringLiteral("ProxyType"), 0))
          .value_or(TFtpProxyType::fpcmNone);
}

void WriteFtpParams(TUnicodeIniFile& ini, const QString& section, const TFtpParams& params) {
  // Clears the section first, so keys that are not written below do not linger in it.
  ini.EraseSectionValues(section);
  ini.WriteString(section, QStringLiteral("Host"), params.Host);
  ini.WriteInteger(section, QStringLiteral("Port"), params.Port);
  ini.WriteString(section, QStringLiteral("Username"), params.Username);
  ini.WriteString(section, QStringLiteral("Password"), ProtectPassword(params.Password));
  ini.WriteString(section, QStringLiteral("SubDir"), params.Directory);
  ini.WriteInteger(section, QStringLiteral("UseFTPS"), params.SecureMode);
  ini.WriteBool(section, QStringLiteral("Passive"), params.Passive);
  ini.WriteBool(section, QStringLiteral("ForceUtf8"), params.ForceUtf8);
  ini.WriteBool(section, QStringLiteral("UseIPv6"), params.UseIPv6);
  ini.WriteBool(section, QStringLiteral("UseOpts"), params.UseOpts);
  ini.WriteBool(section, QStringLiteral("UseExtensions"), params.UseExts);
  ini.WriteBool(section, QStringLiteral("UseHost"), params.UseHost);
  ini.WriteInteger(section, QStringLiteral("TimeOffset"),
                   EncodeTimeOffset(params.TimeOffset, params.UseTimeOffset));
  ini.WriteInteger(section, QStringLiteral("Retry"), params.ConnAttempts);
  ini.WriteInteger(section, QStringLiteral("ConnTimeout"), params.ConnTimeout);
  ini.WriteInteger(section, QStringLiteral("Timeout"), params.ResponseTimeOut);
  ini.WriteInteger(section, QStringLiteral("PeerVerify"), params.CertVerify);
  ini.WriteString(section, QStringLiteral("PeerFingerprint"), params.Fingerprint);
  ini.WriteInteger(section, QStringLiteral("KeepAlive"), params.KeepAlive);
  ini.WriteBool(section, QStringLiteral("LogFile"), params.WriteLog);
  // The ordinal itself is stored, so renumbering the enumerators would change the meaning of
  // existing files.
  ini.WriteInteger(section, QStringLiteral("ChangeNames"), static_cast<int>(params.CaseMode));
  ini.WriteString(section, QStringLiteral("ReplChar"), QuoteIfBlank(params.InvalidChars));
  ini.WriteBool(section, QStringLiteral("Quotes"), params.Quotes);

  // Connection sections of one file share this proxy: writing a second section replaces the proxy
  // settings of the first.
  ini.WriteString(kProxy, QStringLiteral("Server"), params.Proxy.Server);
  ini.WriteInteger(kProxy, QStringLiteral("Port"), params.Proxy.Port);
  ini.WriteString(kProxy, QStringLiteral("Username"), params.Proxy.Username);
  ini.WriteString(kProxy, QStringLiteral("Password"), ProtectPassword(params.Proxy.Password));
  ini.WriteInteger(kProxy, QStringLiteral("ProxyType"), static_cast<int>(params.Proxy.Mode));
}

QString FtpParamsToUrl(const TFtpParams& params, const QString& folder) {
  if (params.Host.isEmpty()) return QString();
  // Any positive mode, explicit or implicit TLS, gives ftps.
  const QString scheme = params.SecureMode <= 0 ? QStringLiteral("ftp") : QStringLiteral("ftps");
  // The brackets keep the colons of an IPv6 address apart from the port: ::1 with port 21 becomes
  // [::1]:21. The flag decides, not the form of the host.
  const QString host = params.UseIPv6 ? u'[' + params.Host + u']' : params.Host;
  // An empty folder becomes "/", and "data" becomes "/data".
  const QString path = folder.startsWith(u'/') ? folder : u'/' + folder;
  return scheme + QStringLiteral("://") + host + u':' + QString::number(params.Port) + path;
}

QString FtpUrl(const TFtpParams& params) { return FtpParamsToUrl(params, params.Directory); }

QString ReadFtpUrl(const TUnicodeIniFile& ini) {
  TFtpParams params;
  InitFtpParams(params);
  ReadFtpParams(ini, QStringLiteral("Ftp"), params);
  return FtpUrl(params);
}

// A missing task file leaves the host empty, so the result is an empty string.
QString GetTaskFtpUrl(const QString& taskFile) {
  TFtpParams params;
  InitFtpParams(params);
  LoadFtpParams(taskFile, params);
  return FtpUrl(params);
}

void LoadFtpParams(const QString& fileName, TFtpParams& params) {
  if (!QFileInfo::exists(fileName)) {
    // Discards whatever params held except the caption, so no earlier connection survives a
    // missing file.
    InitFtpParams(params);
    return;
  }
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  ReadFtpParams(ini, QStringLiteral("Ftp"), params);
}
