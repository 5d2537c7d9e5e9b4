/*
 * Joins an editable combo box to a THistoryList, which holds the real entries; the combo's items
 * are a copy that UpdateList refills after each change made here. Focus events drive it: gaining
 * the focus can note the text, losing it sets Modified and files the text in the history. Code
 * that changes the list through HistoryList must call UpdateList itself.
 */
#include "ui/widgets/history_combo.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QStylePainter>

#include "foundation/mem_ini_file.h"

THistoryCombo::THistoryCombo(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The history decides the order; the combo must not add texts on Enter itself.
  setInsertPolicy(QComboBox::NoInsert);
  // A text differing from an entry only by case is a text of its own, not that entry.
  setCompleter(nullptr);
  UpdateList();
}

THistoryCombo::~THistoryCombo() {
  // Saving needs both names; clearing either one before destruction keeps the file untouched.
  if (IniFileName.isEmpty() || IniSection.isEmpty()) return;
  m_history.SaveToIni(IniFileName, IniSection, EraseSection);
}

void THistoryCombo::LoadFromIni(const QString& iniName, const QString& section) {
  // The names are stored before the check, so a file that does not exist yet is still the target
  // when the destructor saves.
  IniFileName = iniName;
  IniSection = section;
  if (!QFileInfo::exists(iniName) || section.isEmpty()) return;
  m_history.LoadFromIni(iniName, section);
  UpdateList();
}

void THistoryCombo::LoadFromIni(const TMemIniFile& ini, const QString& section) {
  m_history.LoadFromIni(ini, section);
  UpdateList();
}

void THistoryCombo::SaveToIni(TMemIniFile& ini, const QString& section, bool erase) {
  m_history.SaveToIni(ini, section, erase);
}

void THistoryCombo::AddItem(const QString& s) {
  m_history.AddString(s);
  UpdateList();
}

void THistoryCombo::DeleteItem(const QString& s) {
  m_history.RemString(s);
  UpdateList();
}

void THistoryCombo::AssignList(const QStringList& list) {
  m_history.AssignList(list);
  UpdateList();
}

// An empty text is the beginning of every string, so it finds entry 0 whenever there are entries.
int THistoryCombo::FindItem(const QString& text) const {
  const QStringList& entries = m_history.Entries();
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i].startsWith(text, Qt::CaseInsensitive)) return static_cast<int>(i);
  return -1;
}

void THistoryCombo::UpdateList() {
  // Clearing and refilling the items also changes the edit text, so what the user typed is saved
  // here and put back afterwards.
  const QString text = currentText();
  clear();
  addItems(m_history.Entries());
  setEditText(text);
  m_hasList = !m_history.Entries().isEmpty() && !m_readOnly;
  lineEdit()->setReadOnly(m_readOnly);
  update();
}

void THistoryCombo::SetReadOnly(bool readOnly) {
  if (readOnly == m_readOnly) return;
  m_readOnly = readOnly;
  UpdateList();
}

void THistoryCombo::showPopup() {
  if (m_hasList) QComboBox::showPopup();
}

void THistoryCombo::focusInEvent(QFocusEvent* event) {
  if (!m_modified) m_saveText = currentText();
  QComboBox::focusInEvent(event);
}

void THistoryCombo::focusOutEvent(QFocusEvent* event) {
  QComboBox::focusOutEvent(event);
  const QString text = currentText();
  // Compared before AddItem, while the text is as the user left it.
  m_modified = text.compare(m_saveText, Qt::CaseInsensitive) != 0;
  if (AutoUpdate && !text.isEmpty()) AddItem(text);
}

void THistoryCombo::paintEvent(QPaintEvent* event) {
  if (m_hasList) {
    QComboBox::paintEvent(event);
    return;
  }
  // Without a list the combo looks like a plain edit field: no drop-down button.
  QStylePainter painter(this);
  QStyleOptionFrame frame;
  frame.initFrom(this);
  frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
  frame.state |= QStyle::State_Sunken;
  painter.drawPrimitive(QStyle::PE_PanelLineEdit, frame);
}
