/*
 * Builds the controls that the security-copy dialogs have in common and puts them into the layout
 * the caller passes. The widgets belong to the parent given, so a caller keeps the returned
 * pointers without deleting them. LocationButtons and CheckedLocation form a pair: the first
 * stores each location as a button id, the second turns the checked id back into a location.
 */
#include "editor/widgets/sec_dialog_parts.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/translate.h"
#include "ui/widgets/num_up_down.h"
#include "ui/widgets/range_edit.h"

TRangeEdit* CounterField(QWidget* parent, QBoxLayout* row, const char* name, int min, int max) {
  auto* edit = new TRangeEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->SetMinValue(min);
  edit->SetMaxValue(max);
  // Set after both limits, so the field starts inside its range.
  edit->SetValue(min);
  // Room for five digits in the current font plus 12 pixels.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
  auto* upDown = new TNumUpDown(parent);
  upDown->SetAssociate(edit);
  row->addWidget(edit);
  row->addWidget(upDown);
  return edit;
}

QList<QAbstractButton*> PlaceholderButtons(QWidget* parent, QBoxLayout* row, QLineEdit* field,
                                           const QString& namePrefix) {
  const struct {
    const char* name;
    const char* placeholder;
    const char* hint;
  } kinds[] = {
      {"FDate", "%fdate%", "Insert placeholder for file timestamp"},
      {"BDate", "%bdate%", "Insert placeholder for backup date"},
      {"BTime", "%btime%", "Insert placeholder for backup time"},
  };
  QList<QAbstractButton*> buttons;
  for (const auto& k : kinds) {
    auto* b = new QPushButton(QString::fromLatin1(k.placeholder), parent);
    b->setObjectName(namePrefix + QLatin1String(k.name));
    b->setToolTip(Tr(k.hint));
    // Otherwise Enter could press this button when it has the focus, instead of the dialog's OK.
    b->setAutoDefault(false);
    const QString text = QString::fromLatin1(k.placeholder);
    // The text is captured by value because kinds ends with this function. With field as the
    // context, the connection goes when the field is destroyed. insert() replaces a selection if
    // there is one.
    QObject::connect(b, &QPushButton::clicked, field, [field, text] {
      field->insert(text);
      field->setFocus();
    });
    row->addWidget(b);
    buttons.append(b);
  }
  return buttons;
}

void LocationButtons(QWidget* parent, QBoxLayout* column, QButtonGroup* group) {
  const struct {
    const char* name;
    const char* text;
    TSecLocation location;
  } kinds[] = {
      {"rbOriginal", "&Leave in original directory", TSecLocation::slOriginal},
      {"rbSubDir", "Move to &subdirectory", TSecLocation::slSubDir},
      {"rbSepDir", "Move to separa&te directory", TSecLocation::slSepDir},
      {"rbRootDir", "Move to subdirectory in &root", TSecLocation::slRoot},
  };
  for (const auto& k : kinds) {
    auto* b = new QRadioButton(Tr(k.text), parent);
    b->setObjectName(QLatin1String(k.name));
    group->addButton(b, static_cast<int>(k.location));
    column->addWidget(b);
  }
}

// QButtonGroup reports -1 when no button is checked; that counts as leaving the copies in the
// original directory.
TSecLocation CheckedLocation(const QButtonGroup* group) {
  const int id = group->checkedId();
  return id < 0 ? TSecLocation::slOriginal : static_cast<TSecLocation>(id);
}
