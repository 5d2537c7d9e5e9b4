#pragma once
// The message list: a window of lines, either modal with a status text and "Close"
// (for example the task files left out of an export), or modeless in a corner of the
// work area without buttons, fed line by line while a run goes on (the live list of
// errors). The program has one such window, made on first use and kept until the
// application ends. Main thread only.
#include <QPoint>
#include <QStringList>

#include "ui/list_window_layout.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QListWidget;
class QWidget;

class TShowStringListDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TShowStringListDialog(QWidget* parent = nullptr);

  // Sets the modal form up at pos without showing it.
  void prepare(const QPoint& pos, const QString& titel, const QString& desc, const QString& status,
               const QStringList& strList);
  // prepare, then runs modally until "Close", Esc or the close box.
  void Execute(const QPoint& pos, const QString& titel, const QString& desc, const QString& status,
               const QStringList& strList);
  // Empties the list and shows the window without buttons and close box at pos.
  void ShowList(TStatusListPos pos, const QString& titel, const QString& desc);
  // ShowList without showing.
  void prepareList(TStatusListPos pos, const QString& titel, const QString& desc);
  void AddListItem(const QString& s);
  // Hides the window; its lines stay until the next ShowList or Execute.
  void CloseLIst();

 private:
  QLabel* m_desc;
  QListWidget* m_strings;
  QWidget* m_bottom;
  QLabel* m_status;
};

// The program's message list, made when needed.
void ShowStringListDialog(const QPoint& pos, const QString& titel, const QString& desc,
                          const QString& status, const QStringList& strList);
void ShowStatusList(TStatusListPos pos, const QString& titel, const QString& desc);
// Both do nothing before the message list was first shown.
void AddStatusListItem(const QString& s);
void CloseStatusList();
// The program's message list; nullptr before its first use.
TShowStringListDialog* StatusListDialogForTests();
