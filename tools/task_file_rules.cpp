#include "tools/task_file_rules.h"

#include "backup/protected_text.h"
#include "foundation/text_filter.h"

QString DriveIdWithPlaceholder(const QString& driveId) {
  return driveId.contains(u'?') ? driveId : driveId + u'?';
}

QString UsableFilter(bool regular, const QString& text) {
  TTextFilter probe(true, true);
  probe.SetRegular(regular);
  try {
    probe.SetFilter(text);
  } catch (const EFilterError&) {
    return probe.Filter();
  }
  return text;
}

void ReadTaskMail(const TUnicodeIniFile& ini, const QString& section, TMailData& data, TMailMode& mode) {
  ReadMailData(ini, QStringLiteral("Mail"), data);
  const auto mail = ini.ReadInteger(section, QStringLiteral("SendMail"), 0);
  mode = TMailMode::mmNone;
  if (!data.SMTP.isEmpty() && !data.Recipients.isEmpty() && mail >= 0 && mail <= 2)
    mode = static_cast<TMailMode>(mail);
}

void ReadTaskAccount(const TUnicodeIniFile& ini, QString& account, QString& password) {
  const QString user = QStringLiteral("User");
  account = ini.ReadString(user, QStringLiteral("Username"), QString());
  password = account.isEmpty()
                 ? QString()
                 : UnprotectPassword(ini.ReadString(user, QStringLiteral("Password"), QString()));
}

void WriteTaskAccount(TUnicodeIniFile& ini, const QString& account, const QString& password) {
  const QString user = QStringLiteral("User");
  ini.WriteString(user, QStringLiteral("Username"), account);
  ini.WriteString(user, QStringLiteral("Password"), ProtectPassword(password));
}
