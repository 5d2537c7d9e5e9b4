// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The timestamp file a run leaves in its destination, the zip archive name of a run
// and the mode placeholder of destinations.
#include <QtEndian>
#include <cstring>

#include "backup/backup_run.h"
#include "backup/direct_start.h"
#include "backup/source_volume.h"
#include "foundation/date_format.h"
#include "foundation/file_find.h"
#include "foundation/file_time.h"
#include "foundation/handle_stream.h"
#include "foundation/long_path.h"
#include "foundation/path_utils.h"
#include "foundation/task_placeholders.h"
#include "platform/simulated_writes.h"
#include "task/date_texts.h"

namespace {

constexpr char kTimestampName[] = "$TimeStamp.kvu";

QString TimestampPath(const QString& folder) {
  return AddPathDelimiter(folder) + QLatin1String(kTimestampName);
}

}  // namespace

bool WriteTimestampFile(IFileSystem& disk, const QString& folder, TDateTime dt) {
  const QString path = TimestampPath(folder);
  // A skipped write counts as success and leaves before the erase below, so an existing timestamp
  // file stays as it is.
  if (TSimulatedWrites::Skip(QStringLiteral("Write"), path)) return true;
  if (ExtFileExists(disk, path, false) && !ExtEraseFile(disk, path, false)) return false;
  quint64 bits = 0;
  // The bit pattern of the value is stored, not a text: eight bytes in little-endian order, which
  // ReadTimestampFile reverses without rounding.
  std::memcpy(&bits, &dt, sizeof bits);
  const quint64 le = qToLittleEndian(bits);
  try {
    THandleStream file(path, fmCreate, disk);
    std::int64_t written = 0;
    if (file.Write(&le, sizeof le, written) != 0 || written != sizeof le) return false;
  } catch (const EExtFileStreamError&) {
    return false;
  }
  // Set only after the stream has gone out of scope, since a later write would change the file's
  // time again. A failure here answers false although the content is already written.
  return ExtSetLocalWriteTime(disk, path, LocalDateTimeToFileTime(dt), false) == 0;
}

// Answers 0 for every case without a usable time: no file, a failed open or read, fewer than eight
// bytes, or bits that form no finite number.
TDateTime ReadTimestampFile(IFileSystem& disk, const QString& folder) {
  const QString path = TimestampPath(folder);
  if (!ExtFileExists(disk, path, false)) return 0;
  try {
    THandleStream file(path, fmOpenRead, disk);
    quint64 le = 0;
    std::int64_t read = 0;
    if (file.Read(&le, sizeof le, read) != 0 || read != sizeof le) return 0;
    const quint64 bits = qFromLittleEndian(le);
    TDateTime dt = 0;
    std::memcpy(&dt, &bits, sizeof dt);
    return std::isfinite(dt) ? dt : 0;
  } catch (const EExtFileStreamError&) {
    return 0;
  }
}

// The timestamp file does not count, so a folder that holds nothing else is empty. So is one where
// the search finds no first entry.
bool IsBackupDirEmpty(const QString& folder) {
  TSearchRec rec;
  if (FindFirst(AddPathDelimiter(folder) + QStringLiteral("*.*"), kFaAnyFile, rec) != 0)
    return true;
  bool empty = true;
  do {
    if (IsNotDotDir(rec.Name) && rec.Name != QLatin1String(kTimestampName)) {
      empty = false;
      break;
    }
  } while (FindNext(rec) == 0);
  // Reached after the break as well, so a search that was started is ended on both ways out of the
  // loop.
  FindClose(rec);
  return empty;
}

QString ReplaceModePlaceholder(const QString& text, int modeIndex) {
  static const QString kModes[] = {QStringLiteral("Updt"), QStringLiteral("Full"),
                                   QStringLiteral("Diff"), QStringLiteral("Incr")};
  // An index outside 0..3 leaves the placeholder in the text. With index 2, "a_%MODE%" becomes
  // "a_Diff", as case is ignored.
  if (modeIndex < 0 || modeIndex > 3) return text;
  QString result = text;
  return result.replace(QStringLiteral("%mode%"), kModes[modeIndex], Qt::CaseInsensitive);
}

// Without a pattern the name comes from the date in context alone: 17 May 2026 gives
// "KV-Zip-2026-05-17" before AddExt.
QString TaskZipName(const TBackupTask& task, const QString& pattern, const TNameContext& context) {
  QString name;
  if (pattern.isEmpty())
    name = QStringLiteral("KV-Zip-") +
           FormatDateTime(QStringLiteral("yyyy-mm-dd"), QtToDateTime(context.now));
  else
    name =
        ReplaceVolumePlaceholders(pattern, FirstSourceVolumeLabel(task), task.BackupCount, context);
  return AddExt(name, QStringLiteral("zip"), 0);
}

QString TBackupRun::MakeZipName(const QString& pattern) {
  return TaskZipName(Task(), pattern, TNameContext{&State(), &DefaultVolumeSystem(), Now()});
}
