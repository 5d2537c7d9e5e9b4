#pragma once
// The preview of a restore: the files it would write, by folder, under the title
// "Files selected for restore", with the scanned folder and the summary above. Main
// thread.
#include "restore-program/restore_preview.h"
#include "ui/widgets/kv_dialog.h"

class QTreeView;

class TFilePreviewDialog final : public TKvDialog {
  Q_OBJECT

 public:
  TFilePreviewDialog(const QString& base, const QString& summary, TRestorePreview preview,
                     QWidget* parent = nullptr);

 private:
  QTreeView* m_list;
};
