#pragma once
// The dialog that chooses an age or a fixed date, such as "Delete Log files older
// than": a number of days, weeks, months or years, or a date. Main thread.
#include <QPoint>
#include <QString>

#include "foundation/settings_types.h"
#include "ui/widgets/kv_dialog.h"

class QComboBox;
class QDateEdit;
class QSpinBox;

class TSelectDateDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TSelectDateDialog(const QString& title, QWidget* parent = nullptr);
  void SetSelection(const TDateSelection& sel);
  // The choice: Mode 1..4 with Count, or Mode 0 with Date.
  TDateSelection Selection() const;

 private:
  void Update();

  QComboBox* m_mode;
  QSpinBox* m_count;
  QDateEdit* m_date;
  TDateSelection m_sel;
};

// Shows the dialog at pos over sel; true (sel changed) when confirmed.
bool ShowSelectDateDialog(const QPoint& pos, const QString& title, TDateSelection& sel);
