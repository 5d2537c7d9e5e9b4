#pragma once
// The preview's list as a virtual model: a heading row per folder ("./folder" with its
// number of files) and a row per file with its restored name, date and size. Main
// thread.
#include <QAbstractTableModel>

#include "restore-program/restore_preview.h"

class TPreviewModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TPreviewModel(TRestorePreview preview, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TRestorePreview m_preview;
};
