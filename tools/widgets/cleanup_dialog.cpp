/*
 * Presents a cleanup task for editing, loads and saves it, and hands it to the run. Show writes a
 * TCleanupTask into the controls and Collected reads it back on top of m_task, which also carries
 * the values no control holds. User edits pass through one handler that refreshes the dependent
 * controls and marks the task as changed, while m_filling silences that handler during
 * programmatic updates. The free functions at the end manage a single dialog that is created on
 * first use, lives on between uses and writes its settings when destroyed.
 */
#include "tools/widgets/cleanup_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/mem_ini_file.h"
#include "foundation/path_utils.h"
#include "foundation/size_text.h"
#include "foundation/stored_history.h"
#include "foundation/stream_errors.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "platform/file_system.h"
#include "task/ftp_params.h"
#include "tools/cleanup_run.h"
#include "tools/tool_dialog_rules.h"
#include "tools/widgets/tool_dialog_panels.h"
#include "ui/widgets/edit_hist_list_dialog.h"
#include "ui/widgets/history_combo.h"
#include "ui/widgets/message_box.h"
#include "ui/widgets/shell_dir_dialog.h"

namespace {

TToolTaskKind CleanupKind() {
  return {QStringLiteral("cuj"),
          Tr("Cleanup tasks|*.%s"),
          Tr("Load cleanup task"),
          Tr("Save cleanup task"),
          Tr("Clean up backup directory"),
          QStringLiteral("kv-clean.html"),
          Tr("Show and delete\r\nselected files")};
}

// Guarded: the dialog, a child of the main window, goes with that window.
QPointer<TCleanUpDialog> g_dialog;
// The place of the dialog freed at the last change of language.
TToolDialogPlace g_place;

}  // namespace

// The order matters: the defaults go into m_task first, Build creates the controls, Connect wires
// them, and only then can Show fill them. Show raises m_filling, so filling the connected controls
// does not count as an edit.
TCleanUpDialog::TCleanUpDialog(TProgramState& state, QWidget* parent)
    : TToolTaskDialog(CleanupKind(), state, parent) {
  setObjectName(QStringLiteral("CleanUpDialog"));
  m_task = DefaultCleanupTask(state.ProgramSettings, QDate::currentDate());
  // An empty list starts from the program's NoCompress types as a suggestion. Empty parts are
  // dropped, so "zip,,jpg" is edited as two types and comes back as "zip,jpg". On cancel the
  // caller's text stays as it was.
  EditTypes = [this](QString& types) {
    QStringList list = (types.isEmpty() ? m_state.ProgramSettings.CopySettings.NoCompress : types)
                           .split(u',', Qt::SkipEmptyParts);
    if (!EditHistoryList(QPoint(-1, -1), Tr("Types to be deleted"), Tr("Type"), list)) return false;
    types = list.join(u',');
    return true;
  };
  Build();
  Connect();
  Show(m_task);
  finishSetup();
}

// The child controls still exist while this body runs, because QWidget deletes them only
// afterwards; SaveToIni can therefore still read them through Collected.
TCleanUpDialog::~TCleanUpDialog() { SaveToIni(); }

// The radio button arrays are filled by mode constant, because Show and Collected use the stored
// mode as the array index. A button put in the wrong slot would change the meaning of saved tasks.
void TCleanUpDialog::Build() {
  auto* columns = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  m_sourcePanel =
      new TSourcePanel(Tr("Backup directory"), Tr("FTP remote d&irectory"), QString(), this);
  m_sourcePanel->SetBrowseHint(Tr("Select backup directory"));
  m_folder = m_sourcePanel->Folder();
  left->addWidget(m_sourcePanel);
  auto* subject = new QGroupBox(Tr("Delete"), this);
  subject->setObjectName(QStringLiteral("gbSubject"));
  auto* subjects = new QHBoxLayout(subject);
  m_subjects[kCleanFiles] = NamedRadio(Tr("Files"), "rbFiles", subject);
  // "Files" has no letter of its own left in this window; the other two have theirs.
  m_subjects[kCleanRootDirs] = NamedRadio(Tr("&Root directories"), "rbRootDirs", subject);
  m_subjects[kCleanSecurityCopies] =
      NamedRadio(Tr("Only security &backups"), "rbSecCopies", subject);
  for (QRadioButton* r : m_subjects) subjects->addWidget(r);
  left->addWidget(subject);
  m_age = new TAgePanel(Tr("Age of files"), true, this);
  left->addWidget(m_age);
  left->addWidget(BuildTypesGroup());
  m_filter = new TFilterPanel(Tr("Filter for filenames"), this);
  left->addWidget(m_filter);
  right->addWidget(BuildSyncGroup());
  right->addWidget(BuildSecGroup());
  m_options = new QGroupBox(Tr("Options"), this);
  m_options->setObjectName(QStringLiteral("gbOptions"));
  auto* options = new QVBoxLayout(m_options);
  m_retainEmpty = NamedCheck(Tr("Retain empty directories"), "cbRetainEmpty", m_options);
  m_recycle = NamedCheck(Tr("Use Recycle Bin"), "cbRecycle", m_options);
  m_retainRoot = NamedCheck(Tr("Retain empty root directories"), "cbRetainRoot", m_options);
  for (QCheckBox* c : {m_retainEmpty, m_recycle, m_retainRoot}) options->addWidget(c);
  right->addWidget(m_options);
  right->addStretch(1);
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  Body()->addLayout(columns);
  m_logMail = new TLogMailPanel(TLogKind::lkCleanup, this);
  // The panel gets functions instead of values, so a task file or log name that changes later is
  // seen when the panel asks for it.
  m_logMail->TaskFile = [this] { return TaskFile(); };
  m_logMail->MailCaption = [this] { return MailCaption(); };
  m_logMail->LogFile = [this] { return ExpandLogName1(m_task.LogName, TaskFile()); };
  Body()->addWidget(m_logMail);
}

QWidget* TCleanUpDialog::BuildTypesGroup() {
  m_typesGroup = new QGroupBox(Tr("File types"), this);
  m_typesGroup->setObjectName(QStringLiteral("gbTypes"));
  auto* grid = new QGridLayout(m_typesGroup);
  m_types[kTypesAll] = NamedRadio(Tr("All"), "rbTypesAll", m_typesGroup);
  m_types[kTypesOnly] = NamedRadio(Tr("Only these"), "rbTypesOnly", m_typesGroup);
  m_types[kTypesExcept] = NamedRadio(Tr("All except"), "rbTypesExcept", m_typesGroup);
  m_typeList = new QLineEdit(m_typesGroup);
  m_typeList->setObjectName(QStringLiteral("edTypes"));
  m_typeButton =
      NamedTool(QStringLiteral("..."), "bbTypes", Tr("Types to be deleted"), m_typesGroup);
  m_compressed = NamedCheck(Tr("Examine compressed single files"), "cbCompressed", m_typesGroup);
  m_ignoreEnc = NamedCheck(Tr("Consider enc files"), "cbIgnoreEnc", m_typesGroup);
  auto* radios = new QHBoxLayout;
  for (QRadioButton* r : m_types) radios->addWidget(r);
  grid->addLayout(radios, 0, 0, 1, 2);
  grid->addWidget(m_typeList, 1, 0);
  grid->addWidget(m_typeButton, 1, 1);
  grid->addWidget(m_compressed, 2, 0, 1, 2);
  grid->addWidget(m_ignoreEnc, 3, 0, 1, 2);
  connect(m_typeButton, &QToolButton::clicked, this, &TCleanUpDialog::ChooseTypes);
  return m_typesGroup;
}

QWidget* TCleanUpDialog::BuildSyncGroup() {
  m_syncGroup = new QGroupBox(Tr("Synchronization"), this);
  m_syncGroup->setObjectName(QStringLiteral("gbSync"));
  auto* layout = new QVBoxLayout(m_syncGroup);
  m_syncModes[kCleanSyncOff] = NamedRadio(Tr("Off"), "rbSyncOff", m_syncGroup);
  m_syncModes[kCleanSyncOrigin] =
      NamedRadio(Tr("With source directory"), "rbSyncOrigin", m_syncGroup);
  m_syncModes[kCleanSyncFolder] =
      NamedRadio(Tr("With following directory:"), "rbSyncFolder", m_syncGroup);
  for (QRadioButton* r : m_syncModes) layout->addWidget(r);
  // UpdateControls uses the index of the checked sync button as the page index. The pages must
  // therefore be added in the order of the modes: off, source directory, following directory.
  m_syncPages = new QStackedWidget(m_syncGroup);
  auto* off = new QWidget(m_syncPages);
  auto* offRow = new QVBoxLayout(off);
  offRow->setContentsMargins(0, 0, 0, 0);
  m_freeSpace = NamedCheck(Tr("Delete only the oldest files to free at least this disk space:"),
                           "cbFreeSpace", off);
  m_spaceSize = new QLineEdit(off);
  m_spaceSize->setObjectName(QStringLiteral("edSpaceSize"));
  offRow->addWidget(m_freeSpace);
  offRow->addWidget(m_spaceSize);
  m_syncPages->addWidget(off);
  auto* origin = new QWidget(m_syncPages);
  auto* originRow = new QHBoxLayout(origin);
  originRow->setContentsMargins(0, 0, 0, 0);
  auto* note =
      new QLabel(Tr("Only available if the backup destination was separated by drives"), origin);
  note->setWordWrap(true);
  m_driveIdent = NamedTool(Tr("Settings..."), "bbDriveId", QString(), origin);
  originRow->addWidget(note, 1);
  originRow->addWidget(m_driveIdent);
  m_syncPages->addWidget(origin);
  auto* folder = new QWidget(m_syncPages);
  auto* folderRow = new QHBoxLayout(folder);
  folderRow->setContentsMargins(0, 0, 0, 0);
  m_syncDir = new THistoryCombo(folder);
  m_syncDir->setObjectName(QStringLiteral("cbSyncDir"));
  m_syncDir->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  QToolButton* browse =
      NamedTool(QStringLiteral("..."), "bbSyncDir", Tr("Select backup directory"), folder);
  folderRow->addWidget(m_syncDir, 1);
  folderRow->addWidget(browse);
  m_syncPages->addWidget(folder);
  layout->addWidget(m_syncPages);
  connect(browse, &QToolButton::clicked, this, [this] {
    if (BrowseFolder(m_syncDir, Tr("Select backup directory"), m_state.DocumentsFolder))
      MarkChanged();
  });
  connect(m_driveIdent, &QToolButton::clicked, this, [this] {
    // The identifier is edited directly in m_task, since no control holds it; the button only
    // shows a hint. Collected starts from m_task and so keeps the new value.
    if (!EditDriveIdentifier(m_task.DriveIdent)) return;
    ShowDriveIdentifierHint(m_driveIdent, m_task.DriveIdent);
    MarkChanged();
  });
  return m_syncGroup;
}

QWidget* TCleanUpDialog::BuildSecGroup() {
  auto* box = new QWidget(this);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  m_sec =
      new TSecCopyPanel(Tr("Preserve security copies"), false, TAction::taCleanup, Tr("none"), box);
  layout->addWidget(m_sec);
  m_secAgePage = new QWidget(box);
  auto* row = new QHBoxLayout(m_secAgePage);
  row->setContentsMargins(0, 0, 0, 0);
  m_secAgeOn = NamedCheck(Tr("Delete security copies older than"), "cbSecAge", m_secAgePage);
  m_secAgeCount = new QSpinBox(m_secAgePage);
  m_secAgeCount->setObjectName(QStringLiteral("edSecAge"));
  // QSpinBox clamps to this range, so a stored count of 0 is shown, and later collected, as 1.
  m_secAgeCount->setRange(1, 999);
  m_secAgeUnit = new QComboBox(m_secAgePage);
  m_secAgeUnit->setObjectName(QStringLiteral("cbSecAgeUnit"));
  // The position in this list is the stored unit: 0 weeks, 1 months, 2 years. Reordering the items
  // would reinterpret existing tasks.
  m_secAgeUnit->addItems({Tr("weeks"), Tr("months"), Tr("years")});
  row->addWidget(m_secAgeOn);
  row->addWidget(m_secAgeCount);
  row->addWidget(m_secAgeUnit, 1);
  layout->addWidget(m_secAgePage);
  return box;
}

void TCleanUpDialog::Connect() {
  // Shared by nearly all the controls. Without the m_filling test, loading a task would mark it as
  // changed and would refresh the controls while they are only half filled.
  const auto changed = [this] {
    if (m_filling) return;
    UpdateControls();
    MarkChanged();
  };
  for (QCheckBox* c :
       {m_compressed, m_ignoreEnc, m_freeSpace, m_secAgeOn, m_retainEmpty, m_recycle, m_retainRoot})
    connect(c, &QCheckBox::toggled, this, changed);
  for (QRadioButton* r : m_subjects) connect(r, &QRadioButton::toggled, this, changed);
  for (QRadioButton* r : m_syncModes) connect(r, &QRadioButton::toggled, this, changed);
  for (int i = 0; i < 3; ++i)
    connect(m_types[i], &QRadioButton::toggled, this, [this, i, changed](bool on) {
      // Switching modes emits toggled twice, once for the button going off and once for the one
      // going on; only the second is handled, so the user is asked for types at most once.
      if (!on || m_filling) return;
      // A type mode without types asks for them; cancelled, all types stay.
      if (i != kTypesAll && m_typeList->text().trimmed().isEmpty() && !ChooseTypes())
        m_types[kTypesAll]->setChecked(true);
      changed();
    });
  // textEdited reports typing but not setText, which is why ChooseTypes has to mark the change
  // itself.
  for (QLineEdit* e : {m_typeList, m_spaceSize}) connect(e, &QLineEdit::textEdited, this, changed);
  connect(m_secAgeCount, &QSpinBox::valueChanged, this, changed);
  connect(m_secAgeUnit, &QComboBox::activated, this, changed);
  connect(m_sourcePanel, &TSourcePanel::KindChosen, this, &TCleanUpDialog::SetFtpFolder);
  connect(m_sourcePanel, &TSourcePanel::BrowseClicked, this, [this] {
    if (BrowseFolder(m_folder, Tr("Select backup directory"), m_state.DocumentsFolder))
      MarkChanged();
  });
  ConnectSourceButtons(m_sourcePanel, Tr("Delete files"), m_task.UserAccount, m_task.UserPwd,
                       m_task.FtpPar);
  connect(m_sourcePanel, &TSourcePanel::Changed, this, changed);
  ConnectUserEdits(m_syncDir, this, changed);
  connect(m_age, &TAgePanel::Changed, this, changed);
  connect(m_filter, &TFilterPanel::Changed, this, changed);
  connect(m_sec, &TSecCopyPanel::Changed, this, changed);
  connect(m_logMail, &TLogMailPanel::Changed, this, changed);
}

// Returns false only when the editor was cancelled. The type radio buttons rely on this to fall
// back to all types, and the text field is then untouched.
bool TCleanUpDialog::ChooseTypes() {
  QString types = m_typeList->text().trimmed();
  if (!EditTypes(types)) return false;
  m_typeList->setText(types);
  MarkChanged();
  return true;
}

// Gives the index of the first checked button. With none checked the result is 0, the same as for
// the first button.
int TCleanUpDialog::Checked(QRadioButton* const* buttons, int count) const {
  for (int i = 0; i < count; ++i)
    if (buttons[i]->isChecked()) return i;
  return 0;
}

void TCleanUpDialog::Show(const TCleanupTask& t) {
  // The earlier value is restored at the end instead of false, so that a call made while an outer
  // fill is running does not end the outer one's protection.
  const bool filling = m_filling;
  m_filling = true;
  // Taken over whole, because the FTP parameters, the account and the drive identifier have no
  // control that Collected could read them from.
  m_task = t;
  m_folder->AssignList(m_histories.Source);
  m_folder->setCurrentText(t.Directory);
  m_syncDir->AssignList(m_histories.Dest);
  m_syncDir->setCurrentText(t.SyncDir);
  m_sourcePanel->ShowUrl(FtpUrl(t.FtpPar));
  m_sourcePanel->SetFtp(t.FtpBackup);
  // The mode is used as an array index, so a value outside the range is clamped: 7 selects button
  // 2 and -1 selects button 0. The type and sync modes below are treated the same way.
  m_subjects[qBound(0, t.Subject, 2)]->setChecked(true);
  // The limit is computed from today at each fill, since the dialog object can stay alive for
  // days.
  m_age->SetLatestDate(QDate::currentDate().addDays(365));
  m_age->Show(t.AgeMode, t.TimeCount, t.Date);
  m_types[qBound(0, t.TypesMode, 2)]->setChecked(true);
  m_typeList->setText(t.TypeList);
  m_compressed->setChecked(t.Compressed);
  m_ignoreEnc->setChecked(t.IgnoreEnc);
  m_filter->Show(t.Regular, t.FilterMode, t.Filter);
  m_syncModes[qBound(0, t.SyncMode, 2)]->setChecked(true);
  m_freeSpace->setChecked(t.FreeSpace);
  m_spaceSize->setText(SizeToText(true, t.SpaceSize));
  ShowDriveIdentifierHint(m_driveIdent, t.DriveIdent);
  m_sec->Show(t.BakSec, t.SyncSec, t.BuJobName);
  const TSecAge secAge = DecodeSecOptions(t.SecOptions);
  m_secAgeOn->setChecked(secAge.On);
  m_secAgeCount->setValue(secAge.Count);
  m_secAgeUnit->setCurrentIndex(qBound(0, secAge.Unit, 2));
  // The task stores whether empty directories are deleted, while the box says whether they are
  // retained, hence the negation. Collected negates again; the two places must stay in step, also
  // for EmptyRoot.
  m_retainEmpty->setChecked(!t.EmptyDirs);
  m_recycle->setChecked(t.UseRecycler);
  m_retainRoot->setChecked(!t.EmptyRoot);
  m_logMail->Show(t.LogMode, t.LogName, t.MailMode, t.MailData);
  // Runs while m_filling is still set, because it may check the retain-root box, which would
  // otherwise count as a user's edit.
  UpdateControls();
  m_filling = filling;
}

TCleanupTask TCleanUpDialog::Collected() const {
  // The copy supplies the fields without a control. The function is const and leaves m_task alone;
  // callers that want the edits kept assign the result.
  TCleanupTask t = m_task;
  t.Directory = m_folder->currentText().trimmed();
  t.SyncDir = m_syncDir->currentText().trimmed();
  t.FtpBackup = m_sourcePanel->IsFtp();
  t.Subject = Checked(m_subjects, 3);
  t.AgeMode = m_age->Mode();
  t.TimeCount = m_age->Count();
  t.Date = m_age->Date();
  t.TypesMode = Checked(m_types, 3);
  t.TypeList = m_typeList->text().trimmed();
  t.Compressed = m_compressed->isChecked();
  t.IgnoreEnc = m_ignoreEnc->isChecked();
  t.Regular = m_filter->Regular();
  t.FilterMode = m_filter->Mode();
  t.Filter = m_filter->Text();
  t.SyncMode = Checked(m_syncModes, 3);
  t.FreeSpace = m_freeSpace->isChecked();
  std::int64_t size = 0;
  // Text that is no size, or a negative one, clears SpaceSizeValid and leaves SpaceSize at the
  // value last held in m_task. Thus "abc" after a valid 500 yields 500 with the flag false.
  t.SpaceSizeValid = StrToSize(m_spaceSize->text().trimmed(), size) && size >= 0;
  if (t.SpaceSizeValid) t.SpaceSize = size;
  t.BakSec = m_sec->Bak();
  t.SyncSec = m_sec->Sync();
  t.SecOptions = EncodeSecOptions(
      {m_secAgeCount->value(), m_secAgeUnit->currentIndex(), m_secAgeOn->isChecked()});
  t.EmptyDirs = !m_retainEmpty->isChecked();
  t.UseRecycler = m_recycle->isChecked();
  t.EmptyRoot = !m_retainRoot->isChecked();
  t.LogMode = m_logMail->LogMode();
  t.MailMode = m_logMail->MailMode();
  t.LogName = m_logMail->LogName();
  t.MailData = m_logMail->MailData();
  return t;
}

void TCleanUpDialog::UpdateControls() {
  const int subject = Checked(m_subjects, 3);
  const bool ftp = m_sourcePanel->IsFtp();
  // The rules for what is visible and enabled come from CleanupControlStates; this method mostly
  // applies them. It must run again after a change to the subject, the FTP choice or either of the
  // two boxes passed in.
  const TCleanupDialogControls c =
      CleanupControlStates(subject, ftp, m_secAgeOn->isChecked(), m_retainEmpty->isChecked());
  m_age->setTitle(c.AgeTitle);
  m_age->setVisible(c.AgeVisible);
  m_filter->setTitle(c.FilterTitle);
  m_filter->SetDialogTexts(c.FilterTitle, c.FilterHint);
  // The caption carries "\r\n" as its line break; dropping the "\r" leaves the "\n" that Qt breaks
  // the line at.
  StartButton()->setText(QString(c.StartCaption).remove(u'\r'));
  m_sec->setTitle(c.SecTitle);
  m_sec->setToolTip(c.SecHint);
  m_sec->setVisible(c.SecGroupVisible);
  m_secAgePage->setVisible(c.SecAgePage);
  m_typesGroup->setVisible(c.TypesVisible);
  m_options->setVisible(c.OptionsVisible);
  m_syncGroup->setVisible(c.SyncPage);
  m_recycle->setVisible(c.RecycleVisible);
  m_freeSpace->setVisible(c.FreeSpaceVisible);
  m_spaceSize->setVisible(c.FreeSpaceVisible);
  // Outside a fill, this emits toggled and enters this method once more through the change
  // handler. The nested call finds the box already checked, so no further signal follows and the
  // recursion ends.
  if (c.RetainRootForced) m_retainRoot->setChecked(true);
  m_retainRoot->setEnabled(c.RetainRootEnabled);
  const bool typeField = CleanupTypeFieldEnabled(Checked(m_types, 3));
  m_typeList->setEnabled(typeField);
  m_typeButton->setEnabled(typeField);
  m_syncPages->setCurrentIndex(Checked(m_syncModes, 3));
  m_spaceSize->setEnabled(m_freeSpace->isChecked());
}

void TCleanUpDialog::SetFtpFolder(bool on) {
  // The old flag is kept for two uses: the condition below has to know whether an outer fill is
  // running, and the flag is restored to it afterwards.
  const bool filling = m_filling;
  m_filling = true;
  // The FTP parameters are asked for only when a user turns FTP on in the visible dialog. If that
  // question is cancelled, ftp becomes false and the panel returns to the local directory. When on
  // is false nothing is asked.
  const bool ftp = on && (!isVisible() || filling || EditFtp(m_task.FtpPar));
  m_sourcePanel->SetFtp(ftp);
  m_sourcePanel->ShowUrl(FtpUrl(m_task.FtpPar));
  UpdateControls();
  m_filling = filling;
  MarkChanged();
}

void TCleanUpDialog::ReadTask(const QString& file) {
  const TCleanupTask shown = Collected();
  // The options are kept only before the first load, so loading a second task does not replace
  // them with those of the first. Closed hands them to RestoreOptions.
  if (!m_loaded) m_kept = KeepOptions(shown);
  // Loading starts from fresh defaults and not from the shown task, so values of the previous task
  // are not its starting point.
  TCleanupTask t = DefaultCleanupTask(m_state.ProgramSettings, QDate::currentDate());
  LoadCleanupTask(file, t, m_state.ProgramSettings, QDate::currentDate());
  Show(t);
}

bool TCleanUpDialog::WriteTask(const QString& file, QString& error) {
  // m_task takes over the edits before the file is written and keeps them even when saving fails.
  m_task = Collected();
  return SaveCleanupTask(file, m_task, error);
}

TBuResult TCleanUpDialog::RunShown() {
  m_task = Collected();
  // For an FTP source a null pointer goes in place of the folder box, as the task does not work on
  // the local directory then.
  return RunTaskShown<TCleanupRun>(m_task, &TCleanupRun::CJobName,
                                   CleanupStartRefusal(m_task.FtpBackup, m_task.Directory),
                                   {{m_task.FtpBackup ? nullptr : m_folder, m_task.Directory}});
}

void TCleanUpDialog::Closed() {
  CloseShown(*m_folder, *m_syncDir, m_histories, [this] {
    TCleanupTask t = Collected();
    RestoreOptions(m_kept, t);
    Show(t);
  });
  // The dialog object outlives its closing, so the password would otherwise stay in m_task. It is
  // cleared last, since the Show in the callback above assigns m_task anew from a copy that still
  // contains it.
  m_task.UserPwd.clear();
}

void TCleanUpDialog::Init(const QString& iniName) {
  InitSettings(iniName, [this](const TMemIniFile& ini) {
    // The current state is the base for reading, and Show then makes the result visible and stores
    // it in m_task.
    TCleanupTask t = Collected();
    ReadCleanupSettings(ini, t, m_histories, m_state.ProgramSettings, QDate::currentDate());
    Show(t);
  });
}

void TCleanUpDialog::SaveToIni() {
  SaveSettings([this](TMemIniFile& ini) {
    // The histories must be taken from the two boxes before the write, which stores m_histories
    // and not the contents of the boxes.
    TakeHistories(*m_folder, *m_syncDir, m_histories, false);
    WriteCleanupSettings(ini, Collected(), m_histories);
  });
}

void TCleanUpDialog::ShowNewTask(const TCleanupTask& task) {
  ShowAsNew([&] { Show(task); }, {{m_folder, task.Directory}});
}

QString TCleanUpDialog::CleanUpNew(const QString& buTask) {
  ShowNewTask(
      ::CleanUpNew(RealFileSystem(), buTask, m_state.ProgramSettings, QDate::currentDate()));
  return ExecTask();
}

QString TCleanUpDialog::CleanupTask(const QString& cleanFile) {
  LoadTaskFrom(cleanFile);
  return ExecTask();
}

TCleanUpDialog& CleanUpDialog() {
  // The pointer becomes null by itself when the main window deletes the dialog, so a later call
  // builds a new one instead of using a dangling pointer. The settings are read before the kept
  // place is applied.
  if (!g_dialog) {
    g_dialog = new TCleanUpDialog(ProgramState(), MainWindow());
    g_dialog->Init(ProgramState().SettingsFileName);
    g_place.Give(*g_dialog);
  }
  return *g_dialog;
}

QString ShowCleanupNew(const QString& buTask) { return CleanUpDialog().CleanUpNew(buTask); }
QString ShowCleanupTask(const QString& cleanFile) { return CleanUpDialog().CleanupTask(cleanFile); }
void ResetCleanupPosition() {
  // Without a dialog the reset goes to the kept place, so that the next dialog created does not
  // get the old position.
  if (g_dialog)
    g_dialog->ResetPosition();
  else
    g_place.Reset();
}
void SaveCleanupSettings() {
  if (!g_dialog) return;
  // Saving comes before the ini name is dropped; the destructor calls SaveToIni once more when the
  // dialog goes.
  g_dialog->SaveToIni();
  g_dialog->ForgetIniName();
}

void FreeCleanupDialog() {
  // The place has to be taken while the dialog still exists. The delete then runs the destructor,
  // which saves the settings, and the next call of CleanUpDialog creates a new dialog with the
  // kept place.
  g_place.Keep(g_dialog);
  delete g_dialog;
  g_dialog = nullptr;
}
