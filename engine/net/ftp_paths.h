#pragma once
// Remote paths ("/" separated) and the mapping of local file names to the names
// stored on an FTP server and back. Pure functions; thread-safe.
#include <QString>

#include "foundation/string_utils.h"

// Appends "/" to a non-empty path that does not end in "/".
QString AddFtpPathDelimiter(const QString& path);
// Puts "/" in front of a path that is empty or does not start with "/".
QString AddFtpRootDelimiter(const QString& path);
// Removes one trailing "/".
QString RemoveFtpPathDelimiter(const QString& path);
// True when the path starts with "/".
bool IsFtpRootPath(const QString& path);
// The part after the last of the delimiter characters (all of path when none occurs).
QString ExtractNameAfterDelimiter(const QString& delimiters, const QString& path);
// The folder part, up to and including the last "\" or "/".
QString ExtractFtpFilePath(const QString& path);
// folder + "/" + name; the name alone when the folder is empty.
QString AddFtpPath(const QString& folder, const QString& name);
// Both in "/" form; when path starts with base (ignoring case) the rest of path after
// the base's length, else "".
QString ExtractRelativeFtpPath(const QString& base, const QString& path);

// The server form of a local name: each character of replaceChars becomes "%" and four
// upper-case hex digits of its UTF-16 code; a "%" that would read back as such an
// escape is itself escaped, so that every name comes back unchanged. Then the case
// is changed by caseMode.
QString ModifyFtpName(const QString& name, const QString& replaceChars, TTextChange caseMode);
// The local form of a server name: with replaceChars not empty, every "%" followed by
// four hex digits becomes the character of that code; any other "%" stays.
QString RetrieveFtpName(const QString& name, const QString& replaceChars);
// With useQuotes and a blank in s: s in double quotes, inner double quotes doubled.
QString QuoteFtpPath(const QString& s, bool useQuotes);
