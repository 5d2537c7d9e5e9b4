/*
 * Serves a task list to a view straight from the settings' own list, without a copy of the rows.
 * PathOf resolves a row, ProblemOf looks at that file, and data builds text, tool tip and colour
 * from both. Reasons are kept in m_problems until Reload.
 */
#include "app/widgets/task_list_model.h"

#include <QApplication>
#include <QFont>
#include <QPalette>

#include "app/task_list_rules.h"

TTaskListModel::TTaskListModel(TTaskList& list, std::function<QString(const QString&)> resolve,
                               QObject* parent)
    : QAbstractListModel(parent), m_list(list), m_resolve(std::move(resolve)) {}

// A flat list: rows have no children.
int TTaskListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_list.size());
}

QString TTaskListModel::PathOf(int row) const {
  if (row < 0 || row >= m_list.size() || m_list[row].marked) return QString();
  return m_resolve(m_list[row].name);
}

// An empty reason is cached too, so a good file is also looked at once. Rows with the same path
// share the entry.
QString TTaskListModel::ProblemOf(int row) const {
  const QString path = PathOf(row);
  if (path.isEmpty()) return QString();
  auto it = m_problems.find(path);
  if (it == m_problems.end()) it = m_problems.insert(path, TaskFileProblem(path));
  return *it;
}

QVariant TTaskListModel::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (!index.isValid() || row >= m_list.size()) return {};
  const TTaskListEntry& entry = m_list[row];
  switch (role) {
    case Qt::DisplayRole: {
      const QString problem = ProblemOf(row);
      return problem.isEmpty() ? entry.name
                               : entry.name + QStringLiteral("  (") + problem + QLatin1Char(')');
    }
    case Qt::ToolTipRole: {
      const QString problem = ProblemOf(row);
      return problem.isEmpty() ? PathOf(row) : PathOf(row) + QStringLiteral("\n") + problem;
    }
    case Qt::FontRole: {
      if (!entry.marked) return {};
      QFont font = QApplication::font();
      font.setBold(true);
      return font;
    }
    case Qt::ForegroundRole:
      if (!ProblemOf(row).isEmpty())
        return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    case Qt::UserRole:
      return PathOf(row);
    default:
      return {};
  }
}

void TTaskListModel::Reload() {
  beginResetModel();
  // Cleared inside the reset, before views ask for the rows again.
  m_problems.clear();
  endResetModel();
}
