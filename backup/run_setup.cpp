// One file of TBackupRun, which has a file per phase of the run (why: backup_run.h).
// Second phase of a run: counters, the destination (connected, tested, created), the
// base folder of the run with the step folder of stepped schedules, and the mode line.
// Also the location of source folders for the folder loop.
#include <QDir>

#include "backup/backup_run.h"
#include "backup/copy_places.h"
#include "backup/ftp_destination.h"
#include "backup/source_volume.h"
#include "foundation/destinations.h"
#include "foundation/drives.h"
#include "foundation/long_path.h"
#include "foundation/network_shares.h"
#include "foundation/path_utils.h"
#include "foundation/program_state.h"
#include "foundation/program_texts.h"
#include "foundation/safe_format.h"
#include "foundation/size_text.h"
#include "foundation/system_error.h"
#include "foundation/translate.h"
#include "foundation/volume_paths.h"
#include "task/date_texts.h"

namespace {

// LocateVolume returns this for a source that is not there or a removable drive without a readable
// label; 0 means found, and other values come from LocateSourceVolume or ConnectToShare.
constexpr int kErrorNotAvailable = 15;

}  // namespace

// Returns true once the destination can be written to and BaseDir is set. On false the reason is
// already in the log and in the mail text. Nr selects the scheduled task whose step settings
// SetUpBaseFolder applies.
bool TBackupRun::SetUpRun(int Nr) {
  TBackupTask& t = Task();
  if (t.UseVss) StartSnapshot();

  // Counters, total and result texts are cleared here so that nothing from an earlier run of this
  // object shows up in the new one.
  Counters() = {};
  TotalSize = 0;
  const bool bySize = State().ProgramSettings.ViewSettings.SizeProgress;
  // A folder not counted yet (never scanned, or missing) adds nothing: the amount grows
  // with the files found instead.
  for (const auto& entry : t.Dirs)
    if (entry->Selected && !entry->CountsUnknown())
      TotalSize += bySize ? entry->IBytes : entry->ICount;
  // TotalSize holds bytes or a number of files, depending on the SizeProgress setting, so the text
  // has to be formatted to match. A total of zero gives an empty text instead of a misleading "0".
  Ui().SetTotalAmount(TotalSize <= 0 ? QString()
                      : bySize       ? SizeToText(true, TotalSize)
                                     : FileCountStr(TotalSize, false));
  FailureText.clear();
  StatusText.clear();
  SyncWarning = false;

  // A non-null m_ftp is what SetUpBaseFolder and EnterStepFolder later use to choose the server
  // instead of the local disk. It therefore has to exist before they run, and is dropped again
  // when the connection fails.
  if (t.BuFtp) {
    m_ftp = std::make_unique<TFtpDestination>(*this);
    QString base;
    if (m_ftp->SetUp(Nr, base)) return SetUpBaseFolder(Nr, base);
    m_ftp.reset();
    const QString line = QStringLiteral("  ==> ") + SafeFormat(Tr("FTP server: %s"), BaseDest);
    Log().WriteToLog(line);
    AddToMail(line);
    return false;
  }

  QString x = BaseDest;
  const QString& subDir = m_command.BuDir;
  // An absolute folder in the command replaces the task's destination, a relative one goes below
  // it: with BaseDest "/mnt/b", "mon" gives "/mnt/b/mon" while "/other" gives "/other".
  if (!subDir.isEmpty()) x = IsAbsolutePath(subDir) ? subDir : JoinPath(x, subDir);
  Ui().SetLockStatus(1);
  const bool available = SetUpLocalDestination(x);
  Ui().SetLockStatus(0);
  if (!available) {
    SetExitCode(2, Nr);
    FailureText = SafeFormat(Tr("Directory \"%s\" not available for backup!"), x);
    Log().WriteToLog(QStringLiteral("  *** ") + FailureText);
    AddToMail(QStringLiteral("  *** ") + FailureText);
    return false;
  }
  return SetUpBaseFolder(Nr, x);
}

// Makes x usable: finds the volume, connects the share or waits for the medium, then tests write
// access and creates the folder. x is passed by reference because it can be rewritten on the way,
// and the caller builds BaseDir and its error text from the result.
bool TBackupRun::SetUpLocalDestination(QString& x) {
  TBackupTask& t = Task();
  QString label;
  QString failure;
  bool available = false;
  switch (ResolveVolumePath(x, label, MayAsk)) {
    case TVolumeResolve::vrResolved:
      available = true;
      break;
    // No failure text is set here, so the log gets just the caller's general "not available"
    // message.
    case TVolumeResolve::vrNotAvailable:
      break;
    case TVolumeResolve::vrNoVolumePath: {
      TPathType type = GetPathType(x);
      // A share may merely have lost its connection. After a successful reconnect the type must be
      // read again, since the old answer would end in the "not ready" branch.
      if (type == TPathType::ptNotAvailable && NetShares().ReconnectNetPath(x) == 0)
        type = GetPathType(x);
      switch (type) {
        case TPathType::ptNetwork: {
          QString password = t.UserPwd;
          // The user is asked only if the task names an account without a password and WaitValue
          // is 0. The answer stays in the local variable; the task's own UserPwd is not changed.
          if (!t.UserAccount.isEmpty() && password.isEmpty() && WaitValue == 0)
            Ui().QueryPassword(
                Tr("Backup"),
                SafeFormat(Tr("Network connection to \"%s\" for user \"%s\" requires a password!"),
                           x, t.UserAccount),
                password);
          TUserAccount account;
          SetUserAccount(t.UserAccount, password, account);
          const std::uint32_t error =
              NetShares().ConnectToShare(x, State().LoginName, account, false, WaitValue == 0);
          if (error == 0)
            available = true;
          else
            failure = Tr("Error connecting to network resource: ") + SystemErrorText(error);
          break;
        }
        case TPathType::ptNoDrive:
          // A path without a drive is taken relative to the current directory and made absolute at
          // once, so that a later change of that directory cannot move the destination.
          x = QDir::current().absoluteFilePath(x);
          available = true;
          break;
        case TPathType::ptRemovable: {
          QString volume;
          available = GetVolumeLabel(x, volume);
          // Asks again until the label can be read or the user gives up. With MayAsk false the
          // condition stops before the dialog, so an unattended run fails at once instead of
          // waiting.
          while (!available && MayAsk &&
                 Ui().ConfirmRetryMsg(
                     SafeFormat(Tr("Drive \"%s\" not ready!\r\nPlease insert medium!"), x)))
            available = GetVolumeLabel(x, volume);
          if (!available) failure = SafeFormat(Tr("Drive \"%s\" not ready!"), x);
          break;
        }
        case TPathType::ptNotAvailable:
          failure = SafeFormat(Tr("Drive \"%s\" not ready!"), x);
          break;
        default:
          available = true;
          break;
      }
      break;
    }
  }
  // Reaching the volume does not prove that it can be written to, so the folder of the first
  // source is tested before anything is created. Both this step and the next turn available back
  // to false and replace the failure text.
  if (available && !CheckFirstDestFolder(x)) {
    available = false;
    failure = SafeFormat(Tr("Could not write to path \"%s\"!"), x);
  }
  if (available && !CreateDirWithLog(x, QStringLiteral("B"), false)) {
    available = false;
    failure = SafeFormat(Tr("Could not write to path \"%s\"!"), x);
  }
  if (!failure.isEmpty()) Log().WriteToLog(QStringLiteral("  *** ") + failure);
  if (!available) return false;

  // The file system type and the free space are read after the folder has been created, when x is
  // known to exist.
  t.TargetType = GetFileSystemType(x);
  QString volume;
  QString user;
  const bool connected = NetShares().GetConnectedUser(user);
  // For a network path with a known connection the share is named, otherwise the volume. An empty
  // name leaves out the " - " separator as well.
  if (GetPathType(x) == TPathType::ptNetwork && connected)
    volume = NetShares().GetConnectedShare();
  else
    volume = GetVolumeName(x);
  if (!volume.isEmpty()) volume += QStringLiteral(" - ");
  volume += SizeToText(true, static_cast<std::int64_t>(GetFreeDiskSpace(x))) + Tr(" free of ") +
            SizeToText(true, static_cast<std::int64_t>(GetTotalDiskSpace(x)));
  const QString line = QStringLiteral("  ") + Tr("Destination volume: ") + volume;
  Log().WriteToLog(line);
  AddToMail(line);
  Log().WriteToLog(2,
                   QStringLiteral("  ") + Tr("File system: ") + FileSystemTypeName(t.TargetType));
  if (connected && !user.isEmpty())
    Log().WriteToLog(QStringLiteral("  ==> ") + SafeFormat(Tr("Connected as \"%s\""), user));
  else
    Log().WriteToLog(2, QStringLiteral("  ") + UserNameLine());
  return true;
}

// Tests the place where the first source will land, because rights there can differ from those on
// x itself. The switch has to follow the same layout rules as the copying; without sources, or in
// the modes not listed, x is tested.
bool TBackupRun::CheckFirstDestFolder(const QString& x) const {
  const TBackupTask& t = Task();
  QString folder = x;
  if (!t.Dirs.empty()) {
    const QString source = t.Dirs.front()->SPath;
    const bool root = IsRootDir(source);
    switch (t.DestMode) {
      case 3:
        // The source "/data/docs" is tested as "docs" below x.
        folder = JoinPath(x, GetLastDirName(source));
        break;
      case 1:
      case 7:
        // The source keeps its whole path below x. A root directory has no path to add, so x
        // itself is tested.
        if (!root) folder = JoinPath(x, PathWithoutDrive(source));
        break;
      case 0:
      case 6:
        folder = x + QStringLiteral("/") + VolumeRelativePath(t.DriveId, GetPathRoot(source));
        break;
      default:
        break;
    }
  }
  return CheckWriteAccess(folder);
}

bool TBackupRun::SetUpBaseFolder(int Nr, const QString& x) {
  TBackupTask& t = Task();
  BaseDir = x;
  // m_destPath keeps the destination without a step folder, while BaseDir may be extended by
  // EnterStepFolder below.
  m_destPath = x;
  m_stepped = false;
  StepDesc.clear();
  const int spec = m_command.SpecMode;
  // A special mode given by the command overrides the task's archive bit settings: 1 ignores the
  // bit but resets it, 2 uses it without a reset, 3 uses and resets it. Modes above 1 also turn on
  // ClearDest for DestMode 0 to 3. Scheduled runs with Nr of 1 or more keep their own settings.
  if (Nr < 1 && spec > 0) {
    t.UseArch = spec == 2 || spec == 3;
    t.ArchBit = spec == 1 || spec == 3;
    if (spec > 1 && t.DestMode < 4) t.ClearDest = true;
  }
  bool stepOk = true;
  const TAutoTask* autoTask = AutoTaskOf(Nr);
  if (autoTask && autoTask->SchedProps.StepMode > 0) stepOk = EnterStepFolder(autoTask->SchedProps);

  // Must follow EnterStepFolder, which can change both ClearDest and BaseDir; read earlier, the
  // timestamp would come from the folder above the step.
  if (t.ClearDest)
    LastTimestamp = m_ftp ? m_ftp->ReadFtpTimestampFile() : ReadTimestampFile(Disk(), BaseDir);
  else
    LastTimestamp = 0;
  LogBackupMode();
  Ui().SetLockStatus(0);
  // A step folder that could not be made is reported after the mode line, so the log still shows
  // what was attempted.
  if (stepOk) return true;
  const QString line =
      QStringLiteral("  *** ") + SafeFormat(Tr("Could not create directory: \"%s\""), BaseDir);
  Log().WriteToLog(line);
  AddToMail(line);
  FailureText = SafeFormat(Tr("Could not create directory:\r\n\"%s\""), BaseDir);
  return false;
}

// Appends the folder of the current step to BaseDir and, for schedules other than smNormal, sets
// the task's archive bit options for a full, differential or incremental step. Returns whether the
// folder could be made.
bool TBackupRun::EnterStepFolder(const TSchedule& s) {
  TBackupTask& t = Task();
  m_stepped = true;
  // The number is padded to a fixed width so that the folders sort in order: step 3 of 14 days
  // gives "BD03", step 3 of 120 gives "BD003".
  QString name = (s.StepMode == 1 ? QStringLiteral("BD") : QStringLiteral("BW")) +
                 QStringLiteral("%1").arg(s.AktZyk, s.NumZyk > 99 ? 3 : 2, 10, QChar(u'0'));
  if (s.SchedMode != TSchedMode::smNormal) {
    // A full step copies without looking at the archive bit but resets it, so that the following
    // steps find what changed since.
    if (FullStep) {
      if (t.UseArch) t.ClearDest = false;
      t.UseArch = false;
      t.ArchBit = true;
      name += u'F';
    } else {
      t.ClearDest = t.DestMode < 4;
      t.UseArch = true;
      // A differential step leaves the bit set, so the next one again covers everything since the
      // full backup. An incremental step resets it and the next covers just the newer changes.
      // Step 3 becomes "BD03D" or "BD03I".
      t.ArchBit = !DiffStep;
      name += DiffStep ? u'D' : u'I';
    }
  }
  BaseDir = JoinPath(BaseDir, name);
  const bool made = m_ftp ? m_ftp->EnterStepFolder(BaseDir)
                          : CreateDirWithLog(BaseDir, QStringLiteral("B"), false);
  StepDesc = QStringLiteral(" (") + StepDescription(s) + QStringLiteral(")");
  return made;
}

// Writes the mode to log and mail, then, at log mode 3 or more, how files are chosen. It reads the
// task's flags, so it has to run after SetUpBaseFolder and EnterStepFolder have adjusted them.
void TBackupRun::LogBackupMode() {
  const TBackupTask& t = Task();
  const QString mode = Tr("Backup mode") + QStringLiteral(": ") +
                       (t.IsZipLayout() ? Tr("Create new zip archives")
                                        : ModeText + Tr(" to ") + u'"' + BaseDir + u'"');
  Log().WriteToLog(1, QStringLiteral("  ") + mode);
  AddToMail(QStringLiteral("  ") + mode);
  if (Log().CurrentLogMode() < 3 || t.ClearDest || (ModeIndex != 0 && !t.IsZipLayout())) return;
  // Four extra spaces stand for the two leading blanks and the ": " of the mode line, which puts
  // the detail under the mode's text in any translation.
  const QString indent(Tr("Backup mode").size() + 4, u' ');
  QString detail;
  if (t.UseArch) {
    detail = Tr("Archive bit:") + QStringLiteral(" ") + Tr("Use");
    if (t.ArchBit) detail += QStringLiteral(" + ") + Tr("Reset");
    if (t.OnlyArch) detail += QStringLiteral(" (") + Tr("Only files with archive bit set") + u')';
  } else if (!t.IsZipLayout()) {
    detail = Tr("Compare timestamps");
    if (t.ArchBit)
      detail +=
          QStringLiteral(" (") + Tr("Archive bit:") + QStringLiteral(" ") + Tr("Reset") + u')';
  }
  if (!detail.isEmpty()) Log().WriteToLog(3, indent + detail);
}

QString TBackupRun::StepDescription(const TSchedule& s) {
  if (s.StepMode != 1) return Tr("week") + QStringLiteral(" ") + QString::number(s.AktZyk);
  if (s.NumZyk % 7 != 0) return Tr("day") + QStringLiteral(" ") + QString::number(s.AktZyk);
  // Cycles of whole weeks are named by weekday: step 10 of 14 gives weekday (10 - 1) % 7 + 1 = 3
  // and week (10 - 1) / 7 + 1 = 2, so "2. " and the third day's name. A cycle of exactly 7 needs
  // no week number.
  const QString day = LongDayName((s.AktZyk - 1) % 7 + 1);
  if (s.NumZyk == 7) return day;
  return QString::number((s.AktZyk - 1) / 7 + 1) + QStringLiteral(". ") + day;
}

// Finds where a source folder is now and fills relPath, root and resolved for the layouts. Returns
// 0 on success; on an error relPath is empty and root is left as it was. SkipDir suppresses
// questions even if mayAsk is true.
int TBackupRun::LocateVolume(TExtensionList& entry, bool mayAsk, QString& relPath, QString& root,
                             QString& resolved) {
  const TBackupTask& t = Task();
  relPath.clear();
  resolved = AddPathDelimiter(entry.SPath);
  if (!entry.VName.isEmpty() && !t.NoVolCheck) {
    // The medium is looked for by its label wherever it is mounted now; the folder's
    // place below the volume is what the layouts keep of its path.
    QString mountPoint;
    const int error = LocateSourceVolume(entry, mayAsk && !t.SkipDir, Ui(),
                                         m_taskServices->Volumes(), mountPoint);
    if (error != 0) return error;
    // SPath is read again because the search may have changed the entry.
    resolved = AddPathDelimiter(entry.SPath);
    SourceDestParts(t, entry, resolved, mountPoint, relPath, root);
    return 0;
  }
  TPathType type = GetPathType(resolved);
  if (type == TPathType::ptNotAvailable && NetShares().ReconnectNetPath(resolved) == 0)
    type = GetPathType(resolved);
  if (type == TPathType::ptNotAvailable) return kErrorNotAvailable;
  if (type == TPathType::ptNetwork) {
    TUserAccount account;
    SetUserAccount(t.UserAccount, QString(), account);
    const std::uint32_t error = NetShares().ConnectToShare(resolved, State().LoginName, account,
                                                           true, mayAsk && !t.SkipDir);
    if (error != 0) return static_cast<int>(error);
  } else if (type == TPathType::ptRemovable) {
    QString label;
    // The label itself is not used; being able to read it shows that a medium is in the drive.
    if (!GetVolumeLabel(resolved, label)) return kErrorNotAvailable;
  }
  SourceDestParts(t, entry, resolved, QString(), relPath, root);
  return 0;
}
