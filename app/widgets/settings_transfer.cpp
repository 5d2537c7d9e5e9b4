/*
 * Leads the user through the export and import of settings and tasks: a question, a file choice,
 * the archive work under a busy cursor, then the messages that work returned. Export and
 * ImportFromArchive share LastExpDir, so an import starts looking where the last export went. The
 * archive functions report through TArchiveResult, which ShowMessages turns into dialogs at the
 * anchor.
 */
#include "app/widgets/settings_transfer.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include "app/settings_archive.h"
#include "foundation/path_utils.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/msg_dialog.h"
#include "ui/widgets/select_dialog.h"
#include "ui/widgets/string_list_dialog.h"

namespace {

// The hourglass while the archive is written or read.
class TBusyCursor final {
 public:
  // Qt keeps override cursors on a stack, so each set needs exactly one restore; the destructor
  // gives it on every way out of the scope.
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore twice for one set.
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TSettingsTransfer::TSettingsTransfer(TMainWindowContext& context, QWidget* anchor)
    : m_context(context), m_anchor(anchor) {}

// Worked out anew at each call, so it follows a moved window. An anchor 30 high whose top left is
// at (100, 200) on the screen gives (100, 230).
QPoint TSettingsTransfer::At() const {
  return m_anchor->mapToGlobal(QPoint(0, m_anchor->height()));
}

// Shows the messages in the order of the result; title is used for lists alone, the other kinds
// carry just their text.
void TSettingsTransfer::ShowMessages(const TArchiveResult& result, const QString& title) {
  for (const TArchiveMessage& m : result.messages) {
    switch (m.kind) {
      case TArchiveMessage::TKind::kInformation:
        InfoMsgAt(At(), m.text, TDefaultMonitor::dmMainForm);
        break;
      case TArchiveMessage::TKind::kError:
        ErrorMsgAt(At(), m.text, TDefaultMonitor::dmMainForm);
        break;
      case TArchiveMessage::TKind::kList:
        ShowStringListDialog(At(), title, m.heading, m.text, m.lines);
        break;
    }
  }
}

void TSettingsTransfer::Export() {
  const QString title = Tr("Export program preferences and task files");
  // No option text is passed here, so 0, the index of "Continue", is the one answer that goes on.
  if (ShowSelectDialogAt(
          At(), title,
          Tr("Export the program preferences and all configured tasks (backups, restores, "
             "etc.),\r\n"
             "preferably to a USB stick, so that you can import them later if necessary,\r\n"
             "e.g. in the event of problems or for use on another computer?"),
          TMsgDlgType::mtConfirmation, false, {Tr("Continue")}, QString(), 0, 0, QString()) != 0)
    return;
  TGlobalSettings& settings = m_context.settings;
  TFileChoice choice;
  choice.chooseFolder = true;
  choice.title =
      Tr("Select folder to which the program preferences and task files are to be exported");
  choice.folder = settings.LastExpDir;
  choice.fileName = m_context.state.DocumentsFolder;
  const QStringList folder = ChooseFiles(choice);
  if (folder.isEmpty()) return;
  // Set before SaveToIni below, so the new folder is already in the settings file that goes into
  // the archive. It stays set in memory when the replacement is refused.
  settings.LastExpDir = folder.first();
  const QString zip = JoinPath(settings.LastExpDir, QString::fromLatin1(kExportArchiveName));
  if (QFileInfo::exists(zip) &&
      !ConfirmMsg(
          SafeFormat(Tr("Archive \"%s\" already exists.\r\nDo you want to replace it?"), zip)))
    return;
  TArchiveResult result;
  {
    // The inner scope ends the hourglass before ShowMessages opens its dialogs.
    const TBusyCursor busy;
    // The archive is made from the settings file, not from memory, so the current values must be
    // written to it first.
    settings.SaveToIni();
    result = WriteExportArchive(zip, settings.IniName, m_context.state.TaskFolder);
  }
  ShowMessages(result, title);
}

void TSettingsTransfer::Import() {
  const int answer = ShowSelectDialogAt(
      At(), Tr("Import program preferences and task files"),
      Tr("Do you want to import the formerly exported program preferences and task files?\r\n"
         "The current preferences (if selected) and all existing tasks of same name will be "
         "overwritten!"),
      TMsgDlgType::mtConfirmation, false, {Tr("Continue")}, Tr("Import program preferences"), 0, 0,
      QString());
  // Below 0 the user backed out. From 256 up the check box was ticked as well: 0 imports the tasks
  // alone, 256 the preferences too.
  if (answer < 0) return;
  ImportFromArchive(answer >= 256);
}

// True says only that an archive was chosen and read; errors on the way reach the user through
// ShowMessages and do not change the result.
bool TSettingsTransfer::ImportFromArchive(bool importPrefs) {
  TFileChoice choice;
  choice.save = false;
  choice.folder = m_context.settings.LastExpDir;
  choice.fileName = QString::fromLatin1(kExportArchiveName);
  choice.filter = Tr("Zip archives|*.zip");
  const QStringList files = ChooseFiles(choice);
  if (files.isEmpty()) return false;
  TArchiveResult result;
  {
    const TBusyCursor busy;
    // A task file that was changed after the export is replaced only when the user says so.
    result = ReadImportArchive(files.first(), importPrefs, m_context.settings, m_context.state,
                               [this](const QString& file) {
                                 return ConfirmMsgAt(
                                     At(),
                                     SafeFormat(Tr("The task file \"%s\" is newer than the one in "
                                                   "the archive.\r\nReplace it?"),
                                                file),
                                     TMsgDlgBtn::mbNo, TDefaultMonitor::dmMainForm);
                               });
  }
  ShowMessages(result, Tr("Import program preferences and task files"));
  return true;
}
