#pragma once
// Dates and times of task files as text. They are written in the user's locale
// (short date with a four-digit year, long time without zone) and read back with the
// same locale, failing that as ISO 8601, so that a file moved between systems with
// other locales still reads.
#include <QDateTime>
#include <QLocale>
#include <QString>

#include "foundation/date_time.h"

// The calendar value of a date-time as a QDateTime that carries no zone conversion
// (its fields are exactly the stored ones), and back.
QDateTime DateTimeToQt(TDateTime value);
TDateTime QtToDateTime(const QDateTime& value);
// The current local time as a date-time.
TDateTime NowDateTime();

QString DateToText(TDateTime value, const QLocale& locale = QLocale::system());
QString TimeToText(TDateTime value, const QLocale& locale = QLocale::system());
QString DateTimeToText(TDateTime value, const QLocale& locale = QLocale::system());

// False, with value untouched, when the text is no date (time, date and time).
bool TextToDate(const QString& text, TDateTime& value, const QLocale& locale = QLocale::system());
bool TextToTime(const QString& text, TDateTime& value, const QLocale& locale = QLocale::system());
bool TextToDateTime(const QString& text, TDateTime& value,
                    const QLocale& locale = QLocale::system());
