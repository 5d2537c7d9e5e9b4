/*
 * Sizes the dialog from its text and button widths, places the buttons in rows of three, and
 * unpacks the preselection number into a focus index and a tick flag.
 */
#include "ui/select_layout.h"

int SelectClientWidth(int questionWidth, int buttonWidth, const TSelectMetrics& m) {
  const int row = m.margin + 3 * buttonWidth;
  if (questionWidth < row - m.leftColumn - m.gap) return row;
  return m.leftColumn + questionWidth + m.gap;
}

QList<QPoint> SelectButtonPositions(int count, int clientWidth, int buttonWidth, int top,
                                    int rowStep, const TSelectMetrics& m) {
  QList<QPoint> positions;
  const int step = buttonWidth + m.spacing;
  // Client 385, buttons 105 and spacing 5 give 385 - 330 - 5 = 50, so the columns start at 50, 160
  // and 270.
  const int x0 = clientWidth - 3 * step - m.spacing;
  const int rows = (count + 2) / 3;
  for (int i = 0; i < count; ++i) {
    const int row = i / 3;
    const int inRow = row == rows - 1 ? count - 3 * row : 3;
    // A short last row moves right by the buttons it lacks.
    const int column = i % 3 + (3 - inRow);
    positions << QPoint(x0 + column * step, top + row * rowStep);
  }
  return positions;
}

int SelectFocusIndex(int preSelection, int answers) {
  // Must precede the mask: -256 & 0xFF is 0, which would focus the first answer.
  if (preSelection < 0) return answers;
  const int index = preSelection & 0xFF;
  return index < answers ? index : answers;
}

bool SelectStartsTicked(int preSelection) {
  return preSelection > 0 && (preSelection & 0x100) != 0;
}
