/*
 * Answers a task's questions to its surroundings without windows: messages go to standard error or
 * the log, and path and drive questions go on to free functions, with the program state and
 * volumes given at construction.
 */
#include "task/task_services.h"

#include <QFileInfo>
#include <cmath>

#include "foundation/destinations.h"
#include "foundation/file_tree.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/task_placeholders.h"
#include "foundation/volume_paths.h"
#include "platform/dir_reader.h"
#include "task/backup_log.h"
#include "task/date_texts.h"
#include "task/terminal_run_ui.h"

void TQuietTaskServices::ShowError(const QString& text) { WriteTerminalLine(stderr, text); }

void TQuietTaskServices::LogLine(const QString& line) {
  if (LogSink)
    LogSink(line);
  else
    qCInfo(lcBackup).noquote() << line;
}

// Nobody is asked and the entry stays as it is. The code 3 differs from kErrorCancelled and
// kErrorNotConnected, so a missing folder is not taken for a cancelled question.
int TQuietTaskServices::LocateVolume(TExtensionList& entry, bool) {
  constexpr int kErrorPathNotFound = 3;
  return IsDirectory(entry.SPath) ? 0 : kErrorPathNotFound;
}

bool TQuietTaskServices::CanReadDir(const QString& path) { return TDirReader().Open(path) == 0; }

bool TQuietTaskServices::IsRemovableOrNoRoot(const QString& path) {
  return ::IsRemovableOrNoRoot(path, m_volumes);
}

TFileSystem TQuietTaskServices::GetFileSystemType(const QString& path) {
  return path.isEmpty() ? TFileSystem::fsNotAvail : ::GetFileSystemType(path);
}

QString TQuietTaskServices::ExpandPathPlaceholders(const QString& path) {
  // Without the leading :: the member would call itself without end.
  return ::ExpandPathPlaceholders(path);
}

QString TQuietTaskServices::TaskLogFile(const QString& logName, const QString& taskFile,
                                        const QString& destination, const QString& volume,
                                        int counter) {
  if (logName.isEmpty()) return m_state.ProgramLogName;
  const TNameContext context{&m_state};
  const QString dest =
      ReplaceVolumePlaceholders(ResolveVolumePathStr(destination, false), volume, counter, context);
  QString name = ExpandTaskPlaceholders(logName, dest, context);
  // Only the last suffix is cut: my.daily.buj gives my.daily.
  name.replace(QStringLiteral("%taskname%"), QFileInfo(taskFile).completeBaseName(),
               Qt::CaseInsensitive);
  // Folder and name are joined without a separator, so GetLogFolder has to end with one.
  return IsAbsolutePath(name) ? name : GetLogFolder(m_state) + name;
}

void TQuietTaskServices::ShowScanStatus(const QString& title, const QString& text) {
  qCDebug(lcBackup).noquote() << title << text;
}

void TQuietTaskServices::SetScanInfo(const QString& info) { qCDebug(lcBackup).noquote() << info; }

// The time is the fraction of a day: 45000.75 becomes 45000.
TDateTime TQuietTaskServices::Today() { return std::floor(NowDateTime()); }
