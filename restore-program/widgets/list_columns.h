#pragma once
// The size and date columns of kvrestore's file lists get fixed widths from the font: the
// widest size text and the locale's longest short date and time. Measuring the rows
// instead would cost with 10^5 of them. Main thread.
class QTreeView;

void FitSizeAndDateColumns(QTreeView& view, int sizeColumn, int dateColumn);
