/*
 * Builds a borderless pop-up around one QListWidget, sizes and places it at a screen point and
 * reports the number stored with the picked entry. Add, AddList and Assign all end in AddItem,
 * which keeps the number in the entry itself, so it stays with its text when the list sorts.
 * ShowList leaves size and position to prepare; a click or Enter then leads to choose, which
 * closes the pop-up before it emits OnSelect.
 */
#include "ui/widgets/list_select_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/list_window_layout.h"
#include "ui/window_placement.h"

namespace {

constexpr int kItemHeight = 17;

// Entries at least 17 pixels high (more where the font needs it).
class TPopupItemDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), kItemHeight));
    return size;
  }
};

}  // namespace

TListSelectDialog::TListSelectDialog(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("ListSelectDialog"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("lbSelect"));
  m_list->setItemDelegate(new TPopupItemDelegate(m_list));
  // The view may take one entry's height for all of them, which matches prepare, where row 0
  // stands for every row.
  m_list->setUniformItemSizes(true);
  m_list->setSortingEnabled(true);
  // The chosen entry in navy on sky blue, as the suite's pop-up lists show it.
  QPalette palette = m_list->palette();
  palette.setColor(QPalette::Highlight, QColor(0x87, 0xCE, 0xEB));
  palette.setColor(QPalette::HighlightedText, QColor(0x00, 0x00, 0x80));
  m_list->setPalette(palette);
  layout->addWidget(m_list);
  setFocusProxy(m_list);
  connect(m_list, &QListWidget::itemClicked, this, &TListSelectDialog::choose);
  connect(m_list, &QListWidget::itemActivated, this, &TListSelectDialog::choose);
}

QColor TListSelectDialog::BakColor() const { return m_list->palette().color(QPalette::Base); }

void TListSelectDialog::SetBakColor(const QColor& color) {
  QPalette palette = m_list->palette();
  palette.setColor(QPalette::Base, color);
  m_list->setPalette(palette);
}

bool TListSelectDialog::Sorted() const { return m_list->isSortingEnabled(); }
void TListSelectDialog::SetSorted(bool sorted) { m_list->setSortingEnabled(sorted); }

void TListSelectDialog::Clear() { m_list->clear(); }

void TListSelectDialog::Assign(const QStringList& items, int index) {
  m_list->clear();
  for (const QString& item : items) Add(item);
  // index counts rows as displayed: with sorting on, Assign({"b", "a"}, 0) selects "a". An index
  // past the end selects nothing.
  if (index >= 0 && index < m_list->count()) m_list->setCurrentRow(index);
}

void TListSelectDialog::Add(const QString& item) { AddItem(item, 0); }

void TListSelectDialog::AddItem(const QString& item, int index) {
  auto* entry = new QListWidgetItem(item);
  entry->setData(Qt::UserRole, index);
  m_list->addItem(entry);
}

void TListSelectDialog::AddList(const QStringList& items, const QString& prefix) {
  for (const QString& item : items) Add(prefix + item);
}

void TListSelectDialog::SelectNumber(int number) {
  // Without this an earlier selection would stay when no entry carries number.
  m_list->setCurrentItem(nullptr);
  for (int i = 0; i < m_list->count(); ++i) {
    if (m_list->item(i)->data(Qt::UserRole).toInt() == number) {
      m_list->setCurrentRow(i);
      return;
    }
  }
}

void TListSelectDialog::ShowList(const QPoint& pos, int height) {
  if (!prepare(pos, height)) return;
  show();
}

bool TListSelectDialog::prepare(const QPoint& pos, int height) {
  if (m_list->count() == 0) return false;
  int widest = 0;
  const QFontMetrics fm(m_list->font());
  for (int i = 0; i < m_list->count(); ++i)
    widest = std::max(widest, fm.horizontalAdvance(m_list->item(i)->text()));
  // The same floor as in the delegate: a font that needs 20 pixels gives 20, one that needs 14
  // gives 17.
  const int itemHeight = std::max(kItemHeight, m_list->sizeHintForRow(0));
  const int frame = 2 * m_list->frameWidth();
  const QSize size = PopupListSize(m_width, widest + frame, m_list->count(), height, itemHeight);
  resize(size);
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
  // The rectangle to be fitted holds the final size, so the size has to be settled before the
  // move.
  move(FitIntoWorkArea(NearestWorkArea(areas, pos), QRect(pos, size)));
  m_list->setFocus();
  return true;
}

void TListSelectDialog::choose() {
  const QListWidgetItem* item = m_list->currentItem();
  // Where a single click also activates, one click sends both itemClicked and itemActivated. The
  // first call closes the pop-up, so the second stops here and OnSelect comes once.
  if (item == nullptr || !isVisible()) return;
  // Read before closing and emitted from a local copy; no member is touched after the signal,
  // because a handler may free the pop-up.
  const int index = item->data(Qt::UserRole).toInt();
  close();
  Q_EMIT OnSelect(index);
}
