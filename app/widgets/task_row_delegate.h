#pragma once
// Draws the rows of the list of scheduled tasks: the style's colours, the name 6 px in,
// and at the right end of the name's cell the picture of the last run's result (error
// or success). Over that picture, for a result that is not 0, the hint shows the
// system's message of that code; anywhere else there is no hint. Main thread.
#include <QIcon>
#include <QStyledItemDelegate>

class TTaskRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  // The role of the first column that holds the last run's result (an HRESULT).
  static constexpr int kResultRole = Qt::UserRole + 2;

  explicit TTaskRowDelegate(QObject* parent = nullptr);
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;

  // The side of the status picture.
  static int PictureSize(const QStyleOptionViewItem& option);

 private:
  QIcon m_error;
  QIcon m_success;
};
