#pragma once
// The entries of one folder as a list the views show without reading anything
// themselves: the folder is read on a worker (editor/folder_listing.h), the view stays
// live meanwhile, and the reading can be given up (the list then keeps what came, or
// nothing when it never came). Columns: name, size, modification time; the raw values
// are in Qt::UserRole. Main thread.
#include <QAbstractTableModel>
#include <atomic>
#include <memory>
#include <vector>

#include "editor/folder_listing.h"
#include "editor/worker_inbox.h"

class TFolderListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn : std::uint8_t { kName = 0, kSize = 1, kModified = 2, kColumns = 3 };

  // withFolders: folders are listed before the files.
  explicit TFolderListModel(bool withFolders, QObject* parent = nullptr);
  ~TFolderListModel() override;
  TFolderListModel(const TFolderListModel&) = delete;
  TFolderListModel& operator=(const TFolderListModel&) = delete;

  // Empties the list and starts reading folder; Listed follows when it is read.
  void Load(const QString& folder);
  // Gives up the reading under way: the list stays empty and Busy false.
  void Cancel();
  bool Busy() const { return m_busy; }
  QString Folder() const { return m_folder; }
  const TListedEntry& Entry(int row) const { return m_entries[static_cast<size_t>(row)]; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 Q_SIGNALS:
  // The reading began or ended (read, or given up).
  void BusyChanged();

 private:
  void Listed(int request, std::vector<TListedEntry> entries);

  const bool m_withFolders;
  QString m_folder;
  std::vector<TListedEntry> m_entries;
  bool m_busy = false;
  int m_request = 0;
  std::shared_ptr<std::atomic<bool>> m_cancel;
  TWorkerInboxPtr m_inbox;
};
