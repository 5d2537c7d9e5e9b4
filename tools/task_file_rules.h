#pragma once
// The rules that the restore, verify and clean-up task files share: the date key in
// the user's short date format, the name filter that keeps its fallback for a text it
// cannot take, the drive identifier with its "?", the report mail that is on only
// with a server and recipients, and the account of section User with its protected
// password. UI thread, or any thread with its own objects.
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/net/ftp_settings.h"
#include "foundation/date_format.h"
#include "foundation/ini_table.h"
#include "foundation/settings_types.h"
#include "foundation/text_filter.h"
#include "foundation/unicode_ini_file.h"
#include "task/date_texts.h"
#include "task/mail_data.h"

// The history lists of a dialog's two folder fields, kept in the settings file.
struct TToolHistories {
  QStringList Source;
  QStringList Dest;
};

// driveId with "?" appended when it has none.
QString DriveIdWithPlaceholder(const QString& driveId);

// The text a name filter (file names, any case; regular when regular) holds after text
// was set: text, or the fallback it puts in force for a text it cannot take.
QString UsableFilter(bool regular, const QString& text);

// The mail mode of key SendMail of section, read only when data name a server and a
// recipient (else mmNone); data are read from section Mail first.
void ReadTaskMail(const TUnicodeIniFile& ini, const QString& section, TMailData& data,
                  TMailMode& mode);

// User/Username and User/Password (unprotected; read only with a user name).
void ReadTaskAccount(const TUnicodeIniFile& ini, QString& account, QString& password);
// Writes both; the password protected, an empty value without one.
void WriteTaskAccount(TUnicodeIniFile& ini, const QString& account, const QString& password);

// Puts the user's name filter of a task into filter; a text it cannot take leaves its
// fallback in force.
void SetupTaskFilter(TTextFilter& filter, bool regular, TFilterMode mode, const QString& text);

// Resolves folder when it names a medium by its label (foundation/volume_paths.h),
// asking for the medium under title unless quiet: false when the medium is not there.
// Any other folder is left as it is (true). A label path taken as it is would be a
// folder below the one the program was started in.
bool ResolveLabelledFolder(const QString& title, QString& folder, bool quiet);

// The parts of a tool task file besides its own section's keys.
struct TToolTaskParts {
  const TFtpParams& Ftp;
  TMailMode MailMode;
  const TMailData& Mail;
  const QString& Account;
  const QString& Password;
};
// Writes a tool task file: section Unicode with the program, section (erased first,
// and the older Global) by writeSection, then Ftp, SendMail, Mail and User. True and
// status esSaved on success; false with status esChanged and the reason in error when
// the file cannot be written.
bool WriteToolTaskFile(const QString& fileName, const QString& section,
                       const std::function<void(TUnicodeIniFile&)>& writeSection,
                       const TToolTaskParts& parts, TEditStatus& status, QString& error);

// The row of key Date: a date that does not convert reads as today.
template <class R>
TIniRow<R> TaskDateRow(QDate R::*member, const QDate& today) {
  return IniAccessorRow<R, QString>(
      "", "Date", [member](const R& r) { return DateToText(ToDateTime(r.*member)); },
      [member, today](R& r, const QString& v) {
        TDateTime dt = 0;
        r.*member = TextToDate(v, dt) ? DateOf(dt) : today;
      },
      QString());
}

// The row of key Filter; regular names the member read before it.
template <class R>
TIniRow<R> TaskFilterRow(QString R::*filter, bool R::*regular) {
  return IniAccessorRow<R, QString>(
      "", "Filter", [filter](const R& r) { return r.*filter; },
      [filter, regular](R& r, const QString& v) { r.*filter = UsableFilter(r.*regular, v); },
      [regular](const R& r) { return r.*regular ? QStringLiteral(".") : QStringLiteral("*"); });
}
