// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// The run of a loaded task and its first phase: log header, keep-awake, task check,
// locks, password, mode decision, settings lines, time slot, progress window and the
// program before the backup.
#include <QCryptographicHash>
#include <QFileInfo>

#include "backup/backup_run.h"
#include "backup/copy_places.h"
#include "backup/ftp_destination.h"
#include "backup/run_simulation.h"
#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "foundation/date_format.h"
#include "foundation/lock_file.h"
#include "foundation/path_utils.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/system_services.h"
#include "foundation/task_placeholders.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "platform/archive_store.h"
#include "runkit/report_mail.h"
#include "task/backup_log.h"
#include "task/date_texts.h"
#include "task/task_paths.h"

namespace {

// Extension of the per-task lock files in the settings folder.
constexpr char kTaskLockPrefix[] = "Task-";

QString ModeListItem(int index) { return BackupModeName(index); }

}  // namespace

// Goes through PrepareRun, the folder loop and CompleteRun, then gives everything back in
// ReleaseRun. ReleaseRun follows a refused preparation as well as a finished run, so it has to
// cope with resources that were not taken.
TBuResult TBackupRun::RunBackup(int Nr, const QString& ATaskPath, TInteraction mode) {
  IaMode = mode;
  m_nr = Nr;
  TBuResult result = TBuResult::brError;
  // Held until this function returns, so it outlives ReleaseRun.
  const std::unique_ptr<TRunSimulation> simulation = StartSimulation();
  if (PrepareRun(Nr, ATaskPath, result) && SimulationPossible(Nr, result)) {
    bool available = false;
    try {
      // CompleteRun is called even when SetUpRun returned false and is told so through available;
      // only the folder loop is skipped.
      available = SetUpRun(Nr);
      if (available) RunFolderLoop();
      result = CompleteRun(Nr, available);
    } catch (const std::exception& e) {
      // A failure the phases did not handle themselves ends the run as failed.
      Ui().ShowStatus(TResultStatus::psError, Tr("Backup failed"),
                      Tr("Unexpected error during backup"), QStringLiteral(" "), kColourFailed,
                      WaitValue);
      Log().WriteToLog(QStringLiteral("  *** ") + Tr("Unexpected error during backup") +
                       QStringLiteral(" (") + QString::fromLocal8Bit(e.what()) +
                       QStringLiteral(")"));
      SetExitCode(4, Nr);
      if (!m_runSucceeded) result = TBuResult::brError;
    }
  }
  ReleaseRun();
  return result;
}

// Gives back what the preparation and set-up took. The members tested here are put back to their
// empty value afterwards, so the call fits a run that stopped early and a second call releases
// nothing twice.
void TBackupRun::ReleaseRun() {
  ReleaseSnapshot();
  if (m_taskLock) m_taskLock->release();
  m_taskLock.reset();
  // Released only when this run created it, so that a lock file belonging to another run is left
  // alone.
  if (m_lockCreated) ReleaseLockFile();
  m_lockCreated = false;
  m_copies->SetEncryption(nullptr);
  if (m_ftp) m_ftp->Release();
  m_ftp.reset();
  // Minus one stands for no handle; zero is a valid one, hence the test for >= 0.
  if (m_inhibitor >= 0) m_services.releaseInhibit(m_inhibitor);
  m_inhibitor = -1;
  // The archive store is checkpointed and closed, so that no -wal or -shm file stays.
  ArchiveStore()->Close();
}

// Keeps one task file from running twice at the same time and returns false only when another run
// has the lock. Without a task path or a settings folder there is nothing to name the lock after
// or nowhere to put it, and the run goes on unlocked.
bool TBackupRun::TakeTaskLock(const QString& ATaskPath) {
  if (ATaskPath.isEmpty() || State().SettingsFolder.isEmpty()) return true;
  // The name comes from the absolute path, so a relative and an absolute spelling of the same task
  // file meet at one lock. The first 16 hex digits of the hash are its first 8 bytes, which gives
  // a name of fixed length without path characters.
  const QByteArray id = QCryptographicHash::hash(QFileInfo(ATaskPath).absoluteFilePath().toUtf8(),
                                                 QCryptographicHash::Sha1)
                            .toHex()
                            .left(16);
  const QString path = AddPathDelimiter(State().SettingsFolder) + QLatin1String(kTaskLockPrefix) +
                       QString::fromLatin1(id) + QStringLiteral(".lock");
  m_taskLock = std::make_unique<TLockFileHandle>();
  constexpr int kErrorExists = 80;
  int error = m_taskLock->create(path, ATaskPath.toUtf8(), 1);
  if (error == kErrorExists) {
    QByteArray content;
    QDateTime modified;
    // The file may be a leftover of a run that ended without releasing it. Only the state Held
    // refuses at once; otherwise the lock is tried once more, and if the file exists again by
    // then, another process was quicker and the last line refuses.
    if (TakeStaleLockFile(path, 1, content, modified) == TLockFileState::Held) return false;
    error = m_taskLock->create(path, ATaskPath.toUtf8(), 1);
  }
  // A lock that cannot be made for another reason does not hold the run up.
  return error != kErrorExists;
}

// True when the expanded destination lies in a selected source folder, such as /data/backup below
// /data. It runs before DecideMode, so the mode placeholder is filled from the task's own mode
// index, ModeIndex not being decided yet.
bool TBackupRun::DestinationInsideSource() const {
  const QString dest = ResolveVolumePathStr(
      ReplaceModePlaceholder(ReplaceVolumePlaceholders(Task().Destination, SourceVolumeLabel(),
                                                       Task().BackupCount, TNameContext{&State()}),
                             Task().BackupModeIndex()),
      false);
  // An FTP destination is no local folder, and an empty or relative path cannot be compared with
  // the source folders, so the answer is false for them.
  if (Task().BuFtp || dest.isEmpty() || !IsAbsolutePath(dest)) return false;
  for (const auto& entry : Task().Dirs)
    if (entry->Selected && IsInDir(entry->SPath, dest)) return true;
  return false;
}

// Packs the interaction mode and the waiting time into one number. With an autoWait of 10, iaDelay
// gives 10 and iaErrorPrompt 4106, which stay distinguishable while the setting is below 4096. The
// quiet modes are negative, and OpenProgress relies on that sign.
int TBackupRun::WaitValueOf(TInteraction mode, int autoWait) {
  switch (mode) {
    case TInteraction::iaDelay:
      return autoWait;
    case TInteraction::iaQuiet:
      return -1;
    case TInteraction::iaErrorPrompt:
      return autoWait + 0x1000;
    case TInteraction::iaQuietError:
      return -2;
    default:
      return 0;
  }
}

// False sends PrepareRun to EndCancelledPreparation; the reason is already in the log by then.
bool TBackupRun::AcceptTimeSlot() {
  // Refers to the task's own field, not to a copy, so a change made through the dialog stays with
  // the task.
  TTimePeriod& slot = Task().CmdTmPeriod;
  if (slot.Mode == TTimeMode::tmPrompt) {
    if (Ui().ShowTimeSlotDialog(slot)) return true;
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("Canceled by user"));
    return false;
  }
  if (slot.Mode == TTimeMode::tmError) {
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("Invalid time slot from command line!"));
    return false;
  }
  return true;
}

// Returns true only when the progress window is open and the program before the backup, if there
// is one, let the run go on. The full log header needs the password and the mode, so the earlier
// refusals begin the log themselves with the plain description.
bool TBackupRun::PrepareRun(int Nr, const QString& ATaskPath, TBuResult& result) {
  TBackupTask& t = Task();
  result = TBuResult::brError;
  m_runSucceeded = false;
  t.SaveDirCounts();
  Log().InitLog(Tr("Data backup"));
  // Taken before any check can refuse the run; the handle is given back by ReleaseRun, which
  // RunBackup also calls after a false return.
  m_inhibitor = m_services.inhibit(!t.DisplayOff);
  const QString description = RunDescription(Nr, ATaskPath);
  // Has to come before the checks, whose log lines use the StartTime set here, and before
  // ObtainPassword, because it clears ActPwd.
  ResetRunState();
  if (RefuseInvalidTask(Nr, ATaskPath, description)) return false;

  // Asked for after the validity check, so an invalid task is reported as invalid even while
  // another run holds its lock.
  if (!TakeTaskLock(ATaskPath)) {
    Log().BeginLog(StartTime, description);
    Log().WriteToLog(QStringLiteral("  *** ") +
                     SafeFormat(Tr("The task is already running: %s"), ATaskPath));
    SetExitCode(4, Nr);
    return false;
  }
  // A failure does not stop the run; the result only tells ReleaseRun whether there is a lock file
  // to release.
  m_lockCreated = CreateLockFile(State().SettingsFolder, ATaskPath);

  if (!ObtainPassword(description, Nr)) return false;

  // The task's flag alone does not decide: the user may have agreed to go on without a password,
  // and then ActPwd is empty and the run is not encrypted.
  Encrypt = t.Encrypt && !t.ActPwd.isEmpty();
  // Only runs outside the zip layouts give the copies an encryption object. MakeEncryption works
  // from the run's password, so this has to follow ObtainPassword.
  if (Encrypt && !t.IsZipLayout()) m_copies->SetEncryption(MakeEncryption());
  Prompting = IaMode == TInteraction::iaPrompt || IaMode == TInteraction::iaErrorPrompt;
  // Wider than Prompting: iaQuietError may ask as well, although it does not count as a prompting
  // mode.
  MayAsk = Prompting || IaMode == TInteraction::iaQuietError;
  WaitValue = WaitValueOf(IaMode, State().ProgramSettings.ViewSettings.AutoWaitTime);
  // A TDateTime counts days, with the time of day as the fraction, so 45000.75 becomes 45000, the
  // start of that day.
  Heute = std::floor(QtToDateTime(Now()));
  // Synchronizing is ruled out for zip layouts, and for DestMode 2 once the task lists two or more
  // source folders, selected or not. DecideMode reads this flag, so it must be set first.
  SyncFlag = t.SyncMode >= 1 && !t.IsZipLayout() && (t.DestMode != 2 || t.Dirs.size() < 2);

  QString suffix = DecideMode(Nr);
  // A mode suffix of " (F)" becomes " (F)+(Encrypted)", while an empty one becomes " (Encrypted)".
  if (!t.ActPwd.isEmpty())
    suffix += (suffix.isEmpty() ? QStringLiteral(" ") : QStringLiteral("+")) + Tr("(Encrypted)");
  FullDesc = description + suffix;
  m_mail->InitMail(t.MailMode, StartTime, Tr("Data backup"), FullDesc);
  Log().BeginLog(StartTime, FullDesc);
  WriteHeaderLines(Nr, ATaskPath);

  // The order matters: the window is opened and the program before the backup started only after
  // the time slot was accepted. A refusal by either one ends in the same closing lines and mail.
  if (AcceptTimeSlot() && OpenProgress(Nr)) return true;
  EndCancelledPreparation(Nr);
  return false;
}

// Clears what an earlier run may have left behind. ActPwd is emptied too, so that a password
// entered for one run does not carry over into the next; ObtainPassword fills it again.
void TBackupRun::ResetRunState() {
  TBackupTask& t = Task();
  SetStartTime(Now());
  t.ActPwd.clear();
  m_copies->BeginRun(t.TimeOutMax);
  BuStatus = TBuStatus::bsOK;
  Counters() = {};
  ExtProgFailed = SyncWarning = false;
  FailureText.clear();
  StatusText.clear();
}

// Returns true when the run has to stop, after logging one reason and setting exit code 6, which
// sets an invalid task apart from the 4 used for a busy or cancelled one. Each check runs only if
// those before it passed.
bool TBackupRun::RefuseInvalidTask(int Nr, const QString& ATaskPath, const QString& description) {
  const TBackupTask& t = Task();
  const QString destText = t.BuFtp ? t.FtpPar.Host : t.Destination;
  const bool valid = !destText.isEmpty() && !t.Dirs.empty();
  // A destination inside a source folder would back up the backup, and a path that
  // names no file or lies nowhere in particular reaches the wrong place: refused as
  // an invalid task like a task without destination or source folders.
  const QString unusableKey = valid ? UnusablePathKey(t, GetRunDestination()) : QString();
  // A task whose backups would overwrite each other or its sources is refused too.
  const bool checked = valid && unusableKey.isEmpty() && !DestinationInsideSource();
  // A verdict that was not asked for must count as Ok, or the choice of the message below would
  // stop at the rule text and never reach the other reasons.
  const TRuleVerdict rules = checked ? CheckRunRules() : TRuleVerdict{};
  if (checked && rules.Ok) return false;
  Log().BeginLog(StartTime, description);
  Log().WriteToLog(QStringLiteral("  *** ") + Tr("Invalid task configuration") +
                   QStringLiteral(": ") + ATaskPath);
  // The first matching reason wins, so a task without destination and source folders is told only
  // about the destination. The last branch needs no test: with the other reasons excluded, only
  // DestinationInsideSource can have refused.
  const QString rule =
      !rules.Ok ? QString(rules.Message).replace(QStringLiteral("\r\n"), QStringLiteral(" ")) +
                      QStringLiteral(" (") + rules.Rule + u')'
      : !unusableKey.isEmpty() ? InvalidPathKeyText(unusableKey)
      : destText.isEmpty()     ? (t.BuFtp ? Tr("No FTP server given (key \"Host\" of [Ftp])")
                                          : Tr("No destination given (key \"Destination\")"))
      : t.Dirs.empty()
          ? Tr("No source directory given (key \"DirCount\" and its [DirNNN] sections)")
          : Tr("The destination lies inside a source directory");
  Log().WriteToLog(QStringLiteral("      -> ") + rule);
  SetExitCode(6, Nr);
  return true;
}

// Opens the progress window, works out BaseDest and runs the program before the backup. When that
// program stops the run, the window is closed again here, since the caller only writes the closing
// lines.
bool TBackupRun::OpenProgress(int Nr) {
  const TBackupTask& t = Task();
  TProgressOptions options{TProgressOption::poBackup, TProgressOption::poMinimize,
                           TProgressOption::poPause};
  // The final action is offered for a negative number and for the last logon task. Number 0 gets
  // neither this option nor poAutoTask.
  if (Nr < 0 || (Nr > 0 && IsLastLogonTask(Nr))) options.insert(TProgressOption::poAction);
  if (Nr > 0) options.insert(TProgressOption::poAutoTask);
  const QString code = StartedByCode(State().StartedBy);
  const QString titleSuffix = code.isEmpty() ? QString() : QStringLiteral(" - ") + code;
  Ui().ShowProgress(this, FullDesc + titleSuffix, Tr("Destination"), QString(), options,
                    m_command.BuAction, WaitValue, t.ClearDest || (SyncFlag && t.SyncBefore));
  Ui().ProcessMessages();
  // A negative WaitValue marks the two quiet modes, which must not bring a window to the front.
  if (!Ui().EditorVisible() && WaitValue >= 0 && !Host.DownTask) Ui().LastAppToFront();
  // Uses ModeIndex, so DecideMode must have run, and must precede ExternalProgramBefore, which
  // shows BaseDest as the destination.
  BaseDest = RunDestinationText(t, ModeIndex, TNameContext{&State()});
  if (!(t.BuPreCmd.Wait & TExternalProg::kProgActive) || ExternalProgramBefore()) return true;
  Ui().CloseProgress();
  return false;
}

// Closes a run that was stopped after its log header was written and its mail begun. The earlier
// refusals in PrepareRun come before InitMail and therefore return without this step.
void TBackupRun::EndCancelledPreparation(int Nr) {
  const TBackupTask& t = Task();
  if (Log().CurrentLogMode() >= 3) Log().WriteToLog();
  const QString end = QStringLiteral("  ==> ") + Tr("End") + QStringLiteral(": ") +
                      DateTimeText(Now()) + QStringLiteral(" - ") + FullDesc;
  Log().WriteToLog(end);
  AddToMail(end);
  // Sent after the end line was added, so that the mail contains it.
  m_mail->SendMail(t.MailMode, t.MailData, StartTime, Now(), t.LoadedTaskName, Tr("Backup on "),
                   Tr("Backup was canceled!"), Tr("Canceled by user"), true, IaMode);
  SetExitCode(4, Nr);
}

// Leaves the password in ActPwd and returns false when the run must stop. A fixed password is
// taken first, then the user is asked. True with an empty ActPwd is possible: the task does not
// encrypt, or the user agreed to go on unencrypted.
bool TBackupRun::ObtainPassword(const QString& description, int Nr) {
  TBackupTask& t = Task();
  if (!t.Encrypt) return true;
  // An empty stored password does not end the search; the next line lets it fall through to the
  // question.
  if (t.FixPassword) t.ActPwd = t.CryptPwd;
  if (!t.ActPwd.isEmpty()) return true;
  const int minLength = State().ProgramSettings.OtherSettings.MinPwdLength;
  if (IsQuietMode(IaMode) || !Ui().CanAsk()) {
    // Nobody is there to answer: the run stops rather than waiting or going on
    // without the encryption the task asks for.
    Log().BeginLog(StartTime, description);
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("No encryption password specified!"));
    SetExitCode(4, Nr);
    return false;
  }
  QString password;
  bool confirmed;
  // Without the editor on screen, the prompt carries the run's description, so that the user can
  // tell which task is asking.
  if (Ui().EditorVisible())
    confirmed = Ui().QueryNewPassword(Tr("File encryption"), password, minLength);
  else
    confirmed = Ui().QueryCryptPassword(
        Tr("File encryption"), description + QStringLiteral("\r\n") + Tr("uses file encryption!"),
        password, minLength);
  // A confirmed but empty entry could be an oversight, so leaving out the encryption takes a
  // second, explicit yes.
  if (confirmed && password.isEmpty())
    confirmed = Ui().ConfirmMsg(
        Tr("No encryption password specified!\r\nContinue backup without encryption?"));
  // Reached by a cancelled password dialog and by a no to the question above.
  if (!confirmed) {
    Log().BeginLog(StartTime, description);
    Log().WriteToLog(QStringLiteral("  *** ") + Tr("Canceled by user"));
    return false;
  }
  t.ActPwd = password;
  return true;
}

int TBackupRun::GetAesKeyMode() const { return Task().AesKeyMode(); }

// Task numbers start at 1, and the loop runs on after a hit so that the last logon task wins: with
// logon entries at index 0 and 2, only number 3 gives true. Without a logon task last stays 0,
// which is why the caller tests for Nr > 0 first.
bool TBackupRun::IsLastLogonTask(int Nr) const {
  if (!Host.AutoTasks) return false;
  int last = 0;
  for (size_t i = 0; i < Host.AutoTasks->size(); ++i)
    if ((*Host.AutoTasks)[i].BuProcess == TAutoStart::asLogon) last = static_cast<int>(i) + 1;
  return last == Nr;
}

// Sets ModeIndex, ModeText, FullStep and DiffStep and returns the suffix for the description. The
// task's own mode is the starting point; the command line can override it for numbers below 1, the
// schedule for automatic tasks.
QString TBackupRun::DecideMode(int Nr) {
  const TBackupTask& t = Task();
  ModeIndex = t.BackupModeIndex();
  ModeText = ModeListItem(ModeIndex);
  FullStep = DiffStep = false;
  static const QString kSuffixes[] = {QString(), QStringLiteral(" (F)"), QStringLiteral(" (D)"),
                                      QStringLiteral(" (I)")};
  const QString sync = SyncFlag ? QStringLiteral(" (S)") : QString();
  if (Nr < 1) {
    const int spec = m_command.SpecMode;
    // Values outside 1 to 3 keep the task's own mode. A value of 2 sets ModeIndex 2 and DiffStep
    // and returns " (D)"; a value of 1 sets FullStep but leaves ModeText at the name of the task's
    // mode.
    if (spec < 1 || spec > 3) return sync;
    ModeIndex = spec;
    if (spec != 1) ModeText = ModeListItem(spec);
    FullStep = spec == 1;
    DiffStep = spec == 2;
    return kSuffixes[spec];
  }
  const TAutoTask* autoTask = AutoTaskOf(Nr);
  // Without a stepping schedule the task's mode stands, and the synchronization suffix takes
  // precedence over the mode letter. The table has four entries, so ModeIndex must lie between 0
  // and 3.
  if (!autoTask || autoTask->SchedProps.StepMode <= 0 ||
      autoTask->SchedProps.SchedMode == TSchedMode::smNormal)
    return SyncFlag ? sync : kSuffixes[ModeIndex];
  const TSchedule& s = autoTask->SchedProps;
  // The position in the cycle, where 1 means a full backup. When NumZyk is a multiple of 7, the
  // count starts after FullZyk: with FullZyk 3, an AktZyk of 4 gives 1. Otherwise AktZyk is the
  // position itself.
  const int k = s.NumZyk % 7 != 0 ? s.AktZyk : s.AktZyk - s.FullZyk;
  bool full = k == 1;
  // These two kinds have a second full backup halfway through a cycle of at least 6: with NumZyk
  // 14, positions 1 and 8 are full.
  if ((s.SchedMode == TSchedMode::smDiff2 || s.SchedMode == TSchedMode::smIncr2) && s.NumZyk >= 6 &&
      k == s.NumZyk / 2 + 1)
    full = true;
  // Follows the kind of schedule only, so it is also set on a full step. Whoever reads it must
  // look at FullStep first, as the index below does.
  DiffStep = s.SchedMode == TSchedMode::smDiff || s.SchedMode == TSchedMode::smDiff2;
  FullStep = full;
  const int index = full ? 1 : (DiffStep ? 2 : 3);
  // On a full step ModeText keeps the name of the task's mode, while ModeIndex changes to 1.
  if (!full) ModeText = ModeListItem(index);
  ModeIndex = index;
  return kSuffixes[index];
}

void TBackupRun::WriteHeaderLines(int Nr, const QString& ATaskPath) {
  const TBackupTask& t = Task();
  if (Nr >= 1) {
    const QString file =
        QStringLiteral("      ") + Tr("Filename:") + QStringLiteral(" ") + t.LoadedTaskName;
    Log().WriteToLog(2, file);
    AddToMail(file);
    if (const TAutoTask* autoTask = AutoTaskOf(Nr))
      Log().WriteToLog(2, QStringLiteral("      ") + Tr("Time schedule") + QStringLiteral(": ") +
                              ScheduleText(*autoTask));
  } else {
    Log().WriteToLog(3, QStringLiteral("  ") + Tr("Filename:") + QStringLiteral(" ") + ATaskPath);
    static const char* const kStarters[] = {nullptr,
                                            "Started by a systemd user timer",
                                            "Started by Pellusk",
                                            "Started by KvStarter",
                                            "Started by KvPlaner",
                                            "Started by KvMon"};
    // StartedBy indexes the table directly and entry 0 is null, so the bounds have to change
    // together with the table.
    if (State().StartedBy >= 1 && State().StartedBy <= 5)
      Log().WriteToLog(1, QStringLiteral("  ->  ") + Tr(kStarters[State().StartedBy]));
  }
  const QString computer = QStringLiteral("  ") + Tr("Computer: ") + GetLocalComputerName();
  Log().WriteToLog(2, computer);
  AddToMail(computer);
  Log().WriteToLog(
      1, QStringLiteral("  ") + Tr("Method: ") + DestinationModeText(t.DestMode, t.MaxZipSize));
  // The list lines are written for level 2, so below it they are not even put together.
  if (Log().CurrentLogMode() < 2) return;

  WriteListLines(Tr("Settings: "), SettingsLines());
  WriteListLines(Tr("Options:  "), OptionsLines());
}

// The settings for single copied files are left out in a zip layout. The encryption line goes by
// the run's Encrypt rather than the task's flag, so a run continued without a password is not
// logged as encrypted.
QStringList TBackupRun::SettingsLines() const {
  const TBackupTask& t = Task();
  QStringList settings;
  if (!t.IsZipLayout()) {
    if (t.Compress)
      settings << (t.CompressAsZip ? Tr("Compress files") + QStringLiteral(" ") + Tr("as zip")
                                   : Tr("Compress files"));
    if (t.CopyAltStreams) settings << Tr("Copy alternate data streams");
    if (t.CopySummary) settings << Tr("Copy document summary");
    if (t.CopyPermissions) settings << Tr("Copy file permissions");
    if (t.CreationTime) settings << Tr("Copy creation time");
  }
  if (t.CopyNoAttributes) settings << Tr("Do not copy file attributes");
  if (Encrypt) settings << Tr("Encrypt files");
  if (t.EncryptFilenames) settings << Tr("Encrypt filenames");
  if (t.Verify) settings << Tr("Verify copied files");
  if (t.EmptyDirs) settings << Tr("Delete empty directories at destination");
  if (t.DeleteFile) settings << Tr("Delete source files after backup");
  return settings;
}

QStringList TBackupRun::OptionsLines() const {
  const TBackupTask& t = Task();
  QStringList options;
  if (t.SyncMode > 0)
    options << Tr("Synchronize") + QStringLiteral(" - ") + SyncModeName(t.SyncMode);
  if (t.BakFiles || t.SyncFiles) {
    QStringList when;
    if (t.BakFiles) when << Tr("During backup");
    if (t.SyncFiles) when << Tr("During synchronization");
    options << Tr("Security backup of old file versions") + QStringLiteral(": ") +
                   when.join(Tr(" and "));
  }
  if (t.MailMode != TMailMode::mmNone) options << Tr("Send mail after backup");
  const bool pre = (t.BuPreCmd.Wait & TExternalProg::kProgActive) != 0;
  const bool post = (t.BuPostCmd.Wait & TExternalProg::kProgActive) != 0;
  // Takes the place of the command in the log when CmdEnc is 1, so that its text does not show
  // there.
  auto commandText = [&](const TExternalProg& prog) {
    return t.CmdEnc == 1 ? Tr("Hidden command line") : prog.Command;
  };
  if (pre || post) {
    const QString label = Tr("External programs: ");
    QString first = label + (pre ? SafeFormat(Tr("before Backup (%s)"), commandText(t.BuPreCmd))
                                 : SafeFormat(Tr("after Backup (%s)"), commandText(t.BuPostCmd)));
    options << first;
    // With both programs active, the second line is padded by the width of the label, so that its
    // text stands below the first one's.
    if (pre && post)
      options << QString(label.size(), u' ') +
                     SafeFormat(Tr("after Backup (%s)"), commandText(t.BuPostCmd));
  }
  return options;
}

// Puts the label before the first item and indents the others to the same column: a label of 10
// characters gives 12 spaces. The width is taken from the translated label, so the columns fit in
// other languages too.
void TBackupRun::WriteListLines(const QString& label, const QStringList& items) {
  if (items.isEmpty()) return;
  Log().WriteToLog(2, QStringLiteral("  ") + label + items.first());
  const QString indent(2 + label.size(), u' ');
  for (qsizetype i = 1; i < items.size(); ++i) Log().WriteToLog(2, indent + items[i]);
}

QString TBackupRun::ScheduleText(const TAutoTask& autoTask) const {
  const QString time = FormatDateTime(State().LocShortTimeFormat, autoTask.NextTime);
  const QString days = WeekdaysToStr(autoTask.WeekDay);
  switch (autoTask.BuProcess) {
    case TAutoStart::asLogon:
      return Tr("Always on logon");
    case TAutoStart::asDaily:
      return Tr("Once per day on logon");
    case TAutoStart::asDailyAt:
      return SafeFormat(Tr("At %s on %s"), time, days);
    case TAutoStart::asLogoff:
      return SafeFormat(Tr("On logoff not before %s"), time);
    case TAutoStart::asWeekly:
      return Tr("On first logon on ") + days;
    case TAutoStart::asWeekDay:
      return Tr("On first logoff on ") + days;
    case TAutoStart::asByRequest:
      return Tr("By request");
    default:
      return Tr("Deactivated");
  }
}

// A state of -2 returns the command as written. Otherwise its placeholders are expanded, with the
// state as text from 0 upwards and an empty text for -1. The hidden case is tested first, so it
// applies whatever the state.
QString TBackupRun::CommandLogText(const QString& command, int state) {
  if (Task().CmdEnc == 1) return Tr("Hidden command line");
  if (state == -2) return command;
  return m_programs->ExpandProgramPlaceholders(command,
                                               state >= 0 ? QString::number(state) : QString());
}

// Returns whether the backup may go ahead. The state -1 is passed because there is no result of
// the backup yet. The outcome goes into the mail before the decision, so a stopped run reports it
// too.
bool TBackupRun::ExternalProgramBefore() {
  const TExternalProg& prog = Task().BuPreCmd;
  Ui().SetDestination(BaseDest);
  Ui().UpdatePrompt(TSourceSelection::ssNoSrc, Tr("External program before backup"),
                    CommandLogText(prog.Command, -1), 0);
  Ui().SetLockStatus(2);
  const TProgramOutcome outcome = m_programs->RunExternalProgram(prog, IaMode, -1);
  Ui().SetLockStatus(0);
  MailProgramOutcome(outcome, CommandLogText(prog.Command, -1));
  // Not started, cancelled or a failing exit code: the backup does not go ahead.
  return outcome.Status != 2 && outcome.Status != 3;
}

// Statuses 0 and 1 return from inside the switch; the others break out of it and reach the line
// that sets ExtProgFailed. A new status that is not a failure therefore has to return as well.
void TBackupRun::MailProgramOutcome(const TProgramOutcome& outcome, const QString& command) {
  switch (outcome.Status) {
    case 0:
      return;
    case 1:
      AddToMail(QStringLiteral("  ### ") +
                SafeFormat(Tr("External program was successful: %s"), command));
      return;
    case 3:
      AddToMail(QStringLiteral("  ### ") +
                SafeFormat(Tr("Error executing:%s%s"), QStringLiteral(" "), command) +
                QStringLiteral(" (") + SafeFormat(Tr("Returned errorlevel = %u"), outcome.Code) +
                QStringLiteral(")"));
      break;
    case 4:
      AddToMail(QStringLiteral("  ### ") +
                SafeFormat(Tr("External program not found:%s%s"), QStringLiteral(" "), command));
      break;
    default:
      AddToMail(QStringLiteral("  ### ") +
                SafeFormat(Tr("Error executing:%s%s"), QStringLiteral(" "), command));
      break;
  }
  ExtProgFailed = true;
}

QString TBackupRun::DateTimeText(const QDateTime& dt) const {
  return DateTimeToText(QtToDateTime(dt));  // as the start line (TTaskLog::BeginLog)
}

void TBackupRun::AddToMail(const QString& line) { m_mail->AddToMail(Task().MailMode, line); }
