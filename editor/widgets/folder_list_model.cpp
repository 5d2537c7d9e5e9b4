/*
 * Lists one folder as a table while a detached thread does the reading. Load empties the rows and
 * starts the thread, which posts its entries through the inbox to Listed, and Listed fills the
 * rows. Each load has its own cancel flag, which asks the worker to stop, and its own request
 * number, by which a late result is recognised and dropped.
 */
#include "editor/widgets/folder_list_model.h"

#include <QApplication>
#include <QStyle>
#include <thread>

#include "foundation/program_texts.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

TFolderListModel::TFolderListModel(bool withFolders, QObject* parent)
    : QAbstractTableModel(parent),
      m_withFolders(withFolders),
      m_inbox(std::make_shared<TWorkerInbox>(this)) {}

// The worker is detached and may still run now. It shares ownership of the inbox and the flag, so
// both outlive the model as long as it needs them.
TFolderListModel::~TFolderListModel() {
  m_inbox->Close();
  if (m_cancel) m_cancel->store(true);
}

void TFolderListModel::Load(const QString& folder) {
  // Must come before m_cancel is replaced below, or the flag of the previous worker could no
  // longer be reached.
  Cancel();
  beginResetModel();
  m_folder = folder;
  m_entries.clear();
  endResetModel();
  m_busy = true;
  // A fresh flag for each load: clearing the old one instead would let a cancelled worker carry
  // on.
  m_cancel = std::make_shared<std::atomic<bool>>(false);
  // The number is raised here, on the calling thread. From 0, a first Load makes it 1 in Cancel
  // and 2 here, a second one 3 and 4, so a result tagged 2 no longer matches. The thread itself
  // only passes this on; the members are used in the posted call.
  std::thread([inbox = m_inbox, cancel = m_cancel, folder, withFolders = m_withFolders,
               request = ++m_request, this] {
    std::vector<TListedEntry> entries = ListFolder(folder, withFolders, *cancel);
    inbox->Post([this, request, entries = std::move(entries)]() mutable {
      Listed(request, std::move(entries));
    });
  }).detach();
  Q_EMIT BusyChanged();
}

void TFolderListModel::Cancel() {
  if (m_cancel) m_cancel->store(true);
  ++m_request;  // a listing that still arrives is dropped
  if (!m_busy) return;
  m_busy = false;
  Q_EMIT BusyChanged();
}

void TFolderListModel::Listed(int request, std::vector<TListedEntry> entries) {
  if (request != m_request) return;
  // The rows are swapped inside a model reset, and Busy turns false only afterwards, so a receiver
  // of BusyChanged already finds the new entries.
  beginResetModel();
  m_entries = std::move(entries);
  endResetModel();
  m_busy = false;
  Q_EMIT BusyChanged();
}

int TFolderListModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent gets 0.
  return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int TFolderListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TFolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const TListedEntry& e = Entry(index.row());
  switch (role) {
    case Qt::DisplayRole:
      if (index.column() == kName) return e.Name;
      if (index.column() == kSize) return e.IsFolder ? QString() : SizeToText(true, e.Size);
      return DateTimeToShortStr(FileTimeToLocalDateTime(e.Modified));
    // Sizes and times are given as numbers, so that sorting by this role puts 9 before 10, which
    // their texts would not.
    case Qt::UserRole:
      if (index.column() == kName) return e.Name;
      if (index.column() == kSize) return static_cast<qlonglong>(e.Size);
      return static_cast<qlonglong>(e.Modified);
    case Qt::DecorationRole:
      if (index.column() != kName) return {};
      return QApplication::style()->standardIcon(e.IsFolder ? QStyle::SP_DirIcon
                                                            : QStyle::SP_FileIcon);
    case Qt::TextAlignmentRole:
      return index.column() == kSize ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                     : QVariant();
    default:
      return {};
  }
}

QVariant TFolderListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kName:
      return Tr("Name");
    case kSize:
      return Tr("Size");
    default:
      return Tr("Modified");
  }
}
