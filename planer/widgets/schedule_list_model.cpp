/*
 * Feeds the schedule list from its own copy of the schedules, so a change elsewhere shows only
 * after the next SetSchedules. Cell texts are computed on request by ScheduleColumns and not
 * stored.
 */
#include "planer/widgets/schedule_list_model.h"

#include "foundation/translate.h"
#include "planer/planer_window_rules.h"

void TScheduleListModel::SetSchedules(const TSchedules& schedules) {
  // A reset invalidates the view's indexes and clears its current row, so the caller has to select
  // again afterwards.
  beginResetModel();
  m_schedules = schedules;
  endResetModel();
}

int TScheduleListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_schedules.size());
}

int TScheduleListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kScheduleColumnCount;
}

QVariant TScheduleListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_schedules.size()) return {};
  if (role == Qt::UserRole) return index.row();
  if (role != Qt::DisplayRole) return {};
  // QLocale() is the application's default locale; value() yields an empty variant for a column
  // without an entry.
  return ScheduleColumns(m_schedules[index.row()], QLocale()).value(index.column());
}

QVariant TScheduleListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kTitles[kScheduleColumnCount] = {"Name",  "Task",  "",    "Cycles",
                                                            "Steps", "Start", "Type"};
  const char* title = kTitles[section];
  return *title ? Tr(title) : QString();
}
