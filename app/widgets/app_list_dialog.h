#pragma once
// "Edit application list": the user's utility programs, each a description and a
// program file, added, removed, changed, renamed and put in order on a copy of the
// list; OK hands the copy back, Cancel drops it. Main thread.
#include "app/app_list.h"
#include "ui/widgets/kv_dialog.h"

class QLineEdit;
class QListWidget;
class QPushButton;

class TAppListDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TAppListDialog(QWidget* parent = nullptr);
  // Works on a copy of list; the file dialog starts in appPath when no entry is
  // selected.
  void Prepare(const QString& title, const QString& appPath, const TAppList& list);
  // Shows the dialog at pos (centred over the main window when a coordinate is
  // negative): true on OK with list replaced by the edited copy.
  bool Execute(const QPoint& pos, const QString& title, const QString& appPath, TAppList& list);

 private:
  void Show(int selected);
  void ShowPath();
  int Selected() const;
  // The program chosen in the file dialog, starting at start; empty when cancelled.
  QString ChooseProgram(const QString& start) const;
  // The description edited near button for program; false when cancelled or refused.
  bool EditCaption(const QPushButton* button, const QString& program, QString& caption);
  void Add();
  void Remove();
  void Change();
  void Rename();
  void Move(int delta);

  QString m_appPath;
  TAppList m_list;
  QListWidget* m_apps;
  QLineEdit* m_path;
  QPushButton* m_add;
  QPushButton* m_remove;
  QPushButton* m_change;
  QPushButton* m_rename;
  QPushButton* m_up;
  QPushButton* m_down;
};

// The dialog at pos titled title on list; true when OK changed it.
bool ShowAppListDialog(const QPoint& pos, const QString& title, const QString& appPath,
                       TAppList& list, QWidget* parent = nullptr);
