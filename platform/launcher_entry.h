#pragma once
// The progress of a run on the program's button in the desktop's task bar or dock:
// the launcher-entry signal on the session bus, which task bars and docks listen to
// for the program of a desktop entry. The signal goes to those that listen; where no
// session bus can be reached nothing is sent. Main thread.
#include <QDBusConnection>
#include <QString>
#include <optional>

class TLauncherEntry final {
 public:
  // desktopEntry: the desktop file the task bar shows the button for ("korvane.desktop").
  // The session bus is reached at the first update.
  explicit TLauncherEntry(QString desktopEntry);
  // The same on the given bus.
  TLauncherEntry(QString desktopEntry, QDBusConnection bus);

  // Sends the progress (0 to 1) and whether the button shows it; false when nothing
  // could be sent (no session bus).
  bool Update(double progress, bool visible);

 private:
  QString m_uri;
  std::optional<QDBusConnection> m_bus;
};

// The interface, member and object path of the signal, for those that listen.
inline constexpr const char* kLauncherEntryInterface = "com.canonical.Unity.LauncherEntry";
inline constexpr const char* kLauncherEntryMember = "Update";
inline constexpr const char* kLauncherEntryPath = "/org/korvane/LauncherEntry";
