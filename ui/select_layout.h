#pragma once
// The arithmetic of the button-choice dialog: its width from the question and the
// button row, and its buttons in rows of three from the top, the last row right-aligned
// so that the cancel button always stands at the bottom right. Pure functions.
#include <QList>
#include <QPoint>

struct TSelectMetrics {
  int margin = 70;      // what the row of three needs besides the buttons
  int leftColumn = 50;  // the icon's column left of the question
  int gap = 10;
  int spacing = 5;  // between buttons and at the right edge
};

// The client width for a question questionWidth wide and buttons buttonWidth wide.
int SelectClientWidth(int questionWidth, int buttonWidth, const TSelectMetrics& m = {});

// The top-left corners of count buttons (the answers and, last, the cancel button),
// the first row at top, rows rowStep apart.
QList<QPoint> SelectButtonPositions(int count, int clientWidth, int buttonWidth, int top,
                                    int rowStep, const TSelectMetrics& m = {});

// The button that the low 8 bits of preSelection focus: an answer 0..answers-1, else
// the cancel button (answers); a negative value: the cancel button.
int SelectFocusIndex(int preSelection, int answers);
// Whether preSelection ticks the check box at the start (bit 8, only when positive).
bool SelectStartsTicked(int preSelection);
