/*
 * Presents a selection list as table rows by holding entry numbers instead of copied entries.
 * SetList and SetDirShow restart the fill: they look at a first batch inside a model reset, then
 * ScheduleBatch appends the rest through zero-delay timers. Take alone advances m_next, the scan
 * position, while m_index holds the entries that passed, so the two differ once an entry is
 * hidden. data works out a row's texts, icon and colour on each request, which is why the list
 * must stay alive and in step with the stored numbers.
 */
#include "ui/widgets/file_preview_model.h"

#include <QApplication>
#include <QBrush>
#include <QPalette>
#include <QStyle>
#include <QTimer>
#include <algorithm>

#include "ui/dialog_texts.h"

namespace {

bool DarkPalette() { return QApplication::palette().color(QPalette::Base).lightness() < 128; }

// Entries looked at before the view first shows: more than a screen holds.
constexpr qsizetype kFirstBatch = 4096;
// Entries looked at per turn of the event loop afterwards.
constexpr qsizetype kBatch = 8192;

}  // namespace

TFilePreviewModel::TFilePreviewModel(QObject* parent) : QAbstractTableModel(parent) {}

void TFilePreviewModel::SetList(const QList<TSelectionLine>* list, const TPreviewOptions& options,
                                TDirShow show) {
  m_list = list;
  m_options = options;
  SetDirShow(show);
}

void TFilePreviewModel::SetDirShow(TDirShow show) {
  beginResetModel();
  // A timer from the previous fill may still be pending; it carries the old number, so it ends
  // without adding rows to the new index.
  ++m_fill;
  m_show = show;
  m_index.clear();
  m_next = 0;
  if (m_list) m_index.reserve(static_cast<size_t>(m_list->size()));
  const std::vector<qsizetype> first = Take(kFirstBatch);
  m_index.insert(m_index.end(), first.begin(), first.end());
  endResetModel();
  ScheduleBatch();
}

std::vector<qsizetype> TFilePreviewModel::Take(qsizetype count) {
  std::vector<qsizetype> shown;
  if (!m_list) return shown;
  // The end is capped at the list's size: with 10000 entries the first call stops at 4096, the
  // next, asking for 8192, at 10000.
  const qsizetype end = count < 0 ? m_list->size() : std::min(m_list->size(), m_next + count);
  for (; m_next < end; ++m_next) {
    const TSelectionLine& line = m_list->at(m_next);
    if (PreviewEntryShown(line.Text, line.FileCount, m_show)) shown.push_back(m_next);
  }
  return shown;
}

void TFilePreviewModel::Append(qsizetype count) {
  const std::vector<qsizetype> more = Take(count);
  // Qt needs at least one row in an insertion. A batch whose entries are all hidden adds none, yet
  // Take has moved m_next, so the fill still progresses.
  if (more.empty()) return;
  const int first = rowCount();
  // The last row is inclusive: 100 rows present and 20 more give 100 to 119.
  beginInsertRows({}, first, first + static_cast<int>(more.size()) - 1);
  m_index.insert(m_index.end(), more.begin(), more.end());
  endInsertRows();
}

void TFilePreviewModel::ScheduleBatch() {
  if (Complete()) return;
  QTimer::singleShot(0, this, [this, fill = m_fill] {
    // A new list or folder choice has started a fill of its own.
    if (fill != m_fill) return;
    Append(kBatch);
    ScheduleBatch();
  });
}

void TFilePreviewModel::FillAll() {
  // Makes the pending timer stale, since the call below takes all the remaining entries itself.
  ++m_fill;
  Append(-1);
}

int TFilePreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_index.size());
}

int TFilePreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 3;
}

QVariant TFilePreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !m_list || index.row() >= rowCount()) return {};
  const TSelectionLine& line = m_list->at(EntryOf(index.row()));
  // Answered before the row is built, so reading an entry's text does not pay for PreviewRowOf.
  if (role == Qt::UserRole) return line.Text;
  if (role != Qt::DisplayRole && role != Qt::DecorationRole && role != Qt::ForegroundRole &&
      role != Qt::TextAlignmentRole)
    return {};
  const TPreviewRow row = PreviewRowOf(line.Text, line.FileCount, m_options.Exclude);
  switch (role) {
    case Qt::DisplayRole:
      return index.column() == 0 ? row.Name : index.column() == 1 ? row.Second : row.Third;
    case Qt::TextAlignmentRole:
      return index.column() == 2 ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    case Qt::DecorationRole: {
      if (index.column() != 0) return {};
      const QStyle::StandardPixmap pixmap =
          row.Kind == TPreviewRowKind::pkFolder     ? QStyle::SP_DirIcon
          : row.Kind == TPreviewRowKind::pkExcluded ? QStyle::SP_DialogCancelButton
                                                    : QStyle::SP_FileIcon;
      return QApplication::style()->standardIcon(pixmap);
    }
    case Qt::ForegroundRole: {
      if (index.column() != 0 || row.Kind == TPreviewRowKind::pkFile) return {};
      // Folders in blue, excluded ones in red, each light enough on a dark style.
      const bool dark = DarkPalette();
      if (row.Kind == TPreviewRowKind::pkFolder)
        return QBrush(dark ? QColor(135, 185, 255) : QColor(0, 0, 190));
      return QBrush(dark ? QColor(255, 120, 120) : QColor(190, 0, 0));
    }
    default:
      return {};
  }
}

QVariant TFilePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case 0:
      return DlgTr("Name");
    case 1:
      return m_options.ShowCrTm ? DlgTr("Created") : DlgTr("Modified");
    default:
      return DlgTr("Size");
  }
}
