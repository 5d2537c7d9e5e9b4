#pragma once
// The list of KvPlaner's window: one row per schedule with the columns of
// planer/planer_window_rules.h; the schedule's index in Qt::UserRole. Main thread.
#include <QAbstractTableModel>

#include "planer/sched_task.h"

class TScheduleListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TScheduleListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
  // Shows schedules (copied) anew.
  void SetSchedules(const TSchedules& schedules);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  TSchedules m_schedules;
};
