/*
 * Holds the entries in m_entries and derives the menu items and the string list's tail from them.
 * AddString, RemString and the setters for menus, string list and look end in Rebuild, which
 * throws the old actions away and makes new ones. LoadFromIni, AssignList and SetMaxLen change the
 * entries alone, so menus and string list follow at the next Rebuild. A click comes back through
 * MenuItemClick, which finds the entry by the position in the caption.
 */
#include "ui/widgets/history_list.h"

#include <QActionGroup>
#include <QMenu>
#include <QMetaMethod>

#include "foundation/mem_ini_file.h"

namespace {

const QString kKey = QStringLiteral("History");
// Entries of one blank are stored as this, since a blank value reads as empty.
const QString kBlankMark = QStringLiteral("?");

// Entries are compared without regard to case.
qsizetype IndexOfText(const QStringList& list, const QString& text) {
  for (qsizetype i = 0; i < list.size(); ++i)
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

}  // namespace

THistoryList::THistoryList(QObject* parent) : QObject(parent), m_group(new QActionGroup(this)) {
  m_group->setExclusive(true);
}

// The actions are children of the menu, which may live on, so they are taken out here.
THistoryList::~THistoryList() { RemoveMenuItems(); }

void THistoryList::SetMaxLen(int maxLen) {
  if (maxLen < 1 || maxLen > 100) return;
  m_maxLen = maxLen;
  while (m_entries.size() > maxLen) m_entries.removeLast();
}

void THistoryList::AddString(const QString& s) {
  if (s.isEmpty()) return;
  const qsizetype old = IndexOfText(m_entries, s);
  // Removing before prepending moves a known entry and takes over its new spelling: "C" added to
  // d, c, b gives C, d, b.
  if (old >= 0) m_entries.removeAt(old);
  m_entries.prepend(s);
  // One removal is enough, because the list was within m_maxLen before and grew by one at most.
  if (m_entries.size() > m_maxLen) m_entries.removeLast();
  Rebuild();
}

void THistoryList::RemString(const QString& s) {
  const qsizetype i = IndexOfText(m_entries, s);
  if (i < 0) return;
  m_entries.removeAt(i);
  Rebuild();
}

void THistoryList::ClearAll() {
  RemoveMenuItems();
  // Cuts the string list back to the lines it had when it was set.
  if (m_strList != nullptr) m_strList->resize(m_listSizeBefore);
  m_entries.clear();
}

bool THistoryList::SelectMenuItem(const QString& s) {
  const qsizetype i = IndexOfText(m_entries, s);
  if (i < 0) return false;
  for (QAction* action : m_actions)
    if (action->data().toString() == s) action->setChecked(true);
  m_checkedItem = s;
  return true;
}

void THistoryList::AssignList(const QStringList& list) { m_entries = list.mid(0, m_maxLen); }

void THistoryList::SaveToIni(TMemIniFile& ini, const QString& section, bool erase) {
  if (erase) ini.EraseSection(section);
  for (qsizetype i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i] == QLatin1String(" ")) m_entries[i] = kBlankMark;
    ini.WriteString(section, kKey + QString::number(i), m_entries[i]);
  }
}

void THistoryList::SaveToIni(const QString& iniName, const QString& section, bool erase) {
  TMemIniFile ini(iniName);
  SaveToIni(ini, section, erase);
  ini.UpdateFile();
}

void THistoryList::LoadFromIni(const TMemIniFile& ini, const QString& section) {
  m_entries.clear();
  for (int i = 0; i < m_maxLen; ++i) {
    QString value = ini.ReadString(section, kKey + QString::number(i), QString());
    // Goes on to the next number after an empty value, so History0 and History2 load as two
    // neighbouring entries.
    if (value.isEmpty()) continue;
    if (value == kBlankMark) value = QStringLiteral(" ");
    m_entries << value;
  }
}

void THistoryList::LoadFromIni(const QString& iniName, const QString& section) {
  LoadFromIni(TMemIniFile(iniName), section);
}

void THistoryList::SetMenu(QMenu* menu) {
  RemoveMenuItems();
  m_menu = menu;
  Rebuild();
}

void THistoryList::SetMenu2(QMenu* menu) {
  RemoveMenuItems();
  m_menu2 = menu;
  Rebuild();
}

void THistoryList::SetStrList(QStringList* list) {
  // The old list loses the entries before the new one is measured, so setting the same list twice
  // does not count them as its own lines. The list is not owned: it must outlive its use here or
  // be released with a null pointer.
  if (m_strList != nullptr) m_strList->resize(m_listSizeBefore);
  m_strList = list;
  m_listSizeBefore = list != nullptr ? list->size() : 0;
  Rebuild();
}

void THistoryList::SetShowHotKeys(bool show) {
  if (show == m_showHotKeys) return;
  m_showHotKeys = show;
  Rebuild();
}

void THistoryList::SetRadioMenu(bool radio) {
  if (radio == m_radioMenu) return;
  m_radioMenu = radio;
  Rebuild();
}

QString THistoryList::MenuCaption(int position, const QString& entry, bool showHotKeys) {
  // Position 10 gives "A" and position 16 gives "10".
  const QString number = QString::number(position, 16).toUpper();
  const QString text =
      showHotKeys ? entry : QString(entry).replace(QLatin1Char('&'), QStringLiteral("&&"));
  return number + QLatin1Char(' ') + text;
}

// Reads the part before the first blank as hexadecimal, without its first "&": "&A task10" gives
// 10. A part that is no such number gives 0, which MenuItemClick ignores.
int THistoryList::PositionOfCaption(const QString& caption) {
  QString number = caption.section(QLatin1Char(' '), 0, 0);
  const qsizetype amp = number.indexOf(QLatin1Char('&'));
  if (amp >= 0) number.remove(amp, 1);
  bool ok = false;
  const int n = number.toInt(&ok, 16);
  return ok ? n : 0;
}

void THistoryList::RemoveMenuItems() {
  qDeleteAll(m_actions);  // an action leaves every menu it stands in
  m_actions.clear();
}

void THistoryList::Rebuild() {
  // The checked entry survives the rebuild by its text.
  for (const QAction* action : m_actions)
    if (action->isChecked()) m_checkedItem = action->data().toString();
  RemoveMenuItems();
  if (m_menu != nullptr) {
    // The separator joins m_actions so that RemoveMenuItems deletes it with the entries.
    if (!m_menu->actions().isEmpty()) m_actions << m_menu->addSeparator();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
      QAction* action =
          m_menu->addAction(MenuCaption(static_cast<int>(i + 1), m_entries[i], m_showHotKeys));
      // The full entry is kept as data, because the caption adds a number and may double each "&".
      action->setData(m_entries[i]);
      if (m_radioMenu) {
        action->setCheckable(true);
        // The group comes before the check mark, so that exclusivity already holds when an item is
        // checked.
        action->setActionGroup(m_group);
        action->setChecked(m_entries[i] == m_checkedItem);
      }
      connect(action, &QAction::triggered, this, [this, action] { MenuItemClick(action); });
      m_actions << action;
    }
    // The second menu shows the same action objects, so a click in either arrives once and check
    // marks agree. It stays without entries while there is no first menu.
    if (m_menu2 != nullptr) m_menu2->addActions(m_actions);
  }
  if (m_strList != nullptr) {
    m_strList->resize(m_listSizeBefore);
    *m_strList << m_entries;
  }
}

void THistoryList::MenuItemClick(QAction* action) {
  if (m_radioMenu) action->setChecked(true);
  const int n = PositionOfCaption(action->text());
  if (n <= 0) return;
  // Asks whether anything is connected at the moment of the click, so a listener added later takes
  // over from the index signal.
  if (isSignalConnected(QMetaMethod::fromSignal(&THistoryList::AutoItemClick)))
    Q_EMIT AutoItemClick(m_entries.value(n - 1));
  else
    Q_EMIT AutoItemClickIndex(n - 1);
}
