/*
 * Presents a finished TRestorePreview, taken over at construction and not changed afterwards, as a
 * three-column table. Row numbers index Lines directly; data looks at the line's Heading flag, so
 * a heading and a file share the same columns but fill them differently.
 */
#include "restore-program/widgets/preview_model.h"

#include <QDateTime>
#include <QFont>
#include <QLocale>

#include "foundation/size_text.h"
#include "foundation/translate.h"

TPreviewModel::TPreviewModel(TRestorePreview preview, QObject* parent)
    : QAbstractTableModel(parent), m_preview(std::move(preview)) {}

int TPreviewModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_preview.Lines.size());
}

int TPreviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 3; }

QVariant TPreviewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_preview.Lines.size()) return {};
  const TPreviewLine& line = m_preview.Lines[index.row()];
  if (role == Qt::FontRole && line.Heading) {
    QFont bold;
    bold.setBold(true);
    return bold;
  }
  if (role == Qt::TextAlignmentRole && index.column() == 2)
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  // Lets a caller tell headings from files in whichever column it asks.
  if (role == Qt::UserRole) return line.Heading;
  if (role != Qt::DisplayRole) return {};
  // A heading puts its count into column 0, as in "./Pictures (2)", and leaves date and size
  // empty; files are indented by two spaces.
  if (line.Heading)
    return index.column() == 0
               ? line.Text + QStringLiteral(" (") + QString::number(line.Count) + u')'
               : QVariant();
  switch (index.column()) {
    case 0:
      return QStringLiteral("  ") + line.Text;
    case 1:
      return QLocale().toString(QDateTime::fromSecsSinceEpoch(line.Time), QLocale::ShortFormat);
    default:
      return SizeToText(true, line.Size);
  }
}

QVariant TPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? Tr("Name") : section == 1 ? Tr("Date") : Tr("Size");
}
