/*
 * Converts between TRestoreSettings and the ini file through one table of rows, so that a key is
 * read and written under the same name. Reading first sets the caller's defaults, lets the rows
 * overwrite them, then corrects unknown kinds and loads the histories; writing runs the same table
 * and histories the other way. The file forms wrap these two with the opening of the file and the
 * fallback when that fails. The split helpers stand apart and share only the thousandths format.
 */
#include "restore-program/restore_settings.h"

#include "foundation/date_format.h"
#include "foundation/ini_table.h"
#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/stored_history.h"
#include "foundation/stream_errors.h"
#include "foundation/unicode_ini_file.h"

namespace {

// Also the section that holds DarkMode in the cfg file, so a change here affects both files.
const QString kConfig = QStringLiteral("Config");
const QString kSourceSection = QStringLiteral("Source");
const QString kZipSection = QStringLiteral("ZipArchives");
const QString kDestSection = QStringLiteral("Destination");

// Dates are stored as whole days of the date-time count.
qint32 DateToDays(const QDate& date) { return static_cast<qint32>(ToDateTime(date)); }
// The inverse of DateToDays: 2024-03-31 is stored as 45382 and comes back as the same day.
QDate DaysToDate(qint32 days) { return DateOf(static_cast<TDateTime>(days)); }

// The member is a template argument, so both lambdas reach it without a capture. kIniKeep leaves
// the date already in the struct when the key is missing.
template <QDate TRestoreSettings::*Member>
TIniRow<TRestoreSettings> DateRow(const char* key) {
  using S = TRestoreSettings;
  return IniAccessorRow<S, qint32>(
      "", key, [](const S& s) { return DateToDays(s.*Member); },
      [](S& s, qint32 days) { s.*Member = DaysToDate(days); }, kIniKeep);
}

const TIniTable<TRestoreSettings>& ConfigRows() {
  using S = TRestoreSettings;
  // The last argument is what a missing key gives. It repeats the initialiser in TRestoreSettings,
  // so a default has to be changed in both places; kIniKeep rows rely on the caller's value
  // instead.
  static const TIniTable<S> rows = {
      IniRow<S>("", "Top", &S::Top, -1),
      IniRow<S>("", "Left", &S::Left, -1),
      IniRow<S>("", "Height", &S::Height, -1),
      IniRow<S>("", "Width", &S::Width, -1),
      IniRow<S>("", "PixelsPerInch", &S::PixelsPerInch, -1),
      IniRow<S>("", "Split", &S::Split, QString()),
      IniRow<S>("", "Source", &S::Source, QString()),
      IniRow<S>("", "Target", &S::Target, kIniKeep),
      IniRow<S>("", "Mode", &S::Mode, 1),
      IniRow<S>("", "ReadProtected", &S::ReadProtected, true),
      IniRow<S>("", "ArchiveBit", &S::ArchiveBit, false),
      IniRow<S>("", "Unpack", &S::Unpack, 0),
      IniRow<S>("", "SubDirs", &S::SubDirs, true),
      IniRow<S>("", "EmptyDirs", &S::EmptyDirs, false),
      IniRow<S>("", "Timespan", &S::Timespan, 2),
      IniRow<S>("", "IgnoreDst", &S::IgnoreDst, false),
      IniRow<S>("", "BakCopies", &S::BakCopies, kBakIgnore),
      IniRow<S>("", "BakSuffix", &S::BakSuffix, QStringLiteral("bak-#")),
      DateRow<&S::BakDate>("BakDate"),
      DateRow<&S::RestoreDate>("RestoreDate"),
      IniRow<S>("", "SubDirMask", &S::SubDirMask, QStringLiteral("*.*")),
      IniRow<S>("", "DriveID", &S::DriveID, QString()),
      IniRow<S>("", "FilterMode", &S::FilterMode, 0),
      IniRow<S>("", "Filter", &S::Filter, QString()),
      IniRow<S>("", "ZipDir", &S::ZipDir, false),
      IniRow<S>("", "LastZipArchive", &S::LastZipArchive, QString()),
  };
  return rows;
}

}  // namespace

TRestoreSettings ReadRestoreSettings(const TMemIniFile& ini, const QString& defaultTarget,
                                     const QDate& today) {
  // Target and the two dates must be set before the rows are read, because their rows keep the
  // present value when the key is missing.
  TRestoreSettings s;
  s.Target = defaultTarget;
  s.BakDate = today;
  s.RestoreDate = today;
  ReadIniRows(ini, kConfig, ConfigRows(), s);
  // A source kind the program does not know is the default one.
  if (s.Mode < 0 || s.Mode > 2) s.Mode = 1;
  if (s.BakCopies < kBakIgnore || s.BakCopies > kBakInclude) s.BakCopies = kBakIgnore;
  LoadHistoryDef(ini, kSourceSection, QString(), false, s.SourceHistory);
  LoadHistoryDef(ini, kZipSection, QString(), false, s.ZipHistory);
  LoadHistoryDef(ini, kDestSection, QString(), false, s.TargetHistory);
  return s;
}

void WriteRestoreSettings(TMemIniFile& ini, const TRestoreSettings& settings) {
  WriteIniRows(ini, kConfig, ConfigRows(), settings);
  SaveHistoryDef(ini, kSourceSection, QString(), false, settings.SourceHistory, true);
  SaveHistoryDef(ini, kZipSection, QString(), false, settings.ZipHistory, true);
  SaveHistoryDef(ini, kDestSection, QString(), false, settings.TargetHistory, true);
}

TRestoreSettings ReadRestoreSettingsFile(const QString& iniName, const QString& cfgName,
                                         const QString& defaultTarget, const QDate& today) {
  TRestoreSettings s;
  try {
    s = ReadRestoreSettings(TUnicodeIniFile::CreateForRead(iniName), defaultTarget, today);
  } catch (const EStreamError&) {
    // An empty ini takes the same path as a real one, so Target and the dates still get the
    // caller's defaults, which a plain TRestoreSettings would lack.
    s = ReadRestoreSettings(TMemIniFile(QString()), defaultTarget, today);
  }
  // A separate try, so that an unreadable cfg file costs only DarkMode and not the settings just
  // read. It has to follow them, as the assignment to s replaces the whole struct.
  try {
    s.DarkMode = TUnicodeIniFile::CreateForRead(cfgName).ReadBool(
        kConfig, QStringLiteral("DarkMode"), false);
  } catch (const EStreamError&) {
    s.DarkMode = false;
  }
  return s;
}

void WriteRestoreSettingsFile(const QString& iniName, const TRestoreSettings& settings) {
  auto ini = TUnicodeIniFile::CreateForWrite(iniName, false);
  WriteRestoreSettings(ini, settings);
  ini.WriteProgramInfo(QStringLiteral("Program"), ProgramName);
  ini.WriteProgramInfo(QStringLiteral("Version"), QString::fromLatin1(kv::kVersionText));
  ini.Destroy();
}

int SplitWidth(const QString& split, int centreWidth) {
  const QChar permille(0x2030);
  int width = 800;
  if (split.endsWith(permille)) {
    bool ok = false;
    const int n = split.chopped(1).trimmed().toInt(&ok);
    // The product is formed in 64 bits before the division: "600‰" of a centre of 1000 gives 600.
    width = ok ? static_cast<int>(qint64(centreWidth) * n / 1000) : 800;
  } else if (!split.trimmed().isEmpty()) {
    bool ok = false;
    const int n = split.trimmed().toInt(&ok);
    width = ok ? n : 800;
  }
  // Both bounds are kept: of 1000 pixels, 500 and 800 pass, while 499 and 801 give 800. The 800
  // pixel default is checked too, so an empty key in a centre of 2000 gives 1600.
  if (width * 2 < centreWidth || width * 5 > centreWidth * 4)
    width = static_cast<int>(qint64(centreWidth) * 800 / 1000);
  return width;
}

QString SplitText(int listWidth, int centreWidth) {
  // Avoids a division by zero; SplitWidth reads the empty text as its default.
  if (centreWidth <= 0) return QString();
  // Rounds down, so 640 of 1001 pixels is stored as 639‰.
  return QString::number(qint64(listWidth) * 1000 / centreWidth) + QChar(0x2030);
}
