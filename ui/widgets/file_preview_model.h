#pragma once
// The rows of the file preview over the caller's selection list, without copies: an
// index of the entries the folder choice shows, each row made when the view asks for
// it, so that a list of 10^5 files opens at once. Column 0 name, 1 time (or the count
// of a folder), 2 size; the entry's text in Qt::UserRole. Main thread.
#include <QAbstractTableModel>
#include <QList>
#include <vector>

#include "task/source_scan.h"
#include "ui/file_preview.h"

class TFilePreviewModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TFilePreviewModel(QObject* parent = nullptr);

  // Shows list (not owned; it must outlive the model or the next SetList) under show.
  void SetList(const QList<TSelectionLine>* list, const TPreviewOptions& options, TDirShow show);
  void SetDirShow(TDirShow show);
  // The entry number of a row.
  qsizetype EntryOf(int row) const { return m_index[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const QList<TSelectionLine>* m_list = nullptr;
  TPreviewOptions m_options;
  std::vector<qsizetype> m_index;  // the entries shown, in order
};
