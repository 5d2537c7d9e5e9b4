/*
 * Tells what a file is from its content, not its name or extension. An ELF executable is sorted by
 * the libraries it needs, and only a file that is not ELF is tried as a desktop entry. The "#!"
 * line of scripts is read separately and plays no part in the kind.
 */
#include "foundation/executable_kind.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/elf_file.h"

namespace {

bool IsDesktopEntry(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Blank lines and comments count towards the 20 as well, which bounds the reading of a long file
  // without a header.
  for (int i = 0; i < 20 && !file.atEnd(); ++i) {
    const QByteArray line = file.readLine().trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    return line == "[Desktop Entry]";
  }
  return false;
}

}  // namespace

int GetExeType(const QString& FileName) {
  const TElfFile elf(FileName);
  if (elf.isExecutable()) {
    // The dot after X11 matters: libX11.so.6 matches, libX11-xcb.so.1 does not.
    static const QRegularExpression kWindowToolkit(
        QStringLiteral("^lib(Qt\\d*(Gui|Widgets)|gtk-|X11\\.|wayland-client|SDL)"));
    for (const QString& library : elf.neededLibraries())
      if (kWindowToolkit.match(library).hasMatch()) return kExeWindowed;
    return kExeConsole;
  }
  return !elf.isElf() && IsDesktopEntry(FileName) ? kExeShortcut : kExeUnknown;
}

bool IsConsoleApp(const QString& FileName) { return GetExeType(FileName) == kExeConsole; }

bool GetScriptInterpreter(const QString& FileName, QString& Interpreter, QString& Argument) {
  Interpreter.clear();
  Argument.clear();
  // The kernel reads no more of the line than this either.
  constexpr qint64 kMaxLine = 256;
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray line = file.readLine(kMaxLine);
  if (!line.startsWith("#!")) return false;
  line = line.mid(2).trimmed();
  qsizetype end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
  Interpreter = QString::fromUtf8(line.left(end));
  Argument = QString::fromUtf8(line.mid(end).trimmed());
  if (Interpreter.isEmpty()) Argument.clear();
  return !Interpreter.isEmpty();
}
