/*
 * Creates a push button owned by its parent and clears autoDefault, which Qt sets for buttons
 * inside dialogs.
 */
#include "editor/widgets/page_button.h"

QPushButton* PageButton(QWidget* parent, const QString& text, const char* name,
                        const QString& hint) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setAutoDefault(false);
  button->setToolTip(hint);
  return button;
}
