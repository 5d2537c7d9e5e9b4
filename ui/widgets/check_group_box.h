#pragma once
// A group box whose caption is a check box that enables or disables everything inside
// it, such as "Run a program before the backup". CheckClick comes from a click on the check
// box only, not from SetChecked. Main thread.
#include <QGroupBox>

class TCheckGroupBox final : public QGroupBox {
  Q_OBJECT

 public:
  explicit TCheckGroupBox(const QString& caption = QString(), QWidget* parent = nullptr);

 Q_SIGNALS:
  void CheckClick();
};
