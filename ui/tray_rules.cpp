/*
 * Composes the tray icon's texts, icon names and menu entries, and decides what a click does. A
 * slot's position plus one is its number throughout: TaskMenuEntries stores it as the tag,
 * TaskOfMenuTag turns the tag into a "#n" task list, and BuildTaskHint reads that form for the
 * balloon. The click functions test the state from top to bottom, so the first match wins.
 */
#include "ui/tray_rules.h"

#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kItem = QStringLiteral("\r\n- ");
constexpr int kHintNamesLimit = 245;

// The slot number after "#" (at most two digits); -1 when there is none.
int SlotNumber(const QString& tasks) {
  bool ok = false;
  // "#12" gives 12; a lone "#" leaves an empty string, for which toInt fails and ok turns false.
  const int n = tasks.mid(1, 2).trimmed().toInt(&ok);
  return ok ? n : -1;
}

}  // namespace

QString CutTrayText(const QString& text, int limit) { return text.left(limit); }

QString BuildTaskHint(const QString& kind, const QString& tasks) {
  QString text = ProgramTitleWithBuild(3) + kCrLf + kind + QStringLiteral(": ");
  if (tasks.isEmpty()) return text;
  if (tasks.startsWith(QLatin1Char('#'))) {
    const int n = SlotNumber(tasks);
    if (n > 0) return text + kItem + SafeFormat(Tr("Automatic backup %u: "), n);
    return text + kItem + Tr("all") + QLatin1Char(' ') + Tr("Automatic backups");
  }
  for (const QString& name : SplitCommaText(tasks)) {
    // The test leaves out the four characters of kItem, so a listed name can bring the text to at
    // most 244 + 4 = 248, and " ff." to 252, still within kBalloonTextLimit.
    if (text.size() + name.size() >= kHintNamesLimit) return text + QStringLiteral(" ff.");
    text += kItem + name;
  }
  return text;
}

QString ProgressInfoText(const QString& action, const QString& name, int progress) {
  QString info = QStringLiteral(" - ") + QString::number(progress) + QLatin1Char('%');
  // Built from back to front, so the percentage ends up last whichever parts are empty.
  if (!name.isEmpty()) info = kCrLf + name + info;
  if (!action.isEmpty()) info = QStringLiteral(" - ") + action + info;
  return info;
}

QString VersionInfoText() {
  return ProgramTitleWithBuild(0) + QStringLiteral(" (") + Tr("Version") + QLatin1Char(' ') +
         QString::fromLatin1(kv::kVersionText) + QLatin1Char(')') + kCrLf + MakerNoticeAddress();
}

QString IdleIconName(QChar kind) { return kind + QStringLiteral("IC"); }

QString FrameIconName(QChar kind, int frame) {
  return kind + QStringLiteral("M") + QString::number(frame);
}

QString TrayIconName(int oldIcon) {
  switch (oldIcon) {
    case 1:
      return QStringLiteral("BICA");
    case 2:
      return QStringLiteral("BICB");
    default:
      return QStringLiteral("BIC");
  }
}

std::vector<TTaskMenuEntry> TaskMenuEntries(const std::vector<TAutoTask>& slots) {
  std::vector<TTaskMenuEntry> entries{{Tr("All \"By request\""), 0}};
  for (std::size_t i = 0; i < slots.size(); ++i) {
    // Skipped slots still count in i, so a later entry keeps its slot's number.
    if (slots[i].TaskName.isEmpty()) continue;
    const int n = static_cast<int>(i) + 1;
    entries.push_back({QString::number(n, 16) + QStringLiteral(" - ") + slots[i].TaskName, n});
  }
  return entries;
}

bool TaskOfMenuTag(int tag, const std::vector<TAutoTask>& slots, QString& taskList, QString& name) {
  if (tag == 0) {
    taskList = QStringLiteral("#0");
    name = Tr("all");
    return true;
  }
  // The range test keeps tag - 1 a valid index: with 16 slots, tag 16 reads index 15 and 17 is
  // refused.
  if (tag < 1 || tag > static_cast<int>(slots.size())) return false;
  taskList = QLatin1Char('#') + QString::number(tag);
  name = slots[static_cast<std::size_t>(tag - 1)].TaskName;
  return true;
}

TTrayClick LeftClickAction(const TTrayState& s) {
  if (s.quiet) return TTrayClick::kToggleProgress;
  // Tested before taskActive, because both can be set at once and the run would otherwise match
  // first.
  if (s.progressMinimized) return TTrayClick::kRestore;
  if (s.taskActive) return TTrayClick::kProgressToFront;
  if (s.mainVisible) {
    // Closing into the background needs the window in front, the background option on and no modal
    // or progress window in use.
    if (!s.ownWindowFirst || !s.keepInBackground || s.modalOrProgressInUse)
      return TTrayClick::kToFront;
    return TTrayClick::kToBackground;
  }
  return s.batchWithoutEnd ? TTrayClick::kNothing : TTrayClick::kShowInfo;
}

TTrayClick RightClickAction(const TTrayState& s) {
  if (s.quiet) return TTrayClick::kToggleProgress;
  if (s.taskActive) return TTrayClick::kProgressToFront;
  if (s.windowsVisible) return s.messageOpen ? TTrayClick::kToFront : TTrayClick::kAskReset;
  return s.batchWithoutEnd ? TTrayClick::kNothing : TTrayClick::kMenu;
}
