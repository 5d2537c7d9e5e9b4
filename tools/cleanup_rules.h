#pragma once
// The decisions of a clean-up run that need no disk: its age selection, the age limit
// of dated security copies and the test of a folder or file name for a date older than
// that limit, and the type selection. Pure; any thread.
//
// Limits are calendar days in the local zone: "older than 6 months" is the local
// midnight six calendar months before today (tools/age_selection.h), and a dated name
// is old when the date it carries lies before the limit's day, so that a limit means
// the same in every season.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include "foundation/settings_types.h"
#include "tools/age_selection.h"
#include "tools/cleanup_task.h"

// The selection of clean-up age mode (0 all, 1-4 older than count days, weeks,
// months, years, 5 before date, 6 since date); its text names root folders when
// rootDirs is set.
TAgeSelection CleanupAgeSelection(int mode, int count, const QDate& date, const QDateTime& now,
                                  bool rootDirs);

// The day before which dated security copies are old: today less count weeks,
// months or years.
QDate SecAgeLimit(const TSecAge& age, const QDate& today);

// True when name, with every digit as "?", holds "????-??-??" and the date there lies
// before limit.
bool DatedFolderIsOld(const QString& name, const QDate& limit);

// True when a security copy's file name carries a backup date ("%bdate%" in the
// FileSuffix of bak, else of sync, each only with ssFiles) that lies before limit.
bool DatedFileIsOld(const QString& name, const TSecSettings& bak, const TSecSettings& sync,
                    const QDate& limit);

// Types mode 0 takes every name; 1 only names whose extension is in types, 2 only
// names whose extension is not (extensions without dots, any case).
bool TypeMatches(int typesMode, const QStringList& types, const QString& name);
