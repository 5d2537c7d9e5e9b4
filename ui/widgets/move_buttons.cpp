/*
 * Builds the translated group with its two buttons in a row; the parent owns the widgets through
 * Qt's object tree, and the caller connects the clicks, as none are connected here.
 */
#include "ui/widgets/move_buttons.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "ui/dialog_texts.h"
#include "ui/widgets/kv_dialog.h"

TMoveButtons MakeMoveButtons(QWidget* parent, const char* title) {
  auto* group = new QGroupBox(DlgTr(title), parent);
  auto* row = new QHBoxLayout(group);
  QPushButton* up = DialogButton(group, DlgTr("&Up"), "UpBtn", false);
  up->setToolTip(DlgTr("Move item up"));
  QPushButton* down = DialogButton(group, DlgTr("Do&wn"), "DownBtn", false);
  down->setToolTip(DlgTr("Move item down"));
  row->addWidget(up);
  row->addWidget(down);
  return {group, up, down};
}
