#pragma once
// The model of one of the main window's task lists over the list the settings hold
// (app/global_settings.h): the entry's text, comment lines in bold, and a task whose
// file is gone or unreadable greyed with the reason beside it and in its tool tip.
// Qt::UserRole holds the resolved task file. Virtual: a list of any length costs only
// the rows on screen. Main thread.
#include <QAbstractListModel>
#include <QHash>
#include <functional>

#include "app/global_settings.h"

class TTaskListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  // resolve turns an entry's text into its task file. list must outlive the model.
  TTaskListModel(TTaskList& list, std::function<QString(const QString&)> resolve,
                 QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // The task file of row; empty for a comment line or a row outside the list.
  QString PathOf(int row) const;
  // Call after the list was changed: the rows are shown anew and their files looked at
  // again when shown.
  void Reload();

 private:
  QString ProblemOf(int row) const;

  TTaskList& m_list;
  std::function<QString(const QString&)> m_resolve;
  mutable QHash<QString, QString> m_problems;  // task file -> reason, looked at once
};
