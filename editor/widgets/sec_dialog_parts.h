#pragma once
// Controls that the security-copy dialogs share: a counter field with its up and down
// buttons, the row of buttons that insert the suffix placeholders into a field, and
// the four location buttons. Main thread.
#include <QList>
#include <QString>

#include "editor/sec_dialog_rules.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QLineEdit;
class QWidget;
class TRangeEdit;

// A whole-number field named name for min..max, with its up and down buttons added to
// row after it.
TRangeEdit* CounterField(QWidget* parent, QBoxLayout* row, const char* name, int min, int max);

// Buttons inserting "%fdate%", "%bdate%" and "%btime%" at the cursor of field, added
// to row; namePrefix + "FDate", "BDate", "BTime" are their names. The buttons in that
// order.
QList<QAbstractButton*> PlaceholderButtons(QWidget* parent, QBoxLayout* row, QLineEdit* field,
                                           const QString& namePrefix);

// The location buttons ("Leave in original directory", "Move to subdirectory", "Move to
// separate directory", "Move to subdirectory in root") in group, by TSecLocation as id,
// added to column.
void LocationButtons(QWidget* parent, QBoxLayout* column, QButtonGroup* group);
TSecLocation CheckedLocation(const QButtonGroup* group);
