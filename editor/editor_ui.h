#pragma once
// How the task editor's logic reaches the user: questions, messages, password prompts
// and the dialogs of other parts of the editor. Each call names the text it shows and
// where it opens (a control and one of its corners), so that the window can place it
// and a test can check it. Two implementations: the window's, and TQuietEditorUi, which
// gives every call its "no answer" at once. UI thread only.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/drive_prompts.h"
#include "foundation/settings_types.h"
#include "task/backup_task.h"
#include "task/external_prog.h"
#include "task/ftp_params.h"
#include "task/mail_data.h"
#include "task/task_services.h"

enum class TAnchorCorner : std::uint8_t { TopLeft, TopRight, BottomLeft, BottomRight };

// Where a question or dialog opens: at a corner of the named control (its objectName).
struct TUiAnchor {
  QString Control;
  TAnchorCorner Corner = TAnchorCorner::BottomRight;
  friend bool operator==(const TUiAnchor&, const TUiAnchor&) = default;
};

enum class TMessageKind : std::uint8_t { mkInformation, mkWarning, mkError };

// The values the comparison dialog edits.
struct TCompareSettings {
  int CompareMode = 0;    // 0 newer, 1 differing times, 2 times or sizes, 3 sizes
  int DeltaTime = 2;      // tolerance in seconds
  int IgnoreHour = 0;     // 1: ignore the one-hour summer/winter time difference
  bool AllowSize = true;  // false: the modes that compare sizes are not offered
};

// A file or folder picker: its title, the filter ("Backup tasks|*.buj|all|*.*"), the
// folder it opens in and the file name it proposes.
struct TFileDialog {
  QString Title;
  QString Filter;
  QString Folder;
  QString FileName;
};

// The answers of the question whether to save changes.
enum class TYesNoCancel : std::uint8_t { Yes = 0, No = 1, Cancel = 2 };

// The answers of the question before a source folder leaves the task.
enum class TRemoveAnswer : std::uint8_t { Cancel = 0, Remove = 1, RemoveAndDelete = 2 };

class IEditorUi {
 public:
  virtual ~IEditorUi() = default;

  // A question with the buttons Yes and No; true for Yes.
  virtual bool Ask(const QString& text, const TUiAnchor& at) = 0;
  virtual void ShowMessage(TMessageKind kind, const QString& text, const TUiAnchor& at) = 0;
  // The password query: the typed text, or nothing when cancelled.
  virtual std::optional<QString> AskPassword(const QString& title, const QString& text,
                                             const TUiAnchor& at) = 0;
  // The new-password dialog (typed twice, at least minLength characters): the new
  // password, or nothing when cancelled.
  virtual std::optional<QString> AskNewPassword(const QString& title, int minLength,
                                                const TUiAnchor& at) = 0;

  // Dialogs of other parts of the editor; each edits its values in place and returns
  // true for OK. On false the values are unchanged.
  virtual bool EditExternalPrograms(TExternalProg& pre, TExternalProg& post, int& cmdEnc) = 0;
  virtual bool EditMail(TMailData& data, TMailMode& mode, const QString& taskCaption) = 0;
  virtual bool EditCompare(TCompareSettings& settings, const TUiAnchor& at) = 0;
  // The security-copy naming dialog: option 0 local, 1 FTP, 2 one zip archive.
  virtual bool EditSecNaming(TSecSettings& settings, int option, bool separateDrives) = 0;
  virtual bool EditSyncSecNaming(TSecSettings& settings, bool ftp, bool separateDrives) = 0;
  // The account dialog: user name and password in place.
  virtual bool EditAccount(QString& user, QString& password, const QString& hint) = 0;
  // The placeholder dialog on its page (as named by the placeholder list): the chosen
  // placeholder, or nothing.
  virtual std::optional<QString> ChoosePlaceholder(const QString& page, const TUiAnchor& at) = 0;
  // The list editor with its title, prompt and the list its "Default" button restores;
  // with upperCase every entry is turned to upper case (file types), else entries stay
  // as typed (patterns, whose regular expressions depend on case).
  virtual bool EditList(QStringList& list, const QString& title, const QString& prompt,
                        const QStringList& defaults, bool upperCase, const TUiAnchor& at) = 0;
  // The confirmation of source deletion; sets which emptied folders go too (bits of
  // DelSourceDelDir).
  virtual bool ConfirmSourceDeletion(const QString& title, int& deleteDirs) = 0;

  // A question with Yes, No and Cancel.
  virtual TYesNoCancel AskYesNoCancel(const QString& text, const TUiAnchor& at) = 0;
  // An error with OK and Cancel; true for OK.
  virtual bool AskOkCancel(const QString& text, const TUiAnchor& at) = 0;
  // A choice among buttons and Cancel: the index of the button, -1 for Cancel.
  virtual int Choose(const QString& title, const QString& text, const QStringList& buttons,
                     const TUiAnchor& at) = 0;
  // The open dialog (the file must exist), the save dialog (asks before overwriting),
  // the open dialog for several files and the folder dialog: the chosen path(s), or
  // nothing when cancelled.
  virtual std::optional<QString> OpenFile(const TFileDialog& dialog) = 0;
  virtual std::optional<QString> SaveFile(const TFileDialog& dialog) = 0;
  virtual std::optional<QStringList> OpenFiles(const TFileDialog& dialog) = 0;
  virtual std::optional<QString> ChooseFolder(const TFileDialog& dialog) = 0;
  // The folder dialog for several folders at once, its OK button "Select": the chosen
  // folders, or nothing when cancelled. Without a dialog of its own, the one folder
  // of ChooseFolder.
  virtual std::optional<QStringList> ChooseFolders(const TFileDialog& dialog) {
    const std::optional<QString> one = ChooseFolder(dialog);
    if (!one) return std::nullopt;
    return QStringList{*one};
  }
  // A source folder edited as text with placeholders and a folder browser, opened at
  // the mouse pointer with title as its hint line: the new text, or nothing when
  // cancelled.
  virtual std::optional<QString> EditSourceFolder(const QString& title, const QString& dir) = 0;
  // The list-selection dialog, every item ticked at first when checked: the indexes of
  // the ticked items, or nothing when cancelled.
  virtual std::optional<QList<int>> SelectListItems(const QString& title, const QString& prompt,
                                                    const QStringList& items, bool checked,
                                                    const TUiAnchor& at) = 0;
  // A line of text to edit: the new text, or nothing when cancelled.
  virtual std::optional<QString> EditText(const QString& title, const QString& description,
                                          const QString& text, const TUiAnchor& at) = 0;
  // The question before a source folder leaves the task, naming the source and the
  // folder of its backup that the user may have deleted with it.
  virtual TRemoveAnswer ConfirmRemoveDir(const QString& source, const QString& backupFolder,
                                         const TUiAnchor& at) = 0;
  // The FTP settings dialog of a backup task on its first page; true for OK.
  virtual bool EditFtp(TFtpParams& params) = 0;

  // Counts the entry's files into its type lists and totals with the task's scan
  // settings, as TSourceScanner::ScanDirEntry does: false, and the entry as it was, when
  // its folder cannot be read or the count is cancelled. This form counts in place on
  // the calling thread; the window counts a copy on a worker while its status window
  // names the folder read and offers Cancel, so that a slow mount never blocks it.
  virtual bool CountEntry(TBackupTask& task, TExtensionList& entry, ITaskServices& services);

  // Tags the subfolders that the entry's folder patterns (DirMask) match, as SetDirFilter
  // adds them: false, and the tags as they were, when the work is given up. title says
  // what is done. This form walks in place on the calling thread; the window walks a
  // copy on a worker while its status window names the folder read and offers Cancel,
  // so that a slow mount never blocks it.
  virtual bool ApplyDirFilter(TExtensionList& entry, const QString& title);
};

// The quiet answers: No, Cancel, nothing chosen; messages go to the log category.
class TQuietEditorUi final : public IEditorUi {
 public:
  bool Ask(const QString& text, const TUiAnchor& at) override;
  void ShowMessage(TMessageKind kind, const QString& text, const TUiAnchor& at) override;
  std::optional<QString> AskPassword(const QString&, const QString&, const TUiAnchor&) override {
    return std::nullopt;
  }
  std::optional<QString> AskNewPassword(const QString&, int, const TUiAnchor&) override {
    return std::nullopt;
  }
  bool EditExternalPrograms(TExternalProg&, TExternalProg&, int&) override { return false; }
  bool EditMail(TMailData&, TMailMode&, const QString&) override { return false; }
  bool EditCompare(TCompareSettings&, const TUiAnchor&) override { return false; }
  bool EditSecNaming(TSecSettings&, int, bool) override { return false; }
  bool EditSyncSecNaming(TSecSettings&, bool, bool) override { return false; }
  bool EditAccount(QString&, QString&, const QString&) override { return false; }
  std::optional<QString> ChoosePlaceholder(const QString&, const TUiAnchor&) override {
    return std::nullopt;
  }
  bool EditList(QStringList&, const QString&, const QString&, const QStringList&, bool,
                const TUiAnchor&) override {
    return false;
  }
  bool ConfirmSourceDeletion(const QString&, int&) override { return false; }
  TYesNoCancel AskYesNoCancel(const QString& text, const TUiAnchor& at) override;
  bool AskOkCancel(const QString& text, const TUiAnchor& at) override;
  int Choose(const QString&, const QString&, const QStringList&, const TUiAnchor&) override {
    return -1;
  }
  std::optional<QString> OpenFile(const TFileDialog&) override { return std::nullopt; }
  std::optional<QString> SaveFile(const TFileDialog&) override { return std::nullopt; }
  std::optional<QStringList> OpenFiles(const TFileDialog&) override { return std::nullopt; }
  std::optional<QString> ChooseFolder(const TFileDialog&) override { return std::nullopt; }
  std::optional<QString> EditSourceFolder(const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QList<int>> SelectListItems(const QString&, const QString&, const QStringList&,
                                            bool, const TUiAnchor&) override {
    return std::nullopt;
  }
  std::optional<QString> EditText(const QString&, const QString&, const QString&,
                                  const TUiAnchor&) override {
    return std::nullopt;
  }
  TRemoveAnswer ConfirmRemoveDir(const QString&, const QString&, const TUiAnchor&) override {
    return TRemoveAnswer::Cancel;
  }
  bool EditFtp(TFtpParams&) override { return false; }
};

// The medium, error and password prompts of the volume routines, asked through the
// editor's user interface (Retry is Yes).
class TEditorDrivePrompts final : public IDrivePrompts {
 public:
  explicit TEditorDrivePrompts(IEditorUi& ui) : m_ui(ui) {}
  bool ConfirmRetry(const QString& text) override { return m_ui.Ask(text, {}); }
  void ShowError(const QString& text) override {
    m_ui.ShowMessage(TMessageKind::mkError, text, {});
  }
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override {
    const auto typed = m_ui.AskPassword(title, prompt, {});
    if (typed) password = *typed;
    return typed.has_value();
  }

 private:
  IEditorUi& m_ui;
};
