#pragma once
// What widget tests and the gallery ask of a window: answering a modal dialog that
// code under test opens, activating a modeless window (under a bare X server no window
// manager activates a shown window; exec() does), walking the Tab order, finding texts
// that do not fit, clashing accelerators, and firing a window's timer instead of
// waiting for it. Main thread only.
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QTimer;
class QWidget;

// While it lives, runs action once on the first modal window that opens (from the
// event loop of its exec()), then stops looking. Going out of scope unanswered leaves
// nothing behind for a later test.
class TModalAnswer final {
 public:
  explicit TModalAnswer(std::function<void(QWidget& dialog)> action);
  ~TModalAnswer();
  TModalAnswer(const TModalAnswer&) = delete;
  TModalAnswer& operator=(const TModalAnswer&) = delete;

  // True once the action ran.
  bool answered() const { return m_answered; }

 private:
  QTimer* m_timer;
  bool m_answered = false;
};

// Shows the window and makes it the active one; true when the server confirms it.
bool ActivateWindow(QWidget& window);

// The objectNames (or class names where a control has none) of the controls that the
// Tab key reaches from the current focus of the window, in order, up to the control
// where the walk comes back to its start. The window must be active.
QStringList TabOrder(QWidget& window);

// Every visible text of the window that is shown smaller than it needs (labels,
// buttons, check boxes, group titles), unless the control carries the property
// "kvElides" (it shortens its text on purpose). One description per text.
QStringList CutOffTexts(const QWidget& window);

// Every accelerator letter ("&Yes") that more than one visible control of the window
// (or entry of the menu that is the window) uses, with the texts that share it.
QStringList ClashingAccelerators(const QWidget& window);

// The entries of the menu that is the window that show neither text nor icon: a line
// with no more than a key (an entry whose text is set later). One description each.
QStringList UntitledMenuEntries(const QWidget& window);

// The row icons of the window's item views drawn from fewer pixels than the screen shows
// them with, so that they look blurred (an icon painted at 100 % on a screen at 200 %).
// One description each.
QStringList BlurredRowIcons(const QWidget& window);

// The pictures of the window's labels, of any size, drawn from fewer pixels than the
// screen shows them with: a picture made for 100 % on a screen at 200 %. One description
// each.
QStringList BlurredPictures(const QWidget& window);

// The scrolling pages (scroll areas) of the window that scroll sideways at its size:
// their controls stand beyond the right edge, where a reader does not look for them.
QStringList SidewaysScrolledPages(const QWidget& window);

// The controls that take the keyboard focus by Tab but that TabOrder does not reach.
QStringList UnreachableControls(QWidget& window);

// Fires the running timer named name among the children of owner as if its time had
// come; false when owner has no such running timer.
bool FireTimer(QObject& owner, const QString& name = QStringLiteral("Timer"));
