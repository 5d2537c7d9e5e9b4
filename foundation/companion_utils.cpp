/*
 * Builds the about text, places a window inside the work area, cuts text by 1-based positions, and
 * sets or looks up file details through the shared disk helpers. Both setters that take a listing
 * entry run through one helper, so their return codes mean the same. Nothing here keeps state; the
 * about text reads the program-wide name and version.
 */
#include "foundation/companion_utils.h"

#include "foundation/disk_times.h"
#include "foundation/file_info.h"
#include "foundation/file_time.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/program_info.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"

namespace {

QString Bitness() {
  return Is64BitProcess() ? QStringLiteral(" - 64-bit") : QStringLiteral(" - 32-bit");
}

}  // namespace

QString GetAboutText(const QString& mainProgram, const QString& date, int digits) {
  // The version text built into the program stands in when no version information was loaded, so
  // the brackets are not left without a version.
  const QString version = ProgramVersionInfo.Version.isEmpty()
                              ? QString::fromLatin1(kv::kVersionText)
                              : ProgramVersionInfo.Version;
  QString text = ProgramName + Bitness() + QStringLiteral(" (") + Tr("Version") + u' ' + version +
                 QStringLiteral(") - ") + date + u'\n' +
                 Tr("Korvane, a backup suite for Linux desktops, by its developers");
  TFileVersionInfo info;
  // An empty path is not read at all, and a file without a readable version block ends the text
  // after the notice, so info is used only once it has been filled.
  if (mainProgram.isEmpty() || !ReadFileVersionInfo(mainProgram, info)) return text;
  QString package = info.InternalName + Bitness();
  if (digits > 0) package += QStringLiteral(" (") + VersionText(info.Version, digits) + u')';
  return text + u'\n' + Tr("Part of program package:") + u'\n' + package;
}

QPoint FitRectIntoWorkArea(const QRect& workArea, int pixelsPerInch, const QRect& rect) {
  // Whole-number division rounds down: 120 pixels per inch give 6000 / 96 = 62.
  const int margin = 50 * pixelsPerInch / 96;
  // The edge is x plus width because QRect::right() lies one pixel further left.
  const int workRight = workArea.x() + workArea.width();
  const int workBottom = workArea.y() + workArea.height();
  int left = rect.x() + rect.width() > workRight ? workRight - rect.width() - margin : rect.x();
  // The left edge is tested after the right one and so has the last word. A window at -20 that is
  // 1200 wide in a work area from 0 to 1000 is first moved to 1000 - 1200 - 50 = -250 and then to
  // 50, which keeps its top-left corner visible. The vertical pair works the same way.
  if (left <= workArea.x()) left = workArea.x() + margin;
  int top = rect.y() + rect.height() > workBottom ? workBottom - rect.height() - margin : rect.y();
  if (top <= workArea.y()) top = workArea.y() + margin;
  return {left, top};
}

QString DeletedStr(const QString& text, int index, int count) {
  if (index < 1 || count <= 0 || index > text.size()) return text;
  QString copy = text;
  // QString::remove stops at the end of the text, so a count that reaches too far needs no check
  // of its own.
  copy.remove(index - 1, count);
  return copy;
}

std::uint32_t SetFileDateTime(IFileSystem& disk, const QString& path, TDateTime dt) {
  return SetLocalWriteTime(disk, path, DateTimeToFileTime(dt), false);
}

namespace {

int SetFromRec(IFileSystem& disk, const QString& path, const TSearchRec& rec) {
  TFileTimestamps ts;
  ts.Valid = true;
  ts.LastWriteTime = rec.FindData.LastWriteTime;
  // A failure here returns before the attributes are touched, so a positive result also means that
  // they were left as they were.
  if (const std::uint32_t rc = SetFileTimestamps(disk, path, ts, false, false, false))
    return static_cast<int>(rc);
  // The minus sign tells an attribute error from a time error; success stays 0.
  return -static_cast<int>(FileSetAttr(disk, path, rec.Attr, false));
}

}  // namespace

int SetTimeAttrFromSearchRec(IFileSystem& disk, const QString& path, const TSearchRec& rec) {
  return SetFromRec(disk, path, rec);
}

// Paths have no length limit here: the long form is the same call.
int ExtSetTimeAttrFromSearchRec(IFileSystem& disk, const QString& path, const TSearchRec& rec) {
  return SetFromRec(disk, path, rec);
}

bool HasMatchingEntry(const QString& folder, const QString& ext) {
  TSearchRec rec;
  if (FindFirst(BuildFileName(folder, QStringLiteral("*"), ext), kFaAnyFile, rec) != 0)
    return false;
  // One hit answers the question, but the search that FindFirst opened still has to be closed
  // before returning.
  FindClose(rec);
  return true;
}
