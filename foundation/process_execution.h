#pragma once
// Starting other programs and waiting for them: console programs whose output is
// captured (the external programs a task runs before and after a backup), programs
// started elevated through "pkexec", programs started as another user, and child
// processes the caller keeps (parallel runs).
//
// A command line is split into its fields (SplitCommandLine) and the program is
// started from that argument vector, never through a shell.
//
// Result of the waiting routines (32-bit):
//   0                       the program ended with exit code 0;
//   kWaitTimeout (258)      the wait ran out, or it was cancelled;
//   code | kExitCodeFlag    the program ended with the non-zero exit code; callers
//                           compare the low 16 bits with their error level;
//   anything else           the Windows error code of the step that failed
//                           (2: the program does not exist).
// A program ended by a signal counts as failed: its code is 128 + the signal number
// (as a shell reports it), with kExitCodeFlag. After a time-out with ExitCodeAlways
// the result is kStillActive | kExitCodeFlag.
//
// All routines run on the calling thread, normally the UI thread. Waiting without a
// time-out lets the event loop run every 100 ms, so the caller must expect timers
// and window events to run meanwhile; CancelExecute is called from such an event.
// Output is read while the program runs, so a program that prints megabytes never
// blocks, and no byte of it is lost.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "platform/child_process.h"

inline constexpr std::uint32_t kWaitTimeout = 258;
inline constexpr std::uint32_t kStillActive = 259;
inline constexpr std::uint32_t kExitCodeFlag = 0x20000000;
// Result when the output pipe cannot be made.
inline constexpr std::uint32_t kErrorPipeCreation = 535;

// Flags of a console run.
inline constexpr std::uint8_t kExecCaptureOutput = 0x01;     // output into the pipe, no window
inline constexpr std::uint8_t kExecCaptureErrors = 0x02;     // with 0x01: the error output too
inline constexpr std::uint8_t kExecOwnConsole = 0x04;        // with 0x01: nothing captured, and
                                                             // the program is ended after the wait
inline constexpr std::uint8_t kExecShowOutput = 0x08;        // with 0x01 and no receiver: show it
inline constexpr std::uint8_t kExecPipeErrorMessage = 0x10;  // report pipe failures in a box

// Raised by StartProcess and StartProcessAsUser; what() gives the system's text as UTF-8.
class EProcessError final : public std::runtime_error {
 public:
  EProcessError(const QString& message, std::uint32_t code)
      : std::runtime_error(message.toStdString()), m_code(code) {}
  std::uint32_t Code() const { return m_code; }

 private:
  std::uint32_t m_code;
};

// What a console run shows: the captured output in the text window, and pipe
// failures in a message box. The windows install their implementation with
// SetProcessMessages; until then the quiet one writes both to the log.
class IProcessMessages {
 public:
  virtual ~IProcessMessages() = default;
  virtual void ShowText(const QString& title, const QString& text) = 0;
  virtual void ShowError(const QString& caption, const QString& text) = 0;
};
// Installs messages (not owned; they must outlive their use); nullptr restores the
// quiet ones. UI thread only.
void SetProcessMessages(IProcessMessages* messages);
// The installed messages; nullptr while the quiet ones serve. UI thread only.
IProcessMessages* InstalledProcessMessagesForTests();

// A started program that the caller keeps. Destroying it (closing the handle) does
// not end the program.
using TProcessHandle = std::unique_ptr<TChildProcess>;

// The fields of a command line: separated by blanks and tabs; double quotes group
// blanks into a field and are removed, and "" inside quotes gives one quote.
// Backslashes are ordinary characters.
QStringList SplitCommandLine(const QString& CmdLine);
// The command line whose fields are Fields: each one in double quotes with its
// quotes doubled, so that SplitCommandLine gives back exactly Fields (also empty
// fields and fields with blanks, tabs or quotes).
QString JoinCommandLine(const QStringList& Fields);

// Runs a program and waits for it. AppName, when not empty, is the program to start;
// otherwise the first field of CmdLine is. The fields of CmdLine are its argument
// vector (argv[0] included). WorkDir empty: the current folder. Standard input is
// empty. Timeout in ms: non-zero waits its absolute value; 0 waits until the end
// or CancelExecute, letting the event loop run. After a time-out or a cancel the
// program keeps running (unless kExecOwnConsole ends it) and its output is not
// read. With kExecCaptureOutput the output (decoded by OemToUnicode with CodePage)
// replaces the lines of Receiver when one is given, or is shown with
// kExecShowOutput. Never throws.
std::uint32_t ExecuteConsoleProcess(const QString& AppName, const QString& CmdLine,
                                    const QString& WorkDir, std::uint8_t Flags, int Timeout,
                                    bool ExitCodeAlways, QStringList* Receiver, int CodePage);
// ExecuteConsoleProcess without AppName, with code page 850.
std::uint32_t ExecuteConsole(const QString& CmdLine, const QString& WorkDir, std::uint8_t Flags,
                             int Timeout, bool ExitCodeAlways, QStringList* Receiver);
// Makes the console run that waits without time-out return kWaitTimeout. One flag for
// the whole process; each console run clears it when it starts.
void CancelExecute();

// Starts the command line in WorkDir (empty: the current folder) with our standard
// input and output, and returns its handle. Throws EProcessError.
TProcessHandle StartProcess(const QString& CmdLine, const QString& WorkDir);
// Starts the command line as another local account through "runuser", which only
// root may do; the password is not passed anywhere and Domain is ignored (accounts
// are local). Throws EProcessError with the system message and " (0x%.8x)" of the
// code: 50 (not supported) for any other caller.
TProcessHandle StartProcessAsUser(const QString& User, const QString& Domain,
                                  const QString& Password, const QString& CmdLine,
                                  const QString& WorkDir);
// Waits for the program: Timeout > 0 that long, 0 until the end letting the event
// loop run, < 0 until the end. A wait that ran out gives kWaitTimeout and leaves
// Handle open (unless ExitCodeAlways) so that the caller may wait again; otherwise
// Handle is closed. A null Handle gives 6 (invalid handle).
std::uint32_t WaitForProcess(TProcessHandle& Handle, int Timeout, bool ExitCodeAlways);

// Starts File with the fields of Params as its arguments and waits like a console
// run (the absolute Timeout; 0 until the end, without cancel). Elevated starts it
// through "pkexec" unless the process runs elevated already. A File that is not a
// program (a document, a folder) is opened with the desktop's application through
// "xdg-open", which is then the program waited for. A File without "/" is looked
// for on PATH, then in WorkDir; one that is found nowhere gives 2.
std::uint32_t ShellExecuteWait(const QString& File, const QString& Params, const QString& WorkDir,
                               bool Elevated, int Timeout, bool ExitCodeAlways);
// Starts File elevated through "pkexec" and does not wait. False without starting
// anything when the process runs elevated already; false when the start failed.
bool RunElevated(const QString& File, const QString& Params, const QString& WorkDir);
// RunElevated in the current folder.
bool RunElevatedHere(const QString& File, const QString& Params);

// Text of a program's output bytes. Programs here write UTF-8, the encoding of the
// console, whatever code page a caller names, except 28591 (ISO 8859-1). Nothing is
// cut off: a zero byte stays as U+0000, and invalid UTF-8 becomes U+FFFD.
QString OemToUnicode(const QByteArray& Bytes, int CodePage);
