#include "ui/widgets/check_group_box.h"

TCheckGroupBox::TCheckGroupBox(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent) {
  // A checkable group box enables its children by its check box.
  setCheckable(true);
  setChecked(false);
  connect(this, &QGroupBox::clicked, this, &TCheckGroupBox::CheckClick);
}
