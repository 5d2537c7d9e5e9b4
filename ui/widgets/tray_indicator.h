#pragma once
// korvane's icon in the notification area as a run shows it: the idle icon with the
// program's title as its tip, balloons that say what is being done (only while the
// preference ShowNotifications is on), and the animation of a running backup,
// restore, verify or clean-up with its progress in the tip. The icon is drawn here,
// so that every frame stays sharp at any scale. Where the desktop has no notification
// area nothing is shown and InTaskBar stays false; the next call tries again. Main
// thread only.
#include <QIcon>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QSystemTrayIcon;

class TTrayIndicator final : public QObject {
  Q_OBJECT

 public:
  // showNotifications is asked at each balloon.
  explicit TTrayIndicator(std::function<bool()> showNotifications, QObject* parent = nullptr);

  // The icon of a name: "BIC", "BICA", "BICB" (idle icons), a kind letter with "IC",
  // or a kind letter, "M" and a frame 0-5.
  static QIcon LoadTrayIcon(const QString& name);

  // The idle icon (NotifyIcon) shown when no run animates.
  void SetNotifyIcon(const QString& name);
  QString NotifyIconNameForTests() const { return m_notifyName; }

  // Adds the icon anew with tip, and with a balloon when title is given and
  // notifications are on. InTaskBar says whether it was added.
  bool ShowTrayIcon(const QString& tip, const QString& text, const QString& title);
  // Only the balloon when the icon exists (the title counts only with notifications
  // on); else the icon with the balloon.
  bool ShowTrayMessage(const QString& tip, const QString& text, const QString& title);
  void DeleteIcon();
  bool InTaskBar() const;
  // The icon, to connect to its clicks; nullptr while there is none.
  QSystemTrayIcon* Icon() const;

  // A run of kind ("B", "R", "V", "C") begins: frame 1, then a frame every 200 ms
  // with the progress in the tip. Stop shows the idle icon of the kind.
  void StartIconAnimate(QChar kind);
  void StopIconAnimate();
  void SetProgressInfo(const QString& action, const QString& name, int progress);
  // The name of the icon now shown and whether it animates.
  QString IconNameForTests() const { return m_iconName; }
  bool AnimatingForTests() const { return m_animation.isActive(); }
  // One tick of the animation (the timer's; tests call it directly).
  void Tick();

 Q_SIGNALS:
  // The text of the last balloon shown (for those who keep a record of them).
  void balloonShown(const QString& title, const QString& text);

 private:
  // Tells of a balloon shown: the log line and the signal.
  void Balloon(const QString& title, const QString& text);
  void SetIcon(const QString& name, const QString& tip);
  QString Tip() const;

  std::function<bool()> m_showNotifications;
  QString m_notifyName = QStringLiteral("BIC");
  QString m_iconName;
  QString m_progressInfo;
  QChar m_kind = u'B';
  int m_frame = 0;
  QTimer m_animation;
};
