#pragma once
// An editable combo box whose list is a history of the texts entered (15 by
// default): when it loses the focus its text goes to the top of the history
// (AutoUpdate), and Modified tells whether the text changed, ignoring case, since it
// got the focus. Given a file and a section (LoadFromIni) it loads its history from
// that file and saves it there when it is destroyed (erasing the section first with
// EraseSection). Without entries, or when ReadOnly, it is a plain edit field with no
// list to open. Main thread.
#include <QComboBox>

#include "ui/widgets/history_list.h"

class THistoryCombo final : public QComboBox {
  Q_OBJECT

 public:
  explicit THistoryCombo(QWidget* parent = nullptr);
  ~THistoryCombo() override;

  THistoryList& HistoryList() { return m_history; }
  bool AutoUpdate = true;
  bool EraseSection = false;
  QString IniFileName;
  QString IniSection;

  // Stores the file and section, then loads when the file exists and the section is set.
  void LoadFromIni(const QString& iniName, const QString& section);
  void LoadFromIni(const TMemIniFile& ini, const QString& section);
  void SaveToIni(TMemIniFile& ini, const QString& section, bool erase);

  void AddItem(const QString& s);
  void DeleteItem(const QString& s);
  void AssignList(const QStringList& list);
  // The first entry that begins with text, ignoring case; -1 none.
  int FindItem(const QString& text) const;
  // The combo's items become the history; no list without entries or when read-only.
  void UpdateList();

  bool Modified() const { return m_modified; }
  bool ReadOnly() const { return m_readOnly; }
  void SetReadOnly(bool readOnly);
  // Whether the combo offers its list (the drop-down button and the pop-up).
  bool HasListForTests() const { return m_hasList; }

  void showPopup() override;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  THistoryList m_history;
  QString m_saveText;
  bool m_modified = false;
  bool m_readOnly = false;
  bool m_hasList = false;
};
