#pragma once
// What a settings file held when a window read it, so that the window, when it writes
// the file back much later, sees whether another program (another instance, a
// scheduled run that stored its counters) changed it meanwhile, instead of silently
// overwriting that change. Any thread; the file is read whole (settings files are small).
#include <QByteArray>
#include <QString>

class TFileSnapshot final {
 public:
  TFileSnapshot() = default;
  // Reads path now; a missing or unreadable file counts as missing.
  static TFileSnapshot Take(const QString& path);

  // True when the file now differs from the snapshot: other bytes, or it appeared or
  // vanished.
  bool Changed() const;

 private:
  QString m_path;
  bool m_exists = false;
  QByteArray m_bytes;
};
