#pragma once
// kvrestore's settings file (KvRestore.ini in the settings folder): the section
// Config, the three histories, and the dark-mode flag that comes from Korvane.cfg.
// Reading never fails (a missing key gives its default); WriteRestoreSettingsFile
// raises the stream errors of TUnicodeIniFile. Main thread.
#include <QDate>
#include <QString>
#include <QStringList>

#include "foundation/mem_ini_file.h"

// Bits of the key Unpack.
inline constexpr int kUnpackGzBit = 1;
inline constexpr int kUnpackZipBit = 2;
inline constexpr int kUnpackCreationTimeBit = 4;

// Handling of security copies in a whole-folder restore (key BakCopies).
inline constexpr int kBakIgnore = 0;
inline constexpr int kBakExclude = 1;
inline constexpr int kBakInclude = 2;

// Bit of the key FilterMode beside the filter mode in bits 0-2.
inline constexpr int kFilterRegularBit = 8;

struct TRestoreSettings {
  qint32 Top = -1;  // -1: the window's own place and size
  qint32 Left = -1;
  qint32 Height = -1;
  qint32 Width = -1;
  qint32 PixelsPerInch = -1;
  QString Split;  // the zip list's width: "<n>‰", pixels, or empty
  QString Source;
  QString Target;   // default: the documents folder
  qint32 Mode = 1;  // kSource* of restore_command_line.h
  bool ReadProtected = true;
  bool ArchiveBit = false;
  qint32 Unpack = 0;
  bool SubDirs = true;
  bool EmptyDirs = false;
  qint32 Timespan = 2;
  bool IgnoreDst = false;
  qint32 BakCopies = kBakIgnore;
  QString BakSuffix = QStringLiteral("bak-#");
  QDate BakDate;      // default today
  QDate RestoreDate;  // default today
  QString SubDirMask = QStringLiteral("*.*");
  QString DriveID;
  qint32 FilterMode = 0;
  QString Filter;  // empty: the match-all filter
  bool ZipDir = false;
  QString LastZipArchive;
  QStringList SourceHistory;
  QStringList ZipHistory;
  QStringList TargetHistory;
  bool DarkMode = false;  // Korvane.cfg, read only
};

// Reads section Config and the histories of ini; target and today give the defaults of
// Target and of the two dates.
TRestoreSettings ReadRestoreSettings(const TMemIniFile& ini, const QString& defaultTarget,
                                     const QDate& today);
// Writes section Config and the histories into ini (DarkMode is not written here).
void WriteRestoreSettings(TMemIniFile& ini, const TRestoreSettings& settings);

// The file forms: a file that cannot be read gives the defaults; the cfg file's
// DarkMode (section Config, default false) is read beside.
TRestoreSettings ReadRestoreSettingsFile(const QString& iniName, const QString& cfgName,
                                         const QString& defaultTarget, const QDate& today);
// Writes Config, the histories and the program's name and version into iniName,
// keeping its other sections. Raises EStreamError when the file cannot be written.
void WriteRestoreSettingsFile(const QString& iniName, const TRestoreSettings& settings);

// The zip file list's width from the key Split for a page centre of centreWidth
// pixels: "<n>‰" thousandths of it, a plain number pixels, empty 800 pixels; a width
// below half or above four fifths of the centre gives 800 thousandths of it. Pure.
int SplitWidth(const QString& split, int centreWidth);
// The key Split for a list of listWidth pixels in a centre of centreWidth: "<n>‰". Pure.
QString SplitText(int listWidth, int centreWidth);
