#pragma once
// Names of security copies: the older versions of files that a backup replaces and
// the files and folders that a synchronisation would delete. Suffixes may hold the
// placeholders "%fdate%" (the file's last write time, UTC, "yyyy-MM-dd-HH-mm"),
// "%bdate%" (today, "yyyy-MM-dd") and "%btime%" (now, "HH-mm-ss"), written in any
// case; a "#" in a backup suffix stands for the number of a history copy.
//
// File times are passed as the file system keeps them, without zone conversion.
// Routines that need the program's default prefixes and suffixes take them as their
// last argument (the running program's settings unless given), and the routines that
// expand "%bdate%" and "%btime%" take the current local time, so that callers and
// tests can fix both.
#include <QDate>
#include <QString>
#include <cstdint>

#include "foundation/program_state.h"
#include "foundation/settings_types.h"
#include "task/date_texts.h"

// Defaults of security copies made during a backup (Selection is left as it is).
// The running program's default prefixes and suffixes.
inline const TKvSecCopySettings& ProgramSecCopySettings() {
  return ProgramState().ProgramSettings.SecCopySettings;
}

void InitBakSecSettings(TSecSettings& settings,
                        const TKvSecCopySettings& defaults = ProgramSecCopySettings());
// Defaults of security copies made during a synchronisation.
void InitSyncSecSettings(TSecSettings& settings,
                         const TKvSecCopySettings& defaults = ProgramSecCopySettings());

// The part of a suffix before its first "%", else before its first "#", else all.
QString GetSuffixBase(const QString& suffix);
// The suffix with its placeholders turned into "?" masks; empty stays empty.
QString BakSuffixMask(const QString& suffix);
// As BakSuffixMask; an empty suffix gives the program's synchronisation suffix.
QString SyncSuffixMask(const QString& suffix,
                       const TKvSecCopySettings& defaults = ProgramSecCopySettings());
// True when the suffix base is not empty and "." + base occurs in name (in name
// without its extension when withoutExt is set), ignoring case.
bool HasSecSuffix(const QString& name, const QString& suffix, bool withoutExt);
// name without "." + the suffix base and everything up to the next "." after it.
QString RemoveSecSuffix(const QString& name, const QString& suffix);

// Splits the stored form of a backup suffix ("bak-#5/4/2") into the suffix
// ("bak-#"), MaxHist (5), AgeInWeeks (4) and MinHist (2).
void ParseSecCounter(QString& suffix, int& maxHist, int& minHist, int& ageInWeeks);
// The stored form: suffix, MaxHist when 2 or more, "/" age "/" MinHist when the
// age is above 0.
QString BuildSecCounter(const QString& suffix, int maxHist, int minHist, int ageInWeeks);

// Folder suffix of backup security folders: "%bdate%" and "%btime%" expanded;
// empty gives the program's backup suffix.
QString ExpandDirSuffix(const QString& suffix, TDateTime now = NowDateTime(),
                        const TKvSecCopySettings& defaults = ProgramSecCopySettings());
// Suffix of a backup security copy of a file written at fileTime; empty gives the
// program's backup suffix.
QString ExpandBakFileSuffix(const QString& suffix, TDateTime fileTime,
                            TDateTime now = NowDateTime(),
                            const TKvSecCopySettings& defaults = ProgramSecCopySettings());
// "-" + the expanded suffix of a folder kept by a synchronisation; empty stays empty.
QString ExpandSyncDirSuffix(const QString& suffix, TDateTime folderTime,
                            TDateTime now = NowDateTime());
// As ExpandSyncDirSuffix for folders whose time is unknown ("%fdate%" stays).
QString ExpandSyncDirSuffixNoTime(const QString& suffix, TDateTime now = NowDateTime());
// "." + the expanded suffix of a file kept by a synchronisation; empty stays empty.
QString ExpandSyncCopySuffix(const QString& suffix, TDateTime fileTime,
                             TDateTime now = NowDateTime());
// Name of a file kept by a synchronisation: a suffix with a leading "+" is appended
// to the whole name, any other is inserted before the name's extension.
QString MakeSyncCopyName(const QString& name, const QString& suffix, TDateTime fileTime,
                         TDateTime now = NowDateTime());
// True when fileName is not a synchronisation security copy made with suffix; the
// flags name the backup form of the file (zip, compressed, encrypted).
bool IsNotSyncSecCopy(const QString& fileName, const QString& suffix, bool zip, bool compressed,
                      bool encrypted,
                      const TKvSecCopySettings& defaults = ProgramSecCopySettings());

// Reads "yyyy-mm-dd" at index pos (0-based) of text. False, with date untouched,
// when a part is not a number or the date does not exist.
bool ScanIsoDate(const QString& text, qsizetype pos, QDate& date);
// The same as seconds since 1970-01-01 (UTC midnight of the date); 0 when invalid.
bool ScanIsoDateUnix(const QString& text, qsizetype pos, std::int64_t& seconds);

// Reads the naming settings of a backup task file (section "Global") the way
// restore, verify and clean-up need them: both modes sdNone, Selection empty, the
// folder prefixes completed with the program's suffixes and the backup suffix cut
// at its history counter. A missing file gives the program defaults.
void ReadTaskSecSettings(const QString& taskFile, TSecSettings& bak, TSecSettings& sync,
                         const TKvSecCopySettings& defaults = ProgramSecCopySettings());

// The numbered history of security copies: copy n of "report.txt" with the suffix
// ".bak-#" is "report.bak-<n>.txt". The numbers of a history of ten and more copies
// have two digits ("01" .. "99"), those of a shorter one a single digit.
int HistoryWidth(int maxHist);
// The path of history copy n of base in folder: suffix with "#" replaced by n,
// zero-padded to width digits, before base's extension, then ext.
QString HistoryName(const QString& folder, const QString& base, const QString& suffix,
                    const QString& ext, int n, int width);
