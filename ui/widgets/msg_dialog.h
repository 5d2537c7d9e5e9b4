#pragma once
// The message dialog of the suite: a message, warning, error or question with one to
// three buttons, sized to its text, optionally closing itself after a delay, and the
// hint pop-up that F11 shows in every dialog. The routines below create a dialog, run
// it modally and free it; each call has a dialog of its own. An empty text shows
// nothing and gives mrNone (0), which no Boolean routine counts as a confirmation.
// Main thread only.
#include <QPoint>
#include <QString>

#include "ui/msg_dialog_layout.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QPushButton;
class QTimer;

class TShowMsgDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TShowMsgDialog(QWidget* parent = nullptr);

  // Sets the dialog up for text and places it, without showing it; false for an
  // empty text (nothing to show).
  bool prepare(const QPoint& pos, const QString& text, int delay, TMsgDialogType type,
               TMsgDlgBtn defaultButton, TDefaultMonitor monitor);
  // prepare, then runs modally: the result of the button, mrCancel for the close box,
  // the timer, F11 or any key of a timed dialog; mrNone for an empty text.
  int Execute(const QPoint& pos, const QString& text, int delay, TMsgDialogType type,
              TMsgDlgBtn defaultButton, TDefaultMonitor monitor);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void reject() override;

 private:
  void layOut(const QString& text, bool custom);

  QLabel* m_icon;
  QLabel* m_info;
  QPushButton* m_buttons[3];  // btLeft, btCenter, btClose
  QTimer* m_timer;
  QPushButton* m_cancel = nullptr;  // the button Esc presses
  bool m_runTimer = false;
};

int ShowMsgDialog(const QPoint& pos, const QString& text, int delay, TMsgDialogType type,
                  TMsgDlgBtn defaultButton, TDefaultMonitor monitor);
int MsgDialog(const QString& text, TMsgDialogType type);
int ErrorMsg(const QString& text, int delay = 0);
int ErrorMsgAt(const QPoint& pos, const QString& text, TDefaultMonitor monitor);
int InfoMsg(const QString& text, int delay = 0);
int InfoMsgAt(const QPoint& pos, const QString& text, TDefaultMonitor monitor);
bool ConfirmMsg(const QString& text);
bool ConfirmMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                  TDefaultMonitor monitor);
// True when the answer is Cancel: the action stops.
bool ConfirmCancelMsg(const QString& text);
bool ConfirmErrorMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                       TDefaultMonitor monitor);
bool ConfirmRetryMsg(const QString& text);
bool ConfirmRetryMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                       TDefaultMonitor monitor);
// mrYes, mrNo or mrCancel.
int ConfirmYesNoMsgAt(const QPoint& pos, const QString& text, TMsgDlgBtn defaultButton,
                      TDefaultMonitor monitor);
