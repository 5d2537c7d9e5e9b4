#pragma once
// The dialog that chooses a limit date, such as "Delete Log files older than": a fixed
// date, or a number of days, weeks, months or years back from now, with the date that
// this gives shown as the choice changes. Main thread.
#include <QPoint>
#include <QString>
#include <functional>

#include "foundation/date_time.h"
#include "foundation/settings_types.h"
#include "ui/widgets/kv_dialog.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

class TSelectDateDialog final : public TKvDialog {
  Q_OBJECT
 public:
  using TClock = std::function<TDateTime()>;
  // now gives the moment a relative choice counts back from.
  explicit TSelectDateDialog(const QString& title, QWidget* parent = nullptr, TClock now = nullptr);
  void SetSelection(const TDateSelection& sel);
  // The choice: Mode 0 for the fixed date, else the unit (1 days .. 4 years); Count
  // from the count field and Date (the day alone) from the picker either way.
  TDateSelection Selection() const;

 private:
  void ShowPage();
  void UpdateLimit();

  TClock m_now;
  QRadioButton* m_fixed;
  QRadioButton* m_relative;
  QStackedWidget* m_pages;
  QDateEdit* m_date;
  QSpinBox* m_count;
  QComboBox* m_unit;
  QLabel* m_limit;
  TDateSelection m_sel;
};

// Shows the dialog at pos over sel; true (sel changed) when confirmed.
bool ShowSelectDateDialog(const QPoint& pos, const QString& title, TDateSelection& sel);
