/*
 * Keeps caption and program pairs as numbered INI keys and edits the list in memory. LoadAppList,
 * SaveAppList and the menu item names share AppKey, so a change of its number format reaches both
 * the settings file and the menu lookup. RemoveApp and MoveApp change the list in place and return
 * the next selection.
 */
#include "app/app_list.h"

#include <QFileInfo>
#include <algorithm>

#include "foundation/unicode_ini_file.h"

namespace {

// Two digits at least: 7 gives "App07", 123 gives "App123".
QString AppKey(int n) { return QStringLiteral("App%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

TAppList LoadAppList(const TMemIniFile& ini, const QString& section) {
  TAppList list;
  const int count = ini.ReadInteger(section, QStringLiteral("Count"), 0);
  for (int n = 0; n < count; ++n) {
    const QString value = ini.ReadString(section, AppKey(n), QString());
    // The first bar divides the value, so a path keeps later ones: "a|b|c" loads as "a" and "b|c".
    const qsizetype bar = value.indexOf(QLatin1Char('|'));
    const QString caption = bar < 0 ? value : value.left(bar);
    const QString path = bar < 0 ? QString() : value.mid(bar + 1);
    if (!caption.isEmpty() && QFileInfo(path).isFile()) list.push_back({caption, path});
  }
  return list;
}

void SaveAppList(TUnicodeIniFile& ini, const QString& section, const TAppList& list) {
  ini.WriteInteger(section, QStringLiteral("Count"), static_cast<int>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    ini.WriteString(section, AppKey(static_cast<int>(i)),
                    list[i].caption + QLatin1Char('|') + list[i].path);
}

int RemoveApp(TAppList& list, int index) {
  const int count = static_cast<int>(list.size());
  if (index < 0 || index >= count) return index;
  list.erase(list.begin() + index);
  // count is the size before the removal: from three entries, removing index 2 gives min(2, 1) =
  // 1; from one entry, min(0, -1) = -1.
  return std::min(index, count - 2);
}

int MoveApp(TAppList& list, int index, int delta) {
  const int count = static_cast<int>(list.size());
  const int other = index + delta;
  if (index < 0 || index >= count || other < 0 || other >= count) return index;
  std::swap(list[static_cast<size_t>(index)], list[static_cast<size_t>(other)]);
  return other;
}

QString AppItemName(int index) { return QStringLiteral("mi") + AppKey(index); }

int AppIndexOfItem(const QString& name) {
  // The number follows "miApp".
  if (!name.startsWith(QLatin1String("miApp"))) return -1;
  bool ok = false;
  const int index = name.mid(5).toInt(&ok);
  return ok && index >= 0 ? index : -1;
}
