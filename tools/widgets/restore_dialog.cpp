/*
 * Edits a restore task in widgets and starts it, on top of the task handling of TToolTaskDialog.
 * Show writes a TRestoreTask into the widgets and into m_task; Collected does the reverse,
 * starting from m_task so that values without a widget here survive the round trip. User changes
 * run through one handler that recomputes which controls apply and marks the task changed, and
 * m_filling mutes it while code fills the widgets. Loading, saving, running and the settings all
 * use this pair. The functions at the end manage the program's single dialog, created at first use
 * and freed on a change of language.
 */
#include "tools/widgets/restore_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/destinations.h"
#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/program_texts.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "task/ftp_params.h"
#include "tools/restore_run.h"
#include "tools/tool_dialog_rules.h"
#include "tools/widgets/tool_dialog_panels.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/screen_positions.h"
#include "ui/widgets/shell_dir_dialog.h"
#include "ui/widgets/time_compare_dialog.h"

namespace {

// Built anew at each call, so the texts are in the language in force when a dialog is constructed.
TToolTaskKind RestoreKind() {
  return {QStringLiteral("rsj"),
          Tr("Restore tasks|*.%s"),
          Tr("Load restore task"),
          Tr("Save restore task"),
          Tr("Restore files from backup"),
          QStringLiteral("kv-restore.html"),
          Tr("Show selected files\r\nand start restore")};
}

}  // namespace

// The order matters: m_task needs its defaults before Build, which reads the password from it, and
// the widgets must exist before Connect and Show.
TRestoreDialog::TRestoreDialog(TProgramState& state, QWidget* parent)
    : TToolTaskDialog(RestoreKind(), state, parent) {
  setObjectName(QStringLiteral("RestoreDialog"));
  m_task = DefaultRestoreTask(state.ProgramSettings, QDate::currentDate());
  m_task.Overwrite = kOverwriteOlder;
  Build();
  Connect();
  Show(m_task);
  finishSetup();
}

// Saving here still works because the child widgets that Collected reads are destroyed later, by
// the QWidget base destructor.
TRestoreDialog::~TRestoreDialog() { SaveToIni(); }

void TRestoreDialog::Build() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  m_sourcePanel =
      new TSourcePanel(Tr("Restore of"), Tr("FTP server d&irectory"), Tr("Restore from"), this);
  m_sourcePanel->SetBrowseHint(Tr("Select directory from which to restore files"));
  m_source = m_sourcePanel->Folder();
  left->addWidget(m_sourcePanel);
  m_target = new TTargetPanel(Tr("Restore to"), this);
  m_dest = m_target->Folder();
  left->addWidget(m_target);
  auto* overwrite = new QGroupBox(Tr("Overwrite"), this);
  overwrite->setObjectName(QStringLiteral("OverwriteRG"));
  auto* ow = new QGridLayout(overwrite);
  // The kOverwrite constants serve as array index, as grid row and as the value stored in the
  // task, so they have to stay 0 to 2. The button for the time settings uses kOverwriteOlder as
  // its row to stand beside that choice.
  m_overwrite[kOverwriteAll] = NamedRadio(Tr("all existing files"), "rbOverwriteAll", overwrite);
  m_overwrite[kOverwriteOlder] =
      NamedRadio(Tr("existing files when older"), "rbOverwriteOlder", overwrite);
  m_overwrite[kOverwriteNone] = NamedRadio(Tr("no existing files"), "rbOverwriteNone", overwrite);
  m_timeCompare = NamedTool(QStringLiteral("..."), "bbTimeCompare",
                            Tr("Settings for file comparison by timestamp"), overwrite);
  for (int i = 0; i < 3; ++i) ow->addWidget(m_overwrite[i], i, 0);
  ow->addWidget(m_timeCompare, kOverwriteOlder, 1);
  left->addWidget(overwrite);
  m_sec = new TSecCopyPanel(Tr("Security copies"), true, TAction::taRestore, Tr("Ignore"), this);
  left->addWidget(m_sec);
  m_age = new TAgePanel(Tr("Age of files"), false, this);
  right->addWidget(m_age);
  m_filter = new TFilterPanel(Tr("Filter for filenames"), this);
  m_filter->SetDialogTexts(Tr("Filter for filenames"), Tr("Restore files"));
  right->addWidget(m_filter);
  right->addWidget(BuildOptionsGroup());
  AddPasswordRow(right, m_task.DefPwd);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  Body()->addLayout(columns);
  m_logMail = new TLogMailPanel(TLogKind::lkRestore, this);
  // These are functions and not fixed texts, so the task file and log name are looked up at the
  // time of the call.
  m_logMail->TaskFile = [this] { return TaskFile(); };
  m_logMail->MailCaption = [this] { return MailCaption(); };
  m_logMail->LogFile = [this] { return ExpandLogName1(m_task.LogName, TaskFile()); };
  Body()->addWidget(m_logMail);
}

QWidget* TRestoreDialog::BuildOptionsGroup() {
  auto* group = new QGroupBox(Tr("Options"), this);
  group->setObjectName(QStringLiteral("gbOptions"));
  auto* grid = new QGridLayout(group);
  m_creationTime = NamedCheck(Tr("Creation time"), "cbCreationTime", group);
  m_permissions = NamedCheck(Tr("File permissions"), "cbPermissions", group);
  m_junctions = NamedCheck(Tr("Junctions"), "cbJunctions", group);
  m_summaries = NamedCheck(Tr("Document summaries"), "cbSummaries", group);
  m_streams = NamedCheck(Tr("Alternate data streams"), "cbAltStreams", group);
  m_emptyDirs = NamedCheck(Tr("Restore empty directories"), "cbEmptyDirs", group);
  m_archBit = NamedCheck(Tr("Reset archive bit"), "cbArchBit", group);
  m_sync = NamedCheck(Tr("Synchronize"), "cbSync", group);
  m_noDecrypt = NamedCheck(Tr("No decryption of *.enc files"), "cbNoDecrypt", group);
  m_unpackLabel = new QLabel(Tr("Uncompress:"), group);
  m_unpackGz = NamedCheck(Tr("gz/gze"), "cbUnpackGz", group);
  m_unpackZip = NamedCheck(Tr("zip files"), "cbUnpackZip", group);
  grid->addWidget(m_creationTime, 0, 0);
  grid->addWidget(m_permissions, 1, 0);
  grid->addWidget(m_junctions, 2, 0);
  grid->addWidget(m_summaries, 3, 0);
  grid->addWidget(m_streams, 4, 0);
  grid->addWidget(m_emptyDirs, 0, 1);
  grid->addWidget(m_archBit, 1, 1);
  grid->addWidget(m_sync, 2, 1);
  grid->addWidget(m_noDecrypt, 3, 1);
  auto* unpack = new QHBoxLayout;
  unpack->addWidget(m_unpackLabel);
  unpack->addWidget(m_unpackGz);
  unpack->addWidget(m_unpackZip);
  unpack->addStretch(1);
  grid->addLayout(unpack, 5, 0, 1, 2);
  return group;
}

void TRestoreDialog::Connect() {
  // Without the m_filling test, each widget that Show sets would mark a freshly loaded task as
  // changed and recompute the controls from a half-filled dialog.
  const auto changed = [this] {
    if (m_filling) return;
    UpdateControls();
    MarkChanged();
  };
  for (QCheckBox* c : {m_creationTime, m_permissions, m_junctions, m_summaries, m_streams,
                       m_emptyDirs, m_archBit, m_sync, m_noDecrypt, m_unpackGz, m_unpackZip})
    connect(c, &QCheckBox::toggled, this, changed);
  // Choosing another radio button emits toggled twice, for the one cleared and the one set, so the
  // handler runs twice. It reads the widgets afresh and does not rely on which button called it.
  for (QRadioButton* r : m_overwrite) connect(r, &QRadioButton::toggled, this, changed);
  connect(m_sourcePanel, &TSourcePanel::ModeChosen, this, &TRestoreDialog::ModeChosen);
  connect(m_sourcePanel, &TSourcePanel::KindChosen, this, &TRestoreDialog::SetFtpSource);
  connect(m_sourcePanel, &TSourcePanel::BrowseClicked, this, &TRestoreDialog::BrowseSource);
  ConnectSourceButtons(m_sourcePanel, Tr("Restore files"), m_task.UserAccount, m_task.UserPwd,
                       m_task.FtpPar);
  ConnectTargetButtons(m_target, Tr("Select directory to which to restore files"),
                       m_task.DriveIdent);
  // The time settings have no widget in this dialog. They live in m_task, from where Collected
  // carries them on, so the handler is called by hand after OK.
  connect(m_timeCompare, &QToolButton::clicked, this, [this, changed] {
    if (ShowTimeCompareDialog(BottomLeftPos(*m_timeCompare), m_task.DeltaTime, m_task.DstIgnore))
      changed();
  });
  connect(m_sourcePanel, &TSourcePanel::Changed, this, changed);
  connect(m_target, &TTargetPanel::Changed, this, changed);
  connect(m_age, &TAgePanel::Changed, this, changed);
  connect(m_filter, &TFilterPanel::Changed, this, changed);
  connect(m_sec, &TSecCopyPanel::Changed, this, changed);
  connect(m_logMail, &TLogMailPanel::Changed, this, changed);
}

void TRestoreDialog::ModeChosen(int mode) {
  // A zip mode restores into a chosen folder; separate files read a folder.
  if (mode != kRestoreSeparateFiles)
    m_target->SetOrigin(false);
  else if (!QFileInfo(m_source->currentText()).suffix().isEmpty())
    m_source->setCurrentText(GetParentDir(m_source->currentText()));
  UpdateControls();
  MarkChanged();
}

// The previous m_filling is put back at the end instead of false, so a call made while another
// function is filling does not unmute the handler too early.
void TRestoreDialog::Show(const TRestoreTask& t) {
  const bool filling = m_filling;
  m_filling = true;
  m_task = t;
  // The history goes in before the text, so that the task's own source has the last word in the
  // field. The destination below follows the same order.
  m_source->AssignList(m_histories.Source);
  m_source->setCurrentText(t.Source);
  m_dest->AssignList(m_histories.Dest);
  m_dest->setCurrentText(t.DestDir);
  m_sourcePanel->ShowUrl(FtpUrl(t.FtpPar));
  m_sourcePanel->SetFtp(t.FtpBackup);
  m_sourcePanel->SetMode(t.RestoreMode);
  m_target->SetOrigin(t.Origin);
  // A task may carry a number outside the three choices. 7 is taken as 2 and -1 as 0, which keeps
  // the array access in range.
  m_overwrite[qBound(0, t.Overwrite, 2)]->setChecked(true);
  m_age->SetLatestDate(QDate::currentDate().addDays(365));
  m_age->Show(t.AgeMode, t.TimeCount, t.Date);
  m_filter->Show(t.Regular, t.FilterMode, t.Filter);
  m_creationTime->setChecked(t.CreationTime);
  m_permissions->setChecked(t.CopyPermissions);
  m_junctions->setChecked(t.AllowJunctions);
  m_summaries->setChecked(t.CopySummary);
  m_streams->setChecked(t.CopyAltStreams);
  m_emptyDirs->setChecked(t.EmptyDirs);
  m_archBit->setChecked(t.ArchBit);
  m_sync->setChecked(t.SyncMode);
  // UnCompress is a set of bits, so both boxes can be on. Collected joins them again with |, and
  // neither box gives 0.
  m_unpackGz->setChecked(t.UnCompress & kUnpackGzip);
  m_unpackZip->setChecked(t.UnCompress & kUnpackZip);
  m_noDecrypt->setChecked(t.NoDecrypt);
  m_sec->setChecked(t.SecurityCopies);
  m_sec->Show(t.BakSec, t.SyncSec, t.BuJobName);
  ShowPassword(t.DefPwd);
  m_target->ShowDriveIdentifier(t.DriveIdent);
  m_logMail->Show(t.LogMode, t.LogName, t.MailMode, t.MailData);
  UpdateControls();
  m_filling = filling;
}

// Returns a copy and leaves m_task alone; callers that need the shown state there, such as
// WriteTask and RunShown, assign it themselves. The password, the drive identifier and the time
// settings are not read from widgets here but come from m_task.
TRestoreTask TRestoreDialog::Collected() const {
  TRestoreTask t = m_task;
  t.Source = m_source->currentText().trimmed();
  t.DestDir = m_dest->currentText().trimmed();
  t.FtpBackup = m_sourcePanel->IsFtp();
  t.RestoreMode = m_sourcePanel->Mode();
  // With no button checked, the value from m_task stays.
  for (int i = 0; i < 3; ++i)
    if (m_overwrite[i]->isChecked()) t.Overwrite = i;
  t.Origin = m_target->IsOrigin();
  t.AgeMode = m_age->Mode();
  t.TimeCount = m_age->Count();
  t.Date = m_age->Date();
  t.Regular = m_filter->Regular();
  t.FilterMode = m_filter->Mode();
  t.Filter = m_filter->Text();
  t.CreationTime = m_creationTime->isChecked();
  t.CopyPermissions = m_permissions->isChecked();
  t.AllowJunctions = m_junctions->isChecked();
  t.CopySummary = m_summaries->isChecked();
  t.CopyAltStreams = m_streams->isChecked();
  t.EmptyDirs = m_emptyDirs->isChecked();
  t.ArchBit = m_archBit->isChecked();
  t.SyncMode = m_sync->isChecked();
  t.UnCompress =
      (m_unpackGz->isChecked() ? kUnpackGzip : 0) | (m_unpackZip->isChecked() ? kUnpackZip : 0);
  t.NoDecrypt = m_noDecrypt->isChecked();
  t.SecurityCopies = m_sec->isChecked();
  t.BakSec = m_sec->Bak();
  t.SyncSec = m_sec->Sync();
  t.LogMode = m_logMail->LogMode();
  t.MailMode = m_logMail->MailMode();
  t.LogName = m_logMail->LogName();
  t.MailData = m_logMail->MailData();
  return t;
}

// Works out from mode, server, file system and overwrite choice what can be used, and applies it.
// The rules are in RestoreControlStates; this function only gathers the input and sets the
// widgets. It runs after each user change, including edits of the source path.
void TRestoreDialog::UpdateControls() {
  int overwrite = kOverwriteNone;
  for (int i = 0; i < 3; ++i)
    if (m_overwrite[i]->isChecked()) overwrite = i;
  const bool ftp = m_sourcePanel->IsFtp();
  const QString source = m_source->currentText();
  // The file system is asked for only with a local, non-empty source; otherwise fsNotAvail stands
  // in. The lookup goes through GetExistingDir because the text in the field may name a path that
  // does not exist.
  const TFileSystem fs = ftp || source.isEmpty()
                             ? TFileSystem::fsNotAvail
                             : GetFileSystemType(GetExistingDir(source, QStringLiteral("/")));
  const TRestoreDialogControls c = RestoreControlStates(m_sourcePanel->Mode(), ftp, fs, overwrite);
  m_sourcePanel->EnableChoices(c.ZipModesEnabled, c.FtpEnabled);
  m_target->ShowChoices(c.OriginChoices);
  for (QWidget* w : std::initializer_list<QWidget*>{m_unpackLabel, m_unpackGz, m_unpackZip})
    w->setVisible(c.UnpackVisible);
  m_sync->setVisible(c.SyncVisible);
  m_sec->setVisible(c.SecGroupVisible);
  m_noDecrypt->setVisible(c.NoDecryptVisible);
  // A hidden box would still be read by Collected, so it is cleared as well. Outside a filling
  // phase this emits toggled and enters UpdateControls once more; by then the box is already off,
  // so it ends there.
  if (!c.NoDecryptVisible) m_noDecrypt->setChecked(false);
  m_permissions->setEnabled(c.Permissions);
  m_streams->setEnabled(c.AltStreams);
  m_summaries->setEnabled(c.Summaries);
  m_creationTime->setEnabled(c.CreationTime);
  m_junctions->setEnabled(c.Junctions);
  m_timeCompare->setEnabled(c.TimeCompare);
}

// Holding m_filling keeps the single widget changes below from running the handler, and
// UpdateControls is called once at the end. If the settings dialog is cancelled, ftp is false and
// the panel goes back to a local source, although the server had been clicked.
void TRestoreDialog::SetFtpSource(bool on) {
  const bool filling = m_filling;
  m_filling = true;
  // A server is taken only with settings; hidden or loading, the task's are used.
  const bool ftp = on && (!isVisible() || filling || EditFtp(m_task.FtpPar));
  m_sourcePanel->SetFtp(ftp);
  m_sourcePanel->ShowUrl(FtpUrl(m_task.FtpPar));
  if (ftp) m_sourcePanel->SetMode(kRestoreSeparateFiles);
  m_archBit->setChecked(ftp);
  UpdateControls();
  m_filling = filling;
  MarkChanged();
}

void TRestoreDialog::BrowseSource() {
  const int mode = m_sourcePanel->Mode();
  // Separate files are read from a folder, so this mode picks a folder and marks a change only
  // when one was chosen. The other modes pick an archive file.
  if (mode == kRestoreSeparateFiles) {
    if (BrowseFolder(m_source, Tr("Select directory from which to restore files"),
                     m_state.DocumentsFolder))
      MarkChanged();
    return;
  }
  const QString current = m_source->currentText();
  const QString title = mode == kRestoreZipPerFolder
                            ? Tr("Select zip archive in root folder for restore")
                            : Tr("Select zip archive for restore");
  const QString chosen = QFileDialog::getOpenFileName(
      this, title, current.isEmpty() ? m_state.DocumentsFolder : current,
      Tr("Zip archives") + QStringLiteral(" (*.zip);;") + Tr("all") + QStringLiteral(" (*)"),
      nullptr, QFileDialog::DontUseNativeDialog);
  m_source->AddItem(chosen);
  m_source->setCurrentText(chosen);
  MarkChanged();
}

void TRestoreDialog::ReadTask(const QString& file) {
  const TRestoreTask shown = Collected();
  // The user's own options are kept only before the first task is loaded. Loading a second file
  // must not replace them with those of the first, because Closed puts them back.
  if (!m_loaded) m_kept = KeepOptions(shown);
  // Loading starts from the defaults and not from the shown task, so an entry absent from the file
  // cannot inherit a value from the task shown before. The log mode is the exception: the shown
  // one is the starting value.
  TRestoreTask t = DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate());
  t.LogMode = shown.LogMode;
  LoadRestoreTask(file, t, m_state.ProgramSettings, QDate::currentDate());
  Show(t);
}

// m_task takes the shown values before the write and keeps them if it fails. A stream error does
// not leave this function: it becomes the text in error and the result false.
bool TRestoreDialog::WriteTask(const QString& file, QString& error) {
  m_task = Collected();
  try {
    SaveRestoreTask(file, m_task);
  } catch (const EStreamError& e) {
    error = e.Message();
    return false;
  }
  return true;
}

// Runs what is on screen, saved or not. The refusal is worked out from the same m_task that is
// passed to the run, so both see the same values.
TBuResult TRestoreDialog::RunShown() {
  m_task = Collected();
  const bool local = !m_task.FtpBackup;
  return RunTaskShown<TRestoreRun>(
      m_task, &TRestoreRun::RJobName,
      RestoreStartRefusal(m_task.FtpBackup, m_task.Source, m_task.Origin, m_task.DestDir),
      {{local ? m_source : nullptr, m_task.Source},
       {local && !m_task.Origin ? m_dest : nullptr, m_task.DestDir}});
}

// The user's options kept by ReadTask are laid over the shown task and shown again. The passwords
// are cleared last, because Show assigns the collected task, passwords included, to m_task and
// would bring them back.
void TRestoreDialog::Closed() {
  CloseShown(*m_source, *m_dest, m_histories, [this] {
    TRestoreTask t = Collected();
    RestoreOptions(m_kept, t);
    Show(t);
  });
  m_task.DefPwd.clear();
  m_task.UserPwd.clear();
}

// The settings are read over the values now shown, so whatever ReadRestoreSettings leaves
// untouched keeps its present value.
void TRestoreDialog::Init(const QString& iniName) {
  InitSettings(iniName, [this](const TMemIniFile& ini) {
    TRestoreTask t = Collected();
    ReadRestoreSettings(ini, t, m_histories, m_state.ProgramSettings, QDate::currentDate());
    Show(t);
  });
}

void TRestoreDialog::SaveToIni() {
  SaveSettings([this](TMemIniFile& ini) {
    // The texts now in the two fields have to enter the histories before these are written.
    TakeHistories(*m_source, *m_dest, m_histories, false);
    WriteRestoreSettings(ini, Collected(), m_histories);
  });
}

void TRestoreDialog::ShowNewTask(const TRestoreTask& task) {
  ShowAsNew([&] { Show(task); }, {{m_source, task.Source}, {m_dest, task.DestDir}});
}

// Derives the restore task from the backup task file buTask, shows it as a new, unsaved task and
// hands over to ExecTask, whose result is returned. RestoreTask does the same with a restore task
// loaded from a file.
QString TRestoreDialog::RestoreDir(const QString& buTask) {
  TRestoreTask t =
      DeriveRestoreTask(RealFileSystem(), buTask, m_state.ProgramSettings, QDate::currentDate());
  ShowNewTask(t);
  return ExecTask();
}

QString TRestoreDialog::RestoreTask(const QString& restFile) {
  LoadTaskFrom(restFile);
  return ExecTask();
}

namespace {
// Guarded: the dialog, a child of the main window, goes with that window.
QPointer<TRestoreDialog> g_dialog;
// The place of the dialog freed at the last change of language.
TToolDialogPlace g_place;
}  // namespace

// Creates the dialog on the first call. If the main window has deleted it, the QPointer is null
// and the next call builds a new one. Init comes after construction, so the saved settings replace
// the defaults, and the place kept by FreeRestoreDialog is given back last. Do not hold the
// reference across FreeRestoreDialog.
TRestoreDialog& RestoreDialog() {
  if (!g_dialog) {
    // Lives until the program ends, as its main window's child or on its own.
    g_dialog = new TRestoreDialog(ProgramState(), MainWindow());
    g_dialog->Init(ProgramState().SettingsFileName);
    g_place.Give(*g_dialog);
  }
  return *g_dialog;
}

QString ShowRestoreNew(const QString& buTask) { return RestoreDialog().RestoreDir(buTask); }
QString ShowRestoreTask(const QString& restFile) { return RestoreDialog().RestoreTask(restFile); }
// With no dialog alive, the place kept for the next one is reset instead, or that dialog would
// open at the old position.
void ResetRestorePosition() {
  if (g_dialog)
    g_dialog->ResetPosition();
  else
    g_place.Reset();
}
// Does nothing when no dialog was created. The name is forgotten only after saving, since
// SaveToIni needs it and runs once more in the destructor.
void SaveRestoreSettings() {
  if (!g_dialog) return;
  g_dialog->SaveToIni();
  g_dialog->ForgetIniName();
}

// The place has to be taken before the delete, while the window still exists. The destructor saves
// the settings, so the dialog created next, with texts in the new language, can read them again.
// Without a dialog the delete has no effect.
void FreeRestoreDialog() {
  g_place.Keep(g_dialog);
  delete g_dialog;
  g_dialog = nullptr;
}
