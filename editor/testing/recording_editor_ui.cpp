/*
 * Plays the user in the editor's tests from a queue of scripted steps. Each dialog method
 * describes its call as one text, usually its arguments joined by "|", and hands it to Next, which
 * records it, takes the front step and compares the two. The method then turns the step's Ok,
 * Reply and Number into its own result. A missing or wrong step gives nullopt, which the methods
 * treat like a cancelled dialog, so the code under test can run on after the failure has been
 * reported.
 */
#include "editor/testing/recording_editor_ui.h"

#include <gtest/gtest.h>

// Each step still queued is reported separately, so a test that stops early lists everything it
// did not reach.
TRecordingEditorUi::~TRecordingEditorUi() {
  for (const TUiStep& step : m_script)
    ADD_FAILURE() << "scripted call not made: " << step.Call.toStdString() << ": "
                  << step.Text.toStdString();
}

std::optional<TUiStep> TRecordingEditorUi::Next(const QString& call, const QString& text,
                                                const TUiAnchor& at) {
  // Written before any check, so the transcript also holds calls that fail.
  Transcript << call + QStringLiteral(": ") + text + QStringLiteral(" @") + at.Control;
  if (m_script.empty()) {
    ADD_FAILURE() << "unscripted call " << call.toStdString() << ": " << text.toStdString();
    return std::nullopt;
  }
  // The step is copied and removed before During runs, because During may itself cause calls that
  // take the next steps from the queue.
  const TUiStep step = m_script.front();
  m_script.pop_front();
  // The kind of call must match in every case. An empty text or control name matches anything, and
  // with an empty control name the corner is not compared either.
  const bool same = step.Call == call && (step.Text.isEmpty() || step.Text == text) &&
                    (step.At.Control.isEmpty() || step.At == at);
  if (!same) {
    ADD_FAILURE() << "expected " << step.Call.toStdString() << ": " << step.Text.toStdString()
                  << " @" << step.At.Control.toStdString() << "/" << int(step.At.Corner)
                  << "\n     got " << call.toStdString() << ": " << text.toStdString() << " @"
                  << at.Control.toStdString() << "/" << int(at.Corner);
    // The wrong step has already been used up, so the next call is compared with the step after
    // it.
    return std::nullopt;
  }
  if (step.During) step.During();
  return step;
}

bool TRecordingEditorUi::Ask(const QString& text, const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("Ask"), text, at);
  return step && step->Ok;
}

// The message kind is neither compared nor recorded. There is no answer to give, so the step
// returned by Next is dropped.
void TRecordingEditorUi::ShowMessage(TMessageKind, const QString& text, const TUiAnchor& at) {
  Next(QStringLiteral("Message"), text, at);
}

std::optional<QString> TRecordingEditorUi::AskPassword(const QString& title, const QString& text,
                                                       const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("Password"), title + u'|' + text, at);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

// The reply is returned as scripted, without being measured against minLength; that number only
// appears in the text, as in "Title|8".
std::optional<QString> TRecordingEditorUi::AskNewPassword(const QString& title, int minLength,
                                                          const TUiAnchor& at) {
  const auto step =
      Next(QStringLiteral("NewPassword"), title + u'|' + QString::number(minLength), at);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

// Only the command of pre is matched and replaced. The second program and the encoding stay as the
// caller passed them.
bool TRecordingEditorUi::EditExternalPrograms(TExternalProg& pre, TExternalProg&, int&) {
  const auto step = Next(QStringLiteral("ExternalPrograms"), pre.Command, {});
  if (!step || !step->Ok) return false;
  pre.Command = step->Reply;
  return true;
}

// The mail data stays untouched; only the mode changes, taken from the step's number.
bool TRecordingEditorUi::EditMail(TMailData&, TMailMode& mode, const QString& taskCaption) {
  const auto step = Next(QStringLiteral("Mail"), taskCaption, {});
  if (!step || !step->Ok) return false;
  mode = static_cast<TMailMode>(step->Number);
  return true;
}

// The text shows the settings as they were on opening, for example "mode 1 hour 0 size 1".
// AllowSize is matched there but not changed by the answer.
bool TRecordingEditorUi::EditCompare(TCompareSettings& settings, const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("Compare"),
                         QStringLiteral("mode %1 hour %2 size %3")
                             .arg(settings.CompareMode)
                             .arg(settings.IgnoreHour)
                             .arg(settings.AllowSize ? 1 : 0),
                         at);
  if (!step || !step->Ok) return false;
  settings.CompareMode = step->Number;
  settings.IgnoreHour = step->Number2;
  return true;
}

// The settings are not changed even on OK. The flag is written as 0 or 1, as in "option 2 drives
// 1".
bool TRecordingEditorUi::EditSecNaming(TSecSettings&, int option, bool separateDrives) {
  const auto step = Next(QStringLiteral("SecNaming"),
                         QStringLiteral("option %1 drives %2").arg(option).arg(separateDrives), {});
  return step && step->Ok;
}

bool TRecordingEditorUi::EditSyncSecNaming(TSecSettings&, bool ftp, bool separateDrives) {
  const auto step = Next(QStringLiteral("SyncSecNaming"),
                         QStringLiteral("ftp %1 drives %2").arg(ftp).arg(separateDrives), {});
  return step && step->Ok;
}

// The reply carries the user name only; the password is a fixed text. Both arguments stay
// unchanged on cancel.
bool TRecordingEditorUi::EditAccount(QString& user, QString& password, const QString& hint) {
  const auto step = Next(QStringLiteral("Account"), hint, {});
  if (!step || !step->Ok) return false;
  user = step->Reply;
  password = QStringLiteral("account-secret");
  return true;
}

std::optional<QString> TRecordingEditorUi::ChoosePlaceholder(const QString& page,
                                                             const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("Placeholder"), page, at);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

// The prompt and the defaults are not checked. The reply "a,b" replaces the list with two entries,
// while an empty reply leaves one empty entry, not an empty list.
bool TRecordingEditorUi::EditList(QStringList& list, const QString& title, const QString&,
                                  const QStringList&, bool upperCase, const TUiAnchor& at) {
  const auto step =
      Next(QStringLiteral("List"), upperCase ? title + QStringLiteral("|upper") : title, at);
  if (!step || !step->Ok) return false;
  list = step->Reply.split(u',');
  return true;
}

bool TRecordingEditorUi::ConfirmSourceDeletion(const QString& title, int& deleteDirs) {
  const auto step = Next(QStringLiteral("SourceDeletion"), title, {});
  if (!step || !step->Ok) return false;
  deleteDirs = step->Number;
  return true;
}

// The answer comes from Number alone; Ok is not looked at here. Without a matching step the answer
// is Cancel.
TYesNoCancel TRecordingEditorUi::AskYesNoCancel(const QString& text, const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("YesNoCancel"), text, at);
  return step ? static_cast<TYesNoCancel>(step->Number) : TYesNoCancel::Cancel;
}

bool TRecordingEditorUi::AskOkCancel(const QString& text, const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("OkCancel"), text, at);
  return step && step->Ok;
}

// Returns the scripted number, or -1 when the step is refused or does not match.
int TRecordingEditorUi::Choose(const QString& title, const QString& text,
                               const QStringList& buttons, const TUiAnchor& at) {
  const auto step =
      Next(QStringLiteral("Choose"), title + u'|' + text + u'|' + buttons.join(u','), at);
  return step && step->Ok ? step->Number : -1;
}

// The filter is kept in Filters and is not part of the matched text. The anchor passed on is
// empty, so a step that names a control does not match a file dialog.
std::optional<TUiStep> TRecordingEditorUi::NextDialog(const QString& call,
                                                      const TFileDialog& dialog) {
  Filters << dialog.Filter;
  return Next(call, dialog.Title + u'|' + dialog.Folder + u'|' + dialog.FileName, {});
}

std::optional<QString> TRecordingEditorUi::OpenFile(const TFileDialog& dialog) {
  const auto step = NextDialog(QStringLiteral("OpenFile"), dialog);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

std::optional<QString> TRecordingEditorUi::SaveFile(const TFileDialog& dialog) {
  const auto step = NextDialog(QStringLiteral("SaveFile"), dialog);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

// Splits the reply at line ends, so "/a\n/b" gives two paths. An empty reply gives one empty path;
// a cancelled dialog needs Ok false.
std::optional<QStringList> TRecordingEditorUi::OpenFiles(const TFileDialog& dialog) {
  const auto step = NextDialog(QStringLiteral("OpenFiles"), dialog);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply.split(u'\n');
}

std::optional<QString> TRecordingEditorUi::ChooseFolder(const TFileDialog& dialog) {
  const auto step = NextDialog(QStringLiteral("Folder"), dialog);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

std::optional<QStringList> TRecordingEditorUi::ChooseFolders(const TFileDialog& dialog) {
  const auto step = NextDialog(QStringLiteral("Folders"), dialog);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply.split(u'\n');
}

std::optional<QString> TRecordingEditorUi::EditSourceFolder(const QString& title,
                                                            const QString& dir) {
  const auto step = Next(QStringLiteral("SourceFolder"), title + u'|' + dir, {});
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

// The reply "0,2" ticks the first and third items. An empty reply gives an empty list, which is OK
// with nothing ticked and differs from the nullopt of a cancel. The indexes are not checked
// against the number of items.
std::optional<QList<int>> TRecordingEditorUi::SelectListItems(const QString& title,
                                                              const QString& prompt,
                                                              const QStringList& items,
                                                              bool checked, const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("SelectList"),
                         title + u'|' + prompt + u'|' + items.join(u';') +
                             (checked ? QStringLiteral("|checked") : QString()),
                         at);
  if (!step || !step->Ok) return std::nullopt;
  QList<int> ticked;
  for (const QString& index : step->Reply.split(u',', Qt::SkipEmptyParts)) ticked << index.toInt();
  return ticked;
}

std::optional<QString> TRecordingEditorUi::EditText(const QString& title,
                                                    const QString& description, const QString& text,
                                                    const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("EditText"), title + u'|' + description + u'|' + text, at);
  if (!step || !step->Ok) return std::nullopt;
  return step->Reply;
}

// As with AskYesNoCancel, Number decides and Ok is ignored.
TRemoveAnswer TRecordingEditorUi::ConfirmRemoveDir(const QString& source,
                                                   const QString& backupFolder,
                                                   const TUiAnchor& at) {
  const auto step = Next(QStringLiteral("RemoveDir"), source + u'|' + backupFolder, at);
  return step ? static_cast<TRemoveAnswer>(step->Number) : TRemoveAnswer::Cancel;
}

// The host present before the edit is the matched text. The reply "srv|me" sets host and user
// name; "srv" alone empties the user name, since a missing part reads as an empty string.
bool TRecordingEditorUi::EditFtp(TFtpParams& params) {
  const auto step = Next(QStringLiteral("Ftp"), params.Host, {});
  if (!step || !step->Ok) return false;
  const QStringList parts = step->Reply.split(u'|');
  params.Host = parts.value(0);
  params.Username = parts.value(1);
  return true;
}
