/*
 * Registers a program as the user's default for three file types, and takes that back. Registering
 * writes a desktop entry and a MIME package, has update-mime-database compile the package, and
 * then edits the defaults in mimeapps.list. Removing goes the other way round, starting with the
 * defaults. The edit itself is a function from text to text, so it can be tested without touching
 * files. The first step that reports a failure ends the sequence with its reason in error; steps
 * already done are not rolled back.
 */
#include "restore-program/file_association.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "foundation/stream_errors.h"
#include "foundation/whole_file.h"

namespace {

// Both the entry's file name and the item written to mimeapps.list. Removal recognises our
// defaults by this name, so after a rename those written under the old one would stay behind.
const QString kEntryName = QStringLiteral("kvrestore.desktop");
const QString kDefaults = QStringLiteral("[Default Applications]");

QString DataHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation); }
QString EntryPath() { return DataHome() + QStringLiteral("/applications/") + kEntryName; }
QString PackagePath() { return DataHome() + QStringLiteral("/mime/packages/korvane.xml"); }
QString MimeAppsPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/mimeapps.list");
}

// The ".gze" type by its name, the ".enc" type by its name and by the header that
// every ".enc" file starts with.
const char* const kPackage = R"(<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="application/x-korvane-gze">
    <comment>Korvane compressed and encrypted file</comment>
    <glob pattern="*.gze"/>
  </mime-type>
  <mime-type type="application/x-korvane-enc">
    <comment>Korvane encrypted file</comment>
    <glob pattern="*.enc"/>
    <magic priority="50">
      <match type="string" offset="0" value="QXE"/>
    </magic>
  </mime-type>
</mime-info>
)";

// Creates the folder first, as a new user account may lack it. An EStreamError from the write
// becomes false plus its message; other exceptions pass through.
bool WriteText(const QString& path, const QString& text, QString& error) {
  QDir().mkpath(path.section(u'/', 0, -2));
  try {
    WriteFileAtomic(path, text.toUtf8());
  } catch (const EStreamError& e) {
    error = e.Message();
    return false;
  }
  return true;
}

// Compiles the packages folder into the database that desktop programs read, so it has to run
// after the package file was written or removed. Blocks for up to two minutes.
bool UpdateMimeDatabase(QString& error) {
  const QString folder = DataHome() + QStringLiteral("/mime");
  QDir().mkpath(folder + QStringLiteral("/packages"));
  QProcess p;
  p.start(QStringLiteral("update-mime-database"), {folder});
  if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
    return true;
  // A tool that could not be started has written nothing, so the reason comes from QProcess;
  // otherwise it is what the tool put on its error output.
  error = QStringLiteral("update-mime-database: ") +
          (p.error() == QProcess::FailedToStart
               ? p.errorString()
               : QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
  return false;
}

// Splits "a;b;" into its items.
QStringList Items(const QString& value) { return value.split(u';', Qt::SkipEmptyParts); }

// Sets or clears entry in the value of the line "type=..." of the defaults section.
QString EditLine(const QString& value, const QString& entry, bool set) {
  // Taking the entry out before putting it in front keeps a repeated call from listing it twice,
  // and moves it ahead of other programs: "ark.desktop;" becomes "kvrestore.desktop;ark.desktop;".
  // An empty result tells the caller to drop the line.
  QStringList items = Items(value);
  items.removeAll(entry);
  if (set) items.prepend(entry);
  return items.isEmpty() ? QString() : items.join(u';') + u';';
}

}  // namespace

QStringList RestoreMimeTypes() {
  return {QStringLiteral("application/gzip"), QStringLiteral("application/x-korvane-gze"),
          QStringLiteral("application/x-korvane-enc")};
}

QString DesktopExecValue(const QString& program) {
  // Inside the quotes, ", `, $ and \ are escaped; the value's own escaping then doubles
  // every backslash, and a "%" is written "%%".
  QString quoted;
  for (const QChar c : program) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  // Has to follow the loop, so that the backslashes added there are doubled too: a "$" becomes
  // "\$" and then "\\$", and a single backslash ends up as four.
  quoted.replace(u'\\', QStringLiteral("\\\\"));
  quoted.replace(u'%', QStringLiteral("%%"));
  return u'"' + quoted + QStringLiteral("\" %f");
}

QString EditMimeAppsList(const QString& text, const QStringList& types, const QString& entry,
                         bool set) {
  QStringList lines = text.split(u'\n');
  // The newline at the end of the text yields an empty last item. It is dropped here and put back
  // by the return, so repeated edits do not pile up blank lines.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  qsizetype start = lines.indexOf(kDefaults);
  if (start < 0) {
    // Nothing to clear without the section. The text goes back untouched, so the caller sees no
    // change and does not write.
    if (!set) return text;
    lines.append(kDefaults);
    start = lines.size() - 1;
  }
  qsizetype end = start + 1;
  while (end < lines.size() && !lines[end].trimmed().startsWith(u'[')) ++end;
  // The types that still lack a line; the loop strikes out each one it finds.
  QStringList pending = set ? types : QStringList();
  // Runs backwards because removeAt shifts the lines after i, which have been visited by then.
  // Staying between start and end leaves the same types in other sections alone.
  for (qsizetype i = end - 1; i > start; --i) {
    const QString type = lines[i].section(u'=', 0, 0).trimmed();
    if (!types.contains(type)) continue;
    const QString value = EditLine(lines[i].section(u'=', 1), entry, set);
    pending.removeAll(type);
    if (value.isEmpty())
      lines.removeAt(i);
    else
      lines[i] = type + u'=' + value;
  }
  // Each line goes in directly below the heading, so new types end up in reverse order.
  for (const QString& type : pending) lines.insert(start + 1, type + u'=' + entry + u';');
  return lines.join(u'\n') + u'\n';
}

bool SetFileAssociation(const QString& program, QString& error) {
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\nType=Application\nName=KvRestore\n"
                            "Comment=Restore files from Korvane backups\nExec=") +
                        DesktopExecValue(program) + QStringLiteral("\nMimeType=") +
                        RestoreMimeTypes().join(u';') +
                        QStringLiteral(";\nNoDisplay=true\nTerminal=false\n");
  // The defaults come last: if an earlier step fails, mimeapps.list does not yet name the entry.
  if (!WriteText(EntryPath(), entry, error)) return false;
  if (!WriteText(PackagePath(), QString::fromUtf8(kPackage), error)) return false;
  if (!UpdateMimeDatabase(error)) return false;
  QFile list(MimeAppsPath());
  const QString old =
      list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
  list.close();
  return WriteText(MimeAppsPath(), EditMimeAppsList(old, RestoreMimeTypes(), kEntryName, true),
                   error);
}

bool RemoveFileAssociation(QString& error) {
  QFile list(MimeAppsPath());
  if (list.open(QIODevice::ReadOnly)) {
    const QString old = QString::fromUtf8(list.readAll());
    list.close();
    const QString edited = EditMimeAppsList(old, RestoreMimeTypes(), kEntryName, false);
    // Writes just when something changed, so a list without our entry keeps its exact bytes. A
    // failed write returns before the entry is deleted, so the defaults do not point to a missing
    // file.
    if (edited != old && !WriteText(MimeAppsPath(), edited, error)) return false;
  }
  QFile::remove(EntryPath());
  // Without a package there is nothing to recompile, so removing an association that was not set
  // succeeds without starting the tool.
  if (!QFile::exists(PackagePath())) return true;
  QFile::remove(PackagePath());
  return UpdateMimeDatabase(error);
}
