#pragma once
// The base of the kit's dialogs, carrying what every dialog of the suite does alike:
//  - placement at a screen point (kept inside the work area of the nearest monitor) or,
//    at DefaultPos, centred over the main window;
//  - F11 shows the hint of the focused control (its tool tip, else its placeholder
//    text) in the hint pop-up (ui/widgets/msg_dialog.h);
//  - under a screen reader, read-only texts take part in tabbing;
//  - controls are found by their documented names (objectName).
// Dialogs are shown by Show... routines that create, run and free them. Main thread.
#include <QDialog>
#include <QPoint>

#include "ui/window_placement.h"

// The window that dialogs without a position centre over; nullptr: the primary
// screen. Not owned; set by the program's main window, cleared when it goes.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

// Sets whether every label and read-only edit below parent takes part in tabbing.
void SetReadOnlyTabStops(QWidget& parent, bool value);

class QPushButton;

// A push button of a dialog under its documented name: the default button (Enter), or
// one that Enter never presses.
QPushButton* DialogButton(QWidget* parent, const QString& text, const char* name, bool isDefault);
// A dialog button that ends dialog with result when pressed.
QPushButton* ResultButton(QDialog* dialog, const QString& text, const char* name, bool isDefault,
                          int result);

class TKvDialog : public QDialog {
  Q_OBJECT
 public:
  explicit TKvDialog(QWidget* parent = nullptr);

  // Moves the dialog, at its current size, to pos (its bottom edge at pos.y() when
  // above) or over the main window at DefaultPos, inside the work area.
  void placeAt(const QPoint& pos, bool above = false);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // The text F11 shows for the focused control; empty: nothing is shown.
  virtual QString focusedHint() const;
  // Call at the end of a constructor: the tab stops of read-only texts follow the
  // screen reader.
  void finishSetup();
};
