#pragma once
// A password checker for tests: one password is right; every question is counted.
#include <QString>

#include "winsched/task_backend.h"

class TFakePasswordChecker final : public IPasswordChecker {
 public:
  QString right = QStringLiteral("s3cret-word");
  int asked = 0;
  bool CheckPassword(const QString&, const QString& password) override {
    ++asked;
    return password == right;
  }
};
