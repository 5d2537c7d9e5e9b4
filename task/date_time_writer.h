#pragma once
// Writes date-times as DateTimeToText does (task/date_texts.h), for the long lists of a
// selection scan, where formatting every file's time through the locale would cost more
// than reading the file's status: the locale's formats are read once, a format of
// numeric fields only (day, month, year, hour, minute, second, the half of the day) is
// written directly, and any other format goes through the locale, its date kept for the
// next value of the same day. The texts are exactly the locale's.
// A writer belongs to one thread at a time.
#include <QDate>
#include <QLocale>
#include <QString>
#include <vector>

#include "foundation/date_time.h"

// The formats of the texts: the locale's short date with four-digit years, so that no
// century is lost, and its long time without the zone, which a local calendar value
// does not have.
QString LocaleDateFormat(const QLocale& locale);
QString LocaleTimeFormat(const QLocale& locale);

class TDateTimeWriter final {
 public:
  explicit TDateTimeWriter(const QLocale& locale = QLocale::system());

  // Appends the text of value to out.
  void Append(TDateTime value, QString& out);

 private:
  // One piece of a format: a numeric field (its letter and width), the half of the
  // day (letter 'a', Text the morning's text and Pm the afternoon's, in the format's
  // case), or literal text (letter 0).
  struct TPiece {
    char16_t Letter = 0;
    int Width = 0;
    QString Text;
    QString Pm;
  };

  // The pieces of a format; none when a piece needs the locale (names, quotes, other
  // digits). halfDays: the format writes the half of the day.
  static std::vector<TPiece> Compile(const QString& format, const QLocale& locale, bool& halfDays);
  // Adds the field that starts at format[i] and moves i past it; false for a field that
  // is left to the locale.
  static bool CompileField(const QString& format, const QLocale& locale, qsizetype& i,
                           std::vector<TPiece>& pieces, bool& halfDays);
  void AppendPieces(const std::vector<TPiece>& pieces, QDate date, QTime time, QString& out) const;
  void AppendDate(QDate date, QString& out);
  void AppendTime(QTime time, QString& out);

  QLocale m_locale;
  QString m_dateFormat;
  QString m_timeFormat;
  // The formats as pieces; empty when the locale must write them.
  std::vector<TPiece> m_datePieces;
  std::vector<TPiece> m_timePieces;
  bool m_halfDays = false;  // the hour counts 1..12
  QDate m_lastDate;
  QString m_lastDateText;
  // The last whole text written from pieces, and the day and second it shows.
  QDate m_lastStampDate;
  int m_lastStampSecond = -1;
  QString m_lastStamp;
};
