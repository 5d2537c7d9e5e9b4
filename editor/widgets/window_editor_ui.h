#pragma once
// The task editor's questions, messages and dialogs on a desktop: the kit's message,
// password, choice, text and folder dialogs, the file dialogs, the list of items to
// tick and the connection dialog of an FTP destination. Each opens at the corner of
// the control its anchor names, looked up below the editor window. A dialog that the
// editor does not have yet says what it would open and changes nothing; the option
// dialogs of the settings pages are reached through their port (option_dialogs_port.h).
// UI thread only.
#include <QPointer>

#include "editor/editor_ui.h"
#include "editor/subdir_listing.h"

class QWidget;

class TWindowEditorUi final : public IEditorUi {
 public:
  // root is the window whose controls the anchors name; it may change (SetRoot).
  explicit TWindowEditorUi(QWidget* root = nullptr) : m_root(root) {}
  void SetRoot(QWidget* root) { m_root = root; }
  // The screen point of an anchor: the named control's corner, else the centre of the
  // root window, else the dialogs' default place.
  QPoint PointOf(const TUiAnchor& at) const;

  bool Ask(const QString& text, const TUiAnchor& at) override;
  void ShowMessage(TMessageKind kind, const QString& text, const TUiAnchor& at) override;
  std::optional<QString> AskPassword(const QString& title, const QString& text,
                                     const TUiAnchor& at) override;
  std::optional<QString> AskNewPassword(const QString& title, int minLength,
                                        const TUiAnchor& at) override;
  bool EditExternalPrograms(TExternalProg& pre, TExternalProg& post, int& cmdEnc) override;
  bool EditMail(TMailData& data, TMailMode& mode, const QString& taskCaption) override;
  bool EditCompare(TCompareSettings& settings, const TUiAnchor& at) override;
  bool EditSecNaming(TSecSettings& settings, int option, bool separateDrives) override;
  bool EditSyncSecNaming(TSecSettings& settings, bool ftp, bool separateDrives) override;
  bool EditAccount(QString& user, QString& password, const QString& hint) override;
  std::optional<QString> ChoosePlaceholder(const QString& page, const TUiAnchor& at) override;
  bool EditList(QStringList& list, const QString& title, const QString& prompt,
                const QStringList& defaults, bool upperCase, const TUiAnchor& at) override;
  bool ConfirmSourceDeletion(const QString& title, int& deleteDirs) override;
  TYesNoCancel AskYesNoCancel(const QString& text, const TUiAnchor& at) override;
  bool AskOkCancel(const QString& text, const TUiAnchor& at) override;
  int Choose(const QString& title, const QString& text, const QStringList& buttons,
             const TUiAnchor& at) override;
  std::optional<QString> OpenFile(const TFileDialog& dialog) override;
  std::optional<QString> SaveFile(const TFileDialog& dialog) override;
  std::optional<QStringList> OpenFiles(const TFileDialog& dialog) override;
  std::optional<QString> ChooseFolder(const TFileDialog& dialog) override;
  std::optional<QStringList> ChooseFolders(const TFileDialog& dialog) override;
  std::optional<QString> EditSourceFolder(const QString& title, const QString& dir) override;
  std::optional<QList<int>> SelectListItems(const QString& title, const QString& prompt,
                                            const QStringList& items, bool checked,
                                            const TUiAnchor& at) override;
  std::optional<QString> EditText(const QString& title, const QString& description,
                                  const QString& text, const TUiAnchor& at) override;
  TRemoveAnswer ConfirmRemoveDir(const QString& source, const QString& backupFolder,
                                 const TUiAnchor& at) override;
  bool EditFtp(TFtpParams& params) override;
  // Counts a copy of the entry on a worker (TEntryScanJob) while the status window
  // names the folder read and offers Cancel.
  bool CountEntry(TBackupTask& task, TExtensionList& entry, ITaskServices& services) override;
  // Walks a copy of the entry on a worker (TDirFilterJob) while the status window names
  // the folder read and offers Cancel.
  bool ApplyDirFilter(TExtensionList& entry, const QString& title) override;
  // What the pattern walks read a level of folders with (the file system's when unset).
  void SetLevelListerForTests(TLevelLister levels) { m_levels = std::move(levels); }

 private:
  QPointer<QWidget> m_root;
  TLevelLister m_levels;
};

// The filter of a file dialog in the editor's form ("Backup tasks|*.buj|all|*.*") as
// the file dialog takes it ("Backup tasks (*.buj);;all (*.*)").
QString QtFileFilter(const QString& filter);
