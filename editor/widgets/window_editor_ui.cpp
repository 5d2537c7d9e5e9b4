/*
 * Answers the editor's questions with real dialogs placed near the control that asked. Methods
 * with an anchor turn it into a screen point through PointOf and hand that to a dialog function.
 * Results come back as a bool with the caller's objects edited in place, or as an optional that is
 * empty when the user cancelled. CountEntry and ApplyDirFilter differ: they run a worker job and
 * hold the caller in a TScanWait until the job's callback finishes it or the wait ends otherwise.
 */
#include "editor/widgets/window_editor_ui.h"

#include <QAbstractItemView>
#include <QCursor>
#include <QFileDialog>
#include <QWidget>

#include "editor/dir_filter_job.h"
#include "editor/entry_scan_job.h"
#include "editor/widgets/confirm_del_dir_dialog.h"
#include "editor/widgets/ftp_dialog.h"
#include "editor/widgets/option_dialogs_port.h"
#include "editor/widgets/ph_dir_dialog.h"
#include "editor/widgets/scan_wait.h"
#include "editor/widgets/select_list_items_dialog.h"
#include "editor/widgets/suffix_dialog.h"
#include "editor/widgets/sync_suffix_dialog.h"
#include "foundation/path_utils.h"
#include "foundation/program_environment.h"
#include "foundation/translate.h"
#include "ui/widgets/account_dialog.h"
#include "ui/widgets/input_text_dialog.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/password_dialog.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/select_from_list_dialog.h"
#include "ui/widgets/shell_dir_dialog.h"

namespace {

constexpr TDefaultMonitor kMonitor = TDefaultMonitor::dmActiveForm;

QFileDialog::Options FileDialogOptions() {
  // The program's own file dialog, the same on every desktop and reachable by tests.
  return QFileDialog::DontUseNativeDialog;
}

}  // namespace

// Turns "title|pattern|title|pattern" into Qt's form: "Pictures|*.png;*.jpg|all|*.*" becomes
// "Pictures (*.png *.jpg);;all (*.*)". A last title without a pattern is ignored, and an empty
// filter gives an empty string. Both parts go into one arg call, so a "%1" inside a title is not
// replaced again.
QString QtFileFilter(const QString& filter) {
  const QStringList parts = filter.split(u'|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2)
    out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
  return out.join(QStringLiteral(";;"));
}

// The control is found by object name anywhere below the root window. An empty name, an unknown
// one or a control on a hidden page falls back to the middle of the window, moved left and up: a
// frame at (100, 100) of 800 x 600 has its centre at (499, 399) and gives (349, 339). Without a
// root or a valid frame it is DefaultPos.
QPoint TWindowEditorUi::PointOf(const TUiAnchor& at) const {
  if (!m_root) return DefaultPos;
  const QWidget* control = at.Control.isEmpty() ? nullptr : m_root->findChild<QWidget*>(at.Control);
  if (!control || !control->isVisible()) {
    const QRect frame = m_root->frameGeometry();
    return frame.isValid() ? frame.center() - QPoint(150, 60) : DefaultPos;
  }
  switch (at.Corner) {
    case TAnchorCorner::TopLeft:
      return TopLeftPos(*control);
    case TAnchorCorner::TopRight:
      return TopRightPos(*control);
    case TAnchorCorner::BottomLeft:
      return BottomLeftPos(*control);
    // Shares the return below the switch, so every path returns a point.
    case TAnchorCorner::BottomRight:
      break;
  }
  return BottomRightPos(*control);
}

bool TWindowEditorUi::Ask(const QString& text, const TUiAnchor& at) {
  return ConfirmMsgAt(PointOf(at), text, TMsgDlgBtn::mbYes, kMonitor);
}

void TWindowEditorUi::ShowMessage(TMessageKind kind, const QString& text, const TUiAnchor& at) {
  // Any kind other than error and warning is shown as information.
  const TMsgDialogType type = kind == TMessageKind::mkError     ? TMsgDialogType::mdtError
                              : kind == TMessageKind::mkWarning ? TMsgDialogType::mdtWarning
                                                                : TMsgDialogType::mdtInformation;
  ShowMsgDialog(PointOf(at), text, 0, type, TMsgDlgBtn::mbOK, kMonitor);
}

std::optional<QString> TWindowEditorUi::AskPassword(const QString& title, const QString& text,
                                                    const TUiAnchor& at) {
  QString password;
  // Cancel gives nullopt, which a caller can tell from an empty password.
  if (!EnterPassword(PointOf(at), title, text, password)) return std::nullopt;
  return password;
}

std::optional<QString> TWindowEditorUi::AskNewPassword(const QString& title, int minLength,
                                                       const TUiAnchor& at) {
  QString password;
  if (!ShowNewPwdDialogAt(PointOf(at), title, password, true, false, minLength))
    return std::nullopt;
  return password;
}

// This and the other option dialogs are reached through OptionDialogs(). The references are passed
// straight on, so edits land in the caller's objects and the result says whether the dialog was
// accepted.
bool TWindowEditorUi::EditExternalPrograms(TExternalProg& pre, TExternalProg& post, int& cmdEnc) {
  return OptionDialogs().EditExternalPrograms(m_root, pre, post, cmdEnc);
}

bool TWindowEditorUi::EditMail(TMailData& data, TMailMode& mode, const QString& taskCaption) {
  return OptionDialogs().EditMail(m_root, data, mode, taskCaption);
}

bool TWindowEditorUi::EditCompare(TCompareSettings& settings, const TUiAnchor& at) {
  return OptionDialogs().EditCompare(m_root, PointOf(at), settings);
}

bool TWindowEditorUi::EditSecNaming(TSecSettings& settings, int option, bool separateDrives) {
  return ShowSuffixDialog(option, separateDrives, settings, m_root);
}

bool TWindowEditorUi::EditSyncSecNaming(TSecSettings& settings, bool ftp, bool separateDrives) {
  return ShowSyncSuffixDialog(ftp, separateDrives, settings, m_root);
}

bool TWindowEditorUi::EditAccount(QString& user, QString& password, const QString& hint) {
  return ShowAccountDialog(Tr("Connect to network resource using different credentials"), hint,
                           user, password, false, false, 0);
}

std::optional<QString> TWindowEditorUi::ChoosePlaceholder(const QString& page,
                                                          const TUiAnchor& at) {
  return OptionDialogs().ChoosePlaceholder(m_root, PointOf(at), page);
}

bool TWindowEditorUi::EditList(QStringList& list, const QString& title, const QString& prompt,
                               const QStringList& defaults, bool upperCase, const TUiAnchor& at) {
  // The dialog function also reports a current entry, which has no use here; the result is the
  // edited list. The defaults travel as one text, {"a", "b"} as "a,b", so a default must not
  // contain a comma itself.
  QString current;
  return ShowSelectFromListDialog(
      PointOf(at), title, prompt, QString(), soEdit | soOrder | soDelAll, 1,
      upperCase ? TTextChange::tcUpper : TTextChange::tcNone, defaults.join(u','), list, current);
}

bool TWindowEditorUi::ConfirmSourceDeletion(const QString& title, int& deleteDirs) {
  return OptionDialogs().ConfirmSourceDeletion(m_root, title, deleteDirs);
}

TYesNoCancel TWindowEditorUi::AskYesNoCancel(const QString& text, const TUiAnchor& at) {
  const int result = ConfirmYesNoMsgAt(PointOf(at), text, TMsgDlgBtn::mbYes, kMonitor);
  if (result == mrYes) return TYesNoCancel::Yes;
  // Whatever is neither Yes nor No counts as Cancel, so a dialog closed in another way never
  // passes for an answer.
  return result == mrNo ? TYesNoCancel::No : TYesNoCancel::Cancel;
}

bool TWindowEditorUi::AskOkCancel(const QString& text, const TUiAnchor& at) {
  return ConfirmErrorMsgAt(PointOf(at), text, TMsgDlgBtn::mbYes, kMonitor);
}

int TWindowEditorUi::Choose(const QString& title, const QString& text, const QStringList& buttons,
                            const TUiAnchor& at) {
  return ShowSelectDialogAt(PointOf(at), title, text, TMsgDlgType::mtConfirmation, false, buttons,
                            QString(), 0, -1, QString());
}

std::optional<QString> TWindowEditorUi::OpenFile(const TFileDialog& d) {
  // Folder and file name are joined without a separator, so a caller that gives both must end the
  // folder with "/". With no file name the folder alone is the start. Qt returns an empty string
  // on cancel.
  const QString name = QFileDialog::getOpenFileName(
      m_root, d.Title, d.Folder + d.FileName, QtFileFilter(d.Filter), nullptr, FileDialogOptions());
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> TWindowEditorUi::SaveFile(const TFileDialog& d) {
  QFileDialog dialog(m_root, d.Title, d.Folder, QtFileFilter(d.Filter));
  dialog.setOptions(FileDialogOptions());
  // In save mode Qt's dialog asks before an existing file is chosen, so callers such as
  // TTypeListsPanel::SaveList write without asking again.
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("buj"));
  // The folder went to the constructor, so the name is set by itself here and not joined to it as
  // in OpenFile.
  if (!d.FileName.isEmpty()) dialog.selectFile(d.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

std::optional<QStringList> TWindowEditorUi::OpenFiles(const TFileDialog& d) {
  const QStringList names = QFileDialog::getOpenFileNames(
      m_root, d.Title, d.Folder, QtFileFilter(d.Filter), nullptr, FileDialogOptions());
  if (names.isEmpty()) return std::nullopt;
  return names;
}

std::optional<QString> TWindowEditorUi::ChooseFolder(const TFileDialog& d) {
  // Serves as the start folder and, once the dialog is accepted, as the chosen one. It is a copy
  // because the request is const.
  QString folder = d.Folder;
  TShellDirDialog dialog(m_root);
  if (!dialog.Execute(d.Title, true, false, false, d.FileName, folder)) return std::nullopt;
  return folder;
}

std::optional<QStringList> TWindowEditorUi::ChooseFolders(const TFileDialog& d) {
  QFileDialog dialog(m_root, d.Title, d.Folder);
  dialog.setObjectName(QStringLiteral("FoldersDialog"));
  // The options must be set before the views are looked up below: those child views exist only in
  // Qt's own dialog, and a native one would offer none to switch to multiple selection.
  dialog.setOptions(FileDialogOptions() | QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setLabelText(QFileDialog::Accept, Tr("Select"));
  // The dialog's own views pick one folder; several may be picked here.
  for (auto* view : dialog.findChildren<QAbstractItemView*>())
    if (view->objectName() == QLatin1String("listView") ||
        view->objectName() == QLatin1String("treeView"))
      view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // In the form of the single choice: with a trailing "/".
  QStringList folders;
  for (const QString& folder : dialog.selectedFiles()) folders << AddPathDelimiter(folder);
  return folders;
}

std::optional<QString> TWindowEditorUi::EditSourceFolder(const QString& title, const QString& dir) {
  QString text = dir;
  // There is no anchor for this question, so the dialog opens at the mouse pointer.
  if (!ShowPhDirDialog(QCursor::pos(), title, text, GetDocumentsDir(), m_root)) return std::nullopt;
  return text;
}

std::optional<QList<int>> TWindowEditorUi::SelectListItems(const QString& title,
                                                           const QString& prompt,
                                                           const QStringList& items, bool checked,
                                                           const TUiAnchor& at) {
  QList<TListItem> list;
  // The lowest bit of Object is the tick, set here for all items or none and read back the same
  // way after the dialog.
  for (const QString& item : items) list.append({item, quint16(checked ? 1 : 0)});
  if (!ShowSelectListItemsDialog(m_root, PointOf(at), title, prompt, Tr("Directories:"), list))
    return std::nullopt;
  // Holds indexes, not texts: with the first and third of three items ticked it is {0, 2}.
  // Accepting with nothing ticked gives an empty list, which differs from the nullopt of a cancel.
  QList<int> ticked;
  for (int i = 0; i < list.size(); ++i)
    if ((list[i].Object & 1) != 0) ticked.append(i);
  return ticked;
}

std::optional<QString> TWindowEditorUi::EditText(const QString& title, const QString& description,
                                                 const QString& text, const TUiAnchor& at) {
  // The dialog edits a copy. The text is returned as typed, so trimming and the test for an empty
  // one are the caller's task, as in TTypeListsPanel::NewList.
  QString value = text;
  if (!ShowInputTextDialog(PointOf(at), title, description, false, value)) return std::nullopt;
  return value;
}

TRemoveAnswer TWindowEditorUi::ConfirmRemoveDir(const QString& source, const QString& backupFolder,
                                                const TUiAnchor& at) {
  TConfirmDelDirDialog dialog(m_root);
  dialog.Prepare(source, backupFolder);
  // The size depends on the texts that Prepare sets, and the dialog should have its final size
  // before it is placed, so the three steps keep this order.
  dialog.adjustSize();
  dialog.placeAt(PointOf(at));
  dialog.exec();
  // The result of exec is not used; the dialog itself holds the answer, also when it was closed
  // without a button.
  return dialog.Answer();
}

bool TWindowEditorUi::EditFtp(TFtpParams& params) { return ShowFtpDialog(params, true, 0); }

// Counts while the caller waits, in contrast to TTypesPage::Rescan, which returns at once. The
// wait and the flag are declared before the job because the job uses both and locals are destroyed
// in reverse order.
bool TWindowEditorUi::CountEntry(TBackupTask& task, TExtensionList& entry,
                                 ITaskServices& services) {
  TScanWait wait(m_root);
  bool counted = false;
  TEntryScanJob job(task, entry, services.Today(), wait.Inbox(),
                    [&](bool ok, const TExtensionList& copy) {
                      counted = ok;
                      if (ok) {
                        // As a count in place, which leaves the entry's update flag alone.
                        const bool update = entry.DoUpdate;
                        TakeScanCounts(entry, copy);
                        entry.DoUpdate = update;
                      }
                      // Called for a failed count as well, or the wait would not learn that the
                      // job is over. The flag is set before it, since the return below reads it
                      // once the wait ends.
                      wait.Finish();
                    });
  return wait.Wait([&job] { return job.Status(); }) && counted;
}

// The entry is written only in the callback, where the finished tags replace its folder list as a
// whole. Until then the filter works without touching that list.
bool TWindowEditorUi::ApplyDirFilter(TExtensionList& entry, const QString& title) {
  TScanWait wait(m_root, title);
  bool applied = false;
  TDirFilterJob job(entry, {}, PatternWalkReader(m_levels), wait.Inbox(),
                    [&](const TSubDirList& tags, const QStringList&) {
                      entry.SubDirList = tags;
                      applied = true;
                      wait.Finish();
                    });
  return wait.Wait([&job] { return job.Status(); }) && applied;
}
