#pragma once
// The text window: a read-only text in a fixed-pitch font, shown modally with "OK", or
// for a number of seconds without buttons and then closed. Main thread only.
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QPlainTextEdit;
class QWidget;

class TfrmShow final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TfrmShow(QWidget* parent = nullptr);

  // Fills the window and sets it up for delay (0: with "OK"), without showing it.
  void prepare(const QString& title, const QString& text, int delay);
  // An empty text shows nothing. delay 0: modal until "OK", Enter or Esc; otherwise
  // shown for delay seconds with the event loop running (ui/wait_seconds.h), then
  // closed.
  void Execute(const QString& title, const QString& text, int delay);

 private:
  QPlainTextEdit* m_text;
  QWidget* m_buttons;
  QWidget* m_ok;
};

void ShowTextWindow(const QString& title, const QString& text, int delay);
