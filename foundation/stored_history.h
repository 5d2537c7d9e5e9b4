#pragma once
// Most-recently-used lists stored in an INI section: the keys Stem + "0", Stem + "1",
// ... (Stem "History" when the caller passes an empty one) hold the entries, the
// most recent first. Empty values are skipped when reading, and every key below the
// maximum is tried, so a gap does not end a list.
//
// In quoting mode a double quotation mark of an entry is stored as "#" and every "#"
// read back becomes a double quotation mark, so entries must not hold "#" of their
// own in that mode.
#include <QString>
#include <QStringList>

#include "foundation/mem_ini_file.h"

inline constexpr int HistoryMaxDefault = 50;

// When the section holds entries, replaces list by the non-empty values of the keys
// Stem + 0 .. Stem + (max - 1) in key order; otherwise list stays as it was.
void LoadHistory(const TMemIniFile& ini, const QString& section, const QString& stem, bool dequote,
                 int max, QStringList& list);
void LoadHistoryDef(const TMemIniFile& ini, const QString& section, const QString& stem,
                    bool dequote, QStringList& list);
// The same on a file read as a plain INI file. Throws EFOpenError when the file
// exists but cannot be read.
void LoadHistoryFile(const QString& fileName, const QString& section, const QString& stem,
                     bool dequote, int max, QStringList& list);
void LoadHistoryFileDef(const QString& fileName, const QString& section, const QString& stem,
                        bool dequote, QStringList& list);

// Writes the first min(max, count) entries under Stem + 0, Stem + 1, ... and removes
// the keys Stem + n beyond them that an earlier, longer list left, so that deleted
// entries do not come back. With erase the whole section is removed first (other
// keys of the section go too, and the section moves to the end of the file).
void SaveHistory(TMemIniFile& ini, const QString& section, const QString& stem, bool quote, int max,
                 const QStringList& list, bool erase);
void SaveHistoryDef(TMemIniFile& ini, const QString& section, const QString& stem, bool quote,
                    const QStringList& list, bool erase);
// The same on a file, written at once in the encoding it was found in. Throws the
// stream errors of TMemIniFile.
void SaveHistoryFile(const QString& fileName, const QString& section, const QString& stem,
                     bool quote, int max, const QStringList& list, bool erase);
void SaveHistoryFileDef(const QString& fileName, const QString& section, const QString& stem,
                        bool quote, const QStringList& list, bool erase);

// Puts text at the top of list: an entry equal to it without regard to case moves to
// the top in the new spelling; otherwise entries beyond max - 1 are dropped from the
// end first (max 0 or less: no limit). An empty text changes nothing.
void AddToHistory(QStringList& list, const QString& text, int max);
void AddToHistoryDef(QStringList& list, const QString& text);

// Removes the first entry equal to text without regard to case.
void RemoveFromList(QStringList& list, const QString& text);
