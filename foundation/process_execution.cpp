#include "foundation/process_execution.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <cstdlib>

#include "foundation/foundation_logging.h"
#include "foundation/system_error.h"
#include "foundation/system_services.h"
#include "foundation/translate.h"
#include "platform/file_name_codec.h"
#include "platform/win_error.h"

namespace {

class TQuietProcessMessages final : public IProcessMessages {
 public:
  void ShowText(const QString& title, const QString& text) override {
    qCInfo(lcFoundation).noquote() << title << text;
  }
  void ShowError(const QString& caption, const QString& text) override {
    qCWarning(lcFoundation).noquote() << caption << text;
  }
};

TQuietProcessMessages g_quietMessages;
IProcessMessages* g_messages = &g_quietMessages;
std::atomic<bool> g_cancelled{false};

// Waiting without a time-out checks the event loop and the cancel flag this often.
constexpr int kWaitStepMs = 100;
constexpr int kCodePageLatin1 = 28591;
// Exit code of a program ended by a signal, as a shell gives it.
constexpr int kSignalExitBase = 128;

QList<QByteArray> EncodeArgs(const QStringList& fields) {
  QList<QByteArray> args;
  args.reserve(fields.size());
  for (const QString& f : fields) args.append(EncodeFileName(f));
  return args;
}

TChildSpec SpecOf(const QString& program, const QStringList& args, const QString& workDir,
                  TChildOutput output, bool nullInput) {
  return {EncodeFileName(program), EncodeArgs(args), EncodeFileName(workDir), output, nullInput};
}

// The program and its arguments of a command line, or of AppName and a command line
// whose first field is the program's name.
TChildSpec CommandSpec(const QString& appName, const QString& cmdLine, const QString& workDir,
                       TChildOutput output, bool nullInput) {
  QStringList fields = SplitCommandLine(cmdLine);
  QString program = appName;
  if (program.isEmpty() && !fields.isEmpty()) program = fields.first();
  if (!fields.isEmpty()) fields.removeFirst();
  return SpecOf(program, fields, workDir, output, nullInput);
}

// The exit code of an ended program; 128 + signal for one that a signal ended.
std::uint32_t ExitCodeOf(const TChildProcess& child) {
  if (!child.hasEnded()) return kStillActive;
  if (child.exitedNormally()) return static_cast<std::uint32_t>(child.exitCode());
  return static_cast<std::uint32_t>(kSignalExitBase + child.termSignal());
}

std::uint32_t FlaggedExitCode(const TChildProcess& child, std::uint32_t waitResult) {
  const std::uint32_t code = ExitCodeOf(child);
  return code == 0 ? waitResult : code | kExitCodeFlag;
}

void LetEventsRun() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

// Waits like a console run: |timeout| ms, or until the end in steps that let the
// event loop run (and, with cancellable, end the wait once CancelExecute was called).
bool WaitLikeConsole(TChildProcess& child, int timeout, bool cancellable) {
  if (timeout != 0)
    return child.waitFor(static_cast<int>(std::abs(static_cast<long long>(timeout))));
  for (;;) {
    if (child.waitFor(kWaitStepMs)) return true;
    LetEventsRun();
    if (cancellable && g_cancelled.load()) return false;
  }
}

// The lines of text, as a string list takes a whole text: CR LF, LF and CR end a line,
// and a line break at the end gives no further empty line.
QStringList TextLines(const QString& text) {
  QString normal = text;
  normal.replace(QLatin1String("\r\n"), QLatin1String("\n"))
      .replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (normal.endsWith(QLatin1Char('\n'))) normal.chop(1);
  return normal.isEmpty() && text.isEmpty() ? QStringList() : normal.split(QLatin1Char('\n'));
}

std::unique_ptr<TChildProcess> StartOrThrow(const TChildSpec& spec) {
  TStartStep step;
  int error = 0;
  std::unique_ptr<TChildProcess> child = TChildProcess::Start(spec, step, error);
  if (!child) {
    const std::uint32_t code = WinErrorFromErrno(error);
    QString text = SystemErrorText(code);
    if (text.isEmpty()) text = SystemErrorMessage(code);
    throw EProcessError(text, code);
  }
  return child;
}

enum class TFileKind { kProgram, kDocument, kMissing };

// Whether File names a program we can start (a name without "/" is looked for on
// PATH) or a document to open; relative names are taken from WorkDir.
TFileKind KindOfFile(const QString& file, const QString& workDir) {
  if (!file.contains(QLatin1Char('/')) && !QStandardPaths::findExecutable(file).isEmpty())
    return TFileKind::kProgram;
  const QFileInfo info(QDir(workDir.isEmpty() ? QDir::currentPath() : workDir), file);
  if (!info.exists()) return TFileKind::kMissing;
  return file.contains(QLatin1Char('/')) && info.isFile() && info.isExecutable()
             ? TFileKind::kProgram
             : TFileKind::kDocument;
}

// Starts File with Params, elevated through pkexec when asked and needed, and
// through xdg-open when File is no program. Null with error set when it cannot start.
std::unique_ptr<TChildProcess> StartThroughShell(const QString& file, const QString& params,
                                                 const QString& workDir, bool elevated,
                                                 std::uint32_t& error) {
  const TFileKind kind = KindOfFile(file, workDir);
  if (kind == TFileKind::kMissing) {
    error = kErrorFileNotFound;
    return nullptr;
  }
  QStringList args = SplitCommandLine(params);
  QString program = file;
  if (kind == TFileKind::kDocument) {
    args.prepend(program);
    program = QStringLiteral("xdg-open");
  }
  if (elevated && !IsElevated()) {
    args.prepend(program);
    program = QStringLiteral("pkexec");
  }
  TStartStep step;
  int errnoValue = 0;
  std::unique_ptr<TChildProcess> child = TChildProcess::Start(
      SpecOf(program, args, workDir, TChildOutput::kInherit, true), step, errnoValue);
  if (!child)
    error = step == TStartStep::kPipe ? kErrorPipeCreation : WinErrorFromErrno(errnoValue);
  return child;
}

}  // namespace

void SetProcessMessages(IProcessMessages* messages) {
  g_messages = messages ? messages : &g_quietMessages;
}

IProcessMessages* InstalledProcessMessagesForTests() {
  return g_messages == &g_quietMessages ? nullptr : g_messages;
}

QStringList SplitCommandLine(const QString& CmdLine) {
  QStringList fields;
  QString field;
  bool inField = false;
  bool quoted = false;
  for (qsizetype i = 0; i < CmdLine.size(); ++i) {
    const QChar c = CmdLine.at(i);
    if (c == QLatin1Char('"')) {
      inField = true;
      if (quoted && i + 1 < CmdLine.size() && CmdLine.at(i + 1) == QLatin1Char('"')) {
        field += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
      if (inField) fields.append(field);
      field.clear();
      inField = false;
    } else {
      field += c;
      inField = true;
    }
  }
  if (inField) fields.append(field);
  return fields;
}

QString JoinCommandLine(const QStringList& Fields) {
  QStringList quoted;
  quoted.reserve(Fields.size());
  for (QString field : Fields)
    quoted.append(QLatin1Char('"') + field.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                  QLatin1Char('"'));
  return quoted.join(QLatin1Char(' '));
}

std::uint32_t ExecuteConsoleProcess(const QString& AppName, const QString& CmdLine,
                                    const QString& WorkDir, std::uint8_t Flags, int Timeout,
                                    bool ExitCodeAlways, QStringList* Receiver, int CodePage) {
  g_cancelled = false;
  const bool captureBit = (Flags & kExecCaptureOutput) != 0;
  const bool ownConsole = captureBit && (Flags & kExecOwnConsole) != 0;
  TChildOutput output = TChildOutput::kInherit;
  if (captureBit && !ownConsole)
    output =
        (Flags & kExecCaptureErrors) ? TChildOutput::kCaptureBoth : TChildOutput::kCaptureStdout;

  TStartStep step;
  int error = 0;
  const std::unique_ptr<TChildProcess> child =
      TChildProcess::Start(CommandSpec(AppName, CmdLine, WorkDir, output, true), step, error);
  if (!child) {
    if (step == TStartStep::kPipe) {
      if (Flags & kExecPipeErrorMessage)
        g_messages->ShowError(Tr("Error executing process"), Tr("Stdout pipe creation failed"));
      return kErrorPipeCreation;
    }
    return WinErrorFromErrno(error);
  }

  const bool ended = WaitLikeConsole(*child, Timeout, true);
  std::uint32_t result = ended ? 0 : kWaitTimeout;
  if (ended || ExitCodeAlways) result = FlaggedExitCode(*child, result);
  if (ownConsole) child->kill();
  if (!captureBit) return result;

  // The output of a program that ran out of time or was cancelled is dropped.
  const bool finished = result == 0 || (result & kExitCodeFlag) != 0;
  const QString text = finished ? OemToUnicode(child->output(), CodePage) : QString();
  if (Receiver != nullptr)
    *Receiver = TextLines(text);
  else if ((Flags & kExecShowOutput) && !text.isEmpty())
    g_messages->ShowText(AppName, text);
  return result;
}

std::uint32_t ExecuteConsole(const QString& CmdLine, const QString& WorkDir, std::uint8_t Flags,
                             int Timeout, bool ExitCodeAlways, QStringList* Receiver) {
  return ExecuteConsoleProcess(QString(), CmdLine, WorkDir, Flags, Timeout, ExitCodeAlways,
                               Receiver, 850);
}

void CancelExecute() { g_cancelled = true; }

TProcessHandle StartProcess(const QString& CmdLine, const QString& WorkDir) {
  return StartOrThrow(CommandSpec(QString(), CmdLine, WorkDir, TChildOutput::kInherit, false));
}

TProcessHandle StartProcessAsUser(const QString& User, const QString& /*Domain*/,
                                  const QString& /*Password*/, const QString& CmdLine,
                                  const QString& WorkDir) {
  try {
    if (!IsElevated()) throw EProcessError(QString(), kErrorNotSupported);
    QStringList args{QStringLiteral("-u"), User, QStringLiteral("--")};
    args += SplitCommandLine(CmdLine);
    return StartOrThrow(
        SpecOf(QStringLiteral("runuser"), args, WorkDir, TChildOutput::kInherit, false));
  } catch (const EProcessError& e) {
    throw EProcessError(SystemErrorMessage(e.Code()), e.Code());
  }
}

std::uint32_t WaitForProcess(TProcessHandle& Handle, int Timeout, bool ExitCodeAlways) {
  if (!Handle) return kErrorInvalidHandle;
  bool ended;
  if (Timeout > 0)
    ended = Handle->waitFor(Timeout);
  else if (Timeout == 0)
    ended = WaitLikeConsole(*Handle, 0, false);
  else
    ended = Handle->waitFor(-1);
  if (!ended && !ExitCodeAlways) return kWaitTimeout;
  const std::uint32_t result = FlaggedExitCode(*Handle, ended ? 0 : kWaitTimeout);
  Handle.reset();
  return result;
}

std::uint32_t ShellExecuteWait(const QString& File, const QString& Params, const QString& WorkDir,
                               bool Elevated, int Timeout, bool ExitCodeAlways) {
  std::uint32_t error = 0;
  const std::unique_ptr<TChildProcess> child =
      StartThroughShell(File, Params, WorkDir, Elevated, error);
  if (!child) return error;
  const bool ended = WaitLikeConsole(*child, Timeout, false);
  if (!ended && !ExitCodeAlways) return kWaitTimeout;
  return FlaggedExitCode(*child, ended ? 0 : kWaitTimeout);
}

bool RunElevated(const QString& File, const QString& Params, const QString& WorkDir) {
  if (IsElevated()) return false;
  std::uint32_t error = 0;
  // Not waited for: the handle reaps the program in the background.
  return StartThroughShell(File, Params, WorkDir, true, error) != nullptr;
}

bool RunElevatedHere(const QString& File, const QString& Params) {
  return RunElevated(File, Params, QDir::currentPath());
}

QString OemToUnicode(const QByteArray& Bytes, int CodePage) {
  if (CodePage == kCodePageLatin1) return QString::fromLatin1(Bytes);
  return QString::fromUtf8(Bytes);
}
