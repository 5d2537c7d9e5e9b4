/*
 * Moves an FTP destination between a TFtpParams record and an INI file, and builds its URL. One
 * table of rows serves both directions, so a key's name, default and conversion are the same for
 * reading and writing. LoadFtpParams opens the file and hands it to ReadFtpParams, which runs the
 * table over the record. The URL helpers initialise a record first, because some defaults are
 * taken from the values it already holds.
 */
#include "task/ftp_params.h"

#include <QDateTime>
#include <QFileInfo>

#include "foundation/ini_table.h"
#include "foundation/text_fields.h"
#include "foundation/unicode_ini_file.h"
#include "task/protected_text.h"

namespace {

const QString kProxy = QStringLiteral("Proxy");
// Twelve hours in minutes; the shift makes offsets from -720 upwards non-negative, which leaves
// the higher bits free for the flag.
constexpr std::int32_t kOffsetShift = 720;
// The first bit above the 0xFFF mask used for decoding, so a shifted offset must stay within 0 to
// 4095, that is, an offset within -720 to 3375.
constexpr std::int32_t kUseOffsetFlag = 4096;

// Takes off the outer quotes and halves doubled ones inside: "a ""b" becomes a "b. The size check
// keeps a single quote character, which is both start and end, as it is.
QString Unquote(const QString& value) {
  if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
    return value.mid(1, value.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  return value;
}

}  // namespace

// An offset of 60 in use gives 780 | 4096 = 4876; -300 not in use gives 420.
std::int32_t EncodeTimeOffset(std::int32_t offset, bool use) {
  const std::int32_t shifted = offset + kOffsetShift;
  return use ? (shifted | kUseOffsetFlag) : shifted;
}

// Reverses EncodeTimeOffset: 4876 has the flag set, and 4876 & 0xFFF = 780 gives 60. The offset is
// decoded even when the flag is clear.
void DecodeTimeOffset(std::int32_t stored, std::int32_t& offset, bool& use) {
  use = (stored & kUseOffsetFlag) != 0;
  offset = (stored & 0xFFF) - kOffsetShift;
}

void InitFtpParams(TFtpParams& params) {
  // The assignment below replaces the whole record, so the caption has to be set aside first.
  const QString caption = params.Caption;
  params = TFtpParams{};
  params.Caption = caption;
  // Qt gives the offset in seconds; it includes daylight saving time if that is in force now.
  params.TimeOffset = QDateTime::currentDateTime().offsetFromUtc() / 60;
}

namespace {

using P = TFtpParams;

// The keys of an FTP destination in their stored order: the connection in the caller's
// section, the proxy in [Proxy].
const TIniTable<P>& FtpRows() {
  // Built once, on the first call. An empty section name stands for the caller's section. The
  // default of TimeOffset is an encoded number without the flag, since it passes through the same
  // decoding as a stored one: a held 90 becomes 810 and then 90 again, not in use. A missing
  // ChangeNames gives tcLower, although a fresh record holds tcNone.
  static const TIniTable<P> rows = {
      IniRow<P>("", "Host", &P::Host, QString()),
      IniRow<P>("", "Port", &P::Port, 21),
      IniRow<P>("", "Username", &P::Username, QString()),
      IniAccessorRow<P, QString>(
          "", "Password", [](const P& p) { return ProtectPassword(p.Password); },
          [](P& p, const QString& v) { p.Password = UnprotectPassword(v); }, QString()),
      IniRow<P>("", "SubDir", &P::Directory, QString()),
      IniRow<P>("", "UseFTPS", &P::SecureMode, 0),
      IniRow<P>("", "Passive", &P::Passive, true),
      IniRow<P>("", "ForceUtf8", &P::ForceUtf8, false),
      IniRow<P>("", "UseIPv6", &P::UseIPv6, false),
      IniRow<P>("", "UseOpts", &P::UseOpts, false),
      IniRow<P>("", "UseExtensions", &P::UseExts, false),
      IniRow<P>("", "UseHost", &P::UseHost, false),
      // A missing offset keeps the offset the record held, unused.
      IniAccessorRow<P, std::int32_t>(
          "", "TimeOffset",
          [](const P& p) { return EncodeTimeOffset(p.TimeOffset, p.UseTimeOffset); },
          [](P& p, std::int32_t v) { DecodeTimeOffset(v, p.TimeOffset, p.UseTimeOffset); },
          [](const P& p) { return p.TimeOffset + kOffsetShift; }),
      IniRow<P>("", "Retry", &P::ConnAttempts, 1),
      // Read before the response time-out, whose earlier value it defaults to.
      IniRow<P>("", "ConnTimeout", &P::ConnTimeout, [](const P& p) { return p.ResponseTimeOut; }),
      IniRow<P>("", "Timeout", &P::ResponseTimeOut, 60000),
      IniRow<P>("", "PeerVerify", &P::CertVerify, 0),
      IniRow<P>("", "PeerFingerprint", &P::Fingerprint, QString()),
      IniRow<P>("", "KeepAlive", &P::KeepAlive, 0),
      IniRow<P>("", "LogFile", &P::WriteLog, false),
      IniRow<P>("", "ChangeNames", &P::CaseMode, TTextChange::tcLower, TTextChange::tcNone),
      IniAccessorRow<P, QString>(
          "", "ReplChar", [](const P& p) { return QuoteIfBlank(p.InvalidChars); },
          [](P& p, const QString& v) { p.InvalidChars = Unquote(v); }, QString()),
      IniRow<P>("", "Quotes", &P::Quotes, false),

      IniRow<P>(
          "Proxy", "Server", [](auto& p) -> auto& { return p.Proxy.Server; }, QString()),
      IniRow<P>(
          "Proxy", "Port", [](auto& p) -> auto& { return p.Proxy.Port; }, 2121),
      IniRow<P>(
          "Proxy", "Username", [](auto& p) -> auto& { return p.Proxy.Username; }, QString()),
      IniAccessorRow<P, QString>(
          "Proxy", "Password", [](const P& p) { return ProtectPassword(p.Proxy.Password); },
          [](P& p, const QString& v) { p.Proxy.Password = UnprotectPassword(v); }, QString()),
      IniRow<P>(
          "Proxy", "ProxyType", [](auto& p) -> auto& { return p.Proxy.Mode; },
          TFtpProxyType::fpcmNone),
  };
  return rows;
}

}  // namespace

// The record is not reset first; a field without a row, such as Caption, keeps its value.
void ReadFtpParams(const TUnicodeIniFile& ini, const QString& section, TFtpParams& params) {
  ReadIniRows(ini, section, FtpRows(), params);
}

void WriteFtpParams(TUnicodeIniFile& ini, const QString& section, const TFtpParams& params) {
  // Without this, keys that are not in the table would survive in the section.
  ini.EraseSectionValues(section);
  WriteIniRows(ini, section, FtpRows(), params);
}

// The port is written even when it is 21, and the user name and password are left out. A folder
// without a leading slash gets one, so an empty folder gives "/".
QString FtpParamsToUrl(const TFtpParams& params, const QString& folder) {
  if (params.Host.isEmpty()) return QString();
  const QString scheme = params.SecureMode <= 0 ? QStringLiteral("ftp") : QStringLiteral("ftps");
  // An IPv6 address contains colons itself; the brackets set it apart from the port.
  const QString host = params.UseIPv6 ? u'[' + params.Host + u']' : params.Host;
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

// A missing file leaves the host empty, and so the result too.
QString GetTaskFtpUrl(const QString& taskFile) {
  TFtpParams params;
  InitFtpParams(params);
  LoadFtpParams(taskFile, params);
  return FtpUrl(params);
}

void LoadFtpParams(const QString& fileName, TFtpParams& params) {
  // A missing file resets the record to InitFtpParams, while a file that merely lacks the section
  // goes through the table and gets the defaults of its rows.
  if (!QFileInfo::exists(fileName)) {
    InitFtpParams(params);
    return;
  }
  TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(fileName);
  ReadFtpParams(ini, QStringLiteral("Ftp"), params);
}
