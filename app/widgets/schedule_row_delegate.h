#pragma once
// Draws the rows of the list of coming automatic backups (app/list_row_rules.h): a
// task row in bold on the selection colour when selected, else on the window colour;
// a schedule row on the window colour, with the error picture at the left when the
// slot's last run failed, its text green while the slot starts by itself and red when
// it does not. Main thread.
#include <QIcon>
#include <QStyledItemDelegate>

class TScheduleRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit TScheduleRowDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The colours of a schedule row's text.
  static QColor ActiveColour(const QPalette& palette);
  static QColor InactiveColour(const QPalette& palette);

 private:
  QIcon m_error;
};
