/*
 * Reads the argument text of scheduled tasks and builds the page's texts, button states and export
 * bytes. ArgumentsNameTask and TaskFilesOfArguments both split the text with SplitTaskArguments
 * and drop options through IsOption; GetSchedIndex builds on the former to find a task in a
 * folder. The functions keep no state between calls.
 */
#include "app/scheduled_task_rules.h"

#include <QFileInfo>
#include <QStringEncoder>

#include "foundation/command_options.h"
#include "foundation/count_texts.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "winsched/task_command_line.h"

namespace {

// "-" begins an option; "/" only where the word names one, since paths begin with it.
bool IsOption(const QString& item) {
  return item.startsWith(u'-') || (item.startsWith(u'/') && IsOptionParam(item));
}

}  // namespace

bool ArgumentsNameTask(const QString& args, const QString& task) {
  for (const QString& item : SplitTaskArguments(args))
    if (!IsOption(item) && item.compare(task, Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString TaskFilesOfArguments(const QString& args, const QString& folder) {
  QStringList files;
  for (const QString& item : SplitTaskArguments(args))
    if (!IsOption(item)) files << MakeRelativePath(AddPathDelimiter(folder), item);
  return files.join(u',');
}

int GetSchedIndex(TWinTaskFolder* folder, const QString& programName, const QString& task) {
  if (!folder) return -1;
  for (int i = 0; i < folder->TaskCount(); ++i) {
    TWinRegisteredTask& registered = folder->Tasks(i);
    // Only the action that IndexOfApp finds is compared, so a matching task file in another action
    // of the same task does not count.
    const int action = registered.IndexOfApp(programName);
    if (action >= 0 && ArgumentsNameTask(registered.Definition().Actions(action).Arguments(), task))
      return i;
  }
  return -1;
}

QString ScheduleCountText(const QString& name, int count) {
  // The plural pattern numbers its arguments, %1 for the name and %0 for the count, while the
  // other two take the name alone.
  return FormatCountStr(Tr("%s: No schedule"), Tr("%s: 1 schedule"), Tr("%1:s: %0:u schedules"),
                        false, name, count);
}

QString ScheduleNumberText(int index, bool enabled) {
  QString text = SafeFormat(Tr("Schedule %u:"), index + 1);
  if (!enabled) text += QStringLiteral(" (") + Tr("Disabled") + u')';
  return text;
}

// A single trigger has no neighbour to step to but can be removed: count 1, current 0 gives false,
// false, true.
TTriggerButtons TriggerButtons(int count, int current) {
  return {count >= 2 && current > 0, count >= 2 && current<count - 1, count> 0};
}

TSchedulerControls SchedulerControls(bool ready, HRESULT status) {
  if (ready) return {true, Tr("Use systemd user timers")};
  return {false, TaskSchedulerErrorText(status)};
}

// The order must match the values of TExportEncoding.
QStringList ExportEncodingNames() {
  return {QStringLiteral("Unicode"), QStringLiteral("UTF-8"), QStringLiteral("ANSI"),
          QStringLiteral("ASCII")};
}

QByteArray ExportedXml(const QString& xml, TExportEncoding encoding) {
  switch (encoding) {
    case TExportEncoding::kUnicode: {
      QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
      return utf16.encode(xml);
    }
    case TExportEncoding::kUtf8:
      // toUtf8 writes no byte-order mark, so it is put in front here.
      return QByteArrayLiteral("\xEF\xBB\xBF") + xml.toUtf8();
    case TExportEncoding::kAnsi: {
      QStringEncoder system(QStringConverter::System);
      return system.encode(xml);
    }
    case TExportEncoding::kAscii:
      break;
  }
  QByteArray ascii;
  ascii.reserve(xml.size());
  // This goes by UTF-16 units, so a character beyond U+FFFF becomes two question marks.
  for (const QChar c : xml) ascii.append(c.unicode() < 0x80 ? static_cast<char>(c.unicode()) : '?');
  return ascii;
}
