#pragma once
// Asking for the account with which a network share is connected: a user name and a
// password, with an optional repeat field (Confirm: both must match and be at least
// MinLen long before OK closes) and an optional button that shows the passwords. The
// password goes only to the caller. Main thread.
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class TAccountDialog final : public TKvDialog {
  Q_OBJECT

 public:
  explicit TAccountDialog(QWidget* parent = nullptr);

  // Sets the dialog up without showing it (the gallery and Execute).
  void prepare(const QString& title, const QString& hint, const QString& user, const QString& pwd,
               bool confirm, bool show, int minLen);
  // True on OK, with user and pwd set from the fields.
  bool Execute(const QString& title, const QString& hint, QString& user, QString& pwd, bool confirm,
               bool show, int minLen);

  void accept() override;
  // Escape and closing the window answer "Cancel".
  void reject() override;

 private:
  QLabel* m_hint;
  QLineEdit* m_name;
  QLineEdit* m_pwd;
  QFormLayout* m_form;
  QWidget* m_center;
  QLineEdit* m_repeat;
  QPushButton* m_show;
  bool m_confirm = false;
  int m_minLen = 0;
};

bool ShowAccountDialog(const QString& title, const QString& hint, QString& user, QString& pwd,
                       bool confirm, bool show, int minLen);
