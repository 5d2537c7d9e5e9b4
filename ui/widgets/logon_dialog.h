#pragma once
// Asking for the account under which a program is to be started ("Run as ..."): a user
// name from a list of the last ten names and a password. The names can be kept in a
// settings file section (LoadFromIni), which the dialog writes back when it goes. The
// password goes only to the caller. Main thread.
#include <QString>

#include "ui/msg_dialog_layout.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class THistoryCombo;

class TLogonDialog final : public TKvDialog {
  Q_OBJECT

 public:
  explicit TLogonDialog(QWidget* parent = nullptr);
  ~TLogonDialog() override;

  // Sets the dialog up without showing it (the gallery and Execute): the focus goes
  // to the password when a name is given, else to the name.
  void prepare(const QString& title, const QString& hint, bool showSkip, const QString& user);
  // mrOk: user and pwd receive the fields and the name goes to the top of the list;
  // mrIgnore ("Skip", also Escape while it is shown) and mrCancel leave them.
  int Execute(const QString& title, const QString& hint, bool showSkip, QString& user,
              QString& pwd);
  // Fills the name list from the section's History keys and keeps them there.
  void LoadFromIni(const QString& iniName, const QString& section);

  // Escape: "Skip" while it is offered, else "Cancel".
  void reject() override;

 private:
  QLabel* m_hint;
  THistoryCombo* m_name;
  QLineEdit* m_pwd;
  QPushButton* m_skip;
};

int ShowLogonDialog(const QString& title, const QString& hint, bool showSkip, QString& user,
                    QString& pwd);
