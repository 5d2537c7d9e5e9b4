#pragma once
// The question for the password that encrypts a backup's files: a prompt that names the
// task and the password typed twice, hidden. OK is taken only for two equal entries that
// are empty or reach the minimum length (ui/crypt_pwd_check.h); otherwise the dialog
// says why, focuses the field to mend and stays open, so that a typo never becomes the
// backup's key. Main thread only.
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;

class TCryptPwdDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TCryptPwdDialog(QWidget* parent = nullptr);
  // Sets the dialog up without showing it: both fields empty, the focus in the first.
  void prepare(const QString& title, const QString& prompt, int minLen);
  // True on OK with pwd the first entry; pwd is left alone on Cancel.
  bool Execute(const QString& title, const QString& prompt, QString& pwd, int minLen);

  void accept() override;

 private:
  QLabel* m_prompt;
  QLineEdit* m_pwd;
  QLineEdit* m_repeat;
  int m_minLen = 0;
};

bool ShowCryptPwdDialog(const QString& title, const QString& prompt, QString& pwd, int minLen);
