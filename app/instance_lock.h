#pragma once
// The mark of the one background korvane of a user: a lock file in a private folder
// (0700) under the runtime folder, held for as long as the program lives. A lock left
// by an instance that was killed is stale and taken over. Main thread.
#include <QString>

#include "platform/lock_file_handle.h"

class TInstanceLock final {
 public:
  // folder: where the lock lives, with a trailing "/"; empty: "korvane/" below the
  // private temporary base ($XDG_RUNTIME_DIR).
  explicit TInstanceLock(QString folder = QString());

  // True when this process now holds the lock (also after taking over a stale one);
  // false when a live instance holds it or the folder cannot be made private.
  bool Acquire();
  const QString& Folder() const { return m_folder; }

 private:
  QString m_folder;
  TLockFileHandle m_handle;
};
