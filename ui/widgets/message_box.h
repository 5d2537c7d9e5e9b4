#pragma once
// The short message box of the suite on Qt's own message box, with what the suite
// adds: a caption that widens the box until it is readable, placement at a screen
// point inside the work area, staying on top, and an optional time-out after which
// the box closes as if its default button had been pressed, so that an unattended
// run goes on with the answer the caller chose as safe. Main thread only.
#include <QPoint>
#include <QString>

#include "ui/msg_dialog_layout.h"
#include "ui/window_placement.h"

// The kinds of box, in the platform's order.
enum class TMsgDlgType {
  mtWarning = 0,
  mtError = 1,
  mtInformation = 2,
  mtConfirmation = 3,
  mtCustom = 4
};

// The buttons, a bit each in the platform's order.
enum TMsgDlgButton : unsigned {
  mbfYes = 1u << 0,
  mbfNo = 1u << 1,
  mbfOK = 1u << 2,
  mbfCancel = 1u << 3,
  mbfAbort = 1u << 4,
  mbfRetry = 1u << 5,
  mbfIgnore = 1u << 6,
  mbfAll = 1u << 7,
  mbfNoToAll = 1u << 8,
  mbfYesToAll = 1u << 9,
  mbfHelp = 1u << 10,
  mbfClose = 1u << 11,
};

// The sign a box of type shows beside its text; None for a custom box.
TMsgIcon MsgIconOf(TMsgDlgType type);

// The modal result of each button.
int ModalResultOf(TMsgDlgButton button);

// Shows message with the buttons (a set of TMsgDlgButton bits) and defaultButton (one
// of them) at pos (both coordinates negative: centred on the screen). timeoutSeconds
// > 0 closes an unanswered box after that long with the default button's result.
// Returns the result of the button pressed (mrCancel for the close box, when Cancel is
// among the buttons); mrNone for an empty message, which shows nothing.
int MessageDialogEx(const QString& caption, const QString& message, TMsgDlgType type,
                    unsigned buttons, TMsgDlgButton defaultButton, const QPoint& pos,
                    int timeoutSeconds, TDefaultMonitor monitor);
// The default button is OK when it is among the buttons, else Yes, else Retry.
int MessageDialogAt(const QString& caption, const QString& message, TMsgDlgType type,
                    TDefaultMonitor monitor, int timeoutSeconds, const QPoint& pos,
                    unsigned buttons);
bool ConfirmDialogAt(const QPoint& pos, const QString& message, TMsgDlgButton defaultButton,
                     TDefaultMonitor monitor);
bool ConfirmDialog(const QString& message, TMsgDlgButton defaultButton, TDefaultMonitor monitor);
void InfoDialogTitledAt(const QPoint& pos, const QString& caption, const QString& message,
                        TDefaultMonitor monitor);
void InfoDialog(const QString& message, TDefaultMonitor monitor);
void ErrorDialogTitledAt(const QPoint& pos, const QString& caption, const QString& message,
                         TDefaultMonitor monitor);
void ErrorDialogAt(const QPoint& pos, const QString& message, TDefaultMonitor monitor);
void ErrorDialogTitled(const QString& caption, const QString& message, TDefaultMonitor monitor);
void ErrorDialog(const QString& message, TDefaultMonitor monitor);

// Makes the captured output of console programs and their pipe failures appear in
// these boxes (foundation/process_execution.h) for the rest of the program.
void InstallUiProcessMessages();
