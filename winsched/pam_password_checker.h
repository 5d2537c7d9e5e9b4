#pragma once
// Checks a user's password through PAM (service "korvane"; without a file of its own
// in /etc/pam.d the system's "other" rules apply). The password is handed to PAM
// only: it is neither kept nor logged, and the copy made for PAM is wiped. A check
// may take seconds (PAM delays a failure). Any thread.
#include "winsched/task_backend.h"

class TPamPasswordChecker final : public IPasswordChecker {
 public:
  bool CheckPassword(const QString& user, const QString& password) override;
};
