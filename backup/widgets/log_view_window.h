#pragma once
// A plain viewer of a task log: the text read whole, decoded by its byte-order mark
// (UTF-8 without one; bytes that are no UTF-8 are read as Windows-1252, so every byte
// shows) with its zero characters removed, and buttons that jump to the previous or
// next run (a line starting with the product name and " -") and error line ("  *** ").
// UI thread only.
#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPrinter;

// The text of a log file's bytes as the viewer shows it.
QString DecodeLogText(const QByteArray& bytes);

class TLogViewWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit TLogViewWindow(QWidget* parent = nullptr);
  // Loads fileName; false when it cannot be read (the window then stays empty).
  bool Load(const QString& fileName);
  // Moves to the next (forward) or previous line from the cursor's line that holds
  // pattern (with lineStart: that starts with it); false when there is none.
  bool Jump(const QString& pattern, bool forward, bool lineStart);
  QPlainTextEdit& Text() { return *m_text; }
  // Prints the whole text on printer in a fixed font of fontSize points (0: 9); the
  // "Print" button asks for the printer first.
  void Print(QPrinter& printer, int fontSize = 0);

 protected:
  // Esc closes the viewer.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QPlainTextEdit* m_text;
};

// Shows fileName in a viewer window of its own (modeless, freed when closed). False,
// with no window, when the file does not exist.
bool ShowLogViewWindow(const QString& fileName);
