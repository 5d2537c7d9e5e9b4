/*
 * Expands the placeholders of task files, above all in log names, and turns log and task names
 * into full paths. TaskPlaceholders maps each token to a function, and ExpandTaskPlaceholders runs
 * through that table once, in order. ExpandLogName and its numbered variants work on a name they
 * are given, while GetTaskLogName and GetTaskLogNameOfSection read it from the task file and fall
 * back to the program log. Whatever is still relative at the end can be placed in the folder from
 * GetLogFolder. The context's volumes and state pointers are dereferenced without a test, so
 * callers must set both.
 */
#include "foundation/task_placeholders.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "foundation/drives.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/shell_folders.h"
#include "foundation/string_utils.h"
#include "foundation/system_services.h"
#include "foundation/volume_paths.h"

namespace {

const QString kTaskName = QStringLiteral("%taskname%");
const QString kDest = QStringLiteral("%dest%");

// Only the last extension goes: "/tasks/daily.v2.ini" gives "daily.v2".
QString TaskBaseName(const QString& taskFile) { return QFileInfo(taskFile).completeBaseName(); }

QString ReplaceTaskName(const QString& text, const QString& taskFile) {
  QString result = text;
  return result.replace(kTaskName, TaskBaseName(taskFile), Qt::CaseInsensitive);
}

// Label paths and "//server" paths are answered from the text alone, as their root without its
// last character. Other paths take their mount point, where "/" counts as no drive and gives empty
// text.
QString DriveOfDestination(const QString& destination, const IVolumeSystem& volumes) {
  if (IsVolumeLabelPath(destination) || destination.startsWith(QLatin1String("//"))) {
    QString root = GetPathRoot(destination);
    root.chop(1);
    return root;
  }
  const auto mount = MountOfPath(destination, volumes);
  return !mount || mount->mountPoint == QLatin1String("/") ? QString() : mount->mountPoint;
}

QString VolumeOfDestination(const QString& destination, const IVolumeSystem& volumes) {
  if (IsVolumeLabelPath(destination)) {
    QString resolved = destination, label;
    // Resolving a label may ask for a drive; this prompt object keeps that quiet, since expanding
    // a name must not stop for the user.
    TQuietDrivePrompts quiet;
    return ResolveVolumePath(resolved, label, false, volumes, quiet) == TVolumeResolve::vrResolved
               ? label
               : QString();
  }
  QString label;
  return IsLocalPath(destination, volumes) && GetVolumeLabel(destination, label, volumes)
             ? label
             : QString();
}

QString InLogFolder(const QString& name, const TProgramState& state) {
  return IsAbsolutePath(name) ? name : GetLogFolder(state) + name;
}

}  // namespace

// The order matters, because each entry works on the output of those before it. A destination put
// in by "%dest%" can still have its "%drive%" and "%volume%" expanded, but a "%date%" inside it
// stays, that entry having run already.
constexpr std::array<TTaskPlaceholder, 10> TaskPlaceholders = {{
    {u"%date%",
     [](const QString&, const TNameContext& c) {
       return c.now.date().toString(QStringLiteral("yyyy-MM-dd"));
     }},
    {u"%time%",
     [](const QString&, const TNameContext& c) {
       // Written without colons, so 14:23:05 becomes "142305".
       return c.now.time().toString(QStringLiteral("HHmmss"));
     }},
    {u"%yaw%", [](const QString&, const TNameContext& c) { return YearAndWeek(c.now.date()); }},
    {u"%yam%",
     [](const QString&, const TNameContext& c) {
       return c.now.date().toString(QStringLiteral("yyyy-MM"));
     }},
    {u"%year%",
     [](const QString&, const TNameContext& c) { return ZeroPadInt(4, c.now.date().year()); }},
    {u"%username%", [](const QString&, const TNameContext&) { return GetLoginName(); }},
    {u"%computername%", [](const QString&, const TNameContext&) { return GetLocalComputerName(); }},
    {u"%dest%", [](const QString& destination, const TNameContext&) { return destination; }},
    {u"%drive%", [](const QString& destination,
                    const TNameContext& c) { return DriveOfDestination(destination, *c.volumes); }},
    {u"%volume%",
     [](const QString& destination, const TNameContext& c) {
       return VolumeOfDestination(destination, *c.volumes);
     }},
}};

QString ExpandTaskPlaceholders(const QString& text, const QString& destination,
                               const TNameContext& context) {
  QString result = text;
  for (const TTaskPlaceholder& entry : TaskPlaceholders) {
    const QString placeholder = entry.placeholder.toString();
    // The value is worked out only when its token occurs, which spares names without "%drive%" or
    // "%volume%" the volume lookups.
    if (result.contains(placeholder, Qt::CaseInsensitive))
      result.replace(placeholder, entry.value(destination, context), Qt::CaseInsensitive);
  }
  return result;
}

// Inserts the volume, then walks from one pair of percent signs to the next and fills in
// environment variables. Other tokens are stepped over and left for ExpandDatePlaceholders, as is
// a variable that is unset or empty.
QString ReplaceVolumePlaceholders(const QString& text, const QString& volume, std::int64_t counter,
                                  const TNameContext& context) {
  QString result = text;
  result.replace(QStringLiteral("%volume%"), volume, Qt::CaseInsensitive);
  for (qsizetype from = result.indexOf(u'%'); from >= 0;) {
    const qsizetype close = result.indexOf(u'%', from + 1);
    if (close < 0) break;
    const QString token = result.mid(from, close - from + 1);
    qsizetype next = close + 1;
    if (token.startsWith(QLatin1String("%evar"), Qt::CaseInsensitive)) {
      const QString value = GetEnvVarOfPlaceholder(token);
      if (!value.isEmpty()) {
        result.replace(token, value, Qt::CaseInsensitive);
        // Scanning resumes behind the inserted value, so percent signs within it are not read as
        // tokens. With HOME as "/home/u", "%evar(HOME)%/x" becomes "/home/u/x" and the search goes
        // on at index 7.
        next = from + value.size();
      }
    }
    from = result.indexOf(u'%', next);
  }
  return ExpandDatePlaceholders(result, counter, context.now);
}

// Takes the name between the first "(" and the next ")": in "%evar(HOME)%" these are at 5 and 10,
// so four characters from 6 are read. Without both brackets the result is empty, just as for an
// unset variable.
QString GetEnvVarOfPlaceholder(const QString& placeholder) {
  const qsizetype open = placeholder.indexOf(u'(');
  const qsizetype close = open < 0 ? -1 : placeholder.indexOf(u')', open + 1);
  if (close < 0) return QString();
  return qEnvironmentVariable(placeholder.mid(open + 1, close - open - 1).toUtf8().constData());
}

QString ExpandEnvVars(const QString& text) { return ExpandEnvVariables(text); }

QString ExpandLogName(const QString& logName, const QString& taskFile, const QString& destination,
                      bool addFolder, const TNameContext& context) {
  if (logName.isEmpty()) return QString();
  QString result = logName;
  if (result.contains(kTaskName, Qt::CaseInsensitive)) {
    // A name that needs the task's name cannot be built without a task file; empty text tells the
    // caller so.
    if (taskFile.isEmpty()) return QString();
    result = ReplaceTaskName(result, taskFile);
  }
  if (!result.startsWith(kDest, Qt::CaseInsensitive)) {
    result = ExpandTaskPlaceholders(result, destination, context);
  } else {
    // A log name that starts with "%dest%" becomes a real path, so a volume label in the
    // destination has to be resolved first. If the volume is not available, the program log is
    // used instead, returned as it stands without the log folder.
    QString resolved = destination, label;
    TQuietDrivePrompts quiet;
    if (ResolveVolumePath(resolved, label, false, *context.volumes, quiet) ==
        TVolumeResolve::vrNotAvailable)
      return context.state->ProgramLogName;
    result = ExpandTaskPlaceholders(result, resolved, context);
  }
  return addFolder ? InLogFolder(result, *context.state) : result;
}

QString ExpandLogName1(const QString& logName, const QString& taskFile,
                       const TNameContext& context) {
  return ExpandLogName(logName, taskFile, QString(), false, context);
}

QString ExpandLogName2(const QString& logName, const QString& taskFile, const QString& destination,
                       const TNameContext& context) {
  return ExpandLogName(logName, taskFile, destination, false, context);
}

QString ExpandLogName3(const QString& logName, const QString& taskFile, bool addFolder,
                       const TNameContext& context) {
  return ExpandLogName(logName, taskFile, QString(), addFolder, context);
}

// Gives the log path of a saved task. No task file, one that is missing or cannot be read, and an
// empty LogName all lead to the program log.
QString GetTaskLogName(const QString& taskFile, const TNameContext& context) {
  const QString defaultLog = context.state->ProgramLogName;
  if (taskFile.isEmpty() || !QFileInfo::exists(taskFile)) return defaultLog;
  QString logName, destination, volume;
  int counter = 1;
  try {
    const TMemIniFile ini(taskFile);
    logName = ini.ReadString(QStringLiteral("Global"), QStringLiteral("LogName"), QString());
    destination =
        ini.ReadString(QStringLiteral("Global"), QStringLiteral("Destination"), QString());
    volume = ini.ReadString(QStringLiteral("Dir000"), QStringLiteral("Volume"), QString());
    counter = ini.ReadInteger(QStringLiteral("Global"), QStringLiteral("BackupCount"), 1);
  } catch (const std::exception&) {
    return defaultLog;
  }
  if (logName.isEmpty()) return defaultLog;
  logName = ReplaceTaskName(logName, taskFile);
  if (logName.startsWith(kDest, Qt::CaseInsensitive) &&
      VolumePathAvailable(destination, *context.volumes)) {
    TQuietDrivePrompts quiet;
    const QString resolved = ResolveVolumePathStr(destination, false, *context.volumes, quiet);
    // The destination's own placeholders are expanded before it is inserted, because the table has
    // passed "%date%" by the time it reaches "%dest%".
    logName = ExpandTaskPlaceholders(
        logName, ReplaceVolumePlaceholders(resolved, volume, counter, context), context);
  } else {
    logName = ExpandTaskPlaceholders(logName, destination, context);
  }
  // Each "%dest%" of the name itself was replaced above, so one still in front came in with an
  // inserted value. Such a name is returned without the log folder.
  if (logName.startsWith(kDest, Qt::CaseInsensitive)) return logName;
  return InLogFolder(logName, *context.state);
}

QString GetTaskLogNameOfSection(const QString& section, const QString& taskFile,
                                const TNameContext& context) {
  const QString defaultLog = context.state->ProgramLogName;
  if (taskFile.isEmpty() || !QFileInfo::exists(taskFile)) return defaultLog;
  QString logName;
  try {
    logName = TMemIniFile(taskFile).ReadString(section, QStringLiteral("LogName"), QString());
  } catch (const std::exception&) {
    return defaultLog;
  }
  if (logName.isEmpty()) return defaultLog;
  // The task name goes in last, so placeholders that happen to be part of the task's file name are
  // not expanded. No destination is read here, and "%dest%" becomes empty text.
  logName = ReplaceTaskName(ExpandTaskPlaceholders(logName, QString(), context), taskFile);
  return InLogFolder(logName, *context.state);
}

// The configured log folder comes first, then the settings folder, then the user's application
// data. The closing delimiter lets InLogFolder simply append a name.
QString GetLogFolder(const TProgramState& state) {
  QString folder = state.ProgramSettings.Directories.LogDir;
  if (folder.isEmpty()) folder = state.SettingsFolder;
  if (folder.isEmpty()) folder = GetShellFolder(CSIDL_APPDATA);
  return AddPathDelimiter(folder);
}

QString MakeTaskPath(const QString& name, const QString& extension, const TProgramState& state,
                     const QString& currentDir) {
  if (name.isEmpty()) return QString();
  const QString expanded = ExpandPathPlaceholders(name);
  // "sub/task" and "./task" are typed at a shell prompt and mean the current folder.
  const bool fromHere = !IsAbsolutePath(expanded) && expanded.contains(u'/');
  // With the task folder "/tasks", a bare "daily" is looked up there, while "sub/daily" starts
  // from currentDir, or from the process's folder when that is empty. The choice is made on the
  // expanded name, so a placeholder that yields an absolute path counts as absolute.
  const QString path =
      fromHere ? ExpandPath(currentDir.isEmpty() ? QDir::currentPath() : currentDir, expanded)
               : MakeAbsolutePath(state.TaskFolder, expanded);
  return AddExt(path, extension, 0);
}

// The "%date%" is returned unexpanded; it gets its value only when the name passes through one of
// the expanding functions.
QString DefaultZipName() { return QStringLiteral("KV-Zip-%date%"); }
