#include "ui/widgets/style_utils.h"

#include <QApplication>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>

#include "platform/desktop_color_scheme.h"

namespace {

struct TLooks {
  QString darkName;
  bool dark = false;
  QString lightStyle;  // the style of the start, by name
  QPalette lightPalette;
  bool saved = false;
};

TLooks& Looks() {
  static TLooks looks;
  return looks;
}

QPalette DarkPalette() {
  QPalette p;
  const QColor window(45, 45, 48), base(30, 30, 30), text(230, 230, 230), disabled(127, 127, 127);
  p.setColor(QPalette::Window, window);
  p.setColor(QPalette::WindowText, text);
  p.setColor(QPalette::Base, base);
  p.setColor(QPalette::AlternateBase, window);
  p.setColor(QPalette::ToolTipBase, window);
  p.setColor(QPalette::ToolTipText, text);
  p.setColor(QPalette::PlaceholderText, disabled);
  p.setColor(QPalette::Text, text);
  p.setColor(QPalette::Button, QColor(60, 60, 63));
  p.setColor(QPalette::ButtonText, text);
  p.setColor(QPalette::BrightText, Qt::red);
  p.setColor(QPalette::Link, QColor(86, 156, 214));
  p.setColor(QPalette::Highlight, QColor(38, 79, 120));
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Light, QColor(80, 80, 84));
  p.setColor(QPalette::Midlight, QColor(70, 70, 74));
  p.setColor(QPalette::Mid, QColor(50, 50, 53));
  p.setColor(QPalette::Dark, QColor(20, 20, 20));
  p.setColor(QPalette::Shadow, Qt::black);
  for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

}  // namespace

void SetDarkStyleName(const QString& name) {
  TLooks& looks = Looks();
  if (!looks.saved) {
    looks.lightStyle = QApplication::style()->name();
    looks.lightPalette = QApplication::palette();
    looks.saved = true;
  }
  looks.darkName = name;
}

void SetDarkMode(bool dark) {
  TLooks& looks = Looks();
  if (dark && looks.darkName.isEmpty()) dark = false;
  if (dark == looks.dark) return;
  looks.dark = dark;
  if (dark) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(DarkPalette());
  } else {
    QApplication::setStyle(QStyleFactory::create(looks.lightStyle));
    QApplication::setPalette(looks.lightPalette);
  }
}

bool IsStyleActive() { return Looks().dark; }

bool IsSystemDarkMode() { return DesktopPrefersDark(); }

void ApplySystemDarkMode() { SetDarkMode(IsSystemDarkMode()); }

void ApplyDarkChoice(bool forced, bool allowed) {
  SetDarkStyleName(QString::fromLatin1(kDarkStyleName));
  if (forced)
    SetDarkMode(true);
  else if (allowed)
    ApplySystemDarkMode();
  else
    SetDarkMode(false);
}
