#pragma once
// The editor's user interface for tests: every call must have been scripted, in order,
// with the text and anchor it is expected to show; the script gives the answer. An
// unscripted call, a call of another kind, another text or another anchor fails the
// test; so does a script left unused when the form is destroyed. Each call is written
// to Transcript ("Ask: <text> @<control>"); answers (passwords) never are.
#include <QStringList>
#include <deque>
#include <functional>

#include "editor/editor_ui.h"

struct TUiStep {
  TUiStep(QString call, QString text = {}, TUiAnchor at = {}, bool ok = true, QString reply = {},
          int number = 0, int number2 = 0)
      : Call(std::move(call)),
        Text(std::move(text)),
        At(std::move(at)),
        Ok(ok),
        Reply(std::move(reply)),
        Number(number),
        Number2(number2) {}

  QString Call;     // Ask, Message, Password, NewPassword, ExternalPrograms, Mail, Compare,
                    // SecNaming, SyncSecNaming, Account, Placeholder, List, SourceDeletion,
                    // YesNoCancel, OkCancel, Choose, OpenFile, SaveFile, OpenFiles, Folder,
                    // SelectList, EditText, RemoveDir, Ftp, SourceFolder
                    // (text "title|dir"). A file dialog's text is
                    // "title|folder|file name"; a list's reply is the ticked indexes
                    // ("0,2"), a folder list's the paths joined by "\n".
  QString Text;     // the expected text; not checked when empty
  TUiAnchor At;     // the expected anchor; not checked when its control is empty
  bool Ok = true;   // Yes or OK
  QString Reply;    // the password, placeholder or command given
  int Number = 0;   // the mail mode, the folder bits of source deletion, the compare mode,
                    // the answer of YesNoCancel, Choose and RemoveDir
  int Number2 = 0;  // the summer-time choice of the comparison dialog
  // Run while the call's dialog would be open, before its answer is taken: what the
  // user does meanwhile, such as a key that reaches the window below as it closes.
  std::function<void()> During;
};

class TRecordingEditorUi final : public IEditorUi {
 public:
  TRecordingEditorUi() = default;
  TRecordingEditorUi(std::initializer_list<TUiStep> script) : m_script(script) {}
  ~TRecordingEditorUi() override;
  TRecordingEditorUi(const TRecordingEditorUi&) = delete;
  TRecordingEditorUi& operator=(const TRecordingEditorUi&) = delete;

  void Expect(const TUiStep& step) { m_script.push_back(step); }
  bool Exhausted() const { return m_script.empty(); }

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
  // "Folders": the reply holds the chosen folders, one a line.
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

  // The filters the file dialogs were opened with, in order.
  QStringList Filters;

  QStringList Transcript;

 private:
  // The scripted step for the call, checked against it; nullopt (after a test failure)
  // when none is left or the call differs.
  std::optional<TUiStep> Next(const QString& call, const QString& text, const TUiAnchor& at);
  std::optional<TUiStep> NextDialog(const QString& call, const TFileDialog& dialog);

  std::deque<TUiStep> m_script;
};
