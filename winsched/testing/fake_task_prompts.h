#pragma once
// Prompts for tests: records the error messages and the password questions, and
// answers the password question with a set password, or cancels.
#include <QString>
#include <QStringList>

#include "winsched/task_maintenance.h"

class TFakeTaskPrompts final : public ITaskPrompts {
 public:
  QStringList errors;
  QStringList questions;
  bool answer = false;  // false: the question is cancelled
  QString password;

  void ShowError(const QString& text) override { errors << text; }
  bool QueryPassword(const QString& title, const QString& prompt, QString& pwd) override {
    questions << title + u'|' + prompt;
    if (answer) pwd = password;
    return answer;
  }
};
