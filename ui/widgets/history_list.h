#pragma once
// A list of recently used texts (task files, servers, folders), the most recent first
// and at most MaxLen long (1..100, default 15), that lists its entries in a menu and
// mirrors them into a string list. In a settings file an entry is stored in the
// section the caller names under "History" and its position ("History0", ...); an
// entry of one blank is stored as "?" and read back as a blank, empty values are
// skipped, and a gap does not end the list.
//
// Menu items: the entries come after the menu's own items (after a separator when
// there are any), captioned with their 1-based position in upper-case hexadecimal
// and the entry ("A entry"); without ShowHotKeys each "&" of an entry shows as
// itself; with RadioMenu they are exclusive radio items and the chosen one stays
// checked. A chosen item emits AutoItemClick with the entry or, when nothing listens
// to that, AutoItemClickIndex with its position. Main thread.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QActionGroup;
class QMenu;
class TMemIniFile;

class THistoryList final : public QObject {
  Q_OBJECT

 public:
  explicit THistoryList(QObject* parent = nullptr);
  ~THistoryList() override;

  const QStringList& Entries() const { return m_entries; }
  int MaxLen() const { return m_maxLen; }
  // Values outside 1..100 are ignored; a smaller length drops entries from the end.
  void SetMaxLen(int maxLen);

  // Puts s at the top; an entry equal to it ignoring case goes; an empty s changes
  // nothing.
  void AddString(const QString& s);
  void RemString(const QString& s);
  void ClearAll();
  // Checks the menu item of s; false when s is not listed.
  bool SelectMenuItem(const QString& s);
  // Empties the list and takes the first MaxLen lines; the menus are not rebuilt.
  void AssignList(const QStringList& list);

  // Without erase, keys beyond the list's length keep what they held.
  void SaveToIni(TMemIniFile& ini, const QString& section, bool erase);
  // The same on a file, written back in the encoding it was found in.
  void SaveToIni(const QString& iniName, const QString& section, bool erase);
  // Reads History0 .. History(MaxLen - 1); the menu is not rebuilt.
  void LoadFromIni(const TMemIniFile& ini, const QString& section);
  void LoadFromIni(const QString& iniName, const QString& section);

  void SetMenu(QMenu* menu);
  void SetMenu2(QMenu* menu);
  // A list to which the entries are appended after its own lines.
  void SetStrList(QStringList* list);
  void SetShowHotKeys(bool show);
  void SetRadioMenu(bool radio);

  // The caption of entry at 1-based position, and the position read back from a
  // caption (0 when it holds none).
  static QString MenuCaption(int position, const QString& entry, bool showHotKeys);
  static int PositionOfCaption(const QString& caption);

 Q_SIGNALS:
  void AutoItemClick(const QString& entry);
  void AutoItemClickIndex(int index);

 private:
  void Rebuild();
  void RemoveMenuItems();
  void MenuItemClick(QAction* action);

  QStringList m_entries;
  int m_maxLen = 15;
  bool m_showHotKeys = true;
  bool m_radioMenu = false;
  QString m_checkedItem;
  QPointer<QMenu> m_menu;
  QPointer<QMenu> m_menu2;
  QList<QAction*> m_actions;  // the listed items, the separator first when there is one
  QActionGroup* m_group;
  QStringList* m_strList = nullptr;
  qsizetype m_listSizeBefore = 0;
};
