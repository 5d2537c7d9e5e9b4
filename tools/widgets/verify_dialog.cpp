/*
 * Edits one verify task, held in m_task, through a set of panels and starts the verify of it. Show
 * copies a task into the controls and Collected builds one back from them; WriteTask and RunShown
 * put the collected task into m_task before they use it. User changes reach UpdateControls and
 * MarkChanged through the handlers set in Connect, and m_filling keeps the general handler quiet
 * while code fills the controls. The free functions at the end share a single dialog, which
 * VerifyDialog creates and initialises on demand and FreeVerifyDialog deletes.
 */
#include "tools/widgets/verify_dialog.h"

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

// The texts pass through Tr each time a dialog is constructed, so a dialog built after a change of
// language gets them in the new one.
TToolTaskKind VerifyKind() {
  return {QStringLiteral("vfj"),  Tr("Verify tasks|*.%s"),      Tr("Load verify task"),
          Tr("Save verify task"), Tr("Verify backed-up files"), QStringLiteral("kv-verify.html"),
          Tr("Verify files")};
}

// Guarded: the dialog, a child of the main window, goes with that window.
QPointer<TVerifyDialog> g_dialog;
// The place of the dialog freed at the last change of language.
TToolDialogPlace g_place;

}  // namespace

TVerifyDialog::TVerifyDialog(TProgramState& state, QWidget* parent)
    : TToolTaskDialog(VerifyKind(), state, parent) {
  setObjectName(QStringLiteral("VerifyDialog"));
  // The defaults must be in place before the next two calls: Build hands m_task.DefPwd to the
  // password row, and Connect hands the account, FTP and drive fields to the button handlers.
  m_task = DefaultVerifyTask(state.ProgramSettings, QDate::currentDate(), GetLogModeBits(8));
  Build();
  Connect();
  Show(m_task);
  finishSetup();
}

// The save has to happen in the destructor's body: Collected reads the child widgets, and Qt
// deletes those only later, in the base class destructor.
TVerifyDialog::~TVerifyDialog() { SaveToIni(); }

void TVerifyDialog::Build() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  m_sourcePanel =
      new TSourcePanel(Tr("Backup location"), Tr("FTP server d&irectory"), Tr("Verify mode"), this);
  m_sourcePanel->SetBrowseHint(Tr("Select directory for verification"));
  m_location = m_sourcePanel->Folder();
  left->addWidget(m_sourcePanel);
  m_target = new TTargetPanel(Tr("Compare with"), this);
  m_reference = m_target->Folder();
  left->addWidget(m_target);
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
  AddPasswordRow(optLayout, m_task.DefPwd);
  right->addWidget(options);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  Body()->addLayout(columns);
  m_logMail = new TLogMailPanel(TLogKind::lkVerify, this);
  // These callbacks look up the task file when the panel calls them, so they follow a task loaded
  // or saved after the dialog was built.
  m_logMail->TaskFile = [this] { return TaskFile(); };
  m_logMail->MailCaption = [this] { return MailCaption(); };
  m_logMail->LogFile = [this] { return ExpandLogName1(m_task.LogName, TaskFile()); };
  Body()->addWidget(m_logMail);
}

void TVerifyDialog::Connect() {
  // Show sets many controls in a row, and their signals arrive here. Without the check on
  // m_filling, a task just loaded would be marked as changed at once.
  const auto changed = [this] {
    if (m_filling) return;
    UpdateControls();
    MarkChanged();
  };
  for (QCheckBox* c : {m_unCompress, m_noDecrypt}) connect(c, &QCheckBox::toggled, this, changed);
  // Example: with "/bak/set.zip" in the location field, choosing separate files finds the suffix
  // "zip" and leaves the folder that holds the archive.
  connect(m_sourcePanel, &TSourcePanel::ModeChosen, this, [this](int mode) {
    // A zip mode compares with a chosen folder; separate files are read from a folder.
    if (mode != kVerifySeparateFiles)
      m_target->SetOrigin(false);
    else if (!QFileInfo(m_location->currentText()).suffix().isEmpty())
      m_location->setCurrentText(GetParentDir(m_location->currentText()));
    UpdateControls();
    MarkChanged();
  });
  connect(m_sourcePanel, &TSourcePanel::KindChosen, this, &TVerifyDialog::SetFtpLocation);
  connect(m_sourcePanel, &TSourcePanel::BrowseClicked, this, &TVerifyDialog::BrowseLocation);
  ConnectSourceButtons(m_sourcePanel, Tr("Verify files"), m_task.UserAccount, m_task.UserPwd,
                       m_task.FtpPar);
  ConnectTargetButtons(m_target, Tr("Select directory to which to restore files"),
                       m_task.DriveIdent);
  connect(m_sourcePanel, &TSourcePanel::Changed, this, changed);
  connect(m_target, &TTargetPanel::Changed, this, changed);
  connect(m_age, &TAgePanel::Changed, this, changed);
  connect(m_filter, &TFilterPanel::Changed, this, changed);
  connect(m_sec, &TSecCopyPanel::Changed, this, changed);
  connect(m_logMail, &TLogMailPanel::Changed, this, changed);
}

// The former value of m_filling is put back at the end instead of false, so a call made during
// another filling does not end that one early. The argument may be m_task itself, as in the
// constructor; nothing here may alter m_task after the assignment while t is still being read.
void TVerifyDialog::Show(const TVerifyTask& t) {
  const bool filling = m_filling;
  m_filling = true;
  m_task = t;
  // Each field gets its history list first and its text second, so that it ends up showing the
  // task's folder whatever filling the list does to the text.
  m_location->AssignList(m_histories.Source);
  m_location->setCurrentText(t.Source);
  m_reference->AssignList(m_histories.Dest);
  m_reference->setCurrentText(t.DestDir);
  m_sourcePanel->ShowUrl(FtpUrl(t.FtpPar));
  m_sourcePanel->SetFtp(t.FtpBackup);
  m_sourcePanel->SetMode(t.VerifyMode);
  m_target->SetOrigin(t.Origin);
  m_age->SetLatestDate(QDate::currentDate().addDays(365));
  m_age->Show(t.AgeMode, t.TimeCount, t.Date);
  m_filter->Show(t.Regular, t.FilterMode, t.Filter);
  m_unCompress->setChecked(t.UnCompress);
  m_noDecrypt->setChecked(t.NoDecrypt);
  m_sec->Show(t.BakSec, t.SyncSec, t.BuJobName);
  ShowPassword(t.DefPwd);
  m_target->ShowDriveIdentifier(t.DriveIdent);
  m_logMail->Show(t.LogMode, t.LogName, t.MailMode, t.MailData);
  // Runs after the mode, the FTP choice and the check boxes are set, since it reads the first two
  // and may clear the no-decryption box again.
  UpdateControls();
  m_filling = filling;
}

TVerifyTask TVerifyDialog::Collected() const {
  // Starting from m_task carries over what is not read from a control below, such as DefPwd,
  // UserAccount, UserPwd, FtpPar, DriveIdent and ZipBase. A new field without a line here keeps
  // its last stored value in the same way.
  TVerifyTask t = m_task;
  t.Source = m_location->currentText().trimmed();
  t.DestDir = m_reference->currentText().trimmed();
  t.FtpBackup = m_sourcePanel->IsFtp();
  t.VerifyMode = m_sourcePanel->Mode();
  t.Origin = m_target->IsOrigin();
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
  t.LogName = m_logMail->LogName();
  t.MailData = m_logMail->MailData();
  return t;
}

// Derives what is enabled and visible from the mode and the FTP choice alone, so it can be called
// again at any time after either has changed.
void TVerifyDialog::UpdateControls() {
  const TVerifyDialogControls c =
      VerifyControlStates(m_sourcePanel->Mode(), m_sourcePanel->IsFtp());
  m_sourcePanel->EnableChoices(c.ZipModesEnabled, c.FtpEnabled);
  m_target->ShowChoices(c.OriginChoices);
  m_unCompress->setVisible(c.UnCompressVisible);
  m_noDecrypt->setVisible(c.NoDecryptVisible);
  // A hidden box must not leave its option in the collected task. Outside a filling, clearing it
  // fires toggled and so runs this method once more; the box is clear by then, which ends the
  // recursion.
  if (!c.NoDecryptVisible) m_noDecrypt->setChecked(false);
  m_sec->setVisible(c.SecGroupVisible);
}

void TVerifyDialog::SetFtpLocation(bool on) {
  const bool filling = m_filling;
  m_filling = true;
  // The FTP settings are asked for only when the user switches to FTP in the visible dialog. A
  // false answer from EditFtp gives ftp = false, and SetFtp then puts the choice back to the
  // folder. While the dialog is hidden or being filled, the switch is taken without a question.
  const bool ftp = on && (!isVisible() || filling || EditFtp(m_task.FtpPar));
  m_sourcePanel->SetFtp(ftp);
  m_sourcePanel->ShowUrl(FtpUrl(m_task.FtpPar));
  // A backup on a server is verified as separate files, so the zip modes are left here.
  if (ftp) m_sourcePanel->SetMode(kVerifySeparateFiles);
  UpdateControls();
  m_filling = filling;
  MarkChanged();
}

// Separate files need a folder and the two zip modes need an archive file, so the mode decides
// which kind of chooser opens. The file chooser starts at the path in the field, or in the
// documents folder when the field is empty.
void TVerifyDialog::BrowseLocation() {
  const int mode = m_sourcePanel->Mode();
  if (mode == kVerifySeparateFiles) {
    if (BrowseFolder(m_location, Tr("Select directory for verification"), m_state.DocumentsFolder))
      MarkChanged();
    return;
  }
  const QString current = m_location->currentText();
  const QString title = mode == kVerifyZipPerFolder
                            ? Tr("Select zip archive in root folder for verification")
                            : Tr("Select zip archive for verification");
  const QString chosen = QFileDialog::getOpenFileName(
      this, title, current.isEmpty() ? m_state.DocumentsFolder : current,
      Tr("Zip archives") + QStringLiteral(" (*.zip);;") + Tr("all") + QStringLiteral(" (*)"),
      nullptr, QFileDialog::DontUseNativeDialog);
  // For "/bak/set.zip" this is the folder containing set.zip. No control shows it; Collected
  // passes it on as part of m_task.
  if (!chosen.isEmpty()) m_task.ZipBase = GetParentDir(chosen);
  m_location->AddItem(chosen);
  m_location->setCurrentText(chosen);
  MarkChanged();
}

void TVerifyDialog::ReadTask(const QString& file) {
  const TVerifyTask shown = Collected();
  // Only the first load records the options on show. A second load would otherwise record those of
  // the first file, and Closed would restore them instead of the user's own.
  if (!m_loaded) m_kept = KeepOptions(shown);
  // The leading :: is needed: inside the class, the plain name finds the member function
  // VerifyTask. VerifyNew below has the same need.
  const TVerifyTask t =
      ::VerifyTask(file, m_state.ProgramSettings, QDate::currentDate(), shown.LogMode);
  Show(t);
}

// m_task takes over the state of the controls before the save, and keeps it when the save fails.
bool TVerifyDialog::WriteTask(const QString& file, QString& error) {
  m_task = Collected();
  return SaveVerifyTask(file, m_task, error);
}

// Collects first, so that the refusal check and the run see the same task. A folder field is
// passed along only when its path is a local folder in use: with FTP both are null, and with the
// origin chosen m_reference is null.
TBuResult TVerifyDialog::RunShown() {
  m_task = Collected();
  const bool local = !m_task.FtpBackup;
  return RunTaskShown<TVerifyRun>(
      m_task, &TVerifyRun::VJobName,
      VerifyStartRefusal(m_task.FtpBackup, m_task.Source, m_task.Origin, m_task.DestDir),
      {{local ? m_location : nullptr, m_task.Source},
       {local && !m_task.Origin ? m_reference : nullptr, m_task.DestDir}});
}

void TVerifyDialog::Closed() {
  CloseShown(*m_location, *m_reference, m_histories, [this] {
    TVerifyTask t = Collected();
    RestoreOptions(m_kept, t);
    Show(t);
  });
  // Cleared last: the callback above collects a task that still contains both passwords, and Show
  // would put them back into m_task.
  m_task.DefPwd.clear();
  m_task.UserPwd.clear();
}

// Reads the settings over the task on show, so a field that ReadVerifySettings leaves alone keeps
// its present value. The histories must be read before Show, which fills the two lists from
// m_histories.
void TVerifyDialog::Init(const QString& iniName) {
  InitSettings(iniName, [this](const TMemIniFile& ini) {
    TVerifyTask t = Collected();
    ReadVerifySettings(ini, t, m_histories, m_state.ProgramSettings, QDate::currentDate());
    Show(t);
  });
}

void TVerifyDialog::SaveToIni() {
  SaveSettings([this](TMemIniFile& ini) {
    // Brings m_histories up to date from the two fields before it is written. This runs both for
    // SaveVerifySettings and from the destructor.
    TakeHistories(*m_location, *m_reference, m_histories, false);
    WriteVerifySettings(ini, Collected(), m_histories);
  });
}

void TVerifyDialog::ShowNewTask(const TVerifyTask& task) {
  ShowAsNew([&] { Show(task); }, {{m_location, task.Source}, {m_reference, task.DestDir}});
}

QString TVerifyDialog::VerifyNew(const QString& buTask) {
  return VerifyShown(
      ::VerifyNew(RealFileSystem(), buTask, m_state.ProgramSettings, QDate::currentDate()));
}

QString TVerifyDialog::VerifyShown(const TVerifyTask& task) {
  ShowNewTask(task);
  return ExecTask();
}

QString TVerifyDialog::VerifyTask(const QString& verFile) {
  LoadTaskFrom(verFile);
  return ExecTask();
}

// g_dialog becomes null by itself when the main window destroys the dialog, so the next call
// builds a new one. The reference returned is good only until the dialog is destroyed and should
// not be stored.
TVerifyDialog& VerifyDialog() {
  if (!g_dialog) {
    g_dialog = new TVerifyDialog(ProgramState(), MainWindow());
    g_dialog->Init(ProgramState().SettingsFileName);
    g_place.Give(*g_dialog);
  }
  return *g_dialog;
}

QString ShowVerifyNew(const QString& buTask) { return VerifyDialog().VerifyNew(buTask); }
QString ShowVerifyTask(const QString& verFile) { return VerifyDialog().VerifyTask(verFile); }

QString ShowVerifyDir(const QString& buTask, const QString& source, const QString& base,
                      const QString& dest, const QString& driveId, int destMode, bool unComp) {
  return VerifyDialog().VerifyShown(VerifyDirTask(ProgramState().ProgramSettings,
                                                  QDate::currentDate(), buTask, source, base, dest,
                                                  driveId, destMode, unComp));
}

QString ShowVerifyFtp(const TFtpParams& ftp, const QString& buTask, const QString& dest,
                      const QString& driveId) {
  return VerifyDialog().VerifyShown(VerifyFtpTask(
      ProgramState().ProgramSettings, QDate::currentDate(), ftp, buTask, dest, driveId));
}
// Without a dialog, the place kept from the last one is reset, so that the next dialog is not
// given the old position.
void ResetVerifyPosition() {
  if (g_dialog)
    g_dialog->ResetPosition();
  else
    g_place.Reset();
}
void SaveVerifySettings() {
  if (!g_dialog) return;
  // The save comes before the file name is dropped. The destructor calls SaveToIni again later, on
  // a dialog that has no name by then.
  g_dialog->SaveToIni();
  g_dialog->ForgetIniName();
}

void FreeVerifyDialog() {
  // The place has to be taken while the dialog still exists; the delete then saves the settings
  // through the destructor.
  g_place.Keep(g_dialog);
  delete g_dialog;
  g_dialog = nullptr;
}
