#pragma once
// A read-only view of a text file of any size, one line per row without wrapping: the
// file stays mapped (ui/widgets/text_bytes.h), only the lines in sight are decoded
// (ui/widgets/line_decoder.h), laid out and painted, and the lines are counted on a
// worker (ui/widgets/line_indexer.h) while the view already shows and scrolls, so that a
// log of a gigabyte paints at once. The user moves a caret and selects with the keyboard
// and the mouse, copies the selection (Ctrl+C, context menu) and selects all (Ctrl+A);
// other keys go on to the parent window. The selection keeps its colours while the view
// has no focus (a find window has it).
//
// Positions are byte offsets into the text (behind a byte-order mark), at the start of a
// character; the caret always lies inside a line or at its end, never inside a line
// break. Lines are 0-based; a line's number is known once the count has reached it.
// Rows scroll by lines: the vertical scroll bar stands for the byte offset of the top
// line. UI thread only.
#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "ui/widgets/line_decoder.h"
#include "ui/widgets/line_index.h"
#include "ui/widgets/text_bytes.h"

class QTextLayout;
class TLineIndexer;

class TLineView final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TLineView(QWidget* parent = nullptr);
  ~TLineView() override;

  // Shows text (held in memory as UTF-8) with the caret at its start.
  void SetText(const QString& text);
  void Clear() { SetText(QString()); }
  // Shows text decoded by decoder with the caret at its start. Its lines are counted at
  // once when it is small, else on a worker. With check the bytes are checked to be text
  // in that decoding on the way; invalidText() says when they are not.
  void SetBytes(TTextBytes text, TLineDecoder decoder, bool check);
  // Texts larger than this many bytes are counted and searched on a worker (tests lower it).
  void SetBackgroundFromForTests(qint64 bytes) { m_backgroundFrom = bytes; }
  qint64 BackgroundFrom() const { return m_backgroundFrom; }

  const TTextBytes& Bytes() const { return m_text; }
  const TLineDecoder& Decoder() const { return m_decoder; }
  // The size of the text in bytes: the position after its last character.
  qint64 Size() const { return m_text.Size(); }
  bool IsEmpty() const { return m_text.Size() == 0; }
  // The text with every line break as LF, as it is written back.
  QString PlainText() const { return TextBetween(0, Size()); }
  // The text of bytes [from, to) with LF for every line break.
  QString TextBetween(qint64 from, qint64 to) const;
  // The lines that hold the bytes from first to last, each whole.
  QStringList LinesBetween(qint64 first, qint64 last) const;

  // The lines counted so far; their count is final once Counted().
  const TLineIndex& Lines() const { return m_lines; }
  bool Counted() const { return m_lines.Complete(); }
  // The share of the text counted, 0 to 1.
  double CountedShare() const { return m_counted; }
  qint64 LineStart(qint64 line) const { return m_lines.Start(line); }
  // The start of the line holding pos, counted or not.
  qint64 LineStartOf(qint64 pos) const;
  // The number of the caret's line, -1 while the count has not reached it.
  qint64 CaretLine() const { return m_lines.LineOf(m_caret); }

  qint64 Caret() const { return m_caret; }
  // Moves the caret to pos (kept inside the text and out of line breaks); keepAnchor
  // extends the selection, else it is dropped. Does not scroll.
  void SetCaret(qint64 pos, bool keepAnchor = false);
  // Selects from anchor to caret (the caret ends at caret).
  void Select(qint64 anchor, qint64 caret);
  bool HasSelection() const { return m_anchor != m_caret; }
  qint64 SelectionStart() const { return std::min(m_anchor, m_caret); }
  qint64 SelectionEnd() const { return std::max(m_anchor, m_caret); }
  // The selected text with LF for every line break.
  QString SelectedText() const { return TextBetween(SelectionStart(), SelectionEnd()); }
  // Removes the selected text from the view (not from any file): the view then shows the
  // rest in memory, as UTF-8 with LF breaks; the caret stays where the selection began.
  void RemoveSelectedText();

  // The start of the first line in sight.
  qint64 TopPosition() const { return m_top; }
  // Scrolls by lines (up when negative).
  void ScrollLines(qint64 lines);
  // Scrolls as little as needed to bring the caret into sight.
  void EnsureCaretVisible();
  // Scrolls the caret's line into the middle of the view.
  void CenterOnCaret();
  // Scrolls so that the last line is at the bottom.
  void ScrollToEnd();

  void Copy() const;
  void SelectAll();

 Q_SIGNALS:
  // The caret moved or the text changed.
  void caretMoved();
  // More lines were counted, or all of them.
  void linesCounted();
  // The bytes are no text in the decoding asked to check them.
  void invalidText();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The line that starts at start, and its text.
  TLineSpan SpanAt(qint64 start) const { return m_text.LineAt(start); }
  TDecodedLine Decode(const TLineSpan& span) const;
  // The start of the line lines away from the line at start (kept inside the text).
  qint64 LineMoved(qint64 start, qint64 lines) const;
  // The caret's target for a movement key, or -1 when the key moves nothing.
  qint64 KeyTarget(int key, bool control) const;
  // The position under a point of the viewport.
  qint64 PositionAt(const QPoint& point) const;
  void LayOut(QTextLayout& layout, const QString& text) const;
  int RowsInSight() const;
  int LineHeight() const;
  // The top line that shows the last line at the bottom.
  qint64 LastTop() const;
  void SetTop(qint64 top);
  void UpdateScrollBars();
  void OnScrollAction(int action);
  void OnScrollValue(int value);
  void TakeLines(const std::vector<qint64>& starts, double done);
  void MeasureLongest();
  // Refreshes what may be read of a file that was cut meanwhile.
  void CheckBytes();

  TTextBytes m_text;
  TLineDecoder m_decoder;
  TLineIndex m_lines;
  std::unique_ptr<TLineIndexer> m_indexer;
  double m_counted = 1;
  qint64 m_backgroundFrom = qint64{4} << 20;
  qint64 m_top = 0;
  qint64 m_caret = 0;
  qint64 m_anchor = 0;
  int m_scrollShift = 0;          // the scroll bar's value is the top offset shifted right
  bool m_settingBar = false;      // the view itself moves the scroll bar
  int m_longestWidth = 0;         // pixels of the longest line measured
  qint64 m_measuredLongest = -1;  // the start of the longest counted line when measured
  int m_wheelRest = 0;            // wheel turns short of a whole line
  int m_generation = 0;           // which text a late report of the indexer is about
};
