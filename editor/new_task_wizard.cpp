/*
 * Keeps the wizard's choices in State and moves them through the five steps. Prepare fills State,
 * the page methods change it, and Next runs the checks of the current step before it advances; a
 * failed check shows its message and leaves Step as it was. On the last step Next asks for the
 * task file, after which Answers turns State into the editor's form. Answers does no checking of
 * its own, so it relies on the steps having been passed in order. Dialogs and messages go through
 * the session's user interface.
 */
#include "editor/new_task_wizard.h"

#include <algorithm>

#include "editor/destination_controls.h"
#include "editor/wizard_rules.h"
#include "foundation/path_utils.h"
#include "foundation/placeholders.h"
#include "foundation/safe_format.h"
#include "foundation/shell_folders.h"
#include "foundation/text_fields.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/user_folders.h"
#include "task/ftp_params.h"

namespace {

// Each box's caption and where its folder is: the XDG key of a folder the desktop
// knows, else the name of a folder in the home folder, which is offered only where it
// exists.
struct TUserFolderRow {
  // The caption is the untranslated text; UserFolderCaption translates it when it is asked for. An
  // empty key means that homeName is used.
  const char* caption;
  const char* key;
  const char* homeName;
};
// The row number is the box index, shared with State.UserFolders and UserFolderCaption. Prepare
// ticks the first five rows, so reordering the table also changes which folders a new wizard
// proposes.
constexpr std::array<TUserFolderRow, kUserFolderCount> kUserFolderRows = {{
    {"Documents", "DOCUMENTS", ""},
    {"Application Data", "CONFIG", ""},
    {"Music", "MUSIC", ""},
    {"Pictures", "PICTURES", ""},
    {"Videos", "VIDEOS", ""},
    {"Desktop", "DESKTOP", ""},
    {"Downloads", "DOWNLOAD", ""},
    {"Saved Games", "", "Saved Games"},
    {"Favorites", "", "Favorites"},
    {"Contacts", "", "Contacts"},
    {"Links", "", "Links"},
    {"Searches", "", "Searches"},
}};

const QString kNextBtn = QStringLiteral("btNext");

// A function and not a constant, so that Tr runs when the message is needed and not during static
// initialisation.
QString NoDestination() { return Tr("Please select a destination directory for your backup!"); }

// Only a caret inside the text or at its end is used; 0, a negative value or one past the end
// appends. With "Daily", caret 2 gives "Da" + insert + "ily", while 0 and 9 both give "Daily" +
// insert.
QString InsertAt(const QString& text, int caret, const QString& insert) {
  QString out = text;
  out.insert(caret > 0 && caret <= out.size() ? caret : out.size(), insert);
  return out;
}

}  // namespace

QString UserFolderCaption(int index) {
  return Tr(kUserFolderRows[static_cast<size_t>(index)].caption);
}

// freeSlot may be empty, which SetScheduled treats as no free slot. selectSaveName is called
// without a test and must be set.
TNewTaskWizard::TNewTaskWizard(TEditorSession& session, const IUserFolders& folders,
                               std::function<int()> freeSlot,
                               std::function<bool(QString&)> selectSaveName)
    : m_session(session),
      m_folders(folders),
      m_freeSlot(std::move(freeSlot)),
      m_selectSaveName(std::move(selectSaveName)) {}

// Builds a fresh state and assigns it as a whole, so nothing from an earlier run survives, the
// step and the password included. The FTP directory of the incoming settings is replaced by
// "Backup"; the other FTP settings are kept.
void TNewTaskWizard::Prepare(const TNewTaskAnswers& in, int minutesNow) {
  m_minutesNow = minutesNow;
  TWizardState s;
  for (int i = 0; i < 5; ++i) s.UserFolders[static_cast<size_t>(i)] = true;
  // Mode 0 means plain copies and 2 means gzip; any other value selects zip.
  const int compMode = m_session.State().ProgramSettings.CopySettings.CompMode;
  s.Processing = compMode == 0   ? TWizardProcessing::wpCopy
                 : compMode == 2 ? TWizardProcessing::wpGzip
                                 : TWizardProcessing::wpZip;
  s.AutoMinutes = minutesNow;
  s.TargetDir = in.TargetDir;
  s.FtpPar = in.FtpSettings;
  s.FtpPar.Directory = QStringLiteral("Backup");
  s.Ftp = in.FtpTarget;
  State = s;
}

TNewTaskAnswers TNewTaskWizard::Answers() const {
  const TWizardState& s = State;
  TNewTaskAnswers a;
  a.NewTaskName = s.FName;
  a.TargetDir = s.TargetDir;
  a.FtpTarget = s.Ftp;
  // FTP settings are handed over only for an FTP destination, although State keeps them after a
  // switch back to a local one.
  if (s.Ftp) a.FtpSettings = s.FtpPar;
  a.DirList = JoinCommaText(s.Dirs);
  // Processing applies to separate files only. With a zip layout both flags stay false, whatever
  // was chosen before on the other page.
  a.ZipComp = !s.Zip && s.Processing == TWizardProcessing::wpZip;
  a.GzComp = !s.Zip && s.Processing == TWizardProcessing::wpGzip;
  a.Verify = s.Verify;
  a.Encrypt = s.Encrypt;
  a.TargetMode = s.TargetMode();
  a.EncPwd = s.Pwd;
  // In layouts without a free name the edit holds a display text, which must not reach the task as
  // an archive name.
  a.ZipName = s.Zip && ZipNameEnabled(s.ZipMode) ? s.ZipName : QString();
  a.AutoNr = s.AutoNr;
  a.AutoMode = s.AutoMode;
  // The start time is passed on as a fraction of a day: 480 minutes (8:00) become 480 / 1440 =
  // 0.333.
  a.AutoTime = s.AutoMinutes / 1440.0;
  a.AutoDays = s.AutoDays;
  a.Resume = s.Resume;
  return a;
}

void TNewTaskWizard::Error(const QString& text, const QString& anchor) {
  m_session.Ui().ShowMessage(TMessageKind::mkError, text, {anchor, TAnchorCorner::BottomLeft});
}

bool TNewTaskWizard::Next() {
  switch (State.Step) {
    case TWizardStep::wsStart:
      // The step advances before the folder dialog opens, and the dialog's result is not needed:
      // if it is cancelled the wizard stays on the destination step, whose own check catches the
      // empty folder.
      State.Step = TWizardStep::wsDestination;
      if (!State.Ftp && State.TargetDir.isEmpty()) {
        if (Moved) Moved();
        SelectTargetDir();
      }
      return true;
    case TWizardStep::wsDestination:
      return NextFromDestination();
    case TWizardStep::wsSources:
      return NextFromSources();
    case TWizardStep::wsMethod:
      return NextFromMethod();
    case TWizardStep::wsSchedule:
      return Finish();
  }
  return false;
}

void TNewTaskWizard::Back() {
  // Relies on the steps being numbered without gaps; on the first step nothing happens.
  if (State.Step != TWizardStep::wsStart)
    State.Step = static_cast<TWizardStep>(static_cast<int>(State.Step) - 1);
}

bool TNewTaskWizard::NextFromDestination() {
  TWizardState& s = State;
  // An FTP destination also needs a host, because its URL text alone does not show that a server
  // was entered.
  if ((s.Ftp ? FtpUrl(s.FtpPar) : s.TargetDir).isEmpty() || (s.Ftp && s.FtpPar.Host.isEmpty())) {
    Error(NoDestination(), kNextBtn);
    return false;
  }
  // The question comes only for a root destination; answering No keeps the step.
  if (IsRootDestination(s.Ftp, s.TargetDir, s.FtpPar.Directory) &&
      !m_session.Ui().Ask(
          Tr("Root folder selected as backup destination!\r\nThis can result in loss "
             "of data in certain circumstances.\r\nA new, empty folder is "
             "recommended for the backup.\r\nContinue anyway?"),
          {kNextBtn, TAnchorCorner::BottomLeft}))
    return false;
  s.Step = TWizardStep::wsSources;
  return true;
}

// Resolves the volume form first and then cuts the path at its first placeholder, since the part
// behind it is not known until a backup runs.
QString TNewTaskWizard::ResolvedTarget() const {
  return PathBeforePlaceholder(
      ResolveVolumePathStr(State.TargetDir, false, m_session.Volumes(), m_session.Prompts()));
}

bool TNewTaskWizard::NextFromSources() {
  TWizardState& s = State;
  if (s.Dirs.isEmpty()) {
    Error(Tr("You must select at least one directory for backup!"), kNextBtn);
    return false;
  }
  // Both the destination as written and where it resolves to may not lie in a source.
  if (!s.Ftp &&
      (DestInsideSource(s.TargetDir, s.Dirs) || DestInsideSource(ResolvedTarget(), s.Dirs))) {
    Error(Tr("Overlapping of source and destination directories is not allowed!"), kNextBtn);
    return false;
  }
  s.Step = TWizardStep::wsMethod;
  return true;
}

bool TNewTaskWizard::NextFromMethod() {
  TWizardState& s = State;
  // The rules judge the layout of the page in use. When they refuse it, their fallback is written
  // to that page's own field, so the other page keeps its choice; the step stays and the user can
  // press Next again with the fallback selected.
  const TMethodCheck method = CheckMethod(s.Dirs, s.TargetMode());
  if (!method.Ok) {
    Error(method.Message, kNextBtn);
    (s.Zip ? s.ZipMode : s.SeparateMode) = method.Fallback;
    return false;
  }
  if (!s.Ftp && DestOnSourceRoot(s.TargetDir, s.Dirs, s.TargetMode())) {
    Error(SafeFormat(Tr("Your destination is the root directory of the source drive!\r\nSelect "
                        "another destination path or the backup method \"%s\"!"),
                     Tr("Separate directories for drives")),
          kNextBtn);
    return false;
  }
  // A name of blanks counts as missing. Layouts that form the name themselves skip this check.
  if (s.Zip && ZipNameEnabled(s.ZipMode) && s.ZipName.trimmed().isEmpty()) {
    Error(Tr("No name specified for zip archive!"), kNextBtn);
    return false;
  }
  s.Step = TWizardStep::wsSchedule;
  // Cleared on each pass, so going back and unticking encryption, or cancelling the dialog this
  // time, leaves no password from an earlier pass. A cancelled dialog does not hold the wizard: it
  // goes on with an empty password.
  s.Pwd.clear();
  if (s.Encrypt) {
    if (Moved) Moved();
    const auto pwd = m_session.Ui().AskNewPassword(
        Tr("File encryption"), m_session.State().ProgramSettings.OtherSettings.MinPwdLength,
        {kNextBtn, TAnchorCorner::BottomLeft});
    if (pwd) s.Pwd = *pwd;
  }
  return true;
}

bool TNewTaskWizard::Finish() {
  // The dialog works on a local name, so cancelling it leaves FName as it was. Step does not
  // change, since true here means that the wizard may close.
  QString name;
  if (!m_selectSaveName(name)) return false;
  State.FName = name;
  return true;
}

void TNewTaskWizard::SetFtp(bool ftp, bool active) {
  State.Ftp = ftp;
  // The dialog opens only for an active window, so setting the control from code does not pop it
  // up. If it is cancelled, EditFtp sets Ftp back to false.
  if (ftp && active && FtpUrl(State.FtpPar).isEmpty()) EditFtp();
}

bool TNewTaskWizard::EditFtp() {
  // Edits a copy, so a cancelled dialog cannot leave half-changed settings in State.
  TFtpParams edited = State.FtpPar;
  if (!m_session.Ui().EditFtp(edited)) {
    State.Ftp = false;
    return false;
  }
  State.FtpPar = edited;
  State.Ftp = true;
  return true;
}

bool TNewTaskWizard::SelectTargetDir() {
  const auto chosen = ChooseDestinationFolder(m_session, State.TargetDir, QString());
  if (!chosen) return false;
  // The chosen folder is not stored as it is but passes through ProposedTargetDir first.
  State.TargetDir = ProposedTargetDir(*chosen);
  return true;
}

bool TNewTaskWizard::InsertTargetPlaceholder(int caret) {
  // Without a destination there is nothing to insert into: the message is followed by the folder
  // dialog, and the placeholder is asked for only once a folder was chosen.
  if (State.TargetDir.isEmpty()) {
    Error(NoDestination(), QStringLiteral("btPhDir"));
    if (!SelectTargetDir()) return false;
  }
  const auto placeholder = m_session.Ui().ChoosePlaceholder(
      QStringLiteral("ptTime"), {QStringLiteral("btPhDir"), TAnchorCorner::BottomRight});
  if (!placeholder || placeholder->isEmpty()) return false;
  State.TargetDir = InsertAt(State.TargetDir, caret, *placeholder);
  return true;
}

bool TNewTaskWizard::ToggleVolume() {
  if (State.TargetDir.isEmpty()) {
    Error(NoDestination(), QStringLiteral("btVolume"));
    if (!SelectTargetDir()) return false;
  }
  const QString other =
      GetVolumePathName(State.TargetDir, m_session.Volumes(), m_session.Prompts());
  // An empty result means that no other form was found; the destination then stays as it is.
  if (other.isEmpty()) return false;
  State.TargetDir = other;
  return true;
}

void TNewTaskWizard::AddDirectory(const QString& dir) {
  // Empty names and exact repeats are dropped silently. The comparison is by text, so two
  // spellings of one folder count as two entries.
  if (!dir.isEmpty() && !State.Dirs.contains(dir)) State.Dirs << dir;
}

bool TNewTaskWizard::PickDirectory() {
  // Starts at the folder picked last, or at the documents folder the first time. The documents
  // folder is also the fallback handed to GetExistingDir.
  const QString start =
      GetExistingDir(State.LastPath.isEmpty() ? m_session.Env().DocumentsFolder : State.LastPath,
                     m_session.Env().DocumentsFolder);
  const auto chosen = m_session.Ui().ChooseFolders(
      {Tr("Select directory to be backed up"), QString(), start, QString()});
  if (!chosen || chosen->isEmpty()) return false;
  // With several folders chosen the first one becomes the next starting point. PickProgramData
  // leaves LastPath alone, so its folder does not become the start of the next ordinary pick.
  State.LastPath = chosen->constFirst();
  for (const QString& dir : *chosen) AddDirectory(dir);
  return true;
}

bool TNewTaskWizard::PickProgramData() {
  const auto chosen =
      m_session.Ui().ChooseFolders({Tr("Select directory to be backed up"), QString(),
                                    GetShellFolder(CSIDL_COMMON_APPDATA), QString()});
  if (!chosen) return false;
  for (const QString& dir : *chosen) AddDirectory(dir);
  return true;
}

QString TNewTaskWizard::UserFolder(int index) const {
  const TUserFolderRow& row = kUserFolderRows[static_cast<size_t>(index)];
  if (*row.key) return m_folders.UserDir(QLatin1String(row.key));
  const QString home = m_folders.UserDir(QStringLiteral("HOME"));
  // An unknown home folder gives an empty result; otherwise the name would be put behind a bare
  // slash and point to the root.
  return home.isEmpty() ? QString() : home + u'/' + QLatin1String(row.homeName);
}

bool TNewTaskWizard::UserFolderOffered(int index) const {
  if (*kUserFolderRows[static_cast<size_t>(index)].key) return true;
  const QString folder = UserFolder(index);
  // The folder counts as existing only if GetExistingDir returns exactly the path it was given.
  return !folder.isEmpty() && GetExistingDir(folder, QString()) == folder;
}

void TNewTaskWizard::AddUserFolders() {
  for (int i = 0; i < kUserFolderCount; ++i) {
    if (!State.UserFolders[static_cast<size_t>(i)] || !UserFolderOffered(i)) continue;
    const QString folder = UserFolder(i);
    // A ticked folder that is missing is reported, and the loop goes on with the remaining boxes.
    if (folder.isEmpty() || GetExistingDir(folder, QString()) != folder)
      Error(SafeFormat(Tr("Directory for \"%s\" not found!"), UserFolderCaption(i)),
            QStringLiteral("btUserDirs"));
    else
      AddDirectory(folder);
  }
}

bool TNewTaskWizard::RemoveDirs(QList<int> rows) {
  if (rows.isEmpty() ||
      !m_session.Ui().Ask(Tr("Remove selected directories from list?"),
                          {QStringLiteral("btRemove"), TAnchorCorner::BottomLeft}))
    return false;
  // Removes from the highest row down, because each removal moves the later rows up. For rows 1
  // and 3, removing 1 first would turn row 3 into row 2 and the wrong folder would go.
  std::sort(rows.begin(), rows.end(), std::greater<>());
  for (const int row : rows)
    if (row >= 0 && row < State.Dirs.size()) State.Dirs.removeAt(row);
  return true;
}

void TNewTaskWizard::SetZipMode(int mode) {
  State.ZipMode = mode;
  if (!ZipNameEnabled(mode))
    State.ZipName = Tr("<root directory>");
  else if (State.ZipName.startsWith(u'<'))
    State.ZipName.clear();
}

bool TNewTaskWizard::InsertZipPlaceholder(int caret) {
  const auto placeholder = m_session.Ui().ChoosePlaceholder(
      QStringLiteral("ptTime"), {QStringLiteral("btPhZip"), TAnchorCorner::BottomRight});
  if (!placeholder || placeholder->isEmpty()) return false;
  State.ZipName = InsertAt(State.ZipName, caret, *placeholder);
  return true;
}

bool TNewTaskWizard::SetScheduled(bool scheduled) {
  // Returns to "No" first, so each early return leaves a consistent state without a schedule; the
  // slot and mode 3 are set only after a free slot was found.
  SetAutoMode(0);
  State.Scheduled = false;
  State.AutoNr = -1;
  if (!scheduled) return true;
  const int slot = m_freeSlot ? m_freeSlot() : -1;
  if (slot < 0) {
    Error(Tr("The maximum number of 16 backup schedules is exceeded!"),
          QStringLiteral("rbSchedule"));
    return false;
  }
  State.Scheduled = true;
  State.AutoNr = slot;
  SetAutoMode(3);
  return true;
}

void TNewTaskWizard::SetAutoMode(int mode) {
  State.AutoMode = mode;
  const TScheduleView view = ScheduleViewOf(mode);
  // A mode with a fixed time starts at 8 * 60 = 480, that is 8:00; the others start at the time
  // given to Prepare. Modes that hide the time or the days leave those values unchanged.
  if (view.TimeVisible) State.AutoMinutes = view.FixedTime ? 8 * 60 : m_minutesNow;
  if (view.DaysVisible) State.AutoDays = view.Days;
  State.Resume = view.ResumeVisible;
}
