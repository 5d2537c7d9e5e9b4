/*
 * Presents the columns of a file-system model with texts and an order of its own. For data and
 * lessThan, FileIndex follows the proxy chain down to the QFileSystemModel, and RawValue reads the
 * typed value of the column there; data turns it into text, while lessThan compares it as it is.
 * The name column, and indexes whose chain ends in another model, are left to
 * QSortFilterProxyModel.
 */
#include "ui/widgets/file_list_model.h"

#include <QDateTime>
#include <QFileSystemModel>

#include "foundation/date_format.h"
#include "foundation/program_state.h"
#include "foundation/size_text.h"
#include "ui/dialog_texts.h"
#include "ui/folder_choice.h"

namespace {

enum TFileColumn { fcName, fcSize, fcType, fcDate };

// Indexed by column, so the order has to match TFileColumn.
constexpr const char* kTitles[] = {DlgText("Name"), DlgText("Size"), DlgText("Type"),
                                   DlgText("Modified")};

QString DateText(const QDateTime& time) {
  const TProgramState& state = ProgramState();
  return FormatDateTime(state.LocDateFormat + u' ' + state.LocShortTimeFormat,
                        ToDateTime(time.date(), time.time()));
}

// The file-system model's index below an index of the source chain; invalid when the
// chain ends in another model.
QModelIndex FileIndex(const QModelIndex& sourceIndex) {
  QModelIndex index = sourceIndex;
  // Each turn maps the index one proxy down; an invalid index has a null model, which ends the
  // loop.
  for (const auto* proxy = qobject_cast<const QAbstractProxyModel*>(index.model()); proxy;
       proxy = qobject_cast<const QAbstractProxyModel*>(index.model()))
    index = proxy->mapToSource(index);
  return qobject_cast<const QFileSystemModel*>(index.model()) ? index : QModelIndex();
}

// Needs a valid result of FileIndex; the static cast checks nothing.
const QFileSystemModel& FileModel(const QModelIndex& fileIndex) {
  return *static_cast<const QFileSystemModel*>(fileIndex.model());
}

// The name of a file; the model's fileName() is the text of the index's column.
QString NameOf(const QModelIndex& file) {
  return FileModel(file).fileName(file.siblingAtColumn(0));
}

// The raw value of a column (Qt::UserRole) for an index of the file-system model.
QVariant RawValue(const QModelIndex& file, int column) {
  const QFileSystemModel& files = FileModel(file);
  switch (column) {
    case fcSize:
      // A folder has no size: the invalid value leaves its cell empty.
      return files.isDir(file) ? QVariant() : QVariant(files.size(file));
    case fcType:
      return FileTypeText(NameOf(file));
    case fcDate:
      return files.lastModified(file);
    default:
      return NameOf(file);
  }
}

}  // namespace

TFileListModel::TFileListModel(QObject* parent) : QSortFilterProxyModel(parent) {}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  // Other roles, such as the icon, also come from the source unchanged.
  if ((role != Qt::DisplayRole && role != Qt::UserRole) || index.column() == fcName)
    return QSortFilterProxyModel::data(index, role);
  const QModelIndex file = FileIndex(mapToSource(index));
  if (!file.isValid()) return QSortFilterProxyModel::data(index, role);
  const QVariant raw = RawValue(file, index.column());
  if (role == Qt::UserRole || !raw.isValid()) return raw;
  switch (index.column()) {
    case fcSize:
      return SizeToText(false, raw.toLongLong());
    case fcDate:
      return DateText(raw.toDateTime());
    default:
      return raw;
  }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < std::ssize(kTitles))
    return DlgTr(kTitles[section]);
  return QSortFilterProxyModel::headerData(section, orientation, role);
}

bool TFileListModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const QModelIndex a = FileIndex(left);
  const QModelIndex b = FileIndex(right);
  if (!a.isValid() || !b.isValid() || left.column() == fcName)
    return QSortFilterProxyModel::lessThan(left, right);
  const QVariant x = RawValue(a, left.column());
  const QVariant y = RawValue(b, left.column());
  // Equal values fall back to the name, so folders, all without a size, stay in name order.
  if (x == y) return NameOf(a).compare(NameOf(b), Qt::CaseInsensitive) < 0;
  switch (left.column()) {
    case fcSize:
      // Compared as numbers, since as text "10 KB" would come before "9 KB". A folder's missing
      // size reads as 0, ahead of files with content.
      return x.toLongLong() < y.toLongLong();
    case fcDate:
      return x.toDateTime() < y.toDateTime();
    default:
      return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
  }
}
