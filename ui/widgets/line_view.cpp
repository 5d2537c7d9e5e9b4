#include "ui/widgets/line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include "ui/dialog_texts.h"

namespace {

constexpr int kMargin = 4;      // pixels left of the text, as the text pane had
constexpr qreal kTabStop = 80;  // pixels between tab stops, as the text pane had
constexpr int kHorizontalStepChars = 2;

}  // namespace

TLineView::TLineView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  m_lines.Build(m_text);
}

void TLineView::SetText(QString text) {
  m_text = std::move(text);
  m_lines.Build(m_text);
  m_caret = m_anchor = 0;
  m_longestWidth = -1;
  UpdateScrollBars();
  verticalScrollBar()->setValue(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  Q_EMIT caretMoved();
}

QStringView TLineView::Line(qsizetype line) const {
  const qsizetype start = m_lines.Start(line);
  return QStringView(m_text).sliced(start, m_lines.End(line) - start);
}

QStringList TLineView::Lines(qsizetype first, qsizetype last) const {
  QStringList lines;
  lines.reserve(std::max<qsizetype>(0, last - first + 1));
  for (qsizetype i = first; i <= last; ++i) lines.append(Line(i).toString());
  return lines;
}

void TLineView::SetCaret(qsizetype pos, bool keepAnchor) {
  pos = std::clamp<qsizetype>(pos, 0, m_text.size());
  const qsizetype line = m_lines.LineOf(pos);
  pos = std::min(pos, m_lines.End(line));
  if (pos == m_caret && (keepAnchor || m_anchor == m_caret)) return;
  m_caret = pos;
  if (!keepAnchor) m_anchor = pos;
  viewport()->update();
  Q_EMIT caretMoved();
}

void TLineView::Select(qsizetype anchor, qsizetype caret) {
  SetCaret(anchor);
  SetCaret(caret, true);
}

QString TLineView::SelectedText() const {
  if (!HasSelection()) return QString();
  const qsizetype start = SelectionStart();
  const qsizetype end = SelectionEnd();
  const qsizetype first = m_lines.LineOf(start);
  const qsizetype last = m_lines.LineOf(end);
  QStringList parts = Lines(first, last);
  parts.last().truncate(end - m_lines.Start(last));
  parts.first().remove(0, start - m_lines.Start(first));
  return parts.join(u'\n');
}

void TLineView::RemoveSelectedText() {
  if (!HasSelection()) return;
  const qsizetype start = SelectionStart();
  const int top = verticalScrollBar()->value();
  QString text = std::move(m_text);
  text.remove(start, SelectionEnd() - start);
  SetText(std::move(text));
  verticalScrollBar()->setValue(top);
  SetCaret(start);
}

qsizetype TLineView::Find(const QString& text, qsizetype pos,
                          QTextDocument::FindFlags flags) const {
  if (text.isEmpty() || text.contains(u'\n') || text.contains(u'\r')) return -1;
  const Qt::CaseSensitivity cs =
      flags.testFlag(QTextDocument::FindCaseSensitively) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const bool backward = flags.testFlag(QTextDocument::FindBackward);
  const auto wordChar = [this](qsizetype i) {
    return i >= 0 && i < m_text.size() && m_text[i].isLetterOrNumber();
  };
  qsizetype at = backward ? pos - 1 : pos;
  while (at >= 0) {
    const qsizetype hit =
        backward ? m_text.lastIndexOf(text, at, cs) : m_text.indexOf(text, at, cs);
    if (hit < 0) return -1;
    if (!flags.testFlag(QTextDocument::FindWholeWords) ||
        (!wordChar(hit - 1) && !wordChar(hit + text.size())))
      return hit;
    at = backward ? hit - 1 : hit + 1;
  }
  return -1;
}

int TLineView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int TLineView::RowsInSight() const { return std::max(1, viewport()->height() / LineHeight()); }

qsizetype TLineView::TopLine() const { return verticalScrollBar()->value(); }

void TLineView::EnsureCaretVisible() {
  const qsizetype line = CaretLine();
  QScrollBar* bar = verticalScrollBar();
  if (line < bar->value())
    bar->setValue(static_cast<int>(line));
  else if (line >= bar->value() + RowsInSight())
    bar->setValue(static_cast<int>(line - RowsInSight() + 1));
  QTextLayout layout;
  LayOut(layout, line);
  const auto x =
      static_cast<int>(layout.lineAt(0).cursorToX(static_cast<int>(m_caret - m_lines.Start(line))));
  QScrollBar* across = horizontalScrollBar();
  const int width = viewport()->width() - 2 * kMargin;
  if (x < across->value())
    across->setValue(x);
  else if (x > across->value() + width)
    across->setValue(x - width);
}

void TLineView::CenterOnCaret() {
  verticalScrollBar()->setValue(static_cast<int>(CaretLine() - RowsInSight() / 2));
  EnsureCaretVisible();
}

void TLineView::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TLineView::SelectAll() { Select(0, m_text.size()); }

void TLineView::LayOut(QTextLayout& layout, qsizetype line) const {
  layout.setText(Line(line).toString());
  layout.setFont(font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTabStopDistance(kTabStop);
  layout.setTextOption(option);
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
}

void TLineView::UpdateScrollBars() {
  if (m_longestWidth < 0) {
    QTextLayout layout;
    LayOut(layout, m_lines.LongestLine());
    m_longestWidth = static_cast<int>(layout.lineAt(0).naturalTextWidth());
  }
  const int rows = RowsInSight();
  QScrollBar* down = verticalScrollBar();
  down->setRange(0, static_cast<int>(std::max<qsizetype>(0, LineCount() - rows)));
  down->setPageStep(rows);
  down->setSingleStep(1);
  QScrollBar* across = horizontalScrollBar();
  across->setRange(0, std::max(0, m_longestWidth + 2 * kMargin - viewport()->width()));
  across->setPageStep(viewport()->width());
  across->setSingleStep(kHorizontalStepChars * fontMetrics().averageCharWidth());
}

void TLineView::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const int height = LineHeight();
  const qsizetype selStart = SelectionStart();
  const qsizetype selEnd = SelectionEnd();
  QTextCharFormat selected;
  selected.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
  selected.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
  const qreal x = kMargin - horizontalScrollBar()->value();
  qsizetype line = TopLine();
  for (int y = 0; y < viewport()->height() && line < LineCount(); y += height, ++line) {
    QTextLayout layout;
    LayOut(layout, line);
    const qsizetype start = m_lines.Start(line);
    const qsizetype end = m_lines.End(line);
    QList<QTextLayout::FormatRange> ranges;
    if (selStart < selEnd && selStart <= end && selEnd > start) {
      const qsizetype from = std::max(selStart, start) - start;
      ranges.append({static_cast<int>(from), static_cast<int>(std::min(selEnd, end) - start - from),
                     selected});
      // A selected line break shows as a selected space behind the line.
      if (selEnd > end && line + 1 < LineCount())
        painter.fillRect(QRectF(x + layout.lineAt(0).naturalTextWidth(), y,
                                fontMetrics().horizontalAdvance(u' '), height),
                         selected.background());
    }
    layout.draw(&painter, QPointF(x, y), ranges);
    if (line == CaretLine() && hasFocus())
      layout.drawCursor(&painter, QPointF(x, y), static_cast<int>(m_caret - start));
  }
}

void TLineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TLineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    m_longestWidth = -1;
    UpdateScrollBars();
    viewport()->update();
  }
}

void TLineView::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

qsizetype TLineView::KeyTarget(int key, bool control) const {
  const qsizetype line = CaretLine();
  const qsizetype column = m_caret - m_lines.Start(line);
  const auto columnIn = [&](qsizetype other) {
    other = std::clamp<qsizetype>(other, 0, LineCount() - 1);
    return std::min(m_lines.Start(other) + column, m_lines.End(other));
  };
  switch (key) {
    case Qt::Key_Left:
      return m_caret == m_lines.Start(line) && line > 0 ? m_lines.End(line - 1)
                                                        : std::max<qsizetype>(0, m_caret - 1);
    case Qt::Key_Right:
      return m_caret == m_lines.End(line) && line + 1 < LineCount() ? m_lines.Start(line + 1)
                                                                    : m_caret + 1;
    case Qt::Key_Up:
      return line == 0 ? 0 : columnIn(line - 1);
    case Qt::Key_Down:
      return line + 1 == LineCount() ? m_lines.End(line) : columnIn(line + 1);
    case Qt::Key_PageUp:
      return columnIn(line - RowsInSight());
    case Qt::Key_PageDown:
      return columnIn(line + RowsInSight());
    case Qt::Key_Home:
      return control ? 0 : m_lines.Start(line);
    case Qt::Key_End:
      return control ? m_text.size() : m_lines.End(line);
    default:
      return -1;
  }
}

void TLineView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  const bool control = mods == Qt::ControlModifier;
  const qsizetype target =
      mods == Qt::NoModifier || control ? KeyTarget(event->key(), control) : -1;
  if (target < 0) {
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) {
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + (event->key() == Qt::Key_PageUp ? -1 : 1) * RowsInSight());
  }
  SetCaret(target, event->modifiers().testFlag(Qt::ShiftModifier));
  EnsureCaretVisible();
}

qsizetype TLineView::PositionAt(const QPoint& point) const {
  const qsizetype line = TopLine() + std::max(0, point.y()) / LineHeight();
  if (line >= LineCount()) return m_text.size();
  QTextLayout layout;
  LayOut(layout, line);
  const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
  return m_lines.Start(line) + layout.lineAt(0).xToCursor(x);
}

void TLineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  SetCaret(PositionAt(event->position().toPoint()), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TLineView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  SetCaret(PositionAt(event->position().toPoint()), true);
  EnsureCaretVisible();
}

// A drag ends here; the parent window has no part in it.
void TLineView::mouseReleaseEvent(QMouseEvent* event) {
  event->setAccepted(event->button() == Qt::LeftButton);
}

void TLineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The word under the pointer: its run of letters and digits.
  const qsizetype at = PositionAt(event->position().toPoint());
  const qsizetype line = m_lines.LineOf(at);
  qsizetype start = at;
  qsizetype end = at;
  while (start > m_lines.Start(line) && m_text[start - 1].isLetterOrNumber()) --start;
  while (end < m_lines.End(line) && m_text[end].isLetterOrNumber()) ++end;
  Select(start, end);
}

void TLineView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(DlgTr("&Copy"), this, &TLineView::Copy);
  copy->setEnabled(HasSelection());
  menu.addAction(DlgTr("Select &All"), this, &TLineView::SelectAll);
  menu.exec(event->globalPos());
}
