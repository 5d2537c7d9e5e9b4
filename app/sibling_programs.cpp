/*
 * Builds the program path and argument vector of a sibling program, and reads the archive name and
 * folder for a zip restore from a backup task file; nothing is started here.
 */
#include "app/sibling_programs.h"

#include "foundation/placeholders.h"
#include "foundation/stream_errors.h"
#include "foundation/unicode_ini_file.h"

TSiblingStart SiblingStart(TSibling sibling, const QString& programDir, const QString& destination,
                           bool ftp, const QString& zipName) {
  TSiblingStart start;
  const QString folder = PathBeforePlaceholder(destination);
  switch (sibling) {
    case TSibling::kPlaner:
      start.program = programDir + QStringLiteral("kvplaner");
      break;
    case TSibling::kMonitor:
      start.program = programDir + QStringLiteral("kvmon");
      break;
    case TSibling::kRestoreFiles:
      start.program = programDir + QStringLiteral("kvrestore");
      // Prefix and folder form one list entry, so a folder with blanks stays one argument; an
      // empty folder adds no -path at all.
      if (!ftp && !folder.isEmpty()) start.args << QStringLiteral("-path:") + folder;
      break;
    case TSibling::kRestoreZip:
      start.program = programDir + QStringLiteral("kvrestore");
      start.args << QStringLiteral("-zip");
      if (!zipName.isEmpty()) start.args << zipName;
      if (!folder.isEmpty()) start.args << QStringLiteral("-path:") + folder;
      break;
  }
  return start;
}

QString RestoreZipOfTask(const QString& taskFile, QString& folder) {
  folder.clear();
  try {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(taskFile);
    const QString global = QStringLiteral("Global");
    folder =
        PathBeforePlaceholder(ini.ReadString(global, QStringLiteral("Destination"), QString()));
    const QString zip = ini.ReadString(global, QStringLiteral("ZipName"), QString());
    // A missing DestMode reads as 0 and so yields no archive. DestMode 4 with "Week" returns
    // "Week"; DestMode 3 returns an empty name, yet folder keeps the value set above.
    if (ini.ReadInteger(global, QStringLiteral("DestMode"), 0) > 3 && !zip.contains(u'%'))
      return zip;
  } catch (const EFOpenError&) {
    folder.clear();
  }
  return QString();
}
