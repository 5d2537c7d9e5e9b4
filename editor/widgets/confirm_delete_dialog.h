#pragma once
// The confirmation before a task deletes its source files after the backup: the
// caption the caller gives, the warning, and the two boxes "Delete also empty
// subdirectories at source" (bit 0) and "Delete also empty root directories at source"
// (bit 1). "Yes" takes the boxes, "No" and Escape change nothing. UI thread.
#include "ui/widgets/kv_dialog.h"

class QCheckBox;

class TConfirmDeleteDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TConfirmDeleteDialog(QWidget* parent = nullptr);
  // The caption title and the boxes from bits 0 and 1 of deleteDirs.
  void Prepare(const QString& title, int deleteDirs);
  // The bits of the boxes; every other bit cleared.
  int DeleteDirs() const;

 private:
  QCheckBox* m_subDirs;
  QCheckBox* m_rootDirs;
};

// Shows the dialog over parent; true on "Yes" with deleteDirs rewritten from the boxes,
// false on "No" with deleteDirs as it was.
bool ShowConfirmDeleteDialog(QWidget* parent, const QString& title, int& deleteDirs);
