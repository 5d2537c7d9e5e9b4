#pragma once
// The questions of the scheduled-task operations asked in windows: errors as error
// messages, the account's password in the password dialog. Main thread.
#include "winsched/task_maintenance.h"

class TWindowTaskPrompts final : public ITaskPrompts {
 public:
  void ShowError(const QString& text) override;
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override;
};
