#pragma once
// The text-input dialog: one line of text in a combo box that can offer earlier
// entries, optionally with a button that opens the character table and appends the
// character chosen. The text changes only on OK. Main thread only.
#include <QPoint>
#include <QStringList>

#include "ui/widgets/kv_dialog.h"

class QLabel;
class QPushButton;
class THistoryCombo;

class TInputTextDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TInputTextDialog(QWidget* parent = nullptr);

  // Fills the combo from the history of section in the settings file iniName (both
  // set); such a dialog writes its entries back there when it is destroyed.
  void LoadFromIni(const QString& iniName, const QString& section);
  // The combo's entries become list (sorted when sorted).
  void setEntries(const QStringList& list, bool sorted);
  // The combo's entries, the last text entered at the top.
  QStringList entries() const;
  // Sets the dialog up without showing it; an empty titel keeps "Edit text", an empty
  // fontName the dialog's font.
  void prepare(const QPoint& pos, const QString& titel, const QString& desc, bool showTable,
               const QString& fontName, const QString& text);
  // True on OK (Enter), with text the combo's text, which also goes to the top of the
  // combo's entries.
  bool Execute(const QPoint& pos, const QString& titel, const QString& desc, bool showTable,
               const QString& fontName, QString& text);

 private:
  void pickCharacter();

  QLabel* m_desc;
  THistoryCombo* m_text;
  QPushButton* m_charTable;
  int m_defWidth = 0;
};

bool ShowInputTextDialog(const QPoint& pos, const QString& titel, const QString& desc,
                         bool showTable, QString& text);
// With list: the combo offers list's entries (sorted when sorted); on OK list becomes
// the combo's entries with text at the top.
bool ShowInputTextDialogEx(const QPoint& pos, const QString& titel, const QString& desc,
                           bool showTable, const QString& fontName, QStringList* list, bool sorted,
                           QString& text);
