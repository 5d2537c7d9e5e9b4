#pragma once
// Report-mail settings of a task and their INI section, shared by every task file.
#include <QString>
#include <cstdint>

#include "engine/sec_transfer.h"
#include "foundation/enum_set.h"

class TUnicodeIniFile;

// When a report mail is sent, and when the log is attached to it.
enum class TMailMode : std::uint8_t { mmNone = 0, mmAlways = 1, mmError = 2 };
// How the log is attached: unchanged, zipped, or zipped and encrypted with CryptKey.
enum class TZipMode : std::uint8_t { zmNo = 0, zmYes = 1, zmEncrypt = 2 };

struct TMailData {
  QString SMTP;
  QString Username;
  QString Password;  // plain in memory, protected only when stored
  QString Sender;
  QString ReplyTo;
  QString Recipients;
  QString Subject;
  QString Attachments;  // comma text; an item holding a comma or blank is quoted
  QString CryptKey;     // password of the zipped log attachment
  std::int32_t Port = 25;
  TSecTransfer SecureMode = TSecTransfer::stNone;
  TMailMode LogMode = TMailMode::mmNone;
  TZipMode ZipMode = TZipMode::zmNo;
  // ms the mailer waits to connect and for each exchange with the server; stored only
  // when it differs from the default, and a value below 1 reads as the default.
  std::int32_t Timeout = kMailTimeoutMs;

  friend bool operator==(const TMailData&, const TMailData&) = default;
};

// At most this many attachments are stored.
inline constexpr int kMaxMailAttachments = 10;

void InitMailData(TMailData& data);
// Reads the named section into data; missing keys give the defaults.
void ReadMailData(const TUnicodeIniFile& ini, const QString& section, TMailData& data);
// Erases the named section (keeping its place in the file) and writes data into it.
void WriteMailData(TUnicodeIniFile& ini, const QString& section, const TMailData& data);
// Display name of a TLS mode: "STARTTLS", "TLS", "SSL", or the translated "No".
QString MailSecurityName(TSecTransfer mode);
// The items of a comma text, split at commas outside double quotes; the items keep
// their quotes, empty items are dropped.
QStringList SplitQuotedCommaText(const QString& text);
