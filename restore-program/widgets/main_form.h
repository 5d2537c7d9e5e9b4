#pragma once
// kvrestore's main window. The directory page browses a backup folder (an archive
// shown as a folder) and restores picked files, whole folders or a schedule's newest
// files; the zip page lists one archive or an archive per folder and restores what is
// checked. Both share the destination and overwrite options, the status area (file,
// count, pause, progress) and the buttons Restore/Stop, the log, the program's
// information and help, the file associations and Quit. Every decision is the
// controller's or a pure rule of restore-program/; the window connects and shows.
// The settings are written back when the window closes. Main thread.
#include <QWidget>
#include <memory>

#include "restore-program/restore_controller.h"
#include "restore-program/restore_start.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TDirectoryPage;
class TRestoreOptionsPanel;
class TSchedPanel;
class TWholeDirPanel;
class TWindowRestoreView;
class TZipPage;

class TMainForm final : public QWidget {
  Q_OBJECT

 public:
  // start: the folders, settings and command line of this start. disk: where backups
  // are read and restored to; it must outlive the window.
  explicit TMainForm(const TRestoreStart& start, IFileSystem& disk = RealFileSystem(),
                     QWidget* parent = nullptr);
  ~TMainForm() override;

  // What the window does when it is first shown: the source kind, the folder, the
  // files of the command line selected, the zip page with its archive.
  void FormShow();
  // The settings written back (as at close), without closing.
  void WriteSettings();

  bool ZipPageShown() const;
  void ShowZipPage(bool zip);
  // The Restore button: a run, or Stop while one goes.
  void btRestoreClick();
  void Preview();
  void TogglePause();

  TRestoreController& ControllerForTests() { return *m_controller; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildDirPage(QWidget* page);
  QWidget* BuildStatusArea();
  QWidget* BuildButtons();
  void ConnectKeys();
  void LoadControls();
  void StoreControls();
  void ChooseSourceKind(int kind);
  void FolderChanged(const QString& folder);
  void ShowLook();
  // Shows the source kind's page beside the folder tree, the tree taking what it leaves.
  void ShowKindPage(int page);
  void UpdateCaption();
  void SetRestoring(bool on);
  void ViewLog();
  void ShowAbout();
  void ShowProgramHelp();
  void AskFileAssociation();
  void SelectTarget();
  void EditTimeSettings();
  void OpenSelected();
  void ReloadPage();
  void SelectAllFiles(bool select);
  void ShowFocusHint();
  void PlaceFromSettings();

  TRestoreStart m_start;
  IFileSystem& m_disk;
  std::unique_ptr<TWindowRestoreView> m_view;
  std::unique_ptr<TRestoreController> m_controller;
  QStackedWidget* m_pages;
  TDirectoryPage* m_dirPage;
  QRadioButton* m_kindRadios[3];
  QSplitter* m_kindSplit;
  QStackedWidget* m_kindPages;
  QWidget* m_fileButtons;
  TWholeDirPanel* m_wholeDir;
  TSchedPanel* m_sched;
  QWidget* m_unpackPanel;
  QCheckBox* m_unpackGz;
  QCheckBox* m_unpackZip;
  TZipPage* m_zipPage;
  TRestoreOptionsPanel* m_options;
  QLabel* m_fileLabel;
  QLabel* m_countLabel;
  QToolButton* m_pause;
  QProgressBar* m_progress;
  QPushButton* m_restore;
  QPushButton* m_toZip;
  QPushButton* m_toDir;
  QPushButton* m_openFile;
  bool m_shown = false;
  bool m_paused = false;
  bool m_restoring = false;
  int m_kind = kSourceWholeDir;
  int m_kindPage = -1;  // the page of m_kindPages shown
};
