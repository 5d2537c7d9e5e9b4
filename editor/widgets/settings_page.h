#pragma once
// The editor's "Task settings" page: the backup method (separate files in four layouts
// or zip archives in four groupings, with the zip name and volume size), compression
// with the types not compressed, encryption with its key length and fixed password,
// the backup mode with the archive-bit boxes and the comparison settings, the copy
// options and the file processing (verification, source deletion, shadow copy). Every
// control calls the session's handler and reports Changed, after which the window shows
// the session again through Show. UI thread only.
#include <QWidget>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TEditorSession;

class TSettingsPage final : public QWidget {
  Q_OBJECT
 public:
  explicit TSettingsPage(QWidget* parent = nullptr);

  // The session the controls edit; nullptr detaches the page.
  void SetSession(TEditorSession* session) { m_session = session; }
  // Shows the session's draft as the rules derive it.
  void Show();
  // The drive identifier's panel caption, and the hint of the two layouts that keep
  // drives apart ("\r\n" between its lines).
  void ShowDriveId(const QString& caption, const QString& hint);

 Q_SIGNALS:
  void Changed();
  // The user clicked the drive identifier's panel or pressed Enter on it.
  void DriveIdClicked();

 private:
  QWidget* BuildMethod();
  QWidget* BuildProcessing();
  QWidget* BuildMode();
  QWidget* BuildMisc();
  QWidget* BuildFileProcessing();
  // Connects the user's clicks of the control below root to a handler that edits the
  // session.
  void OnClick(QWidget& root, const char* name, const std::function<void(bool)>& handler);
  void ZipSizeEntered(const QString& text);

  TEditorSession* m_session = nullptr;
  QStackedWidget* m_method = nullptr;
  QLineEdit* m_zipName = nullptr;
  QComboBox* m_zipSize = nullptr;
  QLineEdit* m_noComp = nullptr;
  QComboBox* m_mode = nullptr;
  QPushButton* m_driveId = nullptr;
};
