#pragma once
// "Files to be backed up": the single files of an entry picked from its folder. The
// folder's files are read on a worker (the window stays live, the reading can be
// stopped); the chosen ones go into the list of selected files, and OK writes that
// list into the entry's file-name filter, with "Backup all files except the selected"
// as its mode. Cancel changes nothing. Main thread.
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QLineEdit;
class QListView;
class QListWidget;
class QPushButton;
class TFolderListModel;
class TTextFilter;

class TSelectFilesDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectFilesDialog(QWidget* parent = nullptr);
  // Shows dir's files and the filter's list and mode.
  void Prepare(const QString& dir, const TTextFilter& filter);
  // The filter text and whether the selected files are the ones left out.
  QString FilterText() const;
  bool ExcludeSelected() const;
  // Shows the dialog at pos: true on OK with filter updated.
  bool Execute(const QPoint& pos, const QString& dir, TTextFilter& filter);

 private:
  void AddSelected();
  void RemoveSelected();

  TFolderListModel* m_model;
  QLineEdit* m_dir;
  QListView* m_existing;
  QListWidget* m_selected;
  QCheckBox* m_exclude;
};

// The dialog at pos (centred on the screen when a coordinate is negative).
bool ShowSelectFilesDialog(const QPoint& pos, const QString& dir, TTextFilter& filter,
                           QWidget* parent = nullptr);
