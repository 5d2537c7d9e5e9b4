#include "tools/widgets/verify_dialog.h"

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

#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/stored_history.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "task/ftp_params.h"
#include "tools/tool_dialog_rules.h"
#include "tools/verify_run.h"
#include "tools/widgets/tool_dialog_panels.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/shell_dir_dialog.h"

namespace {

TToolTaskKind VerifyKind() {
  return {QStringLiteral("vfj"),  Tr("Verify tasks|*.%s"),      Tr("Load verify task"),
          Tr("Save verify task"), Tr("Verify backed-up files"), QStringLiteral("kv-verify.html"),
          Tr("Verify files")};
}

TVerifyDialog* g_dialog = nullptr;

}  // namespace

TVerifyDialog::TVerifyDialog(TProgramState& state, QWidget* parent)
    : TToolTaskDialog(VerifyKind(), state, parent) {
  setObjectName(QStringLiteral("VerifyDialog"));
  m_task = DefaultVerifyTask(state.ProgramSettings, QDate::currentDate(), GetLogModeBits(8));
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

TVerifyDialog::~TVerifyDialog() { SaveToIni(); }

void TVerifyDialog::Build() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  left->addWidget(BuildLocationGroup());
  left->addWidget(BuildReferenceGroup());
  m_sec = new TSecCopyPanel(Tr("Exclude security copies from verification"), false,
                            TAction::taVerify, Tr("none"), this);
  left->addWidget(m_sec);
  m_age = new TAgePanel(Tr("Age of files"), false, this);
  right->addWidget(m_age);
  m_filter = new TFilterPanel(Tr("Filter for filenames"), this);
  m_filter->SetDialogTexts(Tr("Verify files"), Tr("Filter for filenames"));
  right->addWidget(m_filter);
  auto* options = new QGroupBox(Tr("Options"), this);
  options->setObjectName(QStringLiteral("gbOptions"));
  auto* optLayout = new QVBoxLayout(options);
  m_unCompress = NamedCheck(Tr("Examine compressed single files"), "cbUnCompress", options);
  m_noDecrypt = NamedCheck(Tr("No decryption of *.enc files"), "cbNoDecrypt", options);
  optLayout->addWidget(m_unCompress);
  optLayout->addWidget(m_noDecrypt);
  auto* pwdRow = new QHBoxLayout;
  QToolButton* pwd =
      NamedTool(Tr("Fi&xed password..."), "bbPassword", Tr("Use fixed password"), options);
  m_password = new QLabel(options);
  m_password->setObjectName(QStringLiteral("laPassword"));
  pwdRow->addWidget(pwd);
  pwdRow->addWidget(m_password, 1);
  optLayout->addLayout(pwdRow);
  right->addWidget(options);
  right->addStretch(1);
  connect(pwd, &QToolButton::clicked, this, [this] {
    if (!EditFixedPassword(m_task.DefPwd)) return;
    m_password->setText(PasswordPicture(m_task.DefPwd));
    MarkChanged();
  });
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  Body()->addLayout(columns);
  m_logMail = new TLogMailPanel(this);
  m_logMail->LogFile = [this] { return ExpandLogName1(m_task.LogName, TaskFile()); };
  Body()->addWidget(m_logMail);
}

QWidget* TVerifyDialog::BuildLocationGroup() {
  auto* group = new QGroupBox(Tr("Backup location"), this);
  group->setObjectName(QStringLiteral("gbSource"));
  auto* layout = new QVBoxLayout(group);
  auto* kinds = new QHBoxLayout;
  m_local = NamedRadio(Tr("&Local or network directory"), "rbLocal", group);
  m_ftp = NamedRadio(Tr("FTP ser&ver directory"), "rbFtp", group);
  kinds->addWidget(m_local);
  kinds->addWidget(m_ftp);
  layout->addLayout(kinds);
  m_locationPages = new QStackedWidget(group);
  auto* local = new QWidget(m_locationPages);
  auto* row = new QHBoxLayout(local);
  row->setContentsMargins(0, 0, 0, 0);
  m_location = new THistoryCombo(local);
  m_location->setObjectName(QStringLiteral("cbSource"));
  m_location->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* browse =
      NamedTool(QStringLiteral("..."), "bbSource", Tr("Select directory for verification"), local);
  QToolButton* volume =
      NamedTool(Tr("Vol"), "bbVolume", Tr("Replace drive letter by volume name"), local);
  QToolButton* account = NamedTool(
      Tr("Acc"), "bbAccount", Tr("Connect to network resource using different credentials"), local);
  row->addWidget(m_location, 1);
  for (QToolButton* b : {browse, volume, account}) row->addWidget(b);
  m_locationPages->addWidget(local);
  auto* ftp = new QWidget(m_locationPages);
  auto* ftpRow = new QHBoxLayout(ftp);
  ftpRow->setContentsMargins(0, 0, 0, 0);
  m_ftpUrl = new QLineEdit(ftp);
  m_ftpUrl->setObjectName(QStringLiteral("edFtp"));
  m_ftpUrl->setReadOnly(true);
  QToolButton* ftpEdit = NamedTool(QStringLiteral("..."), "bbFtp", Tr("FTP settings"), ftp);
  ftpRow->addWidget(m_ftpUrl, 1);
  ftpRow->addWidget(ftpEdit);
  m_locationPages->addWidget(ftp);
  layout->addWidget(m_locationPages);
  auto* modeBox = new QGroupBox(Tr("Verify mode"), group);
  modeBox->setObjectName(QStringLiteral("gbMode"));
  auto* modes = new QHBoxLayout(modeBox);
  const char* names[] = {"rbSeparated", "rbZipPerDir", "rbSingleZip"};
  const QString texts[] = {Tr("Separated files"), Tr("Zip archives per directory"),
                           Tr("Single zip archive")};
  for (int i = 0; i < 3; ++i) {
    m_modes[i] = NamedRadio(texts[i], names[i], modeBox);
    modes->addWidget(m_modes[i]);
  }
  layout->addWidget(modeBox);
  connect(browse, &QToolButton::clicked, this, &TVerifyDialog::BrowseLocation);
  connect(volume, &QToolButton::clicked, this, [this] {
    m_location->setCurrentText(WithVolumeName(m_location->currentText()));
    MarkChanged();
  });
  connect(account, &QToolButton::clicked, this, [this] {
    if (EditFolderAccount(Tr("Verify files"), m_location->currentText(), m_task.UserAccount,
                          m_task.UserPwd))
      MarkChanged();
  });
  connect(ftpEdit, &QToolButton::clicked, this, [this] {
    if (!EditFtp(m_task.FtpPar)) return;
    m_ftpUrl->setText(FtpUrl(m_task.FtpPar));
    MarkChanged();
  });
  return group;
}

QWidget* TVerifyDialog::BuildReferenceGroup() {
  auto* group = new QGroupBox(Tr("Compare with"), this);
  group->setObjectName(QStringLiteral("gbDest"));
  auto* layout = new QVBoxLayout(group);
  auto* choice = new QHBoxLayout;
  m_origin = NamedRadio(Tr("Source &directory"), "rbOrigin", group);
  m_selected = NamedRadio(Tr("Selected di&rectory"), "rbSelected", group);
  choice->addWidget(m_origin);
  choice->addWidget(m_selected);
  layout->addLayout(choice);
  m_refPages = new QStackedWidget(group);
  auto* origin = new QWidget(m_refPages);
  auto* originRow = new QHBoxLayout(origin);
  originRow->setContentsMargins(0, 0, 0, 0);
  auto* note =
      new QLabel(Tr("Only available if the backup destination was separated by drives"), origin);
  note->setWordWrap(true);
  m_driveIdent = NamedTool(Tr("Drive identifier..."), "bbDriveId", QString(), origin);
  originRow->addWidget(note, 1);
  originRow->addWidget(m_driveIdent);
  m_refPages->addWidget(origin);
  auto* selected = new QWidget(m_refPages);
  auto* selRow = new QHBoxLayout(selected);
  selRow->setContentsMargins(0, 0, 0, 0);
  m_reference = new THistoryCombo(selected);
  m_reference->setObjectName(QStringLiteral("cbDest"));
  m_reference->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* browse = NamedTool(QStringLiteral("..."), "bbDest",
                                  Tr("Select directory to which to restore files"), selected);
  selRow->addWidget(m_reference, 1);
  selRow->addWidget(browse);
  m_refPages->addWidget(selected);
  layout->addWidget(m_refPages);
  connect(browse, &QToolButton::clicked, this, [this] {
    QString chosen = GetExistingDir(m_reference->currentText(), m_state.DocumentsFolder);
    if (!ShowShellDirDialog(Tr("Select directory to which to restore files"), false, false,
                            m_state.DocumentsFolder, chosen))
      return;
    m_reference->AddItem(chosen);
    m_reference->setCurrentText(chosen);
    MarkChanged();
  });
  connect(m_driveIdent, &QToolButton::clicked, this, [this] {
    if (!EditDriveIdentifier(m_task.DriveIdent)) return;
    ShowDriveIdentifierHint(m_driveIdent, m_task.DriveIdent);
    MarkChanged();
  });
  return group;
}

void TVerifyDialog::Connect() {
  const auto changed = [this] {
    if (m_filling) return;
    UpdateControls();
    MarkChanged();
  };
  for (QCheckBox* c : {m_unCompress, m_noDecrypt}) connect(c, &QCheckBox::toggled, this, changed);
  for (QRadioButton* r : {m_origin, m_selected}) connect(r, &QRadioButton::toggled, this, changed);
  for (int i = 0; i < 3; ++i)
    connect(m_modes[i], &QRadioButton::toggled, this, [this, i, changed](bool on) {
      if (!on || m_filling) return;
      if (i != kVerifySeparateFiles)
        m_selected->setChecked(true);
      else if (!QFileInfo(m_location->currentText()).suffix().isEmpty())
        m_location->setCurrentText(GetParentDir(m_location->currentText()));
      changed();
    });
  connect(m_local, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !m_filling) SetFtpLocation(false);
  });
  connect(m_ftp, &QRadioButton::toggled, this, [this](bool on) {
    if (on && !m_filling) SetFtpLocation(true);
  });
  connect(m_location, &QComboBox::currentTextChanged, this, changed);
  connect(m_reference, &QComboBox::currentTextChanged, this, changed);
  connect(m_age, &TAgePanel::Changed, this, changed);
  connect(m_filter, &TFilterPanel::Changed, this, changed);
  connect(m_sec, &TSecCopyPanel::Changed, this, changed);
  connect(m_logMail, &TLogMailPanel::Changed, this, changed);
}

int TVerifyDialog::ModeShown() const {
  for (int i = 0; i < 3; ++i)
    if (m_modes[i]->isChecked()) return i;
  return kVerifySeparateFiles;
}

void TVerifyDialog::Show(const TVerifyTask& t) {
  const bool filling = m_filling;
  m_filling = true;
  m_task = t;
  m_location->AssignList(m_histories.Source);
  m_location->setCurrentText(t.Source);
  m_reference->AssignList(m_histories.Dest);
  m_reference->setCurrentText(t.DestDir);
  m_ftpUrl->setText(FtpUrl(t.FtpPar));
  (t.FtpBackup ? m_ftp : m_local)->setChecked(true);
  m_modes[qBound(0, t.VerifyMode, 2)]->setChecked(true);
  (t.Origin ? m_origin : m_selected)->setChecked(true);
  m_age->SetLatestDate(QDate::currentDate().addDays(365));
  m_age->Show(t.AgeMode, t.TimeCount, t.Date);
  m_filter->Show(t.Regular, t.FilterMode, t.Filter);
  m_unCompress->setChecked(t.UnCompress);
  m_noDecrypt->setChecked(t.NoDecrypt);
  m_sec->Show(t.BakSec, t.SyncSec, t.BuJobName);
  m_password->setText(PasswordPicture(t.DefPwd));
  ShowDriveIdentifierHint(m_driveIdent, t.DriveIdent);
  m_logMail->Show(t.LogMode, t.LogName, t.MailMode, t.MailData);
  UpdateControls();
  m_filling = filling;
}

TVerifyTask TVerifyDialog::Collected() const {
  TVerifyTask t = m_task;
  t.Source = m_location->currentText().trimmed();
  t.DestDir = m_reference->currentText().trimmed();
  t.FtpBackup = m_ftp->isChecked();
  t.VerifyMode = ModeShown();
  t.Origin = m_origin->isChecked();
  t.AgeMode = m_age->Mode();
  t.TimeCount = m_age->Count();
  t.Date = m_age->Date();
  t.Regular = m_filter->Regular();
  t.FilterMode = m_filter->Mode();
  t.Filter = m_filter->Text();
  t.UnCompress = m_unCompress->isChecked();
  t.NoDecrypt = m_noDecrypt->isChecked();
  t.BakSec = m_sec->Bak();
  t.SyncSec = m_sec->Sync();
  t.LogMode = m_logMail->LogMode();
  t.MailMode = m_logMail->MailMode();
  return t;
}

void TVerifyDialog::UpdateControls() {
  const bool ftp = m_ftp->isChecked();
  const TVerifyDialogControls c = VerifyControlStates(ModeShown(), ftp);
  m_modes[kVerifyZipPerFolder]->setEnabled(c.ZipModesEnabled);
  m_modes[kVerifySingleZip]->setEnabled(c.ZipModesEnabled);
  m_ftp->setEnabled(c.FtpEnabled || ftp);
  m_origin->setVisible(c.OriginChoices);
  m_selected->setVisible(c.OriginChoices);
  m_refPages->setCurrentIndex(m_origin->isChecked() && c.OriginChoices ? 0 : 1);
  m_locationPages->setCurrentIndex(ftp ? 1 : 0);
  m_unCompress->setVisible(c.UnCompressVisible);
  m_noDecrypt->setVisible(c.NoDecryptVisible);
  if (!c.NoDecryptVisible) m_noDecrypt->setChecked(false);
  m_sec->setVisible(c.SecGroupVisible);
}

void TVerifyDialog::SetFtpLocation(bool on) {
  const bool filling = m_filling;
  m_filling = true;
  const bool ftp = on && (!isVisible() || filling || EditFtp(m_task.FtpPar));
  (ftp ? m_ftp : m_local)->setChecked(true);
  m_ftpUrl->setText(FtpUrl(m_task.FtpPar));
  if (ftp) m_modes[kVerifySeparateFiles]->setChecked(true);
  UpdateControls();
  m_filling = filling;
  MarkChanged();
}

void TVerifyDialog::BrowseLocation() {
  const int mode = ModeShown();
  const QString current = m_location->currentText();
  QString chosen;
  if (mode == kVerifySeparateFiles) {
    chosen = GetExistingDir(current, m_state.DocumentsFolder);
    if (!ShowShellDirDialog(Tr("Select directory for verification"), false, false,
                            m_state.DocumentsFolder, chosen))
      return;
  } else {
    const QString title = mode == kVerifyZipPerFolder
                              ? Tr("Select zip archive in root folder for verification")
                              : Tr("Select zip archive for verification");
    chosen = QFileDialog::getOpenFileName(
        this, title, current.isEmpty() ? m_state.DocumentsFolder : current,
        Tr("Zip archives") + QStringLiteral(" (*.zip);;") + Tr("all") + QStringLiteral(" (*)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (!chosen.isEmpty()) m_task.ZipBase = GetParentDir(chosen);
  }
  m_location->AddItem(chosen);
  m_location->setCurrentText(chosen);
  MarkChanged();
}

void TVerifyDialog::ReadTask(const QString& file) {
  const TVerifyTask shown = Collected();
  if (!m_loaded) m_kept = KeepOptions(shown);
  const TVerifyTask t =
      ::VerifyTask(file, m_state.ProgramSettings, QDate::currentDate(), shown.LogMode);
  Show(t);
}

bool TVerifyDialog::WriteTask(const QString& file, QString& error) {
  m_task = Collected();
  return SaveVerifyTask(file, m_task, error);
}

TBuResult TVerifyDialog::RunShown() {
  m_task = Collected();
  const QString refusal =
      VerifyStartRefusal(m_task.FtpBackup, m_task.Source, m_task.Origin, m_task.DestDir);
  if (!refusal.isEmpty()) {
    ErrorDialog(refusal, TDefaultMonitor::dmMainForm);
    return TBuResult::brOK;
  }
  // The texts go to their histories without changing the task.
  m_filling = true;
  if (!m_task.FtpBackup) {
    m_location->AddItem(m_task.Source);
    if (!m_task.Origin) m_reference->AddItem(m_task.DestDir);
  }
  m_filling = false;
  TVerifyRun run(RunServices());
  run.Task = m_task;
  run.VJobName = TaskFile();
  setEnabled(false);
  const TBuResult result = run.RunShown(m_state.ProgramSettings.ViewSettings.AutoWaitTime);
  setEnabled(true);
  raise();
  activateWindow();
  return result;
}

void TVerifyDialog::Closed() {
  m_location->AddItem(m_location->currentText().trimmed());
  m_reference->AddItem(m_reference->currentText().trimmed());
  m_histories.Source = m_location->HistoryList().Entries();
  m_histories.Dest = m_reference->HistoryList().Entries();
  if (m_loaded) {
    TVerifyTask t = Collected();
    RestoreOptions(m_kept, t);
    Show(t);
  }
  m_task.DefPwd.clear();
  m_task.UserPwd.clear();
  SetTaskFile(QString());
}

void TVerifyDialog::Init(const QString& iniName) {
  if (!m_iniName.isEmpty()) return;
  m_iniName = iniName;
  const QString read = QFileInfo::exists(iniName) ? iniName : m_state.ProgramIniName;
  if (read.isEmpty()) return;
  const TMemIniFile ini(read);
  TVerifyTask t = Collected();
  ReadVerifySettings(ini, t, m_histories, m_state.ProgramSettings, QDate::currentDate());
  Show(t);
}

void TVerifyDialog::SaveToIni() {
  if (m_iniName.isEmpty()) return;
  try {
    TMemIniFile ini(m_iniName);
    m_histories.Source = m_location->HistoryList().Entries();
    m_histories.Dest = m_reference->HistoryList().Entries();
    WriteVerifySettings(ini, Collected(), m_histories);
    ini.UpdateFile();
  } catch (const EStreamError& e) {
    ErrorDialog(e.Message(), TDefaultMonitor::dmMainForm);
  }
}

void TVerifyDialog::ShowNewTask(const TVerifyTask& task) {
  m_filling = true;
  Show(task);
  if (!task.Source.isEmpty()) m_location->AddItem(task.Source);
  if (!task.DestDir.isEmpty()) m_reference->AddItem(task.DestDir);
  m_filling = false;
  m_loaded = false;
  SetTaskFile(QString());
  SetEditStatus(TEditStatus::esNew);
}

QString TVerifyDialog::VerifyNew(const QString& buTask) {
  ShowNewTask(::VerifyNew(RealFileSystem(), buTask, m_state.ProgramSettings, QDate::currentDate()));
  exec();
  return TaskFile();
}

QString TVerifyDialog::VerifyTask(const QString& verFile) {
  LoadTaskFrom(verFile);
  exec();
  return TaskFile();
}

TVerifyDialog& VerifyDialog() {
  if (!g_dialog) {
    g_dialog = new TVerifyDialog(ProgramState(), MainWindow());
    g_dialog->Init(ProgramState().SettingsFileName);
  }
  return *g_dialog;
}

QString ShowVerifyNew(const QString& buTask) { return VerifyDialog().VerifyNew(buTask); }
QString ShowVerifyTask(const QString& verFile) { return VerifyDialog().VerifyTask(verFile); }
void ResetVerifyPosition() {
  if (g_dialog) g_dialog->ResetPosition();
}
void SaveVerifySettings() {
  if (!g_dialog) return;
  g_dialog->SaveToIni();
  g_dialog->ForgetIniName();
}

void FreeVerifyDialog() {
  delete g_dialog;
  g_dialog = nullptr;
}
