#pragma once
// Readers and writers of separated and quoted fields: settings values such as
// "12,5,text", history lists, comma-separated extension lists and CSV lines.
//
// The "Read..." routines take the field off the front of the text they are given,
// together with its separator, so that a loop reads field after field until the
// text is empty. None of them throws; pure, any thread.
#include <QChar>
#include <QString>
#include <QStringList>
#include <cstdint>

// Reads the number before the first sep of s (leading and trailing blanks
// ignored) and removes it and the sep from s; all of s when there is no sep.
// def when s is empty or the text is no decimal 64-bit integer.
std::int64_t ReadNextInt(QString& s, QChar sep, std::int64_t def);
// As above, ending the field at the first of the characters seps; error is set
// when the field was not a number (def is returned then) and cleared otherwise.
std::int64_t ReadNextInt(QString& s, const QString& seps, std::int64_t def, bool& error);

// The text before the first sep (all of s when none); it and the sep are removed
// from s.
QString ReadNextStr(QString& s, QChar sep);
// The text before the first sep (all of s when none); s is not changed.
QString CopyToChar(const QString& s, QChar sep);
// CopyToChar, trimmed.
QString CopyToCharTrim(const QString& s, QChar sep);
// CopyToCharTrim read as a decimal 64-bit integer; def when it is none.
std::int64_t CopyToCharInt(const QString& s, QChar sep, std::int64_t def);

// Reads the next field of s, a field being either plain text up to the next sep
// or a text in quote characters, within which sep is part of the text and a
// doubled quote stands for one. Leading blanks are skipped; a quoted field is
// trimmed on the right and unquoted; an empty quotation gives an empty field.
// The field and the sep after it are removed from s.
QString ReadNextQuotedStr(QString& s, QChar sep, QChar quote);

// s in double quotation marks (inner ones doubled) when it holds one of chars,
// always when chars is empty; an empty s stays empty.
QString QuoteIfContains(const QString& s, const QString& chars);
// QuoteIfContains with the blank.
QString QuoteIfBlank(const QString& s);

// The comma-separated list s sorted (ignoring case) with duplicates (ignoring case)
// and empty items dropped. Items are separated by commas or blanks and may be in
// double quotation marks; items that hold a blank, a comma, a quotation mark or
// a control character are written quoted.
QString SortCommaText(const QString& s);
// The items of a comma list, split by the rules above (empty items dropped), and
// the comma list of items, quoted by the rules above.
QStringList SplitCommaText(const QString& s);
QString JoinCommaText(const QStringList& items);

// The fields of s, read with ReadNextQuotedStr, joined by CR LF; count receives
// the number of fields when given.
QString QuotedFieldsToLines(const QString& s, QChar sep, QChar quote, qsizetype* count = nullptr);
// QuotedFieldsToLines with "," and the double quotation mark.
QString CsvToLinesCount(const QString& s, qsizetype& count);
QString CsvToLines(const QString& s);
