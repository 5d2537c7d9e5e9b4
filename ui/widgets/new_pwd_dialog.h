#pragma once
// Asking for a new password: an optional confirmation field, a minimum length and a
// quality bar that rates the text as it is typed (ui/password_score.h). With a
// confirmation the dialog closes with OK only for two equal texts that are empty or at
// least the minimum length; otherwise it says why and stays open. Main thread only.
#include <QByteArray>
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QLineEdit;
class QPushButton;
class QWidget;
class TQualityBar;

class TNewPwdDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TNewPwdDialog(QWidget* parent = nullptr);
  // The fields lose their focus while the dialog goes: they must not redraw the bar.
  ~TNewPwdDialog() override;

  // Sets the dialog up without showing it: with show, both fields start with pwd and
  // the show button is there; without, both start empty.
  void prepare(const QPoint& pos, const QString& title, const QString& pwd, bool confirm, bool show,
               int minLen);
  // True on OK, with pwd set; pwd is left alone otherwise.
  bool Execute(const QPoint& pos, const QString& title, QString& pwd, bool confirm, bool show,
               int minLen);

  void accept() override;

 private:
  void updateBar();

  QLineEdit* m_pwd;
  QLineEdit* m_repeat;
  QPushButton* m_show;
  QWidget* m_confirmPanel;
  TQualityBar* m_bar;
  bool m_confirm = false;
  int m_minLen = 0;
};

bool ShowNewPwdDialogAt(const QPoint& pos, const QString& title, QString& pwd, bool confirm,
                        bool show, int minLen);
bool ShowNewPwdDialog(const QString& title, QString& pwd, bool confirm, bool show, int minLen);
// As above, starting from an empty password; on OK pwd receives the UTF-8 bytes.
bool ShowNewPwdDialogAnsiAt(const QPoint& pos, const QString& title, QByteArray& pwd, bool confirm,
                            bool show, int minLen);
bool ShowNewPwdDialogAnsi(const QString& title, QByteArray& pwd, bool confirm, bool show,
                          int minLen);
// No confirmation, no show button, at least 8 characters for the bar.
bool EnterNewPassword(const QPoint& pos, const QString& title, QString& pwd);
bool EnterNewPasswordAnsi(const QPoint& pos, const QString& title, QByteArray& pwd);
