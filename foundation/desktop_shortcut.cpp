/*
 * Turns a command line into a launcher file and back. Writing works in two layers: each argument
 * is quoted for the Exec key, then the joined line is escaped like any other string value. Reading
 * undoes the layers in the opposite order, first UnescapeValue and then SplitExec, so a change to
 * one side needs its mirror on the other. Exceptions of the file routines are caught and become
 * status codes.
 */
#include "foundation/desktop_shortcut.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "foundation/path_utils.h"
#include "foundation/process_execution.h"
#include "foundation/stream_errors.h"
#include "foundation/whole_file.h"
#include "platform/win_error.h"

namespace {

constexpr const char* kEntryGroup = "[Desktop Entry]";
constexpr const char* kElevator = "pkexec";

// The top bit of 0x80070000 makes the result negative; only the low 16 bits of code are kept, so 5
// becomes 0x80070005.
qint32 StatusOf(std::uint32_t code) { return static_cast<qint32>(0x80070000u | (code & 0xffffu)); }

// The command-line text of arguments, split again into the same fields: those with
// blanks or quotes (or empty ones) in quotes, with their quotes doubled.
QString JoinArguments(const QStringList& arguments) {
  QStringList parts;
  // Fields that need no quotes stay bare, so that -r -h reads back as it was written.
  for (const QString& a : arguments)
    parts.append(a.isEmpty() || a.contains(QLatin1Char(' ')) || a.contains(QLatin1Char('\t')) ||
                         a.contains(QLatin1Char('"'))
                     ? JoinCommandLine({a})
                     : a);
  return parts.join(QLatin1Char(' '));
}

}  // namespace

// One argument of an Exec key: quoted when it holds a reserved character, with
// the characters that keep a meaning inside quotes escaped, and "%" doubled.
QString QuoteExecArgument(const QString& argument) {
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  QString a = argument;
  // Done on the raw text, before any quoting. A percent sign alone doesn't call for quotes: 100%
  // becomes 100%% and stays bare.
  a.replace(QLatin1Char('%'), QStringLiteral("%%"));
  // An empty argument must be written as a pair of quotes, or it would vanish between the blanks.
  bool needsQuotes = a.isEmpty();
  for (const QChar c : a) needsQuotes = needsQuotes || kReserved.contains(c);
  if (!needsQuotes) return a;
  QString quoted = QStringLiteral("\"");
  // Only these four characters get a backslash; the other reserved ones are literal once inside
  // the quotes. EscapeValue later doubles each backslash, so one backslash in an argument ends up
  // as four in the file.
  for (const QChar c : a) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
        c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  return quoted + QLatin1Char('"');
}

namespace {

// The arguments of an Exec key (after the value's own escapes are undone).
// Field codes ("%f", "%U", ...) are dropped, "%%" is a percent sign.
QStringList SplitExec(const QString& exec) {
  QStringList result;
  QString current;
  // Tells an empty quoted argument, which counts, from a mere run of blanks, which doesn't.
  bool hasArgument = false;
  bool inQuotes = false;
  for (qsizetype i = 0; i < exec.size(); ++i) {
    const QChar c = exec[i];
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        inQuotes = false;
      } else if (c == QLatin1Char('\\') && i + 1 < exec.size()) {
        current += exec[++i];
      } else if (c == QLatin1Char('%') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('%')) {
        current += exec[++i];
      } else {
        current += c;
      }
    } else if (c == QLatin1Char('"')) {
      inQuotes = true;
      hasArgument = true;
    } else if (c == QLatin1Char(' ')) {
      if (hasArgument) result.append(current);
      current.clear();
      hasArgument = false;
    } else if (c == QLatin1Char('%') && i + 1 < exec.size()) {
      // The letter after the percent sign is consumed either way. A field code standing alone
      // leaves hasArgument false, so it yields no argument at all, not an empty one.
      if (exec[++i] == QLatin1Char('%')) {
        current += c;
        hasArgument = true;
      }
    } else {
      current += c;
      hasArgument = true;
    }
  }
  // The last argument has no blank after it to close it.
  if (hasArgument) result.append(current);
  return result;
}

}  // namespace

// A string value of a desktop entry with line breaks and backslashes escaped.
QString EscapeValue(const QString& value) {
  QString out;
  // One pass over the input, so added backslashes aren't escaped again. A leading blank is written
  // as \s because ReadShortcutEx trims the value before it undoes the escapes.
  for (qsizetype i = 0; i < value.size(); ++i) {
    const QChar c = value[i];
    if (c == QLatin1Char('\\'))
      out += QStringLiteral("\\\\");
    else if (c == QLatin1Char('\n'))
      out += QStringLiteral("\\n");
    else if (c == QLatin1Char('\r'))
      out += QStringLiteral("\\r");
    else if (c == QLatin1Char('\t'))
      out += QStringLiteral("\\t");
    else if (c == QLatin1Char(' ') && i == 0)
      out += QStringLiteral("\\s");
    else
      out += c;
  }
  return out;
}

namespace {

QString UnescapeValue(const QString& value) {
  QString out;
  for (qsizetype i = 0; i < value.size(); ++i) {
    // Escapes are taken in pairs from left to right, so an escaped backslash followed by n stays a
    // backslash and an n. A single backslash at the very end is kept.
    if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const QChar next = value[++i];
    if (next == QLatin1Char('s'))
      out += QLatin1Char(' ');
    else if (next == QLatin1Char('n'))
      out += QLatin1Char('\n');
    else if (next == QLatin1Char('r'))
      out += QLatin1Char('\r');
    else if (next == QLatin1Char('t'))
      out += QLatin1Char('\t');
    else
      out += next;
  }
  return out;
}

}  // namespace

QString ShortcutFileName(const QString& LinkFile) {
  return GetExtNoDot(LinkFile).compare(QLatin1String("lnk"), Qt::CaseInsensitive) == 0
             ? ReplaceExt(LinkFile, QStringLiteral("desktop"))
             : LinkFile;
}

qint32 CreateShortcutEx(const QString& LinkFile, const QString& Target, const QString& IconFile,
                        const QString& Args, const QString& WorkDir, const QString& Description,
                        int IconIndex, bool RunAsAdmin) {
  Q_UNUSED(IconIndex);
  const QString file = ShortcutFileName(LinkFile);
  QStringList exec;
  // Goes first and unquoted; ReadShortcutEx recognises the administrator flag by this first word.
  if (RunAsAdmin) exec.append(QString::fromLatin1(kElevator));
  exec.append(QuoteExecArgument(Target));
  // Args is split before quoting; quoted as one text, it would reach the program as a single
  // argument.
  for (const QString& a : SplitCommandLine(Args)) exec.append(QuoteExecArgument(a));

  QStringList lines = {
      QString::fromLatin1(kEntryGroup), QStringLiteral("Type=Application"),
      QStringLiteral("Version=1.0"),
      QStringLiteral("Name=") + EscapeValue(QFileInfo(RemoveExt(file)).fileName())};
  if (!Description.isEmpty()) lines.append(QStringLiteral("Comment=") + EscapeValue(Description));
  // Each part is already quoted, so the joining blanks are the only ones that separate. Escaping
  // has to come last, over the whole line.
  lines.append(QStringLiteral("Exec=") + EscapeValue(exec.join(QLatin1Char(' '))));
  if (!WorkDir.isEmpty()) lines.append(QStringLiteral("Path=") + EscapeValue(WorkDir));
  if (!IconFile.isEmpty()) lines.append(QStringLiteral("Icon=") + EscapeValue(IconFile));
  lines.append(QStringLiteral("Terminal=false"));
  try {
    WriteFileAtomic(file, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
  } catch (const EFCreateError&) {
    return StatusOf(kErrorAccessDenied);
  } catch (const EStreamError&) {
    return StatusOf(kErrorIoDevice);
  }
  // Adds the execute bits to the permissions the new file has, leaving its read and write bits
  // alone.
  QFile::setPermissions(file, QFile::permissions(file) | QFile::ExeOwner | QFile::ExeUser);
  return 0;
}

qint32 CreateShortcut(const QString& LinkFile, const QString& Target, const QString& Args,
                      const QString& WorkDir, const QString& Description, bool RunAsAdmin) {
  return CreateShortcutEx(LinkFile, Target, QString(), Args, WorkDir, Description, 0, RunAsAdmin);
}

qint32 CreateShortcutArgs(const QString& LinkFile, const QString& Target, const QString& Args,
                          bool RunAsAdmin, const QString& Description, const QString& WorkDir) {
  return CreateShortcut(LinkFile, Target, Args, WorkDir, Description, RunAsAdmin);
}

qint32 ReadShortcutEx(const QString& LinkFile, QString& Target, QString& Args, bool& RunAsAdmin,
                      QString& Description, QString& WorkDir) {
  // Cleared ahead of the first return, so that a failure leaves no old values. LinkFile is used
  // after this, so it must not be the same string object as one of the outputs.
  Target.clear();
  Args.clear();
  RunAsAdmin = false;
  Description.clear();
  WorkDir.clear();
  QByteArray bytes;
  try {
    // A missing file gives the bare positive code, unlike the negative values of StatusOf, so
    // callers can tell it from a file that can't be read.
    if (!ReadWholeFile(ShortcutFileName(LinkFile), bytes))
      return static_cast<qint32>(kErrorFileNotFound);
  } catch (const EStreamError&) {
    return StatusOf(kErrorAccessDenied);
  }
  bool inEntry = false;
  bool isApplication = false;
  QString exec;
  for (const QString& raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.startsWith(QLatin1Char('['))) {
      // Other groups may repeat the same keys; an Exec under a desktop action must not replace the
      // main one.
      inEntry = line == QLatin1String(kEntryGroup);
      continue;
    }
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // Skips blank lines, lines without an equals sign and those with nothing before it.
    if (!inEntry || eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    // Trimmed first, unescaped second: the other way round, a leading \s would be lost. When a key
    // is repeated in the group, the last one wins.
    const QString value = UnescapeValue(line.mid(eq + 1).trimmed());
    if (key == QLatin1String("Type"))
      isApplication = value == QLatin1String("Application");
    else if (key == QLatin1String("Exec"))
      exec = value;
    else if (key == QLatin1String("Comment"))
      Description = value;
    else if (key == QLatin1String("Path"))
      WorkDir = value;
  }
  if (!isApplication) return StatusOf(kErrorInvalidParameter);
  QStringList arguments = SplitExec(exec);
  // With pkexec as the only word, it is itself the target and the flag stays false.
  if (arguments.size() > 1 && arguments.first() == QLatin1String(kElevator)) {
    RunAsAdmin = true;
    arguments.removeFirst();
  }
  if (!arguments.isEmpty()) Target = arguments.takeFirst();
  Args = JoinArguments(arguments);
  return 0;
}

bool ReadShortcut(const QString& LinkFile, QString& Target, QString& Args, QString& Description,
                  QString& WorkDir) {
  bool runAsAdmin = false;
  // Compares with 0 because a missing file gives a positive status.
  return ReadShortcutEx(LinkFile, Target, Args, runAsAdmin, Description, WorkDir) == 0;
}
