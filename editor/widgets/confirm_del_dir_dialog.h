#pragma once
// The question before a source folder leaves the task: the folder, the folder of its
// backup and the box "Delete all files backed-up from this directory". "Yes" removes
// (and deletes with the box ticked), "No" and Escape keep everything. UI thread.
#include "editor/editor_ui.h"
#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class TElidedLabel;

class TConfirmDelDirDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TConfirmDelDirDialog(QWidget* parent = nullptr);
  void Prepare(const QString& source, const QString& backupFolder);
  // The answer after exec(): Cancel for "No".
  TRemoveAnswer Answer() const;

 private:
  TElidedLabel* m_source;
  TElidedLabel* m_backup;
  QCheckBox* m_delete;
};
