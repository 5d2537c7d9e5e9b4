#pragma once
// The groups above the option list on "Other options": synchronisation of the backup
// folder (mode, before or after the backup, the Trash), security copies of old file
// versions, the report mail and the external programs before and after the backup.
// Every control calls the session's handler and reports Changed; Show shows the
// session's draft as the rules derive it. UI thread only.
#include <QWidget>

class QComboBox;
class TEditorSession;

class TRunOptionsGroups final : public QWidget {
  Q_OBJECT
 public:
  explicit TRunOptionsGroups(QWidget* parent = nullptr);

  void SetSession(TEditorSession* session) { m_session = session; }
  void Show();

 Q_SIGNALS:
  void Changed();

 private:
  QWidget* BuildSync();
  QWidget* BuildSecurityCopies();
  QWidget* BuildMail();
  QWidget* BuildPrograms();
  void OnClick(const char* name, void (*handler)(TEditorSession&, bool));

  TEditorSession* m_session = nullptr;
  QComboBox* m_sync = nullptr;
};
