/*
 * Converts a stored date text between locales by parsing it and formatting the value anew.
 */
#include "task/shown_date_text.h"

#include "task/date_texts.h"

QString ShownDateTimeText(const QString& stored, const QLocale& shown, const QLocale& written) {
  TDateTime value = 0;
  if (!TextToDateTime(stored, value, written)) return stored;
  return DateTimeToText(value, shown);
}
