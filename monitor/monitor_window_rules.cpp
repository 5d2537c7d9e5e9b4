/*
 * Turns a row's or a control's state into the text, options or range that the window shows or
 * stores. Boxes and options are matched by index through kChangeBoxOptions, so both directions
 * agree.
 */
#include "monitor/monitor_window_rules.h"

#include "foundation/translate.h"
#include "ui/taskbar_position.h"

QString FolderRowText(int row, const QString& dir, bool missing) {
  // The folder is put in last, so a "%1" in its name stays as it is. Two digits are the least: row
  // 99 gives "100".
  QString text = QStringLiteral("%1: %2").arg(row + 1, 2, 10, QLatin1Char('0')).arg(dir);
  if (missing) text += QStringLiteral(" (") + Tr("not found") + QLatin1Char(')');
  return text;
}

TWatchOptions WatchesOfBoxes(const std::array<bool, 5>& checked) {
  TWatchOptions watches;
  for (std::size_t i = 0; i < checked.size(); ++i)
    if (checked[i]) watches.insert(kChangeBoxOptions[i]);
  return watches;
}

std::array<bool, 5> BoxesOfWatches(TWatchOptions watches) {
  std::array<bool, 5> boxes{};
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = watches.contains(kChangeBoxOptions[i]);
  return boxes;
}

TIntervalRange IntervalRange(TIntervalUnit unit) {
  if (unit == TIntervalUnit::Minutes) return {1, 360, 1, 5};
  return {5, 295, 5, 30};
}

QString LogonEntryArguments() { return QStringLiteral("-hide -force"); }

QString LogonEntryName(const QString& autostartDir) {
  return autostartDir + QStringLiteral("/KvMon.desktop");
}
