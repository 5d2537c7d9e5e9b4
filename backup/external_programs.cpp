/*
 * Runs the external programs a task names for before and after the backup. RunExternalProgram
 * takes one context, asks for a password if the command needs one, splits the command, fills in
 * the placeholders, finds the file and passes it to StartAndWait. That chooses the interpreter and
 * the way of starting, and returns one number that holds either an exit code or an error.
 * RunExternalProgram turns this number into log lines, messages and an outcome. The password goes
 * into the started command only; texts meant for reading get a prompt text in its place.
 */
#include "backup/external_programs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

#include "backup/backup_run.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/executable_kind.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/process_execution.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/system_error.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/win_error.h"
#include "runkit/task_log.h"

namespace {

// Bits of TExternalProg::Wait.
constexpr std::uint32_t kWaitSecondsMask = 0x0FFF;
constexpr std::uint32_t kWaitShowConsole = 0x1000;
constexpr std::uint32_t kWaitIgnoreTimeout = 0x4000;
// Matters only while this process is not elevated itself; otherwise the program is started the
// normal way.
constexpr std::uint32_t kWaitElevated = 0x8000;
// Condition bit of the program after the backup: its exit code is not judged.
constexpr int kIgnoreExitCode = 8;

const QString kLinePrefix = QStringLiteral("  ### ");
const QString kPasswordPlaceholder = QStringLiteral("%password%");
// The command interpreter of ".sh" scripts without a "#!" line, and the program of
// ".ps1" scripts.
const QString kShell = QStringLiteral("/bin/sh");
const QString kPowerShell = QStringLiteral("pwsh");

// The size test keeps the root folder "/" from becoming an empty path.
QString WithoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

// The value of one "%name%" token of a command (the token with both "%"); false when
// the token is no placeholder, or names an environment variable without a value.
bool PlaceholderValue(const QString& token, const TProgramContext& c, const QString& status,
                      const QString& password, bool environment, QString& value) {
  // Only the name compared with the table is lowered, so "%TaskName%" works as well as
  // "%taskname%".
  const QString name = token.toLower();
  const std::pair<const char16_t*, const QString*> fixed[] = {
      {u"%taskname%", &c.TaskName},  {u"%dest%", &c.Destination},
      {u"%zipname%", &c.ZipName},    {u"%sysdir%", &c.SystemFolder},
      {u"%taskdir%", &c.TaskFolder}, {u"%progpath%", &c.ProgramFolder},
      {u"%username%", &c.UserName},  {u"%password%", &password},
      {u"%logfile%", &c.LogFile},    {u"%status%", &status},
  };
  for (const auto& [placeholder, text] : fixed) {
    if (name == QStringView(placeholder)) {
      // A fixed placeholder counts even when its value is empty: "%status%" before a backup
      // disappears from the command and is not looked up in the environment.
      value = *text;
      return true;
    }
  }
  // Date, time, user and computer, without the cycles of the counters.
  const QString date = ExpandDatePlaceholders(token, 0, c.Now);
  // An unchanged token means that it was no date placeholder.
  if (date != token) {
    value = date;
    return true;
  }
  if (!environment) return false;
  // Taken from the token as written, not from the lowered name, because variable names are
  // case-sensitive here: "%HOME%" gives "HOME".
  const QString variable = token.mid(1, token.size() - 2);
  // "%%" leaves an empty name and is therefore kept as text.
  if (variable.isEmpty() || !qEnvironmentVariableIsSet(variable.toLocal8Bit().constData()))
    return false;
  value = qEnvironmentVariable(variable.toLocal8Bit().constData());
  // A variable that is set but empty also leaves its token standing in the command.
  return !value.isEmpty();
}

// text with its placeholders (and, with environment, the environment variables that
// have a value) replaced in one pass from left to right: a value put in is never
// scanned again, so a folder name or a password holding "%...%" arrives as written.
QString ExpandCommandText(const QString& text, const TProgramContext& c, const QString& status,
                          const QString& password, bool environment) {
  QString out;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != u'%') {
      out += text[i++];
      continue;
    }
    const qsizetype close = text.indexOf(u'%', i + 1);
    if (close < 0) {
      // A "%" without a partner cannot start a placeholder, so the rest is copied as it is.
      out += text.mid(i);
      break;
    }
    QString value;
    // In "50% of %dest%" the first try is "% of %", which is no placeholder. Only its first "%" is
    // copied, and the scan goes on to find "%dest%".
    if (PlaceholderValue(text.mid(i, close - i + 1), c, status, password, environment, value)) {
      out += value;
      i = close + 1;
    } else {
      // The closing "%" may open the next placeholder.
      out += text[i++];
    }
  }
  return out;
}

// Judges by the name alone, before the file is looked for; an unknown or absent extension counts
// as a program.
TProgramKind KindOfExtension(const QString& file) {
  const QString ext = GetExtNoDot(file).toLower();
  if (ext == u"sh") return TProgramKind::pkShellScript;
  if (ext == u"vbs") return TProgramKind::pkScriptHost;
  if (ext == u"ps1") return TProgramKind::pkPowerShell;
  if (ext == u"desktop" || ext == u"lnk") return TProgramKind::pkShortcut;
  return TProgramKind::pkProgram;
}

// An existing file (not a folder) at path, as an absolute path; empty when none.
QString ExistingFile(const QString& folder, const QString& name) {
  // QFileInfo ignores the folder when name is absolute, which is why CheckExternalProgram may pass
  // an empty one for such names.
  const QFileInfo info(QDir(folder), name);
  return info.exists() && !info.isDir() ? info.absoluteFilePath() : QString();
}

// The program that runs file and the arguments that come before the command's own:
// the script's interpreter, the shell or "pwsh", or the file itself.
QString InterpreterOf(const TProgramFile& file, QStringList& leading) {
  leading.clear();
  QString interpreter;
  QString argument;
  switch (file.Kind) {
    case TProgramKind::pkPowerShell:
      // "-File" must come directly before the script, since pwsh passes all that follows to the
      // script as its arguments.
      leading << QStringLiteral("-NoProfile") << QStringLiteral("-File") << file.Path;
      return kPowerShell;
    case TProgramKind::pkProgram:
    case TProgramKind::pkShellScript:
      // A "#!" line is also asked for in ".sh" files and wins over /bin/sh. Its argument goes
      // before the script: interpreter, argument, script, then the command's own arguments.
      if (GetScriptInterpreter(file.Path, interpreter, argument)) {
        if (!argument.isEmpty()) leading << argument;
        leading << file.Path;
        return interpreter;
      }
      if (file.Kind == TProgramKind::pkShellScript) {
        leading << file.Path;
        return kShell;
      }
      return file.Path;
    default:
      return file.Path;
  }
}

// The program file as a started program: an interpreter named without "/" is found
// on PATH.
QString ProgramPath(const QString& program) {
  if (program.contains(u'/')) return program;
  const QString found = QStandardPaths::findExecutable(program);
  // When PATH has no such program, the bare name goes back unchanged.
  return found.isEmpty() ? program : found;
}

}  // namespace

TProgramFile CheckExternalProgram(const QString& ProgramField, const QString& taskFolder,
                                  const QString& programFolder) {
  TProgramFile file;
  file.Kind = KindOfExtension(ProgramField);
  // Kind is set but Exists stays false, so an empty field ends as "not found" in the caller.
  if (ProgramField.isEmpty()) return file;
  QString name = ProgramField;
  // Done before the test for an absolute path, so that the test and the search see the shortcut's
  // real file name.
  if (file.Kind == TProgramKind::pkShortcut) name = ShortcutFileName(name);
  if (IsAbsolutePath(name)) {
    file.Path = ExistingFile(QString(), name);
  } else if (file.Kind == TProgramKind::pkProgram) {
    // A relative program is looked for in the program folder, then on PATH, then in the task
    // folder; the first hit wins. A name with "/" skips PATH.
    file.Path = ExistingFile(programFolder, name);
    if (file.Path.isEmpty() && !name.contains(u'/'))
      file.Path = QStandardPaths::findExecutable(name);
    if (file.Path.isEmpty()) file.Path = ExistingFile(taskFolder, name);
  } else {
    // Scripts and shortcuts with a relative name are looked for in the task folder only.
    file.Path = ExistingFile(taskFolder, name);
  }
  file.Exists = !file.Path.isEmpty();
  if (file.Exists && file.Kind != TProgramKind::pkShortcut) {
    QStringList leading;
    // For a script the interpreter is judged, not the script file. The answer decides in
    // StartAndWait whether output is captured; the leading arguments are not needed here.
    file.Console = IsConsoleApp(ProgramPath(InterpreterOf(file, leading)));
  }
  return file;
}

TExternalPrograms::TExternalPrograms(TTaskLog& log, IRunUi& ui,
                                     std::function<TProgramContext()> context)
    : m_log(log), m_ui(ui), m_context(std::move(context)) {}

QString TExternalPrograms::ExpandProgramPlaceholders(const QString& command,
                                                     const QString& status) {
  return ExpandCommandText(command, m_context(), status, Tr("<password prompt>"), false);
}

void TExternalPrograms::CancelProgram() { CancelExecute(); }

// Returns 0 or an exit code marked with kExitCodeFlag when the program ran, kWaitTimeout when the
// time ran out, and otherwise an error number. The first of fields is the program's name as
// written and is skipped, because file already holds the path found for it.
std::uint32_t TExternalPrograms::StartAndWait(const TProgramFile& file, const QStringList& fields,
                                              std::uint32_t wait, const QString& workDir) {
  const QStringList rest = fields.mid(1);
  // The low twelve bits are seconds: 0x100A means 10 seconds, so 10000 ms, with the console bit
  // set. The largest value, 4095 seconds, still fits an int in milliseconds.
  const int timeout = static_cast<int>(wait & kWaitSecondsMask) * 1000;
  const bool elevated = (wait & kWaitElevated) != 0 && !IsElevated();

  if (file.Kind == TProgramKind::pkScriptHost) return kErrorNotSupported;
  if (file.Kind == TProgramKind::pkShortcut) {
    // A launcher runs its own program with its own arguments, the command's after
    // them, and is waited for without a limit.
    QString target, args, description, folder;
    bool asAdmin = false;
    const qint32 read = ReadShortcutEx(file.Path, target, args, asAdmin, description, folder);
    // Only the low 16 bits go on as the error number; 0x80070002, for example, becomes 2.
    if (read != 0) return static_cast<std::uint32_t>(read) & 0xFFFF;
    // The shortcut's arguments are already one command line and stay as they are; only the
    // command's own are joined and quoted.
    const QString params = rest.isEmpty() ? args : args + u' ' + JoinCommandLine(rest);
    return ShellExecuteWait(target, params, folder.isEmpty() ? workDir : folder,
                            asAdmin || elevated, 0, false);
  }

  QStringList argv;
  // InterpreterOf fills argv first, and the command's arguments must follow: "job.sh a b" without
  // a "#!" line becomes /bin/sh with job.sh, a, b.
  const QString program = ProgramPath(InterpreterOf(file, argv));
  argv += rest;
  if (elevated)
    return ShellExecuteWait(program, JoinCommandLine(argv), workDir, true, timeout, false);
  // A program without a console keeps 0: nothing is captured, and kWaitShowConsole has no effect.
  std::uint8_t flags = 0;
  if (file.Console) {
    flags = kExecCaptureOutput | kExecCaptureErrors;
    if (wait & kWaitShowConsole) flags |= kExecOwnConsole;
  }
  // ExecuteConsoleProcess gets the program as the first word of its command line, while
  // ShellExecuteWait above takes it separately; prepending it earlier would pass it twice there.
  argv.prepend(program);
  return ExecuteConsoleProcess(QString(), JoinCommandLine(argv), workDir, flags, timeout, false,
                               nullptr, 0);
}

// The first number of the outcome is 1 for success or an accepted code or timeout, 2 for
// cancelled, timed out or not started, 3 for a refused exit code and 4 for a file not found. The
// second is the exit code or error. An empty or inactive program gives the default outcome.
TProgramOutcome TExternalPrograms::RunExternalProgram(const TExternalProg& prog, TInteraction mode,
                                                      int status) {
  if (prog.Command.isEmpty() || !(prog.Wait & TExternalProg::kProgActive)) return {};
  // A negative status marks the call before the backup, when there is no result to report yet.
  const bool before = status < 0;
  const QString title =
      before ? Tr("External program before backup") : Tr("External program after backup");
  const QString statusText = before ? QString() : QString::number(status);
  const bool prompts = mode == TInteraction::iaPrompt || mode == TInteraction::iaErrorPrompt;
  // Taken once, so that the log text and the started command show the same time and names.
  const TProgramContext context = m_context();
  const QString promptText = Tr("<password prompt>");

  QString password;
  if (prog.Command.contains(kPasswordPlaceholder, Qt::CaseInsensitive)) {
    const QString display = ExpandCommandText(prog.Command, context, statusText, promptText, false);
    const QString prompt =
        SafeFormat(Tr("Executing the external program:\r\n%s\r\nrequires a password!"), display);
    if (IsQuietMode(mode)) {
      // Nobody is there to give the password: the program does not run, and the log
      // says why.
      m_log.WriteToLog(
          1, kLinePrefix + QString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
      return {2, kErrorCancelled};
    }
    // A cancelled prompt ends here, before the program is looked for or the log is released.
    if (!m_ui.QueryPassword(title, prompt, password)) return {2, kErrorCancelled};
  }

  // What the log and the messages show: the command as it runs, but the prompt text
  // in place of the password.
  const QString logText = context.HiddenCommands ? Tr("Hidden command line")
                                                 : ExpandCommandText(prog.Command, context,
                                                                     statusText, promptText, true);
  // Split before the values go in: a destination such as "/media/My Disk" stays one argument,
  // where expanding first would cut it at the space.
  QStringList fields = SplitCommandLine(prog.Command);
  for (QString& field : fields)
    field = ExpandCommandText(field, context, statusText, password, true);

  // value(0) gives an empty string when the command has no words, which then counts as not found.
  const TProgramFile file =
      CheckExternalProgram(fields.value(0), context.TaskFolder, context.ProgramFolder);
  if (!file.Exists) {
    m_log.WriteToLog(1, kLinePrefix + SafeFormat(Tr("External program not found:%s%s"),
                                                 QStringLiteral(" "), logText));
    if (prompts)
      m_ui.ErrorMsg(
          SafeFormat(Tr("External program not found:%s%s"), QStringLiteral("\r\n"), logText), 0);
    return {4, kErrorFileNotFound};
  }
  m_log.WriteToLog(3, kLinePrefix + SafeFormat(Tr("Starting external program: %s"), logText));

  // The program may want to read the task log: it is closed while the program runs.
  const bool releaseLog = prog.Command.contains(QStringLiteral("%logfile%"), Qt::CaseInsensitive);
  if (releaseLog) m_log.ReleaseLogFile(1);
  const std::uint32_t result = StartAndWait(file, fields, prog.Wait, context.TaskFolder);
  // Reopened before the result is judged, because each branch below writes to the log.
  if (releaseLog) m_log.ReopenLogFile(1);

  const QString errorLine =
      kLinePrefix + SafeFormat(Tr("Error executing:%s%s"), QStringLiteral(" "), logText);
  const QString errorMessage =
      SafeFormat(Tr("Error executing:%s%s"), QStringLiteral("\r\n"), logText);
  // The flag keeps exit codes apart from errors: a program that ends with 5 arrives as the flag
  // plus 5, while a bare 5 is an error from starting it.
  if (result == 0 || (result & kExitCodeFlag) != 0) {
    const std::uint32_t code = result & 0xFFFF;
    if (code == 0) {
      m_log.WriteToLog(
          1, kLinePrefix + SafeFormat(Tr("External program was successful: %s"), logText));
      return {1, 0};
    }
    // Before the backup ErrorLevel is the first code refused: with 4, codes 1 to 3 pass and 4 does
    // not. A negative level is raised to 0, as the cast would otherwise make it huge and let
    // everything pass. After the backup only the kIgnoreExitCode bit counts.
    const bool accepted = before ? code < static_cast<std::uint32_t>(std::max(prog.ErrorLevel, 0))
                                 : (prog.ErrorLevel & kIgnoreExitCode) != 0;
    if (accepted) {
      m_log.WriteToLog(
          1, kLinePrefix + SafeFormat(Tr("External program (%s) returned accepted errorlevel: %u"),
                                      logText, code));
      return {1, code};
    }
    const QString level = SafeFormat(Tr("Returned errorlevel = %u"), code);
    m_log.WriteToLog(1, errorLine + QStringLiteral(" -> ") + level);
    if (prompts) m_ui.ErrorMsg(errorMessage + QStringLiteral("\r\n") + level, 0);
    return {3, code};
  }

  if (result == kWaitTimeout) {
    const QString timeout = SafeFormat(Tr("Time out executing external program: %s"), logText);
    m_log.WriteToLog(1, kLinePrefix + timeout);
    // The task's own setting is tested first, so nobody is asked when timeouts are ignored;
    // without it and without prompts, a timeout ends as 2.
    if (prog.Wait & kWaitIgnoreTimeout) return {1, result};
    if (prompts && m_ui.ConfirmMsg(timeout + QStringLiteral("\r\n") + Tr("Continue backup?")))
      return {1, result};
    return {2, result};
  }
  QString reason = SystemErrorText(result);
  // The second source of a text is used only when the first has none for this number.
  if (reason.isEmpty()) reason = SystemErrorMessage(result);
  m_log.WriteToLog(1, errorLine + QStringLiteral(" -> ") + reason);
  if (prompts) m_ui.ErrorMsg(errorMessage + QStringLiteral("\r\n") + reason, 0);
  return {2, result};
}

std::unique_ptr<IExternalPrograms> MakeExternalPrograms(TBackupRun& run) {
  // The lambda holds run by reference, so run must outlive the returned object. It is called for
  // each program, which gives each one the run's values at that moment.
  return std::make_unique<TExternalPrograms>(run.Log(), run.Ui(), [&run] {
    const TBackupTask& task = run.Task();
    TProgramContext c;
    c.TaskName = task.ActTaskName;
    c.Destination = ResolveVolumePathStr(run.RunDestination(), false);
    // Empty for other layouts, so "%zipname%" then vanishes from the command.
    c.ZipName = task.IsZipLayout() ? task.ZipName : QString();
    c.TaskFolder = WithoutTrailingSlash(run.State().TaskFolder);
    c.ProgramFolder = WithoutTrailingSlash(QCoreApplication::applicationDirPath());
    c.SystemFolder = WithoutTrailingSlash(GetSystemDir());
    c.UserName = run.State().LoginName;
    c.LogFile = run.Log().LastLogFile();
    c.Now = run.Now();
    c.HiddenCommands = task.CmdEnc == 1;
    return c;
  });
}
