#pragma once
// The source list of the task editor as a model over the task's entries: one row per
// entry with its item text (shortened to the list's width), its check mark (the entry
// is backed up) and its enabled state (the entry is available); the long text with
// the counts as tool tip. Rows are made on demand, so that the list stays quick with
// many entries. The entries belong to the task; Reset after the task's list changed.
// UI thread only.
#include <QAbstractListModel>

#include "editor/dir_entry_text.h"

class TBackupTask;

class TSourceListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TSourceListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // The task whose entries the rows show; not owned. Null shows nothing.
  void SetTask(TBackupTask* task);
  // The rows read the task again (entries added, removed, moved, rescanned).
  void Reset();
  // The width and measure of the short texts; the texts are made anew.
  void SetTextContext(const TDirTextContext& context);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  // A dragged entry carries its row in this format; the folder tree takes it to remove
  // the entry from the task.
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  static QString RowMimeType() { return QStringLiteral("application/x-korvane-source-row"); }

 Q_SIGNALS:
  // The user ticked or unticked the entry of row.
  void CheckChanged(int row);

 private:
  TBackupTask* m_task = nullptr;
  TDirTextContext m_context;
};
