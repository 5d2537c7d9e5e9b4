#pragma once
// Asking for an existing password (to decrypt, to connect, to run a task), with an
// optional "Skip" button and an optional choice of the AES depth. The typed text goes
// only to the caller: never into a hint, a log or a message. Main thread only.
#include <QByteArray>
#include <QString>

#include "ui/msg_dialog_layout.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

// The AES depth codes: what the dialog returns, and what it takes as preset (2 is read
// as 256 bits too, as older callers pass it).
enum TEncDepth : int { edAuto = 0, ed128 = 1, ed256 = 3 };

class TPasswordDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TPasswordDialog(QWidget* parent = nullptr);

  // Sets the dialog up without showing it (the gallery and Execute).
  void prepare(const QPoint& pos, const QString& title, const QString& prompt, bool skip, bool enc,
               int encMode);
  // Runs the dialog: mrOk (pwd and, with enc, encMode set), mrYes for "Skip" or
  // mrCancel (both leave pwd and encMode alone).
  int Execute(const QPoint& pos, const QString& title, const QString& prompt, bool skip, bool enc,
              QString& pwd, int& encMode);

 private:
  QLabel* m_prompt;
  QLineEdit* m_pwd;
  QGroupBox* m_encrypt;
  QRadioButton* m_auto;
  QRadioButton* m_128;
  QRadioButton* m_256;
  QPushButton* m_skip;
};

int ShowPasswordDialog(const QPoint& pos, const QString& title, const QString& prompt, bool skip,
                       bool enc, QString& pwd, int& encMode);
// As above without the depth choice; on OK pwd receives the UTF-8 bytes of the text.
int ShowPasswordDialogAnsi(const QPoint& pos, const QString& title, const QString& prompt,
                           bool skip, QByteArray& pwd, int& encMode);
int QueryPasswordAnsiAt(const QPoint& pos, const QString& title, const QString& prompt, bool skip,
                        QByteArray& pwd);
// The password query of backup runs, centred over the main window.
int QueryPasswordAnsi(const QString& title, const QString& prompt, bool skip, QByteArray& pwd);
bool EnterPassword(const QPoint& pos, const QString& title, const QString& prompt, QString& pwd);
bool EnterPasswordAnsi(const QPoint& pos, const QString& title, const QString& prompt,
                       QByteArray& pwd);
