#pragma once
// A stand-in `systemctl` first on PATH for the life of the object: a script that
// appends its arguments (one call a line) to a log and answers as the user's
// service manager would, or, once offline is set, as a system without one
// ("offline", exit code 1).
#include <QString>
#include <QStringList>

#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"

class TSystemCtlStandIn final {
 public:
  TSystemCtlStandIn();
  // The calls so far, each "arg1 arg2 ...".
  QStringList Calls() const;
  void ClearCalls() const;
  void SetOffline(bool offline) const;

 private:
  TScratchDir m_dir;
  TScopedEnv m_path;
};
