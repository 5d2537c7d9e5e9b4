#include "tools/widgets/restore_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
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
#include "ui/widgets/shell_dir_dialog.h"

namespace {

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

TRestoreDialog::TRestoreDialog(TProgramState& state, QWidget* parent)
    : TToolTaskDialog(RestoreKind(), state, parent) {
  setObjectName(QStringLiteral("RestoreDialog"));
  m_task = DefaultRestoreTask(state.ProgramSettings, QDate::currentDate());
  m_task.Overwrite = kOverwriteOlder;
  EditFtp = [](TFtpParams&) {
    InfoDialog(Tr("The FTP settings dialog would open here; it is not available yet."),
               TDefaultMonitor::dmMainForm);
    return false;
  };
  Build();
  Connect();
  Show(m_task);
  finishSetup();
}

TRestoreDialog::~TRestoreDialog() { SaveToIni(); }

void TRestoreDialog::Build() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(BuildSourceGroup());
  left->addWidget(BuildDestGroup());
  auto* overwrite = new QGroupBox(Tr("Overwrite"), this);
  overwrite->setObjectName(QStringLiteral("OverwriteRG"));
  auto* ow = new QGridLayout(overwrite);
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
  auto* pwdRow = new QHBoxLayout;
  QToolButton* pwd =
      NamedTool(Tr("Fi&xed password..."), "bbPassword", Tr("Use fixed password"), this);
  m_password = new QLabel(this);
  m_password->setObjectName(QStringLiteral("laPassword"));
  pwdRow->addWidget(pwd);
  pwdRow->addWidget(m_password, 1);
  right->addLayout(pwdRow);
  connect(pwd, &QToolButton::clicked, this, &TRestoreDialog::EditPassword);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  Body()->addLayout(columns);
  m_logMail = new TLogMailPanel(this);
  m_logMail->LogFile = [this] { return ExpandLogName1(m_task.LogName, TaskFile()); };
  Body()->addWidget(m_logMail);
}

QWidget* TRestoreDialog::BuildSourceGroup() {
  auto* group = new QGroupBox(Tr("Restore of"), this);
  group->setObjectName(QStringLiteral("gbSource"));
  auto* layout = new QVBoxLayout(group);
  auto* kinds = new QHBoxLayout;
  m_local = NamedRadio(Tr("&Local or network directory"), "rbLocal", group);
  m_ftp = NamedRadio(Tr("FTP ser&ver directory"), "rbFtp", group);
  kinds->addWidget(m_local);
  kinds->addWidget(m_ftp);
  layout->addLayout(kinds);
  m_sourcePages = new QStackedWidget(group);
  auto* local = new QWidget(m_sourcePages);
  auto* row = new QHBoxLayout(local);
  row->setContentsMargins(0, 0, 0, 0);
  m_source = new THistoryCombo(local);
  m_source->setObjectName(QStringLiteral("cbSource"));
  m_source->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* browse = NamedTool(QStringLiteral("..."), "bbSource",
                                  Tr("Select directory from which to restore files"), local);
  QToolButton* volume =
      NamedTool(Tr("Vol"), "bbVolume", Tr("Replace drive letter by volume name"), local);
  QToolButton* account = NamedTool(
      Tr("Acc"), "bbAccount", Tr("Connect to network resource using different credentials"), local);
  row->addWidget(m_source, 1);
  for (QToolButton* b : {browse, volume, account}) row->addWidget(b);
  m_sourcePages->addWidget(local);
  auto* ftp = new QWidget(m_sourcePages);
  auto* ftpRow = new QHBoxLayout(ftp);
  ftpRow->setContentsMargins(0, 0, 0, 0);
  m_ftpUrl = new QLineEdit(ftp);
  m_ftpUrl->setObjectName(QStringLiteral("edFtp"));
  m_ftpUrl->setReadOnly(true);
  QToolButton* ftpEdit = NamedTool(QStringLiteral("..."), "bbFtp", Tr("FTP settings"), ftp);
  ftpRow->addWidget(m_ftpUrl, 1);
  ftpRow->addWidget(ftpEdit);
  m_sourcePages->addWidget(ftp);
  layout->addWidget(m_sourcePages);
  auto* modes = new QHBoxLayout;
  const char* names[] = {"rbSeparated", "rbZipPerDir", "rbSingleZip"};
  const QString texts[] = {Tr("Separated files"), Tr("Zip archives per directory"),
                           Tr("Single zip archive")};
  for (int i = 0; i < 3; ++i) {
    m_modes[i] = NamedRadio(texts[i], names[i], group);
    modes->addWidget(m_modes[i]);
  }
  auto* modeBox = new QGroupBox(Tr("Restore from"), group);
  modeBox->setObjectName(QStringLiteral("gbMode"));
  modeBox->setLayout(modes);
  layout->addWidget(modeBox);
  connect(browse, &QToolButton::clicked, this, &TRestoreDialog::BrowseSource);
  connect(volume, &QToolButton::clicked, this, [this] {
    m_source->setCurrentText(WithVolumeName(m_source->currentText()));
    MarkChanged();
  });
  connect(account, &QToolButton::clicked, this, &TRestoreDialog::EditAccount);
  connect(ftpEdit, &QToolButton::clicked, this, [this] {
    if (!EditFtp(m_task.FtpPar)) return;
    m_ftpUrl->setText(FtpUrl(m_task.FtpPar));
    MarkChanged();
  });
  return group;
}

QWidget* TRestoreDialog::BuildDestGroup() {
  auto* group = new QGroupBox(Tr("Restore to"), this);
  group->setObjectName(QStringLiteral("gbDest"));
  auto* layout = new QVBoxLayout(group);
  auto* choice = new QHBoxLayout;
  m_origin = NamedRadio(Tr("Source &directory"), "rbOrigin", group);
  m_selected = NamedRadio(Tr("Selected di&rectory"), "rbSelected", group);
  choice->addWidget(m_origin);
  choice->addWidget(m_selected);
  layout->addLayout(choice);
  m_destPages = new QStackedWidget(group);
  auto* origin = new QWidget(m_destPages);
  auto* originRow = new QHBoxLayout(origin);
  originRow->setContentsMargins(0, 0, 0, 0);
  auto* note =
      new QLabel(Tr("Only available if the backup destination was separated by drives"), origin);
  note->setWordWrap(true);
  m_driveIdent = NamedTool(Tr("Drive identifier..."), "bbDriveId", QString(), origin);
  originRow->addWidget(note, 1);
  originRow->addWidget(m_driveIdent);
  m_destPages->addWidget(origin);
  auto* selected = new QWidget(m_destPages);
  auto* selRow = new QHBoxLayout(selected);
  selRow->setContentsMargins(0, 0, 0, 0);
  m_dest = new THistoryCombo(selected);
  m_dest->setObjectName(QStringLiteral("cbDest"));
  m_dest->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* browse = NamedTool(QStringLiteral("..."), "bbDest",
                                  Tr("Select directory to which to restore files"), selected);
  selRow->addWidget(m_dest, 1);
  selRow->addWidget(browse);
  m_destPages->addWidget(selected);
  layout->addWidget(m_destPages);
  connect(browse, &QToolButton::clicked, this, &TRestoreDialog::BrowseDest);
  connect(m_driveIdent, &QToolButton::clicked, this, &TRestoreDialog::EditDriveIdent);
  return group;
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
  const auto changed = [this] {
    if (m_filling) return;
    UpdateControls();
    MarkChanged();
  };
  for (QCheckBox* c : {m_creationTime, m_permissions, m_junctions, m_summaries, m_streams,
                       m_emptyDirs, m_archBit, m_sync, m_noDecrypt, m_unpackGz, m_unpackZip})
    connect(c, &QCheckBox::toggled, this, changed);
  for (QRadioButton* r : {m_overwrite[0], m_overwrite[1], m_overwrite[2], m_origin, m_selected})
    connect(r, &QRadioButton::toggled, this, changed);
  for (int i = 0; i < 3; ++i)
    connect(m_modes[i], &QRadioButton::toggled, this, [this, i, changed](bool on) {
      if (!on || m_filling) return;
      // A zip mode restores into a chosen folder; separate files read a folder.
      if (i != kRestoreSeparateFiles)
        m_selected->setChecked(true);
      else if (!QFileInfo(m_source->currentText()).suffix().isEmpty())
        m_source->setCurrentText(GetParentDir(m_source->currentText()));
      changed();
    });
  connect(m_local, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !m_filling) SetFtpSource(false);
  });
  connect(m_ftp, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !m_filling) SetFtpSource(true);
  });
  connect(m_source, &QComboBox::currentTextChanged, this, changed);
  connect(m_dest, &QComboBox::currentTextChanged, this, changed);
  connect(m_timeCompare, &QToolButton::clicked, this, [] {
    InfoDialog(Tr("The time compare dialog would open here; it is not available yet."),
               TDefaultMonitor::dmMainForm);
  });
  connect(m_age, &TAgePanel::Changed, this, changed);
  connect(m_filter, &TFilterPanel::Changed, this, changed);
  connect(m_sec, &TSecCopyPanel::Changed, this, changed);
  connect(m_logMail, &TLogMailPanel::Changed, this, changed);
}

void TRestoreDialog::Show(const TRestoreTask& t) {
  const bool filling = m_filling;
  m_filling = true;
  m_task = t;
  m_source->AssignList(m_histories.Source);
  m_source->setCurrentText(t.Source);
  m_dest->AssignList(m_histories.Dest);
  m_dest->setCurrentText(t.DestDir);
  m_ftpUrl->setText(FtpUrl(t.FtpPar));
  (t.FtpBackup ? m_ftp : m_local)->setChecked(true);
  m_modes[qBound(0, t.RestoreMode, 2)]->setChecked(true);
  (t.Origin ? m_origin : m_selected)->setChecked(true);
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
  m_unpackGz->setChecked(t.UnCompress & kUnpackGzip);
  m_unpackZip->setChecked(t.UnCompress & kUnpackZip);
  m_noDecrypt->setChecked(t.NoDecrypt);
  m_sec->setChecked(t.SecurityCopies);
  m_sec->Show(t.BakSec, t.SyncSec, t.BuJobName);
  m_password->setText(PasswordPicture(t.DefPwd));
  ShowDriveIdentifierHint(m_driveIdent, t.DriveIdent);
  m_logMail->Show(t.LogMode, t.LogName, t.MailMode, t.MailData);
  UpdateControls();
  m_filling = filling;
}

TRestoreTask TRestoreDialog::Collected() const {
  TRestoreTask t = m_task;
  t.Source = m_source->currentText().trimmed();
  t.DestDir = m_dest->currentText().trimmed();
  t.FtpBackup = m_ftp->isChecked();
  for (int i = 0; i < 3; ++i)
    if (m_modes[i]->isChecked()) t.RestoreMode = i;
  for (int i = 0; i < 3; ++i)
    if (m_overwrite[i]->isChecked()) t.Overwrite = i;
  t.Origin = m_origin->isChecked();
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
  return t;
}

void TRestoreDialog::UpdateControls() {
  int mode = kRestoreSeparateFiles;
  for (int i = 0; i < 3; ++i)
    if (m_modes[i]->isChecked()) mode = i;
  int overwrite = kOverwriteNone;
  for (int i = 0; i < 3; ++i)
    if (m_overwrite[i]->isChecked()) overwrite = i;
  const bool ftp = m_ftp->isChecked();
  const QString source = m_source->currentText();
  const TFileSystem fs = ftp || source.isEmpty()
                             ? TFileSystem::fsNotAvail
                             : GetFileSystemType(GetExistingDir(source, QStringLiteral("/")));
  const TRestoreDialogControls c = RestoreControlStates(mode, ftp, fs, overwrite);
  m_modes[kRestoreZipPerFolder]->setEnabled(c.ZipModesEnabled);
  m_modes[kRestoreSingleZip]->setEnabled(c.ZipModesEnabled);
  m_ftp->setEnabled(c.FtpEnabled || ftp);
  m_origin->setVisible(c.OriginChoices);
  m_selected->setVisible(c.OriginChoices);
  m_destPages->setCurrentIndex(m_origin->isChecked() && c.OriginChoices ? 0 : 1);
  m_sourcePages->setCurrentIndex(ftp ? 1 : 0);
  for (QWidget* w : std::initializer_list<QWidget*>{m_unpackLabel, m_unpackGz, m_unpackZip})
    w->setVisible(c.UnpackVisible);
  m_sync->setVisible(c.SyncVisible);
  m_sec->setVisible(c.SecGroupVisible);
  m_noDecrypt->setVisible(c.NoDecryptVisible);
  if (!c.NoDecryptVisible) m_noDecrypt->setChecked(false);
  m_permissions->setEnabled(c.Permissions);
  m_streams->setEnabled(c.AltStreams);
  m_summaries->setEnabled(c.Summaries);
  m_creationTime->setEnabled(c.CreationTime);
  m_junctions->setEnabled(c.Junctions);
  m_timeCompare->setEnabled(c.TimeCompare);
}

void TRestoreDialog::SetFtpSource(bool on) {
  const bool filling = m_filling;
  m_filling = true;
  // A server is taken only with settings; hidden or loading, the task's are used.
  const bool ftp = on && (!isVisible() || filling || EditFtp(m_task.FtpPar));
  (ftp ? m_ftp : m_local)->setChecked(true);
  m_ftpUrl->setText(FtpUrl(m_task.FtpPar));
  if (ftp) m_modes[kRestoreSeparateFiles]->setChecked(true);
  m_archBit->setChecked(ftp);
  UpdateControls();
  m_filling = filling;
  MarkChanged();
}

void TRestoreDialog::BrowseSource() {
  int mode = kRestoreSeparateFiles;
  for (int i = 0; i < 3; ++i)
    if (m_modes[i]->isChecked()) mode = i;
  const QString current = m_source->currentText();
  QString chosen;
  if (mode == kRestoreSeparateFiles) {
    chosen = GetExistingDir(current, m_state.DocumentsFolder);
    if (!ShowShellDirDialog(Tr("Select directory from which to restore files"), false, false,
                            m_state.DocumentsFolder, chosen))
      return;
  } else {
    const QString title = mode == kRestoreZipPerFolder
                              ? Tr("Select zip archive in root folder for restore")
                              : Tr("Select zip archive for restore");
    chosen = QFileDialog::getOpenFileName(
        this, title, current.isEmpty() ? m_state.DocumentsFolder : current,
        Tr("Zip archives") + QStringLiteral(" (*.zip);;") + Tr("all") + QStringLiteral(" (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
  }
  m_source->AddItem(chosen);
  m_source->setCurrentText(chosen);
  MarkChanged();
}

void TRestoreDialog::BrowseDest() {
  QString chosen = GetExistingDir(m_dest->currentText(), m_state.DocumentsFolder);
  if (!ShowShellDirDialog(Tr("Select directory to which to restore files"), false, false,
                          m_state.DocumentsFolder, chosen))
    return;
  m_dest->AddItem(chosen);
  m_dest->setCurrentText(chosen);
  MarkChanged();
}

void TRestoreDialog::EditDriveIdent() {
  if (!EditDriveIdentifier(m_task.DriveIdent)) return;
  ShowDriveIdentifierHint(m_driveIdent, m_task.DriveIdent);
  MarkChanged();
}

void TRestoreDialog::EditPassword() {
  if (!EditFixedPassword(m_task.DefPwd)) return;
  m_password->setText(PasswordPicture(m_task.DefPwd));
  MarkChanged();
}

void TRestoreDialog::EditAccount() {
  if (EditFolderAccount(Tr("Restore files"), m_source->currentText(), m_task.UserAccount,
                        m_task.UserPwd))
    MarkChanged();
}

void TRestoreDialog::ReadTask(const QString& file) {
  const TRestoreTask shown = Collected();
  if (!m_loaded) m_kept = KeepOptions(shown);
  TRestoreTask t = DefaultRestoreTask(m_state.ProgramSettings, QDate::currentDate());
  t.LogMode = shown.LogMode;
  LoadRestoreTask(file, t, m_state.ProgramSettings, QDate::currentDate());
  Show(t);
}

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

TBuResult TRestoreDialog::RunShown() {
  m_task = Collected();
  const QString refusal =
      RestoreStartRefusal(m_task.FtpBackup, m_task.Source, m_task.Origin, m_task.DestDir);
  if (!refusal.isEmpty()) {
    ErrorDialog(refusal, TDefaultMonitor::dmMainForm);
    return TBuResult::brOK;
  }
  // The texts go to their histories without changing the task.
  m_filling = true;
  if (!m_task.FtpBackup) {
    m_source->AddItem(m_task.Source);
    if (!m_task.Origin) m_dest->AddItem(m_task.DestDir);
  }
  m_filling = false;
  TRestoreRun run(RunServices());
  run.Task = m_task;
  run.RJobName = TaskFile();
  setEnabled(false);
  const TBuResult result = run.RunShown(m_state.ProgramSettings.ViewSettings.AutoWaitTime);
  setEnabled(true);
  raise();
  activateWindow();
  return result;
}

void TRestoreDialog::Closed() {
  m_source->AddItem(m_source->currentText().trimmed());
  m_dest->AddItem(m_dest->currentText().trimmed());
  m_histories.Source = m_source->HistoryList().Entries();
  m_histories.Dest = m_dest->HistoryList().Entries();
  if (m_loaded) {
    TRestoreTask t = Collected();
    RestoreOptions(m_kept, t);
    Show(t);
  }
  m_task.DefPwd.clear();
  m_task.UserPwd.clear();
  SetTaskFile(QString());
}

void TRestoreDialog::Init(const QString& iniName) {
  if (!m_iniName.isEmpty()) return;
  m_iniName = iniName;
  const QString read = QFileInfo::exists(iniName) ? iniName : m_state.ProgramIniName;
  if (read.isEmpty()) return;
  const TMemIniFile ini(read);
  TRestoreTask t = Collected();
  ReadRestoreSettings(ini, t, m_histories, m_state.ProgramSettings, QDate::currentDate());
  Show(t);
}

void TRestoreDialog::SaveToIni() {
  if (m_iniName.isEmpty()) return;
  try {
    TMemIniFile ini(m_iniName);
    TRestoreTask t = Collected();
    m_histories.Source = m_source->HistoryList().Entries();
    m_histories.Dest = m_dest->HistoryList().Entries();
    WriteRestoreSettings(ini, t, m_histories);
    ini.UpdateFile();
  } catch (const EStreamError& e) {
    ErrorDialog(e.Message(), TDefaultMonitor::dmMainForm);
  }
}

void TRestoreDialog::ShowNewTask(const TRestoreTask& task) {
  m_filling = true;
  Show(task);
  if (!task.Source.isEmpty()) m_source->AddItem(task.Source);
  if (!task.DestDir.isEmpty()) m_dest->AddItem(task.DestDir);
  m_filling = false;
  m_loaded = false;
  SetTaskFile(QString());
  SetEditStatus(TEditStatus::esNew);
}

QString TRestoreDialog::RestoreDir(const QString& buTask) {
  TRestoreTask t =
      DeriveRestoreTask(RealFileSystem(), buTask, m_state.ProgramSettings, QDate::currentDate());
  ShowNewTask(t);
  exec();
  return TaskFile();
}

QString TRestoreDialog::RestoreTask(const QString& restFile) {
  LoadTaskFrom(restFile);
  exec();
  return TaskFile();
}

namespace {
TRestoreDialog* g_dialog = nullptr;
}  // namespace

TRestoreDialog& RestoreDialog() {
  if (!g_dialog) {
    // Lives until the program ends, as its main window's child or on its own.
    g_dialog = new TRestoreDialog(ProgramState(), MainWindow());
    g_dialog->Init(ProgramState().SettingsFileName);
  }
  return *g_dialog;
}

QString ShowRestoreNew(const QString& buTask) { return RestoreDialog().RestoreDir(buTask); }
QString ShowRestoreTask(const QString& restFile) { return RestoreDialog().RestoreTask(restFile); }
void ResetRestorePosition() {
  if (g_dialog) g_dialog->ResetPosition();
}
void SaveRestoreSettings() {
  if (!g_dialog) return;
  g_dialog->SaveToIni();
  g_dialog->ForgetIniName();
}

void FreeRestoreDialog() {
  delete g_dialog;
  g_dialog = nullptr;
}
