/*
 * Keeps one tray icon owned by the indicator and draws its pictures from short names. A run goes
 * from StartIconAnimate through the timer's Tick to StopIconAnimate, while SetProgressInfo only
 * stores a text that the next Tick puts into the tip. The icon may be absent throughout: names and
 * frames still advance, but nothing on the desktop changes. Both ways of showing a balloon end in
 * Balloon, which logs it and emits the signal.
 */
#include "ui/widgets/tray_indicator.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "foundation/program_info.h"
#include "foundation/program_texts.h"
#include "ui/tray_rules.h"
#include "ui/widgets/tray_icon.h"

// Each balloon shown is told here too, so that one can read what the desktop was shown.
Q_LOGGING_CATEGORY(lcTray, "korvane.ui.tray")

namespace {

constexpr int kTrayId = 1;

// The colour of a kind's disc: backups blue, restores green, verifies amber,
// clean-ups violet.
QColor KindColor(QChar kind) {
  // 'B' has no case of its own; it shares the default blue with unknown letters.
  switch (kind.unicode()) {
    case u'R':
      return QColor(0x2e, 0x8b, 0x57);
    case u'V':
      return QColor(0xd9, 0x8c, 0x1a);
    case u'C':
      return QColor(0x7b, 0x4f, 0xb0);
    default:
      return QColor(0x1f, 0x5f, 0xb4);
  }
}

// A disc with the arrow of a backup; frame >= 0 adds the turning arc of a run.
QPixmap DrawIcon(int size, QColor disc, QColor arrow, bool square, int frame) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // All measures are fractions of the size: at 16 pixels the box runs from 0.96 to 15.04.
  const qreal s = size;
  const QRectF box(s * 0.06, s * 0.06, s * 0.88, s * 0.88);
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  if (square)
    p.drawRoundedRect(box, s * 0.12, s * 0.12);
  else
    p.drawEllipse(box);
  QPainterPath path;  // a downward arrow into a tray
  path.moveTo(s * 0.42, s * 0.2);
  path.lineTo(s * 0.58, s * 0.2);
  path.lineTo(s * 0.58, s * 0.46);
  path.lineTo(s * 0.72, s * 0.46);
  path.lineTo(s * 0.5, s * 0.7);
  path.lineTo(s * 0.28, s * 0.46);
  path.lineTo(s * 0.42, s * 0.46);
  path.closeSubpath();
  p.setBrush(arrow);
  p.drawPath(path);
  p.drawRect(QRectF(s * 0.26, s * 0.74, s * 0.48, s * 0.07));
  if (frame >= 0) {
    QPen pen(QColor(255, 255, 255, 230), s * 0.09);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. Frame 0 starts
    // at 90 degrees, the top, and frame 1 at 30; the negative span draws a quarter circle
    // clockwise. Six frames of 60 degrees make a full turn.
    const int start = (90 - 60 * frame) * 16;
    p.drawArc(box.adjusted(s * 0.05, s * 0.05, -s * 0.05, -s * 0.05), start, -90 * 16);
  }
  return pixmap;
}

}  // namespace

TTrayIndicator::TTrayIndicator(std::function<bool()> showNotifications, QObject* parent)
    : QObject(parent), m_showNotifications(std::move(showNotifications)) {
  m_animation.setInterval(kAnimationMs);
  connect(&m_animation, &QTimer::timeout, this, &TTrayIndicator::Tick);
}

QIcon TTrayIndicator::LoadTrayIcon(const QString& name) {
  const QChar kind = name.isEmpty() ? u'B' : name[0];
  // "BM2" is frame 2 of a backup, while "BIC" has the same length but no M. A last character that
  // is no digit gives -1, so no arc is drawn.
  const bool frame = name.size() == 3 && name[1] == u'M';
  QColor disc = KindColor(kind);
  QColor arrow = Qt::white;
  bool square = false;
  if (name == QLatin1String("BICA")) arrow = QColor(0xe0, 0x30, 0x30);
  if (name == QLatin1String("BICB")) {
    disc = QColor(0x5a, 0x6b, 0x7d);
    square = true;
  }
  QIcon icon;
  // Several sizes let the desktop pick a near one rather than scale a single picture.
  for (int size : {16, 22, 24, 32, 48, 64})
    icon.addPixmap(DrawIcon(size, disc, arrow, square, frame ? name[2].digitValue() : -1));
  return icon;
}

void TTrayIndicator::SetNotifyIcon(const QString& name) {
  m_notifyName = name;
  // During a run the name is only remembered, so the animation is not disturbed; the next
  // ShowTrayIcon uses it.
  if (!m_animation.isActive()) SetIcon(name, QString());
}

QSystemTrayIcon* TTrayIndicator::Icon() const {
  // The cast is needed because FindTrayIcon takes a non-const owner; the search does not change
  // it.
  return FindTrayIcon(const_cast<TTrayIndicator*>(this), kTrayId);
}

bool TTrayIndicator::InTaskBar() const { return Icon() != nullptr; }

bool TTrayIndicator::ShowTrayIcon(const QString& tip, const QString& text, const QString& title) {
  // AddTrayIconEx returns before its own delete when there is no notification area. Deleting here
  // first keeps InTaskBar from reporting an old icon in that case.
  DeleteTrayIcon(this, kTrayId);
  const bool balloon = m_showNotifications() && !title.isEmpty();
  m_iconName = m_notifyName;
  const bool added = AddTrayIconEx(
      this, kTrayId, CutTrayText(tip, kTrayTipLimit), CutTrayText(text, kBalloonTextLimit),
      balloon ? CutTrayText(title, kBalloonTitleLimit) : QString(),
      balloon ? LoadTrayIcon(QStringLiteral("BIC")) : QIcon(), LoadTrayIcon(m_notifyName));
  // Told only if the icon was really added, and with the full texts, not the shortened ones the
  // desktop gets.
  if (added && balloon) Balloon(title, text);
  return added;
}

bool TTrayIndicator::ShowTrayMessage(const QString& tip, const QString& text,
                                     const QString& title) {
  // Clearing the title when notifications are off lets both paths below go on without a balloon.
  const QString shownTitle = m_showNotifications() ? title : QString();
  if (!InTaskBar()) return ShowTrayIcon(tip, text, shownTitle);
  // True although nothing is shown, because the icon is there.
  if (shownTitle.isEmpty()) return true;
  ShowTrayBalloon(this, kTrayId, CutTrayText(shownTitle, kBalloonTitleLimit),
                  CutTrayText(text, kBalloonTextLimit));
  Balloon(shownTitle, text);
  return true;
}

void TTrayIndicator::Balloon(const QString& title, const QString& text) {
  // simplified folds line breaks and runs of spaces, so the text stays on one log line; the signal
  // carries it unchanged.
  qCInfo(lcTray).noquote() << "balloon" << title + u':' << text.simplified();
  Q_EMIT balloonShown(title, text);
}

void TTrayIndicator::DeleteIcon() { DeleteTrayIcon(this, kTrayId); }

void TTrayIndicator::SetIcon(const QString& name, const QString& tip) {
  // Set even when there is no icon to change, so the name follows the run in any case.
  m_iconName = name;
  ModifyTrayIcon(this, kTrayId, LoadTrayIcon(name), CutTrayText(tip, kTrayTipLimit));
}

QString TTrayIndicator::Tip() const { return ProgramTitleWithBuild(3) + m_progressInfo; }

void TTrayIndicator::StartIconAnimate(QChar kind) {
  m_kind = kind;
  // Frame 1 is shown at once below, without waiting for the first timeout.
  m_frame = 1;
  m_progressInfo.clear();
  m_animation.start();
  SetIcon(FrameIconName(kind, m_frame), QString());
}

void TTrayIndicator::Tick() {
  m_frame = NextIconFrame(m_frame);
  // Building the tip anew at each frame is what brings stored progress to the desktop.
  SetIcon(FrameIconName(m_kind, m_frame), Tip());
}

void TTrayIndicator::StopIconAnimate() {
  m_animation.stop();
  m_progressInfo.clear();
  // Returns to the idle icon of the run's kind, not to m_notifyName, and takes the progress out of
  // the tip.
  SetIcon(IdleIconName(m_kind), ProgramTitleWithBuild(3));
}

void TTrayIndicator::SetProgressInfo(const QString& action, const QString& name, int progress) {
  m_progressInfo = ProgressInfoText(action, name, progress);
}
