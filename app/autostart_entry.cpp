/*
 * Keeps the autostart entry in step with the settings. UpdateAutostartShortcut reads the entry
 * back, lets DecideAutostart choose a step from what it found, then removes or writes the file.
 * The decision touches no files, so it can be tested from plain values.
 */
#include "app/autostart_entry.h"

#include <QDir>
#include <QFile>

#include "app/app_log.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/program_texts.h"

TAutostartStep DecideAutostart(bool disabled, bool autoActive, bool keepInBackground, bool readable,
                               const QString& entryTarget, const QString& program) {
  // The order matters: "-disable" wins over the delete below, so such a start leaves even an
  // unneeded entry alone.
  if (disabled) return TAutostartStep::kLeave;
  if (!autoActive && !keepInBackground) return TAutostartStep::kDelete;
  if (!readable || entryTarget != program) return TAutostartStep::kWrite;
  return TAutostartStep::kLeave;
}

// A write with autoActive false is reached only through keepInBackground, hence "-stay".
QString AutostartArguments(bool autoActive) {
  return autoActive ? QStringLiteral("-auto") : QStringLiteral("-auto -stay");
}

QString AutostartEntryName(const QString& folder) {
  return folder + QStringLiteral("/korvane.desktop");
}

TAutostartStep UpdateAutostartShortcut(const QString& folder, const QString& program,
                                       const QString& workDir, bool disabled, bool autoActive,
                                       bool keepInBackground) {
  // An empty folder would make the entry "/korvane.desktop", in the root directory.
  if (folder.isEmpty()) return TAutostartStep::kLeave;
  const QString entry = AutostartEntryName(folder);
  QString target, args, description, dir;
  bool admin = false;
  const bool readable = ReadShortcutEx(entry, target, args, admin, description, dir) == 0;
  const TAutostartStep step =
      DecideAutostart(disabled, autoActive, keepInBackground, readable, target, program);
  // An entry that is already gone counts as deleted, without a warning.
  if (step == TAutostartStep::kDelete && QFile::exists(entry) && !QFile::remove(entry))
    qCWarning(lcApp).noquote() << "The autostart entry" << entry << "cannot be removed.";
  // A desktop without autostart entries yet has no such folder.
  if (step == TAutostartStep::kWrite &&
      (!QDir().mkpath(folder) || CreateShortcut(entry, program, AutostartArguments(autoActive),
                                                workDir, ProgramTitleWithBuild(3), false) != 0))
    qCWarning(lcApp).noquote() << "The autostart entry" << entry << "cannot be written.";
  return step;
}
