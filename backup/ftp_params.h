#pragma once
// An FTP destination (or the FTP source of a tool task) and its INI sections: the
// connection in a section named by the caller ("Ftp" in every task file) and the
// proxy always in [Proxy] of the same file.
#include <QString>
#include <cstdint>

#include "foundation/string_utils.h"

class TUnicodeIniFile;

// Proxy kinds, in the order their ordinals are stored.
enum class TFtpProxyType : std::uint8_t {
  fpcmNone = 0,
  fpcmUserSite = 1,
  fpcmSite = 2,
  fpcmOpen = 3,
  fpcmUserPass = 4,
  fpcmTransparent = 5,
  fpcmUserHostFireWallID = 6,
  fpcmNovellBorder = 7,
  fpcmHttpProxyWithFtp = 8,
  fpcmCustomProxy = 9,
};
template <>
inline constexpr int kOrdinalCount<TFtpProxyType> = 10;

struct TFtpProxyParams {
  QString Server;
  QString Username;
  QString Password;
  std::int32_t Port = 2121;
  TFtpProxyType Mode = TFtpProxyType::fpcmNone;

  friend bool operator==(const TFtpProxyParams&, const TFtpProxyParams&) = default;
};

struct TFtpParams {
  QString Caption;  // display caption; not stored
  QString Host;
  QString Username;
  QString Directory;
  QString InvalidChars;  // characters not allowed in names on the server
  QString Fingerprint;   // stored fingerprint of the server certificate
  QString Password;
  std::int32_t Port = 21;
  std::int32_t SecureMode = 0;  // 0 none, 1 explicit, 2 required, other values implicit
  std::int32_t TimeOffset = 0;  // minutes added to times set on the server
  std::int32_t ConnTimeout = 60000;
  std::int32_t ConnAttempts = 1;
  std::int32_t ResponseTimeOut = 60000;
  std::int32_t CertVerify = 0;  // 0 none, 1 ask the user, 2 compare with Fingerprint
  std::int32_t KeepAlive = 0;
  std::int32_t KeepAliveCmd = 0;  // not stored
  bool UseTimeOffset = false;
  bool Quotes = false;
  bool Passive = true;
  bool UseHost = false;
  bool WriteLog = false;
  bool ForceUtf8 = false;
  bool UseIPv6 = false;
  bool UseExts = false;
  bool UseOpts = false;
  TTextChange CaseMode = TTextChange::tcNone;
  TFtpProxyParams Proxy;

  friend bool operator==(const TFtpParams&, const TFtpParams&) = default;
};

// The defaults; Caption is left as it is. TimeOffset becomes the local time zone's
// current offset from UTC in minutes.
void InitFtpParams(TFtpParams& params);
// Reads the section and [Proxy] into params; keys that are missing give the
// defaults, two of which depend on the values params held before the call.
void ReadFtpParams(const TUnicodeIniFile& ini, const QString& section, TFtpParams& params);
// Erases the section (keeping its place) and writes it; [Proxy] is overwritten key
// by key, so that its other keys stay.
void WriteFtpParams(TUnicodeIniFile& ini, const QString& section, const TFtpParams& params);
// "ftp://host:port/folder" ("ftps" with TLS, the host in brackets with IPv6); empty
// without a host.
QString FtpParamsToUrl(const TFtpParams& params, const QString& folder);
QString FtpUrl(const TFtpParams& params);
// FtpUrl of the section "Ftp" of an open file.
QString ReadFtpUrl(const TUnicodeIniFile& ini);
// FtpUrl of the section "Ftp" of a task file.
QString GetTaskFtpUrl(const QString& taskFile);
// A missing file gives InitFtpParams; otherwise the section "Ftp" is read into
// params as it stands (callers initialise it first).
void LoadFtpParams(const QString& fileName, TFtpParams& params);

// Stored form of TimeOffset: the offset shifted by 720 minutes, bit 4096 set when
// the offset is applied.
std::int32_t EncodeTimeOffset(std::int32_t offset, bool use);
void DecodeTimeOffset(std::int32_t stored, std::int32_t& offset, bool& use);
