/*
 * Writes or removes the desktop entry that offers a folder backup in file managers; the entry file
 * itself is the only state.
 */
#include "app/folder_context_entry.h"

#include <QDir>
#include <QFile>

#include "app/app_log.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/whole_file.h"

QString FolderContextEntryName(const QString& applicationsFolder) {
  return applicationsFolder + QStringLiteral("/korvane-backup-folder.desktop");
}

QString FolderContextEntryText(const QString& program, const QString& title) {
  // The folder is the file manager's own field code, a whole argument after "-dir:".
  const QString exec = QuoteExecArgument(program) + QStringLiteral(" -hide -dir:%f");
  return QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\nName=") +
         EscapeValue(title) + QStringLiteral("\nExec=") + EscapeValue(exec) +
         QStringLiteral(
             "\nIcon=korvane\nMimeType=inode/directory;\nNoDisplay=true\n"
             "Terminal=false\n");
}

bool SetContextMenu(bool on, const QString& applicationsFolder, const QString& program,
                    const QString& title) {
  const QString file = FolderContextEntryName(applicationsFolder);
  // A missing entry counts as removed, so switching off twice succeeds; program and title play no
  // part here.
  if (!on) return !QFile::exists(file) || QFile::remove(file);
  if (!QDir().mkpath(applicationsFolder)) return false;
  try {
    WriteFileAtomic(file, FolderContextEntryText(program, title).toUtf8());
    return true;
  } catch (const std::exception& e) {
    qCWarning(lcApp).noquote() << "The folder entry" << file << "cannot be written:" << e.what();
    return false;
  }
}
