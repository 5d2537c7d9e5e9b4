#pragma once
// A date and time that a task file keeps as text (as DateTimeToText wrote it, in the
// system's locale) in the form a window shows it: in the locale of the language in use,
// so that a German window reads "14.12.2026 18:02:00" where the file holds
// "12/14/2026 6:02:00 PM". Any thread.
#include <QLocale>
#include <QString>

// The stored text read with the locale written (ISO 8601 accepted too) and shown in the
// locale shown; a text that is no date and time is shown as it is.
QString ShownDateTimeText(const QString& stored, const QLocale& shown = QLocale(),
                          const QLocale& written = QLocale::system());
