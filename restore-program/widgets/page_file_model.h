#pragma once
// The directory page's file list as a virtual model: one row per file of the folder
// chosen, with its name, size and date, held as the page's entries themselves, so that
// a folder of 10^5 files costs one list and no item per row. Sorting re-orders that
// list (PageFilesOrder); the selection stays with its files. Main thread.
#include <QAbstractTableModel>
#include <QList>

#include "restore-program/page_folder.h"

class TPageFileModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit TPageFileModel(QObject* parent = nullptr);

  // Shows files (entries that are not folders), in the order of the last sort.
  void SetFiles(QList<TPageEntry> files);
  // The file name of row; empty outside the rows.
  QString NameOf(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 private:
  // Sorts m_files by the current column; gives each old row's new row.
  QList<int> Reorder();

  QList<TPageEntry> m_files;
  TPageColumn m_column = TPageColumn::pcName;
  bool m_descending = false;
};
