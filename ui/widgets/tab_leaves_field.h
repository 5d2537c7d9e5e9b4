#pragma once
// Makes Tab and Shift+Tab leave a field that would otherwise keep them for itself (a
// date or time field moves between its sections), so that the keyboard reaches every
// control of a window in turn. Main thread.
class QWidget;

// The filter belongs to field and goes with it.
void TabLeavesField(QWidget* field);
