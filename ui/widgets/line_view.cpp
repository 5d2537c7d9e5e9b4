/*
 * Shows a text by walking from line to line: a span gives a line's bytes, the decoder its
 * characters, and a QTextLayout its pixels, for painting and for mapping points back to bytes
 * alike. The state is three byte offsets, m_top, m_caret and m_anchor, which all movement goes
 * through. Lines the index has numbered are reached by number, the others by searching the bytes,
 * so scrolling works before the count is done. SetBytes replaces everything and counts either at
 * once or through a TLineIndexer, whose reports fill m_lines. Handlers that read the text on user
 * input or painting call CheckBytes first, as the file may have become shorter.
 */
#include "ui/widgets/line_view.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <climits>

#include "ui/dialog_texts.h"
#include "ui/widgets/line_indexer.h"

namespace {

constexpr int kMargin = 4;      // pixels left of the text, as the text pane had
constexpr qreal kTabStop = 80;  // pixels between tab stops, as the text pane had
constexpr int kHorizontalStepChars = 2;
constexpr int kWheelPerLine = 40;  // a wheel's notch (120) turns three lines

}  // namespace

TLineView::TLineView(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, &TLineView::OnScrollAction);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TLineView::OnScrollValue);
  SetText(QString());
}

TLineView::~TLineView() = default;

void TLineView::SetText(const QString& text) {
  SetBytes(TTextBytes(std::make_shared<TMemoryBytes>(text.toUtf8()), 0), TLineDecoder(), false);
}

void TLineView::SetBytes(TTextBytes text, TLineDecoder decoder, bool check) {
  // Stops and joins the old worker before its text and lines are replaced; its queued batches go
  // with it, so none can land in the new index.
  m_indexer.reset();
  ++m_generation;
  m_text = std::move(text);
  m_decoder = decoder;
  m_lines.Reset();
  m_top = m_caret = m_anchor = 0;
  m_longestWidth = 0;
  m_measuredLongest = -1;
  // Scroll bars hold an int. For 5 GiB, one shift leaves 2684354560, still above INT_MAX, and two
  // leave 1342177280, so the shift is 2 and one bar unit stands for 4 bytes.
  m_scrollShift = 0;
  while ((Size() >> m_scrollShift) > INT_MAX) ++m_scrollShift;
  bool valid = true;
  if (Size() <= m_backgroundFrom) {
    TLineScan scan;
    std::vector<qint64> starts;
    ScanLines(m_text, m_decoder, check, Size(), scan, starts);
    m_lines.Append(starts);
    m_lines.Finish(Size());
    m_counted = 1;
    // Kept until the end of the method, where the signal finds the view complete; a slot may well
    // call SetBytes again.
    valid = scan.valid;
    MeasureLongest();
  } else {
    m_counted = 0;
    const int generation = m_generation;
    TLineScanReport report;
    report.lines = [this](const std::vector<qint64>& starts, double done) {
      TakeLines(starts, done);
    };
    report.finished = [this](qint64 size) {
      // The worker's size may be larger than what can be read by now if the file was cut in
      // between.
      m_lines.Finish(std::min(size, Size()));
      m_counted = 1;
      MeasureLongest();
      UpdateScrollBars();
      Q_EMIT linesCounted();
    };
    // Told once the indexer's own call is over, as the answer may show other bytes.
    report.invalid = [this, generation] {
      QMetaObject::invokeMethod(
          this,
          [this, generation] {
            // This second call is queued on the view and so outlives the indexer; the number drops
            // it if another text was set meanwhile.
            if (generation == m_generation) Q_EMIT invalidText();
          },
          Qt::QueuedConnection);
    };
    m_indexer = std::make_unique<TLineIndexer>(m_text, m_decoder, check, std::move(report));
  }
  UpdateScrollBars();
  SetTop(0);
  horizontalScrollBar()->setValue(0);
  viewport()->update();
  Q_EMIT caretMoved();
  if (!valid) Q_EMIT invalidText();
}

void TLineView::TakeLines(const std::vector<qint64>& starts, double done) {
  m_lines.Append(starts);
  m_counted = done;
  MeasureLongest();
  Q_EMIT linesCounted();
}

// Lays out a single line, the longest counted so far in bytes, instead of measuring them all. The
// most bytes need not give the most pixels, so the width only grows here and paintEvent widens it
// further when it meets a wider line.
void TLineView::MeasureLongest() {
  const qint64 start = m_lines.LongestLine();
  if (start == m_measuredLongest || start > Size()) return;
  m_measuredLongest = start;
  QTextLayout layout;
  LayOut(layout, Decode(SpanAt(start)).text);
  const auto width = static_cast<int>(layout.lineAt(0).naturalTextWidth());
  if (width <= m_longestWidth) return;
  m_longestWidth = width;
  UpdateScrollBars();
}

// When Refresh returns false the offsets may lie behind the end, so they are pulled back in and
// the top is put on a line start again.
void TLineView::CheckBytes() {
  if (m_text.Refresh()) return;
  m_caret = std::min(m_caret, Size());
  m_anchor = std::min(m_anchor, Size());
  m_top = LineStartOf(m_top);
  UpdateScrollBars();
}

TDecodedLine TLineView::Decode(const TLineSpan& span) const {
  return m_decoder.Decode(m_text.View(span.start, span.end));
}

// Takes the answer from the index as far as it reaches. Where LineOf has no number, the bytes
// themselves are searched.
qint64 TLineView::LineStartOf(qint64 pos) const {
  pos = std::clamp<qint64>(pos, 0, Size());
  if (pos <= m_lines.Known()) {
    const qint64 line = m_lines.LineOf(pos);
    if (line >= 0) return std::min(m_lines.Start(line), Size());
  }
  return m_text.LineStartOf(pos, std::min(m_lines.Known(), pos));
}

// Expects start to be the start of a line. Moves beyond either end stop at the first or last line:
// they fail the test on the count and fall through to the loops, which end there.
qint64 TLineView::LineMoved(qint64 start, qint64 lines) const {
  // Counted lines are reached by their numbers, the others one by one.
  const qint64 line = m_lines.LineOf(start);
  if (line >= 0 && line + lines >= 0 && line + lines < m_lines.Count())
    return m_lines.Start(line + lines);
  for (; lines > 0; --lines) {
    const qint64 next = SpanAt(start).next;
    if (next < 0) break;
    start = next;
  }
  for (; lines < 0 && start > 0; ++lines) start = LineStartOf(start - 1);
  return start;
}

// Cuts the first and last line by column and takes those between whole. For "ab\r\ncd" and the
// bytes 1 to 5, the first line gives "b", the break LF and the second line "c".
QString TLineView::TextBetween(qint64 from, qint64 to) const {
  QString out;
  for (qint64 start = LineStartOf(from);;) {
    const TLineSpan span = SpanAt(start);
    const TDecodedLine line = Decode(span);
    const qsizetype a = from > span.start ? line.ColumnOf(from - span.start) : 0;
    const qsizetype b = to < span.end ? line.ColumnOf(to - span.start) : line.text.size();
    out += QStringView(line.text).sliced(a, std::max<qsizetype>(0, b - a));
    // When to is exactly the next line's start, the break is still added, followed by an empty
    // piece of that line.
    if (span.next < 0 || to < span.next) break;
    out += u'\n';
    start = span.next;
  }
  return out;
}

QStringList TLineView::LinesBetween(qint64 first, qint64 last) const {
  QStringList lines;
  for (qint64 start = LineStartOf(first);;) {
    const TLineSpan span = SpanAt(start);
    lines.append(Decode(span).text);
    if (span.next < 0 || span.next > last) break;
    start = span.next;
  }
  return lines;
}

void TLineView::SetCaret(qint64 pos, bool keepAnchor) {
  pos = std::clamp<qint64>(pos, 0, Size());
  // Pulls a position inside a break back to the line's end: in "ab\r\ncd", 3 becomes 2.
  pos = std::min(pos, SpanAt(LineStartOf(pos)).end);
  // Nothing changes and no signal goes out, unless a selection has to be dropped at the same
  // caret.
  if (pos == m_caret && (keepAnchor || m_anchor == m_caret)) return;
  m_caret = pos;
  if (!keepAnchor) m_anchor = pos;
  viewport()->update();
  Q_EMIT caretMoved();
}

// The first call drops any old selection and sets both ends, the second moves only the caret. Both
// ends are thus kept out of line breaks.
void TLineView::Select(qint64 anchor, qint64 caret) {
  SetCaret(anchor);
  SetCaret(caret, true);
}

void TLineView::RemoveSelectedText() {
  if (!HasSelection()) return;
  CheckBytes();
  const qint64 start = SelectionStart();
  const qint64 end = SelectionEnd();
  // The caret's row stays where it was.
  const qint64 caretLine = LineStartOf(start);
  // Stays 0 when the selection begins above the top line, which then brings the caret's line to
  // the top.
  qint64 rowsAbove = 0;
  for (qint64 at = m_top; at < caretLine && rowsAbove < RowsInSight(); at = SpanAt(at).next)
    ++rowsAbove;
  // Decoded and encoded again, so head.size() is the caret's offset in the new UTF-8 text,
  // whatever the old decoding and breaks were. Both parts are read before SetBytes replaces the
  // text.
  const QByteArray head = TextBetween(0, start).toUtf8();
  SetBytes(TTextBytes(std::make_shared<TMemoryBytes>(head + TextBetween(end, Size()).toUtf8()), 0),
           TLineDecoder(), false);
  SetTop(LineMoved(LineStartOf(head.size()), -rowsAbove));
  SetCaret(head.size());
}

int TLineView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int TLineView::RowsInSight() const { return std::max(1, viewport()->height() / LineHeight()); }

// With 10 rows this goes 9 lines back from the last line, which then fills the tenth row. A
// shorter text gives 0.
qint64 TLineView::LastTop() const { return LineMoved(LineStartOf(Size()), 1 - RowsInSight()); }

void TLineView::SetTop(qint64 top) {
  m_top = std::clamp<qint64>(top, 0, LastTop());
  // Keeps OnScrollValue from taking the view's own change for the user's.
  m_settingBar = true;
  verticalScrollBar()->setValue(static_cast<int>(m_top >> m_scrollShift));
  m_settingBar = false;
  viewport()->update();
}

void TLineView::ScrollLines(qint64 lines) { SetTop(LineMoved(m_top, lines)); }

// A caret line above the view becomes the top row, one below it the bottom row, and one in sight
// leaves the top alone. The same is then done across, in pixels of the laid-out line.
void TLineView::EnsureCaretVisible() {
  const qint64 start = LineStartOf(m_caret);
  if (start < m_top) {
    SetTop(start);
  } else {
    qint64 at = m_top;
    // Takes at most RowsInSight() - 1 steps, so a far caret costs no walk through all the lines
    // between.
    for (int row = 1; row < RowsInSight() && at < start; ++row) at = SpanAt(at).next;
    if (at < start) SetTop(LineMoved(start, 1 - RowsInSight()));
  }
  const TLineSpan span = SpanAt(start);
  const TDecodedLine line = Decode(span);
  QTextLayout layout;
  LayOut(layout, line.text);
  const auto x = static_cast<int>(
      layout.lineAt(0).cursorToX(static_cast<int>(line.ColumnOf(m_caret - start))));
  QScrollBar* across = horizontalScrollBar();
  const int width = viewport()->width() - 2 * kMargin;
  if (x < across->value())
    across->setValue(x);
  else if (x > across->value() + width)
    across->setValue(x - width);
}

void TLineView::CenterOnCaret() {
  SetTop(LineMoved(LineStartOf(m_caret), -RowsInSight() / 2));
  EnsureCaretVisible();
}

void TLineView::ScrollToEnd() { SetTop(LastTop()); }

void TLineView::Copy() const {
  if (HasSelection()) QApplication::clipboard()->setText(SelectedText());
}

void TLineView::SelectAll() { Select(0, Size()); }

// Makes exactly one line without wrapping, which is why callers can use lineAt(0). Painting,
// measuring and hit-testing share it, so a click lands on the character drawn there.
void TLineView::LayOut(QTextLayout& layout, const QString& text) const {
  layout.setText(text);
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
  const int rows = RowsInSight();
  const qint64 last = LastTop();
  QScrollBar* down = verticalScrollBar();
  // A smaller range can make the bar change its value at once; the flag keeps that from moving
  // m_top.
  m_settingBar = true;
  down->setRange(0, static_cast<int>(last >> m_scrollShift));
  // The bar's handle is as long as the share of the bytes in sight.
  down->setPageStep(
      static_cast<int>(std::max<qint64>(1, (LineMoved(m_top, rows) - m_top) >> m_scrollShift)));
  m_settingBar = false;
  // The text became shorter or the view taller, so the old top would leave empty rows below the
  // last line.
  if (m_top > last) SetTop(last);
  QScrollBar* across = horizontalScrollBar();
  across->setRange(0, std::max(0, m_longestWidth + 2 * kMargin - viewport()->width()));
  across->setPageStep(viewport()->width());
  across->setSingleStep(kHorizontalStepChars * fontMetrics().averageCharWidth());
}

// The bar's units are bytes, not lines, so steps and pages are worked out here in lines. The
// signal comes before the bar takes over its new value, so the slider position set here replaces
// the one the bar chose.
void TLineView::OnScrollAction(int action) {
  const qint64 rows = RowsInSight();
  qint64 target = 0;
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      target = LineMoved(m_top, 1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      target = LineMoved(m_top, -1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      target = LineMoved(m_top, rows);
      break;
    case QAbstractSlider::SliderPageStepSub:
      target = LineMoved(m_top, -rows);
      break;
    case QAbstractSlider::SliderToMinimum:
      target = 0;
      break;
    case QAbstractSlider::SliderToMaximum:
      target = LastTop();
      break;
    default:
      return;  // a drag: the value names a byte, whose line comes to the top
  }
  // Set before the bar moves, so that OnScrollValue finds the value matching m_top and keeps out.
  m_top = std::min(target, LastTop());
  verticalScrollBar()->setSliderPosition(static_cast<int>(m_top >> m_scrollShift));
  // Needed even if the bar stays put: with a shift, neighbouring short lines can share one bar
  // value.
  viewport()->update();
}

void TLineView::OnScrollValue(int value) {
  // A value that already stands for m_top must not be turned back into an offset, as the shift
  // loses the low bits: with shift 2 a top of 1001 gives 250, and 250 << 2 is 1000, a byte of the
  // line before.
  if (m_settingBar || value == static_cast<int>(m_top >> m_scrollShift)) return;
  m_top = std::min(LineStartOf(static_cast<qint64>(value) << m_scrollShift), LastTop());
  viewport()->update();
}

// Draws row by row from m_top until the viewport is full or a span has no next line, so the cost
// depends on the lines in sight and not on the size of the text.
void TLineView::paintEvent(QPaintEvent* /*event*/) {
  CheckBytes();
  QPainter painter(viewport());
  painter.setPen(palette().color(QPalette::Text));
  const int height = LineHeight();
  const qint64 selStart = SelectionStart();
  const qint64 selEnd = SelectionEnd();
  QTextCharFormat selected;
  selected.setBackground(palette().color(QPalette::Active, QPalette::Highlight));
  selected.setForeground(palette().color(QPalette::Active, QPalette::HighlightedText));
  const qreal x = kMargin - horizontalScrollBar()->value();
  int widest = m_longestWidth;
  qint64 start = m_top;
  for (int y = 0; y < viewport()->height() && start >= 0; y += height) {
    const TLineSpan span = SpanAt(start);
    const TDecodedLine line = Decode(span);
    QTextLayout layout;
    LayOut(layout, line.text);
    const qreal textWidth = layout.lineAt(0).naturalTextWidth();
    widest = std::max(widest, static_cast<int>(textWidth));
    QList<QTextLayout::FormatRange> ranges;
    // The <= lets in a line where only the break is selected. An empty line at 7 within a
    // selection from 0 to 10 gets a range of length 0 here and its selected space below.
    if (selStart < selEnd && selStart <= span.end && selEnd > span.start) {
      const auto from =
          static_cast<int>(line.ColumnOf(std::max(selStart, span.start) - span.start));
      const auto to = static_cast<int>(line.ColumnOf(std::min(selEnd, span.end) - span.start));
      ranges.append({from, to - from, selected});
      // A selected line break shows as a selected space behind the line.
      if (selEnd > span.end && span.next >= 0)
        painter.fillRect(QRectF(x + textWidth, y, fontMetrics().horizontalAdvance(u' '), height),
                         selected.background());
    }
    layout.draw(&painter, QPointF(x, y), ranges);
    // The end counts as inside: the next line starts at least one byte later, so the cursor is
    // drawn in one row only.
    if (m_caret >= span.start && m_caret <= span.end && hasFocus())
      layout.drawCursor(&painter, QPointF(x, y),
                        static_cast<int>(line.ColumnOf(m_caret - span.start)));
    start = span.next;
  }
  // Lines wider than any measured so far widen the horizontal range.
  if (widest > m_longestWidth) {
    m_longestWidth = widest;
    horizontalScrollBar()->setRange(0, std::max(0, widest + 2 * kMargin - viewport()->width()));
  }
}

void TLineView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TLineView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Widths in the old font mean nothing now, and -1 makes MeasureLongest lay out the same line
    // again. The bars are updated in any case, as the number of rows changes too.
    m_longestWidth = 0;
    m_measuredLongest = -1;
    MeasureLongest();
    UpdateScrollBars();
    viewport()->update();
  }
}

// Repaints the whole viewport instead of moving its pixels, as rows are placed from m_top and not
// from the bar's value.
void TLineView::scrollContentsBy(int /*dx*/, int /*dy*/) { viewport()->update(); }

void TLineView::wheelEvent(QWheelEvent* event) {
  const int turn = event->angleDelta().y();
  if (turn == 0 || event->modifiers() != Qt::NoModifier) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // Collects small turns of fine wheels and touchpads: two turns of 30 give no line with a rest of
  // 30, then 60 / 40 = 1 line with a rest of 20. Division rounds towards zero, so the rest keeps
  // its sign when turning down.
  m_wheelRest += turn;
  const int lines = m_wheelRest / kWheelPerLine;
  m_wheelRest -= lines * kWheelPerLine;
  ScrollLines(-lines);
  event->accept();
}

// Works out a target without moving anything. The column is taken from where the caret is now, so
// going down from column 10 through a line of 4 characters leaves it at column 4 in the lines
// after.
qint64 TLineView::KeyTarget(int key, bool control) const {
  const qint64 start = LineStartOf(m_caret);
  const TLineSpan span = SpanAt(start);
  const auto column = [&] { return Decode(span).ColumnOf(m_caret - start); };
  // The same column in the line at other, or its end.
  const auto columnIn = [&](qint64 other) {
    const TLineSpan to = SpanAt(other);
    const TDecodedLine line = Decode(to);
    return to.start + line.byteOf[static_cast<size_t>(std::min(column(), line.text.size()))];
  };
  // The caret one character on (step 1) or back (-1) in its line.
  const auto step = [&](int direction) {
    const TDecodedLine line = Decode(span);
    qsizetype at = line.ColumnOf(m_caret - start) + direction;
    // A character outside the BMP takes two UTF-16 units. Stepping on from column 1 would land on
    // its second half at 2, so the step goes on to 3, and from 3 back to 1.
    if (at > 0 && at < line.text.size() && line.text[at].isLowSurrogate()) at += direction;
    return start + line.byteOf[static_cast<size_t>(at)];
  };
  switch (key) {
    case Qt::Key_Left:
      // Goes to the end of the line before, so a CRLF is crossed in one step.
      if (m_caret == start) return start > 0 ? SpanAt(LineStartOf(start - 1)).end : 0;
      return step(-1);
    case Qt::Key_Right:
      if (m_caret == span.end) return span.next >= 0 ? span.next : m_caret;
      return step(1);
    case Qt::Key_Up:
      return start == 0 ? 0 : columnIn(LineMoved(start, -1));
    case Qt::Key_Down:
      return span.next < 0 ? span.end : columnIn(span.next);
    case Qt::Key_PageUp:
      return columnIn(LineMoved(start, -RowsInSight()));
    case Qt::Key_PageDown:
      return columnIn(LineMoved(start, RowsInSight()));
    case Qt::Key_Home:
      return control ? 0 : start;
    case Qt::Key_End:
      return control ? Size() : span.end;
    default:
      return -1;
  }
}

void TLineView::keyPressEvent(QKeyEvent* event) {
  CheckBytes();
  if (event->matches(QKeySequence::Copy)) {
    Copy();
    return;
  }
  if (event->matches(QKeySequence::SelectAll)) {
    SelectAll();
    return;
  }
  // Shift is left out here, as it only decides below whether the anchor stays. Combinations with
  // Alt or Meta give no target and are passed on.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  const bool control = mods == Qt::ControlModifier;
  const qint64 target = mods == Qt::NoModifier || control ? KeyTarget(event->key(), control) : -1;
  if (target < 0) {
    event->ignore();
    return;
  }
  // The view moves by as many lines as the caret, which so keeps its row except near the ends of
  // the text.
  if (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
    ScrollLines((event->key() == Qt::Key_PageUp ? -1 : 1) * RowsInSight());
  SetCaret(target, event->modifiers().testFlag(Qt::ShiftModifier));
  EnsureCaretVisible();
}

// The reverse of paintEvent's placing of rows. A point above the viewport counts as the first row,
// one below the last line as the end of the text.
qint64 TLineView::PositionAt(const QPoint& point) const {
  qint64 start = m_top;
  for (int row = std::max(0, point.y()) / LineHeight(); row > 0; --row) {
    start = SpanAt(start).next;
    if (start < 0) return Size();
  }
  const TLineSpan span = SpanAt(start);
  const TDecodedLine line = Decode(span);
  QTextLayout layout;
  LayOut(layout, line.text);
  const qreal x = point.x() - kMargin + horizontalScrollBar()->value();
  return start + line.byteOf[static_cast<size_t>(layout.lineAt(0).xToCursor(x))];
}

void TLineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  CheckBytes();
  SetCaret(PositionAt(event->position().toPoint()), event->modifiers().testFlag(Qt::ShiftModifier));
}

void TLineView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  CheckBytes();
  SetCaret(PositionAt(event->position().toPoint()), true);
  // Dragging past an edge puts the caret outside the rows in sight, and this scrolls after it.
  EnsureCaretVisible();
}

// A drag ends here; the parent window has no part in it.
void TLineView::mouseReleaseEvent(QMouseEvent* event) {
  event->setAccepted(event->button() == Qt::LeftButton);
}

void TLineView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  CheckBytes();
  // The word under the pointer: its run of letters and digits.
  const qint64 at = PositionAt(event->position().toPoint());
  const qint64 start = LineStartOf(at);
  const TDecodedLine line = Decode(SpanAt(start));
  // Both ends start at the gap nearest the pointer and grow outwards. In "ab, cd" column 1 gives 0
  // to 2, while column 3, between the comma and the space, grows neither way and leaves no
  // selection.
  qsizetype first = line.ColumnOf(at - start);
  qsizetype last = first;
  while (first > 0 && line.text[first - 1].isLetterOrNumber()) --first;
  while (last < line.text.size() && line.text[last].isLetterOrNumber()) ++last;
  Select(start + line.byteOf[static_cast<size_t>(first)],
         start + line.byteOf[static_cast<size_t>(last)]);
}

void TLineView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  QAction* copy = menu.addAction(DlgTr("&Copy"), this, &TLineView::Copy);
  copy->setEnabled(HasSelection());
  menu.addAction(DlgTr("Select &All"), this, &TLineView::SelectAll);
  menu.exec(event->globalPos());
}
