#pragma once
// Icons in the desktop's notification area (the tray, or a StatusNotifier host) with
// their tool tips and balloon messages, found by their owner and a number as the
// suite's windows keep them. Each icon is a child of its owner and goes with it. Where
// the desktop has no notification area, adding fails and nothing is shown. Balloons
// are always silent: the desktop decides about sounds. Main thread only.
#include <QIcon>
#include <QString>

class QObject;
class QSystemTrayIcon;

// Adds (or replaces) icon id of owner: the tip when not empty, and a balloon when
// balloonTitle is not empty, with balloonIcon when given, else the information icon.
// False when the desktop has no notification area.
bool AddTrayIconEx(QObject* owner, int id, const QString& tip, const QString& balloonText,
                   const QString& balloonTitle, const QIcon& balloonIcon, const QIcon& icon);
bool AddTrayIcon(QObject* owner, int id, const QString& tip, const QString& balloonText,
                 const QString& balloonTitle, const QIcon& icon);
// Shows a balloon at icon id when title is not empty; false for an unknown icon.
bool ShowTrayBalloon(QObject* owner, int id, const QString& title, const QString& text);
// Sets the tip when not empty and the icon when given; false for an unknown icon.
bool ModifyTrayIcon(QObject* owner, int id, const QIcon& icon, const QString& tip);
bool ChangeTrayIcon(QObject* owner, int id, const QIcon& icon);
bool DeleteTrayIcon(QObject* owner, int id);
// The icon, to connect to its activation (clicks, the context menu); nullptr when
// there is none.
QSystemTrayIcon* FindTrayIcon(QObject* owner, int id);
