/*
 * Packs the settings file and the task files into one zip archive and takes them back out of it.
 * In both directions a new file beside the target is filled first and then renamed over the
 * target. The helpers report trouble by throwing EZipError; WriteExportArchive and
 * ReadImportArchive catch it and turn it into errorText and a message. Both fill one
 * TArchiveResult step by step, so its count still tells what was done before an error. On import
 * the settings come before the tasks, because loading them can change the folder the tasks go to.
 */
#include "app/settings_archive.h"

#include <QDateTime>
#include <QFileInfo>

#include "app/global_settings.h"
#include "engine/zip_read.h"
#include "engine/zip_write.h"
#include "foundation/date_format.h"
#include "foundation/file_error.h"
#include "foundation/file_time.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "platform/file_descriptor.h"

namespace {

constexpr int kImportBufferSize = 524288;

// The text of an archive error: its system message, else its own message, so that an
// error never goes unreported.
QString ErrorTextOf(const EZipError& e) {
  return e.SysErrorMsg().isEmpty() ? e.Message() : e.SysErrorMsg();
}

// Always throws, so code after a call runs only when the file operation succeeded. The pattern is
// translated here; callers pass the untranslated text.
[[noreturn]] void FailOnFile(const char* pattern, const QString& fileName, std::uint32_t code) {
  throw EZipError(SafeFormat(Tr(pattern), fileName), kFeError | kFeCreate,
                  SystemErrorMessage(code));
}

// Writes the archive into the new file temp, which zipName's writer then replaces.
void WriteArchiveFile(const QString& temp, const QString& iniName, const QString& taskFolder,
                      TArchiveResult& result, QStringList& failures) {
  TZipWrite zip(temp, QString(), QByteArray(), 0, 0);
  // The settings file has to be the first entry: ImportSettingsFile looks for it at index 0 and
  // ImportTaskFiles starts at index 1.
  zip.AddFile(iniName, QFileInfo(iniName).fileName(), true);
  zip.AddFiles(taskFolder, QString::fromLatin1(kExportTaskMasks), QStringLiteral("Tasks"),
               result.count, &failures);
  // A zip reader finds the entries through this closing directory, so it must follow the last
  // added file. The writer is destroyed on return, before the caller renames the file.
  zip.WriteDirectory();
}

// Adds one message about the tasks and, after an archive error, a second one. Failures are tested
// first, so the list appears even when the count is 0.
void AddExportMessages(const QString& zipName, const QString& taskFolder,
                       const QStringList& failures, TArchiveResult& result) {
  using TKind = TArchiveMessage::TKind;
  const QString success = SafeFormat(Tr("%d tasks exported to \"%s\""), result.count,
                                     QFileInfo(zipName).absoluteFilePath());
  if (!failures.isEmpty())
    result.messages.append(
        {TKind::kList, success, Tr("These tasks could not be exported:"), failures});
  else if (result.count > 0)
    result.messages.append({TKind::kInformation, success, {}, {}});
  else
    result.messages.append(
        {TKind::kError, SafeFormat(Tr("No tasks found in \"%s\"!"), taskFolder), {}, {}});
  if (!result.errorText.isEmpty())
    result.messages.append(
        {TKind::kError,
         SafeFormat(Tr("Error writing to zip archive") + QStringLiteral(": %s"), result.errorText),
         {},
         {}});
}

// Extracts entry index over dest through a new file beside dest (mode 0600, for task
// files may hold stored passwords), renamed over dest once complete.
void ExtractReplacing(TZipRead& zip, int index, const QString& dest) {
  TFileDescriptor fd;
  QString temp;
  if (const std::uint32_t code = CreateFileBeside(dest, 0600, fd, temp))
    FailOnFile("Cannot create file \"%s\". %s", dest, code);
  // ExtractToFile is given the name, not the descriptor; the file only had to be created with its
  // mode.
  fd.Close();
  try {
    zip.ExtractToFile(index, temp, false);
  } catch (...) {
    // Whatever was thrown, the partial file goes and dest has not been touched yet.
    RemoveFileName(temp);
    throw;
  }
  // The rename replaces the directory entry itself, so a symbolic link at dest is replaced and the
  // file it points to keeps its content.
  if (const std::uint32_t code = RenameFileTo(temp, dest, true)) {
    RemoveFileName(temp);
    FailOnFile("Cannot create file \"%s\". %s", dest, code);
  }
}

// Puts the settings file of the archive in place and loads it; false (with its
// message) when the archive's first entry is not a settings file.
bool ImportSettingsFile(TZipRead& zip, TGlobalSettings& settings, TArchiveResult& result) {
  // The empty check must come first, as Filename(0) needs an entry. Only the extension counts, so
  // "other.INI" passes too.
  if (zip.Directory().empty() ||
      GetExtNoDot(zip.Filename(0)).compare(QLatin1String("ini"), Qt::CaseInsensitive) != 0) {
    result.messages.append({TArchiveMessage::TKind::kError,
                            Tr("Program preferences not found - Import canceled!"),
                            {},
                            {}});
    return false;
  }
  ExtractReplacing(zip, 0, settings.IniName);
  // Must follow the extraction, since it reads the file just put in place.
  settings.LoadFromIni(settings.IniName);
  return true;
}

// True when the file target was written later than the archive's entry (DOS times
// keep two seconds).
bool IsNewerThanEntry(const QString& target, std::uint32_t dosTime) {
  const QFileInfo info(target);
  // A missing task file is never newer, so it is imported without a question.
  if (!info.exists()) return false;
  const QDateTime entry =
      QDateTime(DateOf(FileDateToDateTimeDef(static_cast<std::int32_t>(dosTime))),
                TimeOf(FileDateToDateTimeDef(static_cast<std::int32_t>(dosTime))));
  // An entry of 10:00:00 puts the limit at 10:00:02: a file written at 10:00:01 does not count as
  // newer, one written at 10:00:03 does.
  return info.lastModified() > entry.addSecs(2);
}

void ImportTaskFiles(TZipRead& zip, const QString& taskFolder, const TReplaceQuestion& replaceNewer,
                     TArchiveResult& result) {
  const int entries = static_cast<int>(zip.Directory().size());
  for (int i = 1; i < entries; ++i) {
    const QString entry = zip.Filename(i);
    if (!entry.startsWith(QLatin1String("Tasks"), Qt::CaseInsensitive)) continue;
    const QString name = ImportTaskName(entry);
    if (name.isEmpty()) continue;
    const QString target = JoinPath(taskFolder, name);
    // The question is put only for a newer file; an empty replaceNewer counts as a no.
    if (IsNewerThanEntry(target, zip.Directory()[static_cast<std::size_t>(i)].Header.TimeStamp) &&
        !(replaceNewer && replaceNewer(target)))
      continue;
    ExtractReplacing(zip, i, target);
    // Counted after the rename, so an entry whose extraction throws is not included.
    ++result.count;
  }
}

}  // namespace

TArchiveResult WriteExportArchive(const QString& zipName, const QString& iniName,
                                  const QString& taskFolder) {
  TArchiveResult result;
  QStringList failures;
  TFileDescriptor fd;
  // Declared outside the try block so that the handler can remove the file.
  QString temp;
  try {
    if (const std::uint32_t code = CreateFileBeside(zipName, 0600, fd, temp))
      FailOnFile("Error creating \"%s\"", zipName, code);
    fd.Close();
    WriteArchiveFile(temp, iniName, taskFolder, result, failures);
    if (const std::uint32_t code = RenameFileTo(temp, zipName, true))
      FailOnFile("Error creating \"%s\"", zipName, code);
  } catch (const EZipError& e) {
    result.errorText = ErrorTextOf(e);
    if (!temp.isEmpty()) RemoveFileName(temp);
  }
  AddExportMessages(zipName, taskFolder, failures, result);
  return result;
}

QString ImportTaskName(const QString& entryName) {
  if (entryName.isEmpty() || !IsSafeZipEntryName(DosPathToUnixPath(entryName))) return {};
  // lastIndexOf gives -1 when a separator is absent. With neither present cut is -1 and mid(0)
  // keeps the whole name.
  const qsizetype cut =
      std::max(entryName.lastIndexOf(QLatin1Char('/')), entryName.lastIndexOf(QLatin1Char('\\')));
  const QString name = entryName.mid(cut + 1);
  if (name.isEmpty() || !IsNotDotDir(name)) return {};
  return name;
}

TArchiveResult ReadImportArchive(const QString& zipName, bool importPrefs,
                                 TGlobalSettings& settings, TProgramState& state,
                                 const TReplaceQuestion& replaceNewer) {
  TArchiveResult result;
  const QString fullName = QFileInfo(zipName).absoluteFilePath();
  bool canceled = false;
  try {
    TZipRead zip(zipName, QByteArray(), 0, kImportBufferSize);
    zip.ReadDirectory();
    // Stays false when preferences are not wanted, as ImportSettingsFile is then not called.
    canceled = importPrefs && !ImportSettingsFile(zip, settings, result);
    if (!canceled) ImportTaskFiles(zip, state.TaskFolder, replaceNewer, result);
  } catch (const EZipError& e) {
    result.errorText = ErrorTextOf(e);
  }
  // The lists were read before their task files came; read them again now.
  if (importPrefs && !canceled && result.count > 0) settings.LoadFromIni(settings.IniName);
  using TKind = TArchiveMessage::TKind;
  if (!result.errorText.isEmpty())
    result.messages.append({TKind::kError,
                            SafeFormat(Tr("Error reading from zip archive: %s"), result.errorText),
                            {},
                            {}});
  // Depends on the count alone: an import that stops with an error after two files shows the error
  // first and then the success text for those two.
  if (result.count > 0)
    result.messages.append({TKind::kInformation,
                            SafeFormat(Tr("%u tasks successfully imported from \"%s\" to \"%s\""),
                                       result.count, fullName, state.TaskFolder),
                            {},
                            {}});
  else
    result.messages.append(
        {TKind::kError, SafeFormat(Tr("No tasks imported from \"%s\"!"), fullName), {}, {}});
  return result;
}
