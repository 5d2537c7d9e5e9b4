#pragma once
// The rows of the file preview over the caller's selection list, without copies: an
// index of the entries the folder choice shows, each row made when the view asks for
// it, so that a list of 10^5 files opens at once. The index is filled a batch at a
// time: the first batch at once, the rest from the event loop as rows added at the end,
// so that the view paints before the whole list is looked at. Column 0 name, 1 time (or
// the count of a folder), 2 size; the entry's text in Qt::UserRole. Main thread.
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
  // Every entry is in the index (no batch is left to come).
  bool Complete() const { return !m_list || m_next >= m_list->size(); }
  // Takes the batches still to come now.
  void FillAll();
  // The entry number of a row.
  qsizetype EntryOf(int row) const { return m_index[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const QList<TSelectionLine>* m_list = nullptr;
  TPreviewOptions m_options;
  // Looks at up to count entries from m_next (count < 0: all that are left); the
  // numbers of those shown.
  std::vector<qsizetype> Take(qsizetype count);
  // Take, as rows added at the end.
  void Append(qsizetype count);
  // The next batch from the event loop, unless the index is complete.
  void ScheduleBatch();

  TDirShow m_show = TDirShow::dsSelected;
  std::vector<qsizetype> m_index;  // the entries shown, in order
  qsizetype m_next = 0;            // the first entry not yet looked at
  unsigned m_fill = 0;             // counts the fills begun, so that a stale batch stops
};
