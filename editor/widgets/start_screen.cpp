/*
 * Shows a fixed-size white window with the logo painted on it and three text panels that start
 * hidden. ShowMsg fills the panels, centres and shows the window and starts a timer, whose tick
 * calls ShowTexts to reveal them. The tick needs a running event loop; without one the texts stay
 * hidden unless ShowTexts is called directly.
 */
#include "editor/widgets/start_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

namespace {

const QColor kBlue(32, 80, 144);

// Creates one hidden text panel, owned by parent. The font size is in pixels, so the text keeps
// fitting its fixed rectangle whatever the dpi.
QLabel* Panel(QWidget* parent, const char* name, const QRect& place, const QString& family,
              int pixels, const QColor& colour) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignCenter);
  QFont font(family);
  font.setPixelSize(pixels);
  label->setFont(font);
  // The panels keep their own colours under every style.
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  // A child hidden explicitly stays hidden when its parent is shown, which lets the logo appear
  // alone at first.
  label->hide();
  return label;
}

}  // namespace

TStartScreen::TStartScreen(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("StartScreen"));
  // Fixed pixels, not scaled with the screen's dpi.
  setFixedSize(417, 304);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  // The white ground is filled before paintEvent runs, so that function has the logo alone to
  // draw.
  setAutoFillBackground(true);
  m_version = Panel(this, "paVers", {57, 211, 301, 22}, QStringLiteral("Arial"), 16, kBlue);
  // font() gives a copy, so the changed font has to be set again to take effect.
  QFont versionFont = m_version->font();
  versionFont.setBold(true);
  versionFont.setItalic(true);
  m_version->setFont(versionFont);
  m_second = Panel(this, "paCop", {57, 236, 301, 17}, QStringLiteral("Tahoma"), 12, Qt::red);
  QFont secondFont = m_second->font();
  secondFont.setBold(true);
  m_second->setFont(secondFont);
  m_hint = Panel(this, "paHint", {57, 258, 301, 13}, QStringLiteral("Tahoma"), 11, kBlue);
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("Timer"));
  m_timer->setInterval(100);
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, &TStartScreen::ShowTexts);
}

void TStartScreen::ShowMsg(const QString& version, const QString& secondLine, const QString& hint) {
  m_version->setText(version);
  m_second->setText(secondLine);
  m_hint->setText(hint);
  // Centred on the whole screen rather than its work area. Without a screen the window keeps its
  // position.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = geometry();
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
  }
  show();
  // Starting a running timer again restarts it, so a second call soon after the first counts the
  // 100 ms anew. Panels already visible are not hidden again.
  m_timer->start();
}

void TStartScreen::ShowTexts() {
  // A direct call may come before the tick, which is then no longer needed.
  m_timer->stop();
  for (QLabel* panel : {m_version, m_second, m_hint}) panel->show();
}

void TStartScreen::paintEvent(QPaintEvent*) {
  // The logo: the program's name on a rounded blue field above the text panels.
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath field;
  // The field ends at 201, ten pixels above the first text panel at 211.
  field.addRoundedRect(QRectF(1, 1, 414, 200), 24, 24);
  painter.fillPath(field, kBlue);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(64);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(1, 1, 414, 200), Qt::AlignCenter, QStringLiteral("Korvane"));
}
