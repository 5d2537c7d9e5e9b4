/*
 * Keeps the full text in m_full and rebuilds the shown text from it at each resize, except in
 * whole mode.
 */
#include "ui/widgets/elided_label.h"

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  // It shortens its text on purpose: the gallery's check of cut-off texts skips it.
  setProperty("kvElides", true);
  // With an ignored width hint and the zero minimum width below, a long text cannot widen the
  // window.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void TElidedLabel::setFullText(const QString& text) {
  // The same text still has to be shortened again when setWholeText came before.
  if (text == m_full && !m_whole) return;
  m_full = text;
  m_whole = false;
  Elide();
}

void TElidedLabel::setWholeText(const QString& text) {
  m_full = text;
  m_whole = true;
  setText(text);
  setToolTip(QString());
}

QSize TElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TElidedLabel::Elide() {
  if (m_whole) return;
  const QString shown =
      fontMetrics().elidedText(m_full, Qt::ElideMiddle, qMax(0, contentsRect().width()));
  setText(shown);
  setToolTip(shown == m_full ? QString() : m_full);
}
