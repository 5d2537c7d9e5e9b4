#pragma once
// The file list of the folder selection dialog over its filtered file-system model:
// the column titles, sizes (the program's byte format), types and dates in the
// program's own texts, in every language the dialogs are translated to, and sorting
// by the raw values (sizes as numbers, dates as instants), not by the texts. Raw
// values are in Qt::UserRole. Main thread.
#include <QSortFilterProxyModel>

class TFileListModel final : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  // The source is a file-system model or a chain of proxies over one.
  explicit TFileListModel(QObject* parent = nullptr);

  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

 private:
};
