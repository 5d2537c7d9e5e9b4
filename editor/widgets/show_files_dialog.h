#pragma once
// What a folder holds, to look at: its folders and files with size and time, read on a
// worker (the window stays live and the reading can be stopped). Opening a folder
// (double click or Enter) moves into it; "One directory up" moves back, never above
// the folder the window was opened on. Main thread.
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QPushButton;
class QTreeView;
class TFolderListModel;

class TShowFilesDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TShowFilesDialog(QWidget* parent = nullptr);
  // Opens on dir (the title "Show files" when title is empty).
  void Prepare(const QString& title, const QString& dir);
  // The folder being viewed.
  QString Shown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowFolder(const QString& folder);
  void Open(const QModelIndex& index);
  void Up();
  void FitColumns();

  QString m_root;
  TFolderListModel* m_model;
  QLabel* m_folder;
  QTreeView* m_view;
  QPushButton* m_up;
};

// The viewer on dir; when dir does not exist only the error "Directory not found:" is
// shown.
void ShowFilesDialog(const QString& title, const QString& dir, QWidget* parent = nullptr);
