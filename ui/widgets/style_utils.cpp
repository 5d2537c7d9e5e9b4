/*
 * Switches the whole application between the look it started with and a dark one. SetDarkStyleName
 * saves the light style and palette and unlocks the dark look, so it has to come before
 * SetDarkMode(true). SetDarkMode swaps style and palette together, and the remaining functions
 * only decide which value it gets. All of them share the one TLooks record.
 */
#include "ui/widgets/style_utils.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/desktop_color_scheme.h"

namespace {

// dark tells which look is applied now, not what the desktop prefers. saved guards the two light
// fields against being overwritten later.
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
  // Setting a role without a group fills every group, so the disabled greys have to come after the
  // general colours.
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, disabled);
  return p;
}

// The dark look's style. The base style outlines the check box of a list item or a
// window and the circle of a radio button in a shade derived from the window colour,
// which on the dark background leaves an unticked one without a visible outline: they
// get a frame in the disabled text's grey.
class TDarkStyle final : public QProxyStyle {
 public:
  TDarkStyle() : QProxyStyle(QStringLiteral("Fusion")) {}

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // The base style draws first, so the frame lies on top of its outline and the tick stays.
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    if (!option || (element != PE_IndicatorItemViewItemCheck && element != PE_IndicatorCheckBox &&
                    element != PE_IndicatorRadioButton))
      return;
    // The painter is shared with the rest of the widget's drawing, so brush, pen and hint are put
    // back afterwards.
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setPen(option->palette.color(QPalette::Disabled, QPalette::Text));
    if (element == PE_IndicatorRadioButton) {
      painter->setRenderHint(QPainter::Antialiasing, true);
      // Half a pixel inward centres the line on the edge pixels: a 13 pixel box gives an ellipse
      // from 0.5 to 12.5.
      painter->drawEllipse(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
    } else {
      painter->setRenderHint(QPainter::Antialiasing, false);
      // drawRect with a one pixel pen covers one pixel more than its width, so a 13 pixel box is
      // passed as 12.
      painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
  }
};

}  // namespace

void SetDarkStyleName(const QString& name) {
  TLooks& looks = Looks();
  // Only the first call saves. A later one may come while the dark look is on and would record
  // that as the light one.
  if (!looks.saved) {
    looks.lightStyle = QApplication::style()->name();
    looks.lightPalette = QApplication::palette();
    looks.saved = true;
  }
  looks.darkName = name;
}

void SetDarkMode(bool dark) {
  TLooks& looks = Looks();
  // Without a name a request for dark counts as one for light. The name is only tested for being
  // empty; the style built is TDarkStyle in any case.
  if (dark && looks.darkName.isEmpty()) dark = false;
  // Repeated calls with the same choice end here and spare the widgets a restyle.
  if (dark == looks.dark) return;
  looks.dark = dark;
  if (dark) {
    // The application takes ownership of the style, so it is not deleted here.
    QApplication::setStyle(new TDarkStyle);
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
  // Comes first because SetDarkMode refuses dark while the name is empty. forced wins over
  // allowed, and with neither the light look returns.
  SetDarkStyleName(QString::fromLatin1(kDarkStyleName));
  if (forced)
    SetDarkMode(true);
  else if (allowed)
    ApplySystemDarkMode();
  else
    SetDarkMode(false);
}
