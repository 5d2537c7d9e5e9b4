#pragma once
// A backup task as the program holds it: the settings of the task file, the
// command-line values that change how it is loaded and run, and its source folders.
// The runner and the editor share one object, so that both always see the same
// value of every setting. Read and changed on the UI thread only.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/network_shares.h"
#include "foundation/settings_types.h"
#include "foundation/string_utils.h"
#include "task/extension_list.h"
#include "task/external_prog.h"
#include "task/ftp_params.h"
#include "task/mail_data.h"
#include "task/time_period.h"

// Key length of the encryption: automatic (by the password's length), 128 or 256 bit.
enum class TEncKeyLength : std::uint8_t { ekAuto = 0, ek128 = 1, ek256 = 2 };

// Destination layouts: 0 to 3 copy single files, 4 to 7 write zip archives.
inline constexpr int kFirstZipDestMode = 4;
inline constexpr int kZipPerRootDestMode = 5;

class TBackupTask final {
 public:
  // A task with the defaults of a new task is made by SetTaskDefaults
  // (task/task_file.h); the constructor gives the values that a window holds when
  // it is created: the new-entry time filter and TimeOutMax 5.
  explicit TBackupTask(TDateTime today);
  TBackupTask(const TBackupTask&) = delete;
  TBackupTask& operator=(const TBackupTask&) = delete;

  // Saves ICount, IBytes and SyncCount of every entry (at the start of a run).
  void SaveDirCounts();
  // Gives every entry back the counts saved by SaveDirCounts (after a failed run).
  void RestoreDirCounts();
  // Removes every source folder entry.
  void ClearDirList();
  // Appends an entry; the task owns it. Returns it.
  TExtensionList& AddDir(std::unique_ptr<TExtensionList> entry);

  // The backup mode as the editor offers it: 0 update, 1 full, 2 differential,
  // 3 incremental (ClearDest, UseArch and ArchBit).
  int BackupModeIndex() const;
  void SetBackupModeIndex(int index);
  bool IsZipLayout() const { return DestMode >= kFirstZipDestMode; }
  // The pattern a run names its archive by: the editor's zip name (task key ZipName),
  // or the user's pattern (ZipDefault) where that is empty. One archive per root folder
  // names each archive after its folder (ZipNameText holds "<root directory>" and the
  // part after it) and takes the user's pattern here; so does a name that begins with
  // "<", which only that layout writes.
  QString ZipNamePattern() const;
  // The key length as stored: 0 none, 1 automatic, 2 AES-128, 3 AES-256.
  int EncryptSetting() const;
  void SetEncryptSetting(int value);
  // The AES key mode of the key length and ActPwd: 1 AES-128, 3 AES-256; the automatic
  // length takes AES-256 from 16 password characters on.
  int AesKeyMode() const;
  // The new-entry time filter for a given day: all files, modification time,
  // 06:00, from four years before today to today.
  static TTimePeriod DefaultNewPeriod(TDateTime today);

  // Task settings.
  QString LastLogFile;  // full path of the task's log
  QString UserAccount;  // alternate account of a network destination
  QString UserPwd;      // its password
  QString ActTaskName;  // path of the current task file
  QString ZipName;      // zip archive name of the current run
  QString UserZipName = QStringLiteral("KV-Zip-%date%");  // the user's zip name pattern
  QString LoadedTaskName;  // path of the task file last read or written
  QString TaskLogName;     // log file name; empty: the program's default log
  QString TaskNote;        // description: its lines as one comma text
  QString TaskPwd;         // guards overwriting the task file
  QString CryptPwd;        // fixed encryption password
  QString ActPwd;          // password in use by the current run
  TExternalProg BuPreCmd;
  TExternalProg BuPostCmd;
  int CmdEnc = 0;        // 1: the two commands are stored protected
  int DstIgnore = 2;     // bit 0 ignore one hour; bit 1 decide per run
  int TaskProtMode = 0;  // log mode bits; kShowErrorsBit carries ShowErrors
  int CompareMode = 0;   // 0 newer, 1 differing times, 2 times or sizes, 3 sizes
  int SyncMode = 0;      // 0 off, 1 all files, 2 selected retain other, 3 selected delete other
  int DestMode = 0;      // destination layout 0 to 7
  TFileSystem SourceType = TFileSystem::fsNotAvail;
  TFileSystem TargetType = TFileSystem::fsNotAvail;
  bool SortDirs = false;
  bool BuFtp = false;
  bool ClearDest = false;
  bool SyncBefore = false;
  bool FullSpeed = true;
  bool NoVolCheck = false;
  bool DisplayOff = false;
  bool SkipDir = false;
  bool WriteTsFile = false;
  bool EncChg = false;
  bool IgnoreJunctions = true;
  bool FollowJunctions = false;
  bool UseJunctions = false;
  bool ShowErrors = false;
  bool ScanDirs = false;
  bool NoWriteCache = false;
  TSecSettings BakSec{};
  TSecSettings SyncSec{};
  TMailMode MailMode = TMailMode::mmNone;
  TCharRepl ReplMode = TCharRepl::cpNot;
  QChar ReplChar = u'~';
  int LastCrypt = 0;        // encryption as last loaded or saved
  int BackupCount = 1;      // number of the next run
  int DelSourceDelDir = 0;  // bit 0 emptied subfolders, bit 1 emptied root folders
  int TaskBufferSize = 0;
  int CopyTimeout = 60;
  int TimeOutMax = 5;
  int MaxRate = 0;    // kB/s; 0 none
  int DeltaTime = 2;  // seconds
  std::int64_t MaxZipSize = 0;
  TTextChange FnMode = TTextChange::tcNone;
  TTimePeriod NewPeriod;
  TDateTime LastBackupTime = 0;       // 0 when unknown
  QStringList AktNoComp;              // file types that are not compressed
  QStringList MaskExprs;              // predefined subfolder masks
  TExtensionList* ExtList = nullptr;  // the entry being shown or processed; not owned
  int TaskPriority = 3;               // thread priority ordinal; 1 very low .. 5 very high
  TFtpParams FtpPar;
  TMailData MailData;
  bool UseVss = false;
  QString DriveId;

  // Settings that the editor shows in its controls, named by their task-file keys.
  QString Destination;     // local or network destination folder
  QString ZipNameText;     // zip name as the editor shows it
  QString LastBackupText;  // last run as text
  bool DeleteFile = false;
  bool Verify = false;
  bool Compress = false;
  bool CompressAsZip = false;
  bool Encrypt = false;
  TEncKeyLength EncKeyLength = TEncKeyLength::ekAuto;
  bool EncryptFilenames = false;
  bool FixPassword = false;
  bool UseRecycler = false;
  bool SyncFiles = false;
  bool BakFiles = false;
  bool CopySummary = false;
  bool CopyAltStreams = false;
  bool CopyPermissions = false;
  bool CreationTime = true;
  bool CopyNoAttributes = false;
  bool EmptyDirs = false;
  bool ArchBit = false;
  bool UseArch = false;
  bool OnlyArch = false;
  TEditStatus EditStatus = TEditStatus::esNew;

  // Values from the command line.
  TTimePeriod CmdTmPeriod;  // Mode tmOff when none was given
  TUserAccount CmdAltUser;  // replaces [User] when its user name is set
  QString ReplSourceDir;    // a source folder that replaces the task's folders

  // The source folders, in list order.
  std::vector<std::unique_ptr<TExtensionList>> Dirs;

  // Bit of TaskProtMode that stores ShowErrors.
  static constexpr int kShowErrorsBit = 0x400;
};
