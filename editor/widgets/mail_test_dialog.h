#pragma once
// "Mail delivery status": the outcome of a test mail with its icon and the SMTP session
// log, which "Show" opens in the log viewer and "Delete" removes after asking. Main
// thread.
#include "ui/widgets/kv_dialog.h"
#include "ui/widgets/message_box.h"

class QLabel;

class TMailTestDialog final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TMailTestDialog(QWidget* parent = nullptr);
  void Prepare(const QString& text, const QString& logFile, TMsgDlgType type);

 private:
  void DeleteLog();
  QLabel* m_icon;
  QLabel* m_text;
  QString m_logFile;
};

// Shows the outcome; always true.
bool ShowMailTestDialog(const QString& text, const QString& logFile, TMsgDlgType type);
