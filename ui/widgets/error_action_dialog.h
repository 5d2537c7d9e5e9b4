#pragma once
// The choice of the failures after which the action that follows the runs (standby,
// shutdown, ...) is not carried out: one box per bit of the mask that the option
// "erractions" carries. Main thread.
#include <QPoint>
#include <QString>

#include "ui/widgets/kv_dialog.h"

class QCheckBox;
class QGroupBox;

inline constexpr int kErrorActionCount = 5;

class TErrorActionDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TErrorActionDialog(QWidget* parent = nullptr);
  // Shows the mask for the action named subAction without running the dialog.
  void prepare(const QPoint& pos, const QString& subAction, int mask);
  // The mask of the ticked boxes (higher bits cleared).
  int Mask() const;
  // True on OK, with mask set to the ticked boxes; Cancel leaves it.
  bool Execute(const QPoint& pos, const QString& subAction, int& mask);

 private:
  QGroupBox* m_group;
  QCheckBox* m_boxes[kErrorActionCount] = {};
};

bool ShowErrorActionDialog(const QPoint& pos, const QString& subAction, int& mask);
