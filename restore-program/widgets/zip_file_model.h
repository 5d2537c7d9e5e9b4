#pragma once
// The zip page's file list as a virtual model: row i shows the listing's file entry of
// the chosen folder in display order, with its name, date and unpacked size, and a
// check box for its selection. Sorting re-orders the index array of the folder's
// entries (TZipListing::SortedFiles), so that 10^5 rows cost one array, not 10^5 items.
// Main thread.
#include <QAbstractTableModel>
#include <functional>

#include "restore-program/zip_listing.h"

class TZipFileModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  // listing must outlive the model.
  explicit TZipFileModel(TZipListing& listing, QObject* parent = nullptr);

  // Shows the files of node (-1: none), sorted by name ascending.
  void ShowNode(int node);
  // The listing entry of row; -1 outside the rows.
  int EntryOf(int row) const;
  // Flips the selection of row's entry (and of the folders above it).
  void ToggleRow(int row);
  // The listing changed outside the model (a folder or everything selected).
  void Refresh();
  // The destination box's text, for the hint "Restore to: " over a row.
  std::function<QString()> Target;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  void sort(int column, Qt::SortOrder order) override;

 Q_SIGNALS:
  // A row's selection flipped.
  void SelectionToggled();

 private:
  TZipListing& m_listing;
  int m_node = -1;
  TIndexArray m_rows;
};
