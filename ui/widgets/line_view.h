#pragma once
// A read-only view of a large text, one line per row without wrapping: the text is held
// once, a line index says where each line lies, and only the rows in sight are laid out
// and painted, so that opening a log of millions of lines costs one decoding and one
// scan. The user moves a caret and selects with the keyboard and the mouse, copies the
// selection (Ctrl+C, context menu) and selects all (Ctrl+A); other keys go on to the
// parent window. The selection keeps its colours while the view has no focus (a find
// window has it).
//
// Positions are offsets into Text(); the caret always lies inside a line or at its end,
// never inside a line break. Lines are 0-based. UI thread only.
#include <QAbstractScrollArea>
#include <QString>
#include <QStringList>
#include <QTextDocument>
#include <algorithm>

#include "ui/widgets/line_index.h"

class QTextLayout;

class TLineView final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit TLineView(QWidget* parent = nullptr);

  // Shows text (the view keeps it) with the caret at its start and no selection.
  void SetText(QString text);
  void Clear() { SetText(QString()); }
  // The text as given, with its own line breaks.
  const QString& Text() const { return m_text; }
  // The text with every line break as LF, as it is written back.
  QString PlainText() const { return Lines(0, LineCount() - 1).join(u'\n'); }
  bool IsEmpty() const { return m_text.isEmpty(); }

  // The number of lines (a final line break ends with an empty line), at least 1.
  qsizetype LineCount() const { return m_lines.Count(); }
  QStringView Line(qsizetype line) const;
  // Lines first to last, both included.
  QStringList Lines(qsizetype first, qsizetype last) const;
  qsizetype LineStart(qsizetype line) const { return m_lines.Start(line); }
  qsizetype LineOf(qsizetype pos) const { return m_lines.LineOf(pos); }

  qsizetype Caret() const { return m_caret; }
  qsizetype CaretLine() const { return m_lines.LineOf(m_caret); }
  bool AtStart() const { return m_caret == 0; }
  bool AtEnd() const { return m_caret == m_lines.End(LineCount() - 1); }
  // Moves the caret to pos (kept inside the text and out of line breaks); keepAnchor
  // extends the selection, else it is dropped. Does not scroll.
  void SetCaret(qsizetype pos, bool keepAnchor = false);
  // Selects from anchor to caret (the caret ends at caret).
  void Select(qsizetype anchor, qsizetype caret);
  bool HasSelection() const { return m_anchor != m_caret; }
  qsizetype SelectionStart() const { return std::min(m_anchor, m_caret); }
  qsizetype SelectionEnd() const { return std::max(m_anchor, m_caret); }
  // The selected text with LF for every line break.
  QString SelectedText() const;
  // Removes the selected text from the view (not from any file); the caret stays where
  // the selection began.
  void RemoveSelectedText();

  // Where text next occurs from pos on (backward: where it last begins before pos), with
  // the case and whole-word choices of flags; -1 when nowhere. Text with a line break
  // never occurs, as a match never spans lines.
  qsizetype Find(const QString& text, qsizetype pos, QTextDocument::FindFlags flags) const;

  // The first line in sight.
  qsizetype TopLine() const;
  // Scrolls as little as needed to bring the caret into sight.
  void EnsureCaretVisible();
  // Scrolls the caret's line into the middle of the view.
  void CenterOnCaret();

  void Copy() const;
  void SelectAll();

 Q_SIGNALS:
  // The caret moved or the text changed.
  void caretMoved();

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
  void scrollContentsBy(int dx, int dy) override;

 private:
  // The caret's target for a movement key, or -1 when the key moves nothing.
  qsizetype KeyTarget(int key, bool control) const;
  // The position under a point of the viewport.
  qsizetype PositionAt(const QPoint& point) const;
  void LayOut(QTextLayout& layout, qsizetype line) const;
  int RowsInSight() const;
  int LineHeight() const;
  void UpdateScrollBars();

  QString m_text;
  TLineIndex m_lines;
  qsizetype m_caret = 0;
  qsizetype m_anchor = 0;
  int m_longestWidth = -1;  // pixels of the longest line; -1: not measured for this font
};
