#pragma once
// The character table: the 256 characters of a font with the codes 0 to 255 (Latin-1)
// in a 16 x 16 grid with hexadecimal headings; a double click, or "Select", chooses the
// selected one, and typing a hexadecimal value selects its cell. Main thread only.
#include <QPoint>
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QLineEdit;
class QTableWidget;

class TCharTableDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TCharTableDialog(QWidget* parent = nullptr);

  // Shows the characters of fontName (the dialog's font when empty) without showing.
  void prepare(const QPoint& pos, const QString& fontName);
  // The code of the chosen character; 0 when cancelled (so code 0 is never a choice).
  int Execute(const QPoint& pos, const QString& fontName);

 private:
  QTableWidget* m_grid;
  QLineEdit* m_value;
};

int ShowCharTable(const QPoint& pos, const QString& fontName);
