/*
 * Shows message boxes with QMessageBox and turns the answer into the program's own result codes.
 * Every dialog function here ends in MessageDialogEx, which adds the requested buttons from
 * kButtons, runs the box and maps the clicked button back to its code, or takes the default
 * button's code when the time runs out. The Confirm, Info and Error functions only settle type,
 * buttons, caption and position. InstallUiProcessMessages routes the messages of process execution
 * into the same boxes.
 */
#include "ui/widgets/message_box.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>

#include "foundation/process_execution.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/message_icons.h"
#include "ui/window_placement.h"

namespace {

// One row ties a bit of the button mask to the Qt button that shows it and the code returned for
// it. text is read only when qt is NoButton, so such a row must have one. The rows set the order
// of adding; Qt arranges the buttons by their roles.
struct TButtonMap {
  TMsgDlgButton bit;
  QMessageBox::StandardButton qt;  // NoButton: a button of ours with text
  int result;
  const char* text = nullptr;
};

// mrClose 8, mrHelp 9, mrAll 12, mrNoToAll 13, mrYesToAll 14 are the platform's codes.
const TButtonMap kButtons[] = {
    {mbfYes, QMessageBox::Yes, mrYes},
    {mbfNo, QMessageBox::No, mrNo},
    {mbfOK, QMessageBox::Ok, mrOk},
    {mbfCancel, QMessageBox::Cancel, mrCancel},
    {mbfAbort, QMessageBox::Abort, mrAbort},
    {mbfRetry, QMessageBox::Retry, mrRetry},
    {mbfIgnore, QMessageBox::Ignore, mrIgnore},
    {mbfAll, QMessageBox::NoButton, 12, DlgText("&All")},
    {mbfNoToAll, QMessageBox::NoToAll, 13},
    {mbfYesToAll, QMessageBox::YesToAll, 14},
    {mbfHelp, QMessageBox::Help, 9},
    {mbfClose, QMessageBox::Close, 8},
};

void Place(QMessageBox& box, const QPoint& pos) {
  QList<QRect> areas;
  for (const QScreen* s : QGuiApplication::screens()) areas << s->availableGeometry();
  const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
  // Only a point with both coordinates negative asks for the default place. (-1200, 300), on a
  // monitor left of the primary one, is taken as a real position and fitted into the nearest work
  // area.
  if (pos.x() < 0 && pos.y() < 0) {
    box.move(PlaceRect(areas, primary, box.size(), DefaultPos));
    return;
  }
  box.move(FitIntoWorkArea(NearestWorkArea(areas, pos), QRect(pos, box.size())));
}

// Both calls block until the user has closed the box, as MessageDialogEx runs it modally; an empty
// text returns at once.
class TUiProcessMessages final : public IProcessMessages {
 public:
  void ShowText(const QString& title, const QString& text) override {
    InfoDialogTitledAt(DefaultPos, title, text, TDefaultMonitor::dmActiveForm);
  }
  void ShowError(const QString& caption, const QString& text) override {
    ErrorDialogTitled(caption, text, TDefaultMonitor::dmActiveForm);
  }
};

}  // namespace

TMsgIcon MsgIconOf(TMsgDlgType type) {
  // There is no default case, so a compiler can warn when a new type is not handled; mtCustom ends
  // in None.
  switch (type) {
    case TMsgDlgType::mtWarning:
      return TMsgIcon::Warning;
    case TMsgDlgType::mtError:
      return TMsgIcon::Error;
    case TMsgDlgType::mtInformation:
      return TMsgIcon::Information;
    case TMsgDlgType::mtConfirmation:
      return TMsgIcon::Question;
    case TMsgDlgType::mtCustom:
      break;
  }
  return TMsgIcon::None;
}

// Expects a single bit: a mask such as mbfYes | mbfNo equals no row and gives mrNone.
int ModalResultOf(TMsgDlgButton button) {
  for (const TButtonMap& b : kButtons)
    if (b.bit == button) return b.result;
  return mrNone;
}

int MessageDialogEx(const QString& caption, const QString& message, TMsgDlgType type,
                    unsigned buttons, TMsgDlgButton defaultButton, const QPoint& pos,
                    int timeoutSeconds, TDefaultMonitor) {
  // Nothing is shown for an empty message, so ConfirmDialog answers false for one.
  if (message.isEmpty()) return mrNone;
  QMessageBox box(QMessageBox::NoIcon, caption, message);
  // Our own sign, sharp at the screen's scale, in place of the style's fixed-size one.
  if (type != TMsgDlgType::mtCustom) box.setIconPixmap(MessagePixmap(MsgIconOf(type), 32, box));
  box.setObjectName(QStringLiteral("MessageDialogEx"));
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // Remembers which code belongs to which button object, since a button with our own text has no
  // standard Qt code to go by.
  QList<QPair<QAbstractButton*, int>> results;
  for (const TButtonMap& b : kButtons) {
    if ((buttons & b.bit) == 0) continue;
    QPushButton* button = b.qt == QMessageBox::NoButton
                              ? box.addButton(DlgTr(b.text), QMessageBox::AcceptRole)
                              : box.addButton(b.qt);
    results.append({button, b.result});
    // Takes effect only when the default button is also in the mask. The result after a timeout
    // comes from defaultButton in either case.
    if (b.bit == defaultButton) box.setDefaultButton(button);
  }
  if (!caption.isEmpty()) {
    // The caption is readable: the box is at least as wide as it, and 50 more.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const int want = box.fontMetrics().horizontalAdvance(caption) + 50;
    if (grid != nullptr)
      grid->addItem(new QSpacerItem(want, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                    grid->rowCount(), 0, 1, grid->columnCount());
  }
  QTimer timer;
  timer.setObjectName(QStringLiteral("Timer"));
  timer.setSingleShot(true);
  // Worked out in advance, because after a timeout there is no clicked button to look up.
  const int timedResult = ModalResultOf(defaultButton);
  bool timedOut = false;
  QObject::connect(&timer, &QTimer::timeout, &box, [&] {
    timedOut = true;
    // The 0 is not used as an answer; timedOut is what tells the end of the time from a click.
    box.done(0);
  });
  // While the box runs, the timer can be found as its child under the name "Timer". It lives on
  // the stack and is detached again after exec.
  timer.setParent(&box);
  // Shown before it is placed, because QMessageBox settles its size on showing and Place needs
  // box.size(). exec then continues with the visible box.
  box.show();
  Place(box, pos);
  // Seconds to milliseconds, 5 becomes 5000; with 0 or less the box waits without limit.
  if (timeoutSeconds > 0) timer.start(timeoutSeconds * 1000);
  box.exec();
  timer.setParent(nullptr);
  if (timedOut) return timedResult;
  const QAbstractButton* clicked = box.clickedButton();
  for (const auto& r : results)
    if (r.first == clicked) return r.second;
  // Reached when the box ended without a click on one of the added buttons; the caller gets
  // mrCancel even if no Cancel button was requested.
  return mrCancel;
}

int MessageDialogAt(const QString& caption, const QString& message, TMsgDlgType type,
                    TDefaultMonitor monitor, int timeoutSeconds, const QPoint& pos,
                    unsigned buttons) {
  // OK goes before Yes, and Retry is what remains: mbfYes | mbfNo gives mbfYes, mbfAbort |
  // mbfRetry gives mbfRetry. The choice also decides the result when timeoutSeconds runs out.
  const TMsgDlgButton def = (buttons & mbfOK) != 0    ? mbfOK
                            : (buttons & mbfYes) != 0 ? mbfYes
                                                      : mbfRetry;
  return MessageDialogEx(caption, message, type, buttons, def, pos, timeoutSeconds, monitor);
}

bool ConfirmDialogAt(const QPoint& pos, const QString& message, TMsgDlgButton defaultButton,
                     TDefaultMonitor monitor) {
  // Only a click on Yes counts as consent; No and every other way to end the box give false.
  return MessageDialogEx(QString(), message, TMsgDlgType::mtConfirmation, mbfYes | mbfNo,
                         defaultButton, pos, 0, monitor) == mrYes;
}
bool ConfirmDialog(const QString& message, TMsgDlgButton defaultButton, TDefaultMonitor monitor) {
  return ConfirmDialogAt(DefaultPos, message, defaultButton, monitor);
}
void InfoDialogTitledAt(const QPoint& pos, const QString& caption, const QString& message,
                        TDefaultMonitor monitor) {
  MessageDialogEx(caption, message, TMsgDlgType::mtInformation, mbfOK, mbfOK, pos, 0, monitor);
}
void InfoDialog(const QString& message, TDefaultMonitor monitor) {
  InfoDialogTitledAt(DefaultPos, QString(), message, monitor);
}
void ErrorDialogTitledAt(const QPoint& pos, const QString& caption, const QString& message,
                         TDefaultMonitor monitor) {
  MessageDialogEx(caption, message, TMsgDlgType::mtError, mbfOK, mbfOK, pos, 0, monitor);
}
void ErrorDialogAt(const QPoint& pos, const QString& message, TDefaultMonitor monitor) {
  ErrorDialogTitledAt(pos, QString(), message, monitor);
}
void ErrorDialogTitled(const QString& caption, const QString& message, TDefaultMonitor monitor) {
  ErrorDialogTitledAt(DefaultPos, caption, message, monitor);
}
void ErrorDialog(const QString& message, TDefaultMonitor monitor) {
  ErrorDialogTitledAt(DefaultPos, QString(), message, monitor);
}

void InstallUiProcessMessages() {
  // SetProcessMessages receives a pointer, so the object must outlive this call; being static it
  // lasts until the program exits, and a repeated call passes the same one.
  static TUiProcessMessages messages;
  SetProcessMessages(&messages);
}
