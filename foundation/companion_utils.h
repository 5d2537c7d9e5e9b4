#pragma once
// Small routines of the companion programs (kvrestore, kvplaner, kvmon) that the main
// program does not need: the about text that names the program package, keeping a
// window inside the work area, cutting a piece out of a text, and setting a restored
// folder's time and attributes from a folder listing. Main thread (the window
// routines); the file routines any thread.
#include <QPoint>
#include <QRect>
#include <QString>

#include "foundation/date_time.h"
#include "foundation/file_find.h"

class IFileSystem;

// The program's name, bitness, version and date, the maker's notice, and, when the main
// program's version block can be read, "Part of program package:" with its name,
// bitness and (digits > 0) its version cut to that many parts.
QString GetAboutText(const QString& mainProgram, const QString& date, int digits);

// The new top-left corner of rect so that it keeps a margin of 50 pixels at 96 pixels
// per inch (scaled to pixelsPerInch) from the edges of workArea that it crosses or
// touches on the left and top.
QPoint FitRectIntoWorkArea(const QRect& workArea, int pixelsPerInch, const QRect& rect);

// text without count characters from the 1-based index (out-of-range parts ignored).
QString DeletedStr(const QString& text, int index, int count);

// Sets on disk the last-write time of path (a file or folder, links not followed) to the local
// date-time dt, taken as the instant it names in the local zone of that instant; the
// other times stay. 0 or the Windows error code (2 for a missing path).
std::uint32_t SetFileDateTime(IFileSystem& disk, const QString& path, TDateTime dt);

// Gives path the last-write time and the attributes of rec: 0 on success, the Windows
// error code (positive) when the time could not be set, a negative code when the
// attributes could not be set. The Ext form is the same for paths of any length.
int SetTimeAttrFromSearchRec(IFileSystem& disk, const QString& path, const TSearchRec& rec);
int ExtSetTimeAttrFromSearchRec(IFileSystem& disk, const QString& path, const TSearchRec& rec);

// True when folder holds an entry named "*." + ext (any kind of entry).
bool HasMatchingEntry(const QString& folder, const QString& ext);
