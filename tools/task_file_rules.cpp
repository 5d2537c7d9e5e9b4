/*
 * Reads and writes the parts that the tool task files have in common. Reading falls back instead
 * of failing: a refused filter text gives way to the filter's own fallback, and mail stays off
 * without a server and recipients. Writing goes through one function that clears the old sections,
 * lets the caller fill its own and reports a stream error through its result.
 */
#include "tools/task_file_rules.h"

#include "foundation/destinations.h"
#include "foundation/program_info.h"
#include "foundation/stream_errors.h"
#include "foundation/volume_paths.h"
#include "task/ftp_params.h"
#include "task/protected_text.h"

QString DriveIdWithPlaceholder(const QString& driveId) {
  return driveId.contains(u'?') ? driveId : driveId + u'?';
}

// A temporary filter tries the text. If it throws, what the filter holds afterwards is returned,
// so the caller stores the fallback and not the refused text.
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

bool ResolveLabelledFolder(const QString& title, QString& folder, bool quiet) {
  // An ordinary folder ends the test here, so CheckDestinationPath is not called for it.
  return !IsVolumeLabelPath(folder) || CheckDestinationPath(title, folder, quiet);
}

void ReadTaskMail(const TUnicodeIniFile& ini, const QString& section, TMailData& data,
                  TMailMode& mode) {
  ReadMailData(ini, QStringLiteral("Mail"), data);
  const auto mail = ini.ReadInteger(section, QStringLiteral("SendMail"), 0);
  mode = TMailMode::mmNone;
  // The cast does not check its value, so the range is tested first: a stored 3 leaves mmNone.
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

void SetupTaskFilter(TTextFilter& filter, bool regular, TFilterMode mode, const QString& text) {
  filter.SetRegular(regular);
  filter.SetMode(mode);
  try {
    filter.SetFilter(text);
  } catch (const EFilterError&) {
    // The filter's fallback is in force.
  }
}

bool WriteToolTaskFile(const QString& fileName, const QString& section,
                       const std::function<void(TUnicodeIniFile&)>& writeSection,
                       const TToolTaskParts& parts, TEditStatus& status, QString& error) {
  try {
    auto ini = TUnicodeIniFile::CreateForWrite(fileName, false);
    ini.EraseSection(QStringLiteral("Global"));
    ini.WriteProgramInfo(QStringLiteral("Program"), QString::fromLatin1(kv::kProductName));
    ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
    // Erased before the callback so that no old key survives in it. SendMail goes into the same
    // section and must therefore also come after this line.
    ini.EraseSection(section);
    writeSection(ini);
    WriteFtpParams(ini, QStringLiteral("Ftp"), parts.Ftp);
    ini.WriteInteger(section, QStringLiteral("SendMail"), static_cast<int>(parts.MailMode));
    WriteMailData(ini, QStringLiteral("Mail"), parts.Mail);
    WriteTaskAccount(ini, parts.Account, parts.Password);
    // Inside the try, so that a stream error raised here also ends as esChanged with its message.
    ini.Destroy();
  } catch (const EStreamError& e) {
    error = e.Message();
    status = TEditStatus::esChanged;
    return false;
  }
  status = TEditStatus::esSaved;
  return true;
}
