#pragma once
// The select-from-list dialog: a list of texts from which the user picks one (or
// several), and which, as the options allow, the user may extend, change, reorder,
// clear or reset to a default list. Nothing changes on Cancel. Main thread only.
#include <QPoint>
#include <QStringList>
#include <functional>

#include "foundation/string_utils.h"
#include "ui/widgets/kv_dialog.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The options, bit n for element n.
enum TSelectOption : unsigned {
  soPrompt = 1u << 0,     // the "Prompt" button
  soEdit = 1u << 1,       // the editing group; the list comes back changed
  soOrder = 1u << 2,      // the move buttons
  soMulti = 1u << 3,      // several entries can be selected
  soDelAll = 1u << 4,     // "Remove all"
  soNoConfirm = 1u << 5,  // no confirmation questions
};
using TSelectOptions = unsigned;

// Accepts (true) or rejects a new or changed entry.
using TCheckEntry = std::function<bool(const QString& text)>;

class TSelectFromListDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectFromListDialog(QWidget* parent = nullptr);

  // Sets the dialog up without showing it. defaultText: the default list as comma
  // text ("Default" hidden when empty); aText: the entry made current (ignoring case).
  void prepare(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
               TSelectOptions options, int cols, const QString& defaultText,
               const QStringList& sList, const QString& aText, bool showCancel,
               TCheckEntry checkEntry);
  // Runs modally: mrCancel with nothing changed; otherwise mrOk, or mrYes for "Prompt",
  // with sList (soEdit: the entries, converted) and aText (the current entry; with
  // soMulti the selected ones joined by "|"; empty without a current entry) set.
  int Execute(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
              TSelectOptions options, int cols, TTextChange convert, const QString& defaultText,
              QStringList& sList, QString& aText, bool showCancel, TCheckEntry checkEntry);

 private:
  // The row of the current entry: the current item when it is selected (a list that
  // gets the focus makes its first item current without choosing it); -1 none.
  int currentEntry() const;
  void collect(TTextChange convert, QStringList& sList, QString& aText) const;
  bool confirm(const QString& question) const;
  // Asks for an entry's text at pos; false when cancelled or rejected (then told).
  bool askEntry(const QPoint& pos, const QString& title, QString& text) const;
  void insertEntry();
  void editEntry(const QPoint& pos);
  void deleteEntries();
  void deleteAll();
  void resetToDefault();
  void moveCurrent(int step);
  QPoint editPos(const QWidget* button) const;

  QLabel* m_desc;
  QListWidget* m_list;
  QGroupBox* m_editGroup;
  QGroupBox* m_moveGroup;
  QPushButton* m_insert;
  QPushButton* m_default;
  QPushButton* m_delAll;
  QPushButton* m_prompt;
  QPushButton* m_cancel;
  QLabel* m_hint;
  bool m_edit = false;
  bool m_multi = false;
  bool m_noConfirm = false;
  QString m_defDelimitedText;
  TCheckEntry m_checkEntry;
};

// A dialog for the call with Cancel and no entry check: true unless cancelled.
bool ShowSelectFromListDialog(const QPoint& pos, const QString& titel, const QString& desc,
                              const QString& hint, TSelectOptions options, int cols,
                              TTextChange convert, const QString& defaultText, QStringList& sList,
                              QString& aText);
// The same with an entry check.
bool Select(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
            TSelectOptions options, int cols, TTextChange convert, const QString& defaultText,
            QStringList& sList, QString& aText, TCheckEntry checkEntry);
// A list kept as delimited text (del, quote): shown sorted without options and written
// back sorted; nothing is chosen.
bool Select(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
            int cols, TTextChange convert, const QString& defaultText, QString& listText, QChar del,
            QChar quote);
// Picks one entry; prompt adds "Prompt" (then mrYes). The modal result.
int Select(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
           bool prompt, QStringList& sList, QString& aText);
// Shows a list with "OK" only.
void ShowList(const QPoint& pos, const QString& titel, const QString& desc, const QString& hint,
              int cols, const QStringList& sList);
