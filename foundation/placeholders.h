#pragma once
// Placeholders in paths, file names, log and zip names and mail subjects: words between
// two "%" that stand for the date and time, the user and the computer, special folders,
// or counters that cycle. This file holds the tables the placeholder dialog offers and
// the expansion of date, time, user, counter and folder placeholders; the placeholders
// of tasks, external programs and mails are replaced by their own code first.
//
// Tests and replacements ignore letter case and replace every occurrence. The expansion
// routines take the moment to use, so that callers and tests can fix the clock. Nothing
// here throws; every routine may be called from any thread.
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>

// The moment, and the locale of the day and month names, that placeholders stand for.
struct TPlaceholderMoment {
  QDateTime now;
  const QLocale* locale = nullptr;
};

// A placeholder, the explanation the placeholder dialog shows for it (an English
// catalogue text; nullptr where the dialog shows none) and its value; the value is
// nullptr where other code replaces the placeholder (the mail's, the device name).
struct TPlaceholder {
  QStringView placeholder;
  const char* dialogText;
  QString (*value)(const TPlaceholderMoment& moment);
};

// Expanded with today's date (and the user and computer names).
extern const std::array<TPlaceholder, 14> DatePlaceholders;

// Expanded with the current time. In the cyclic entries the user writes the cycle length
// in place of "?"; those entries themselves, "%volume%" and "%mode%" are removed.
extern const std::array<TPlaceholder, 11> TimePlaceholders;

// Folders of the user (XDG user and base folders), without a trailing delimiter;
// "%user%" and "%computer%" are removed.
extern const std::array<TPlaceholder, 11> PathPlaceholders;

// Folders of the system, without a trailing delimiter.
extern const std::array<TPlaceholder, 10> SystemPlaceholders;

// Replaced by the report mail.
extern const std::array<TPlaceholder, 8> MailPlaceholders;

// Offered for portable devices: the device name and the date placeholders "%date%" to
// "%year%".
extern const std::array<TPlaceholder, 13> DevicePlaceholders;

// text with the date, time, user and computer placeholders replaced for the moment now.
// The cyclic placeholders "%d#n%" (day of the year), "%w#n%" (ISO week), "%m#n%" (month)
// and "%v#n%" (counter) become the position in a cycle of length n, 1 to n, with one,
// two or three digits as n needs; they are expanded only when counter > 0, and only the
// first occurrence of each kind is evaluated (a second one with another length stays).
// A cycle length that is no number, or below 1, gives an empty value. "%volume%",
// "%mode%" and the dialog's literal cyclic entries left in the text are removed.
QString ExpandDatePlaceholders(const QString& text, std::int64_t counter,
                               const QDateTime& now = QDateTime::currentDateTime(),
                               const QLocale& locale = QLocale::system());

// text with the folder placeholders replaced (empty for a folder the system does not
// have); "%user%" and "%computer%" are removed.
QString ExpandPathPlaceholders(const QString& text);

// True when text holds a date placeholder, a time placeholder other than the cyclic
// ones, or the beginning "%d#", "%w#", "%m#" or "%v#" of a cyclic one.
bool HasDatePlaceholders(const QString& text);

// The leading folders of path up to the first component that holds "%", each followed
// by "/"; path itself when it holds no "%".
QString PathBeforePlaceholder(const QString& path);

// value as decimal text with leading zeros to at least digits digits.
QString ZeroPadInt(int digits, std::int64_t value);

// text without its "." characters.
QString RemoveDots(const QString& text);

// The ISO 8601 week-numbering year and week of date, as "yyyy-ww".
QString YearAndWeek(const QDate& date);
