#pragma once
// The settings of an FTP destination as the FTP client takes them; their INI form
// is written and read by the task files (task/ftp_params.h).
#include <QString>
#include <cstdint>

#include "foundation/string_utils.h"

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
