/*
 * Keeps each item's tick in the combo box's own model under CheckStateRole and its full
 * "long|short" text under UserRole, and derives the closed field from these. The setters end in
 * Changed, which only marks the text stale and asks for a new layout and a repaint. Recompute then
 * does the work when ShownText or CheckedCount next needs it, and may tick the default item on the
 * way. The size hints read the ticks directly instead, because they are const and must not change
 * an item. An event filter on the open list turns clicks and Space into toggles.
 */
#include "ui/widgets/check_combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStylePainter>

#include "foundation/program_state.h"

TCheckComboBox::TCheckComboBox(QWidget* parent) : QComboBox(parent) {
  // The items' own check boxes show the state; no item is ever the combo's selection.
  view()->viewport()->installEventFilter(this);
  // Qt runs the filter installed last first, and view() has already set up the list by then, so
  // this filter sees the events before the combo box's own handling can close the list.
  view()->installEventFilter(this);
}

int TCheckComboBox::AddChecked(const QString& value, bool checked) {
  addItem(value.section(QLatin1Char('|'), 0, 0));
  const int index = count() - 1;
  // addItem shows only the long name; the whole value is kept here because GetLongString and
  // ShortString split it again later.
  setItemData(index, value, Qt::UserRole);
  setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  // Qt selects the first item added to an empty combo box; this undoes it, so that no item is the
  // current one.
  setCurrentIndex(-1);
  Changed();
  return index;
}

void TCheckComboBox::AddWeekDays(const QLocale& locale) {
  for (int day = 1; day <= 7; ++day)
    AddChecked(LongDayName(day, locale) + u'|' + ShortDayName(day, locale), false);
}

void TCheckComboBox::SetChecked(int index, bool checked) {
  if (index < 0 || index >= count()) return;
  setItemData(index, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
  Q_EMIT CheckClick();
}

bool TCheckComboBox::IsChecked(int index) const {
  return index >= 0 && index < count() &&
         itemData(index, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void TCheckComboBox::CheckAll(bool checked) {
  for (int i = 0; i < count(); ++i)
    setItemData(i, checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
}

QString TCheckComboBox::GetLongString(int index) const {
  return itemData(index, Qt::UserRole).toString().section(QLatin1Char('|'), 0, 0);
}

// Takes everything after the first "|": in "Monday|Mo" the bar is at 6, so the text from 7 on,
// "Mo", is returned.
QString TCheckComboBox::ShortString(int index) const {
  const QString text = itemData(index, Qt::UserRole).toString();
  const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
  return bar < 0 ? text : text.mid(bar + 1);
}

std::uint32_t TCheckComboBox::Selected() {
  std::uint32_t bits = 0;
  // The limit of 32 keeps the shift inside the width of the result. Items 0 and 2 ticked give 1 +
  // 4 = 5.
  for (int i = 0; i < std::min(count(), 32); ++i)
    if (IsChecked(i)) bits |= 1u << i;
  Changed();
  return bits;
}

void TCheckComboBox::SetSelected(std::uint32_t bits) {
  m_checkedCount = 0;
  for (int i = 0; i < std::min(count(), 32); ++i)
    setItemData(i, (bits >> i & 1u) != 0 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
}

std::set<int> TCheckComboBox::SelectedIndexes() const {
  std::set<int> indexes;
  for (int i = 0; i < std::min(count(), 256); ++i)
    if (IsChecked(i)) indexes.insert(i);
  return indexes;
}

void TCheckComboBox::SetSelectedIndexes(const std::set<int>& indexes) {
  // An equal set ends here, without a repaint or a new layout.
  if (indexes == SelectedIndexes()) return;
  for (int i = 0; i < std::min(count(), 256); ++i)
    setItemData(i, indexes.count(i) != 0 ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
  Changed();
}

int TCheckComboBox::CheckedCount() {
  Recompute();
  return m_checkedCount;
}

void TCheckComboBox::SetCaption(const QString& caption) {
  if (caption == m_caption) return;
  m_caption = caption;
  Changed();
}

void TCheckComboBox::SetHintPrefix(const QString& prefix) {
  if (prefix == m_hintPrefix) return;
  m_hintPrefix = prefix;
  Changed();
}

void TCheckComboBox::SetDefaultIndex(int index) {
  if (index == m_defaultIndex) return;
  if (m_defaultIndex >= 0 && m_defaultIndex < count())
    setItemData(m_defaultIndex, Qt::Unchecked, Qt::CheckStateRole);
  m_defaultIndex = index;
  m_checkedCount = 0;
  Changed();
}

// Must follow a change of ticks or texts, since setItemData alone does not mark the joined text
// stale. updateGeometry makes the layout ask for the size hints again, as the field's width
// depends on the ticked names.
void TCheckComboBox::Changed() {
  m_textStale = true;
  updateGeometry();
  update();
}

void TCheckComboBox::Recompute() {
  if (!m_textStale) return;
  m_textStale = false;
  // m_checkedCount still holds the result of the previous run, or a zero set by SetSelected,
  // SetDefaultIndex or hidePopup. So unticking the last item first gives an empty text, and the
  // default item returns only on a later run that starts from zero.
  if (m_checkedCount == 0 && m_defaultIndex >= 0 && m_defaultIndex < count())
    setItemData(m_defaultIndex, Qt::Checked, Qt::CheckStateRole);
  const QStringList shortNames = CheckedNames(true);
  m_checkedCount = static_cast<int>(shortNames.size());
  m_shown = shortNames.join(QLatin1Char(','));
  setToolTip(m_hintPrefix + CheckedNames(false).join(QLatin1Char(',')));
}

QStringList TCheckComboBox::CheckedNames(bool shortOnes) const {
  QStringList names;
  for (int i = 0; i < count(); ++i)
    if (IsChecked(i)) names << (shortOnes ? ShortString(i) : GetLongString(i));
  return names;
}

QString TCheckComboBox::ShownText() {
  Recompute();
  return m_caption.isEmpty() ? m_shown : m_caption;
}

void TCheckComboBox::hidePopup() {
  // Unticking every item brings the default item back.
  if (m_checkedCount == 0 || SelectedIndexes().empty()) {
    m_checkedCount = 0;
    Changed();
  }
  QComboBox::hidePopup();
}

QSize TCheckComboBox::sizeHint() const { return FittingText(QComboBox::sizeHint()); }

QSize TCheckComboBox::minimumSizeHint() const { return FittingText(QComboBox::minimumSizeHint()); }

QString TCheckComboBox::FieldText() const {
  return m_caption.isEmpty() ? CheckedNames(true).join(QLatin1Char(',')) : m_caption;
}

QSize TCheckComboBox::FittingText(QSize hint) const {
  // The list's items are single names, from which the combo box measures itself; the
  // closed field joins several of them.
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QFontMetrics metrics = fontMetrics();
  // Many ticked items (a month's days) would widen the window past the screen: beyond
  // kMaxFieldChars the field asks for no more room and shows the join shortened.
  const int width = std::min(metrics.horizontalAdvance(QLatin1Char(' ') + FieldText()),
                             kMaxFieldChars * metrics.averageCharWidth());
  const QSize text(width, metrics.height());
  const QSize need = style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
  return {std::max(hint.width(), need.width()), hint.height()};
}

void TCheckComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  // The current index is -1, so the style option carries no useful text of its own; the joined
  // names or the caption take its place, shortened with an ellipsis to the edit field's width.
  option.currentText =
      fontMetrics().elidedText(QLatin1Char(' ') + ShownText(), Qt::ElideRight, field.width());
  option.currentIcon = QIcon();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool TCheckComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
    const int row = view()->currentIndex().row();
    if (row >= 0) SetChecked(row, !IsChecked(row));
    // Space is consumed even without a current row, so the list's own key handling never sees it.
    return true;
  }
  if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
    // The list stays open while items are ticked.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int row = view()->indexAt(mouse->position().toPoint()).row();
    if (row >= 0) SetChecked(row, !IsChecked(row));
    return true;
  }
  return QComboBox::eventFilter(watched, event);
}
