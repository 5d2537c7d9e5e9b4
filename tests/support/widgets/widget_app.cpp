/*
 * Sets one fixed style and font application-wide on the QApplication passed in.
 */
#include "tests/support/widgets/widget_app.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

void PinWidgetLook(QApplication& app) {
  app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QFont font(QStringLiteral("DejaVu Sans"), 9);
  // Steers Qt to another sans-serif face where DejaVu Sans is missing.
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}
