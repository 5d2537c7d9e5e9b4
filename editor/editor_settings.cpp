/*
 * Reads and writes the editor's stored settings: last folders, window placement, type lists,
 * destinations and recent tasks. Simple values go through one row table used for both directions,
 * so a key is described in a single place. Type lists and histories follow with their own
 * functions, because their number varies. Loading corrects what the rows delivered, such as sizes
 * that are too small and a list count out of range; saving works on a copy and logs a failure
 * instead of passing it on.
 */
#include "editor/editor_settings.h"

#include <QFileInfo>
#include <algorithm>

#include "editor/editor_log.h"
#include "foundation/ini_table.h"
#include "foundation/stored_history.h"
#include "foundation/text_fields.h"

namespace {

using T = TEditorSettings;
constexpr QChar kPerMille = QChar(0x2030);
const QString kBackup = QStringLiteral("Backup");
const QString kMainWindow = QStringLiteral("MainWindow");

// The auto parameter lets one accessor serve reading and writing: a const settings object yields a
// const reference, a mutable one a reference that can be assigned.
template <int TFormPos::*Member>
auto& PosOf(auto& t) {
  return t.UForm.FormPos.*Member;
}

// Stores a proportion as text with its sign, such as "333‰". Text that cannot be parsed becomes 0,
// the value SetDefaultSize uses for "none stored".
TIniRow<T> PerMilleRow(const char* key, int TFormProps::*member) {
  return IniAccessorRow<T, QString>(
      "MainWindow", key, [member](const T& t) { return PerMilleText(t.UForm.*member); },
      [member](T& t, const QString& v) { t.UForm.*member = ParsePerMille(v).value_or(0); },
      QString());
}

const TIniTable<T>& Rows() {
  // The row for LastDir carries a condition: it is written only while the folder exists. Width is
  // not symmetric: it writes w less wdiff, so 810 with a wdiff of 10 is stored as 800, and reads
  // the stored number straight into w. MultTop takes its default from yprim, the field of the Top
  // row.
  static const TIniTable<T> rows = {
      IniWrittenIf(IniRow<T>("Backup", "LastDir", &T::LastDir, QString()),
                   [](const T& t) { return QFileInfo(t.LastDir).isDir(); }),
      IniRow<T>("Backup", "LastDest", &T::LastDest, QString()),
      IniRow<T>("Backup", "LastLog", &T::LastLog, QString()),
      IniRow<T>("Backup", "FilterCount", &T::FilterCount, 0),
      IniRow<T>(
          "MainWindow", "WindowState", [](auto& t) -> auto& { return t.UForm.ws; }, 0),
      IniRow<T>("MainWindow", "PixelsPerInch", &T::PixelsPerInch, kIniKeep),
      IniRow<T>(
          "MainWindow", "Left", [](auto& t) -> auto& { return PosOf<&TFormPos::xprim>(t); },
          kIniKeep),
      IniRow<T>(
          "MainWindow", "MultLeft", [](auto& t) -> auto& { return PosOf<&TFormPos::xmult>(t); },
          kIniKeep),
      IniRow<T>(
          "MainWindow", "Top", [](auto& t) -> auto& { return PosOf<&TFormPos::yprim>(t); },
          kIniKeep),
      IniRow<T>(
          "MainWindow", "MultTop", [](auto& t) -> auto& { return PosOf<&TFormPos::ymult>(t); },
          [](const T& t) { return t.UForm.FormPos.yprim; }),
      IniAccessorRow<T, int>(
          "MainWindow", "Width",
          [](const T& t) { return t.UForm.FormPos.w - t.UForm.FormPos.wdiff; },
          [](T& t, int v) { t.UForm.FormPos.w = v; }, kIniKeep),
      IniRow<T>(
          "MainWindow", "Height", [](auto& t) -> auto& { return PosOf<&TFormPos::h>(t); },
          kIniKeep),
      PerMilleRow("AutoWidth", &TFormProps::CWidth),
      PerMilleRow("SelectionsHeight", &TFormProps::SHeight),
  };
  return rows;
}

QString TypeListSection(int index) { return QStringLiteral("Filter") + QString::number(index); }

// Needs FilterCount from the rows, so it runs after ReadIniRows.
void ReadTypeLists(const TMemIniFile& ini, T& s) {
  // A count edited by hand could be negative or huge; the clamp bounds the loop below.
  s.FilterCount = std::clamp(s.FilterCount, 0, T::kMaxTypeLists);
  s.TypeLists.clear();
  for (int i = 0; i < s.FilterCount; ++i) {
    const QString section = TypeListSection(i);
    TTypeListSetting list;
    list.Name = ini.ReadString(section, QStringLiteral("Name"), QString());
    // A section without a name is skipped, so TypeLists can end up shorter than FilterCount;
    // saving counts the lists anew.
    if (list.Name.isEmpty()) continue;
    // Only 0 means include; a missing mode, read as 1, and any other number mean exclude.
    list.Mode = ini.ReadInteger(section, QStringLiteral("Mode"), 1) == 0 ? TIncludeMode::buInclude
                                                                         : TIncludeMode::buExclude;
    list.Include = SplitCommaText(ini.ReadString(section, QStringLiteral("Include"), QString()));
    list.Exclude = SplitCommaText(ini.ReadString(section, QStringLiteral("Exclude"), QString()));
    s.TypeLists << list;
  }
}

void WriteTypeLists(TMemIniFile& ini, const T& s) {
  // All possible sections go first. With five lists stored and three left, Filter3 and Filter4
  // would otherwise remain, and a list switched to exclude would keep its old Include key.
  for (int i = 0; i < T::kMaxTypeLists; ++i) ini.EraseSection(TypeListSection(i));
  const int count = std::min<int>(static_cast<int>(s.TypeLists.size()), T::kMaxTypeLists);
  for (int i = 0; i < count; ++i) {
    const TTypeListSetting& list = s.TypeLists[i];
    const QString section = TypeListSection(i);
    const bool include = list.Mode == TIncludeMode::buInclude;
    ini.WriteString(section, QStringLiteral("Name"), list.Name);
    ini.WriteInteger(section, QStringLiteral("Mode"), include ? 0 : 1);
    // Only the list that belongs to the mode is stored; the other one is empty after the next
    // load.
    ini.WriteString(section, include ? QStringLiteral("Include") : QStringLiteral("Exclude"),
                    JoinCommaText(include ? list.Include : list.Exclude));
  }
}

}  // namespace

// Resets position and window state only; the size and UseDefault stay as they are.
void SetDefaultPos(TFormProps& form) {
  TFormPos& pos = form.FormPos;
  pos.xprim = pos.xmult = pos.yprim = pos.ymult = 50;
  form.ws = 0;
}

void SetDefaultSize(TFormProps& form) {
  form.ws = 0;
  form.CWidth = form.SHeight = 0;  // none stored: the panels take their design proportions
  form.UseDefault = true;
}

QString PerMilleText(int value) { return QString::number(value) + kPerMille; }

// Gives the number before the first per mille sign: " 250 ‰" yields 250. Without the sign, or with
// no whole number before it, the result is empty, so a caller can tell this from a stored 0.
std::optional<int> ParsePerMille(const QString& text) {
  const qsizetype sign = text.indexOf(kPerMille);
  if (sign < 0) return std::nullopt;
  bool ok = false;
  const int value = text.left(sign).trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

QStringList LoadRecentTasks(const TMemIniFile& ini) {
  QStringList tasks;
  LoadHistory(ini, QStringLiteral("RecentBuTasks"), QString(), false, T::kMaxRecentTasks, tasks);
  return tasks;
}

void SaveRecentTasks(TMemIniFile& ini, const QStringList& tasks) {
  SaveHistory(ini, QStringLiteral("RecentBuTasks"), QString(), false, T::kMaxRecentTasks, tasks,
              true);
}

// Moves a known name up instead of listing it twice: opening c with a, b, c stored gives c, a, b.
// Names are compared exactly, including case, and the oldest entries fall off beyond the limit.
void PutOnTopOfRecentTasks(QStringList& tasks, const QString& name) {
  if (name.isEmpty()) return;
  tasks.removeAll(name);
  tasks.prepend(name);
  while (tasks.size() > T::kMaxRecentTasks) tasks.removeLast();
}

void LoadEditorSettings(const TMemIniFile& ini, TEditorSettings& settings) {
  ReadIniRows(ini, kBackup, Rows(), settings);
  TFormPos& pos = settings.UForm.FormPos;
  // Falls back to the older key DualMonPos only while MultLeft is absent; if that is missing too,
  // xmult keeps its value.
  if (!ini.ValueExists(kMainWindow, QStringLiteral("MultLeft")))
    pos.xmult = ini.ReadInteger(kMainWindow, QStringLiteral("DualMonPos"), pos.xmult);
  // A width may be up to a tenth below the design width: for a design width of 1000, 900 stays and
  // 899 becomes 1000. The height has no such margin.
  if (pos.w * 10 < T::kDefWidth * 9) pos.w = T::kDefWidth;
  if (pos.h < T::kDefHeight) pos.h = T::kDefHeight;
  // A placement is stored once the window has been shown and closed.
  settings.UForm.UseDefault = !ini.ValueExists(kMainWindow, QStringLiteral("Width"));
  ReadTypeLists(ini, settings);
  LoadHistoryDef(ini, QStringLiteral("BDestination"), QString(), false, settings.Destinations);
  settings.RecentTasks = LoadRecentTasks(ini);
}

void SaveEditorSettings(TMemIniFile& ini, const TEditorSettings& settings) {
  try {
    // The caller's settings are const, and FilterCount must match the lists actually written, so
    // the count is set on a copy.
    TEditorSettings written = settings;
    written.FilterCount =
        static_cast<int>(std::min<qsizetype>(settings.TypeLists.size(), T::kMaxTypeLists));
    WriteIniRows(ini, kBackup, Rows(), written);
    // MultLeft replaces this key; removing it leaves one source for the value.
    ini.DeleteKey(kMainWindow, QStringLiteral("DualMonPos"));
    // Without a stored size the next showing takes the design size (see the reading).
    if (settings.UForm.UseDefault) {
      // Must follow WriteIniRows, whose table contains both keys. Loading takes a missing Width as
      // UseDefault, so the flag survives the round trip without a key of its own.
      ini.DeleteKey(kMainWindow, QStringLiteral("Width"));
      ini.DeleteKey(kMainWindow, QStringLiteral("Height"));
    }
    WriteTypeLists(ini, written);
    SaveHistoryDef(ini, QStringLiteral("BDestination"), QString(), false, settings.Destinations,
                   true);
    SaveRecentTasks(ini, settings.RecentTasks);
  } catch (const std::exception& e) {
    // The settings are a convenience: a file that cannot take them keeps its old ones.
    qCWarning(lcEditor) << "editor settings not written:" << e.what();
  }
}
