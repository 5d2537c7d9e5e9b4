#pragma once
// The start-immediately dialog: before the notification-area menu starts one automatic
// task or all of them, it asks whether the computer goes on, goes to standby or
// hibernates after the backup. Main thread.
#include <QPoint>
#include <QString>

#include "ui/widgets/kv_dialog.h"

class TStartImmDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TStartImmDialog(QWidget* parent = nullptr);

  // Captions the dialog for taskName and places it by pos (StartImmPosition) in the
  // work area of the screen at pos.
  void Prepare(const QPoint& pos, const QString& taskName);
  // Prepare and run: mrOk backup, mrYes backup then standby, mrNo backup then
  // hibernate, mrCancel (also Escape) nothing.
  int Execute(const QPoint& pos, const QString& taskName);
};

// Creates the dialog, runs Execute and frees it.
int ShowStartImmDialog(const QPoint& pos, const QString& taskName);
