/*
 * Adds, changes and removes tray icons without a list of its own: the object name under the owner
 * is the only record, and each function looks the icon up again through FindTrayIcon.
 */
#include "ui/widgets/tray_icon.h"

#include <QSystemTrayIcon>

namespace {

// The icons are children of their owners, named by their number.
QString NameOf(int id) { return QStringLiteral("kvTrayIcon%1").arg(id); }

}  // namespace

// Only direct children count, so the same number under a nested owner is a different icon.
QSystemTrayIcon* FindTrayIcon(QObject* owner, int id) {
  return owner == nullptr
             ? nullptr
             : owner->findChild<QSystemTrayIcon*>(NameOf(id), Qt::FindDirectChildrenOnly);
}

bool AddTrayIconEx(QObject* owner, int id, const QString& tip, const QString& balloonText,
                   const QString& balloonTitle, const QIcon& balloonIcon, const QIcon& icon) {
  if (owner == nullptr || !QSystemTrayIcon::isSystemTrayAvailable()) return false;
  // The old icon goes first, so that a search never meets two with one name. Deleting nullptr does
  // nothing.
  delete FindTrayIcon(owner, id);
  auto* tray = new QSystemTrayIcon(icon, owner);
  tray->setObjectName(NameOf(id));
  if (!tip.isEmpty()) tray->setToolTip(tip);
  // Must come before showMessage, which Qt ignores for an icon that is not visible.
  tray->show();
  if (!balloonTitle.isEmpty()) {
    if (balloonIcon.isNull())
      tray->showMessage(balloonTitle, balloonText, QSystemTrayIcon::Information);
    else
      tray->showMessage(balloonTitle, balloonText, balloonIcon);
  }
  return true;
}

bool AddTrayIcon(QObject* owner, int id, const QString& tip, const QString& balloonText,
                 const QString& balloonTitle, const QIcon& icon) {
  return AddTrayIconEx(owner, id, tip, balloonText, balloonTitle, QIcon(), icon);
}

bool ShowTrayBalloon(QObject* owner, int id, const QString& title, const QString& text) {
  QSystemTrayIcon* tray = FindTrayIcon(owner, id);
  if (tray == nullptr) return false;
  // An empty title shows nothing but still gives true: the result tells whether the icon exists.
  if (!title.isEmpty()) tray->showMessage(title, text, tray->icon());
  return true;
}

bool ModifyTrayIcon(QObject* owner, int id, const QIcon& icon, const QString& tip) {
  QSystemTrayIcon* tray = FindTrayIcon(owner, id);
  if (tray == nullptr) return false;
  if (!tip.isEmpty()) tray->setToolTip(tip);
  if (!icon.isNull()) tray->setIcon(icon);
  return true;
}

bool ChangeTrayIcon(QObject* owner, int id, const QIcon& icon) {
  // The empty tip leaves the present one in place.
  return ModifyTrayIcon(owner, id, icon, QString());
}

bool DeleteTrayIcon(QObject* owner, int id) {
  QSystemTrayIcon* tray = FindTrayIcon(owner, id);
  delete tray;
  // After the delete the pointer only tells whether there was an icon.
  return tray != nullptr;
}
