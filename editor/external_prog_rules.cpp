/*
 * Converts an external program record into the dialog's fields and back, and works on the text of
 * its command. ProgFormOf unpacks the Wait word and ProgFrom packs it again, so a bit added to one
 * must be added to the other. The string functions keep no state and turn on double quotes around
 * names with blanks.
 */
#include "editor/external_prog_rules.h"

TProgForm ProgFormOf(const TExternalProg& prog) {
  TProgForm f;
  f.Command = prog.Command;
  f.Active = (prog.Wait & TExternalProg::kProgActive) != 0;
  const int seconds = static_cast<int>(prog.Wait & kProgSecondsMask);
  f.WaitLimited = seconds != 0;
  // Zero in the low 12 bits means no limit, so the field gets a usable number instead of 0.
  f.Seconds = seconds != 0 ? seconds : kProgDefaultSeconds;
  f.IgnoreTimeout = (prog.Wait & kProgIgnoreTimeout) != 0;
  f.AsAdmin = (prog.Wait & kProgAsAdmin) != 0;
  f.Console = (prog.Wait & kProgConsole) != 0;
  f.ErrorLevel = prog.ErrorLevel;
  return f;
}

TExternalProg ProgFrom(const TProgForm& form) {
  TExternalProg p;
  p.Command = form.Command;
  // The mask keeps the seconds, 4095 at most, out of the flag bits above them.
  p.Wait = form.WaitLimited ? static_cast<std::uint32_t>(form.Seconds) & kProgSecondsMask : 0;
  if (form.Active && !form.Command.trimmed().isEmpty()) p.Wait |= TExternalProg::kProgActive;
  if (form.IgnoreTimeout) p.Wait |= kProgIgnoreTimeout;
  if (form.AsAdmin) p.Wait |= kProgAsAdmin;
  if (form.Console) p.Wait |= kProgConsole;
  p.ErrorLevel = form.ErrorLevel;
  return p;
}

QString CommandProgram(const QString& command) {
  QString program;
  bool quoted = false;
  for (QChar c : command.trimmed()) {
    if (c == u'"') {
      quoted = !quoted;
      continue;
    }
    if (c == u' ' && !quoted) break;
    program += c;
  }
  return program;
}

QString HistoryEntryOf(const QString& command) {
  const QString c = command.trimmed();
  // Exactly two quotes are required: "/opt/a b" "c d" also starts and ends with one but holds
  // four, and stripping it would break both arguments.
  if (c.size() >= 2 && c.startsWith(u'"') && c.endsWith(u'"') && c.count(u'"') == 2)
    return c.mid(1, c.size() - 2);
  return c;
}

QString CommandFromHistory(const QString& entry, bool after) {
  if (entry.contains(u'"') || !entry.contains(u' ')) return entry;
  bool quote;
  if (after) {
    const qsizetype dot = entry.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : entry.mid(dot + 1);
    quote = !ext.isEmpty() && !ext.contains(u' ');
  } else {
    quote = entry.count(u'.') == 1 && !entry.contains(u'-') && !entry.contains(u'/');
  }
  return quote ? QStringLiteral("\"") + entry + QStringLiteral("\"") : entry;
}

QString CommandOfFile(const QString& file) {
  return file.contains(u' ') ? QStringLiteral("\"") + file + QStringLiteral("\"") : file;
}

bool IsPickableProgram(const QString& file) { return !file.contains(u'|'); }
