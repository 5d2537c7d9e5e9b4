#pragma once
// The destination panel of the task editor: "Local or network" with the destination
// folder (its history combo, placeholder, account, volume-name and folder buttons) or
// "FTP server" with the server's address and its connection button; "Start backup",
// the time of the last backup and the total of files to back up. The panel only shows
// and reports; the form carries out what the user asks. UI thread only.
#include <QWidget>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class THistoryCombo;
struct TDestinationDisplay;

class TDestPanel final : public QWidget {
  Q_OBJECT
 public:
  explicit TDestPanel(QWidget* parent = nullptr);

  // Shows the destination as the rules derived it, with the folder text.
  void Show(const TDestinationDisplay& display, const QString& folder);
  // The destination history under the combo; the text in the field stays.
  void SetHistory(const QStringList& history);
  QString FolderText() const;
  void SetLastBackup(const QString& text);
  void SetSummary(const QString& text);
  // The task's log mode ("Log: ..."), a button that opens the log settings.
  void SetTaskLog(const QString& text);
  // The caret in the folder text (where a placeholder goes).
  int Caret() const;

  THistoryCombo* Combo() const { return m_combo; }

 Q_SIGNALS:
  void WinChosen();
  void FtpChosen();
  void FolderEdited(const QString& text);
  void FolderChosenFromList();  // the drop-down of the history closed on an item
  void DirClicked();
  void VolumeClicked();
  void AccountClicked();
  void PlaceholderClicked();
  void FtpSettingsClicked();
  void StartClicked();
  void TaskLogClicked();
  void FolderEntered();
  void FolderLeft(int caret);
  void FolderKeyUp(int caret);
  void EditListClicked();
  void ClearListClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildComboMenu();
  QRadioButton* m_win;
  QRadioButton* m_ftp;
  QStackedWidget* m_pages;
  THistoryCombo* m_combo;
  QLineEdit* m_ftpText;
  QPushButton* m_start;
  QLabel* m_lastBackup;
  QLabel* m_lastBackupCaption;
  QLabel* m_sum;
  QPushButton* m_taskLog;
  QMenu* m_comboMenu;
};
