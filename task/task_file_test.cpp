/*
 * Tests task files on real files in a scratch folder, with a fake standing in for the user, the
 * log and the volumes. Most tests write INI text, load it into a new TBackupTask and compare the
 * fields; others save the task and then read the file back as raw layout, as INI keys or as a
 * second task. One full fixture text feeds the load, save, update and command-line tests, so a
 * changed value in it has to be followed through all of them. The last test needs no files and
 * checks how log file names are built.
 */
#include "task/task_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "foundation/unicode_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "task/date_texts.h"
#include "task/protected_text.h"
#include "task/testing/fake_task_services.h"

namespace {

// Program settings that differ from each other where they could be confused, so that a default
// taken from the wrong field shows up. For example "~" and "_" must arrive as prefix and suffix of
// the folders, "bak" and "sync" as the file suffixes of the backup and the synchronisation side.
TProgramState ProgramDefaults() {
  TProgramState state;
  auto& s = state.ProgramSettings;
  s.CopySettings = {QStringLiteral("7z,zip,mp3"), 2, 0x400000, 0x40000};
  s.SecCopySettings = {QStringLiteral("~"), QStringLiteral("_"), QStringLiteral("bak"),
                       QStringLiteral("sync")};
  s.LogSettings.LogMode = 57;
  s.OtherSettings.DefDriveId = QStringLiteral("Drv?");
  return state;
}

// Midnight in UTC, so the expected value does not depend on the time zone of the machine. The
// result counts in days: adding 0.5 gives noon, and 615 / 1440.0 gives 10:15.
TDateTime Date(int y, int m, int d) {
  return QtToDateTime(QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC));
}

// A file that cannot be opened gives an empty array, the same as an empty file. Comparisons with
// non-empty expected bytes therefore also prove that the file exists.
QByteArray ReadBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate lets the loops below reuse one file name for each case without remains of a longer
// predecessor. A failing ASSERT leaves only this helper, not the test that called it.
void WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// Section names and, per section, key names in file order, from a UTF-16LE file.
QList<QPair<QString, QStringList>> Layout(const QString& path) {
  const QByteArray bytes = ReadBytes(path);
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  // The two bytes of the byte order mark are skipped, and the remaining byte count is halved
  // because fromUtf16 expects 16-bit units.
  const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                          (bytes.size() - 2) / 2);
  QList<QPair<QString, QStringList>> layout;
  // SkipEmptyParts drops the blank lines between sections, which would otherwise be recorded as
  // keys with an empty name.
  for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    // A key line is added to the section opened last, so the file has to begin with a section
    // line. Only the text before the first "=" is kept: "Subject=a=b" would give "Subject".
    if (line.startsWith(u'['))
      layout.append({line.mid(1, line.size() - 2), {}});
    else
      layout.last().second << line.section(u'=', 0, 0);
  }
  return layout;
}

// GoogleTest builds a new object for each test, so scratch folder, program state and recorded
// service calls start fresh every time. State and services are members because TTaskFile keeps
// references to them and must not outlive them.
class TaskFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    m_sourceA = m_scratch.path() + "/source a";
    m_sourceB = m_scratch.path() + "/sourceB";
    // The subfolders match names used in the fixture: "sub one" and "sub2" are listed as SubDir
    // keys, and "cache" is found by the pattern "cache*". "x" fits no pattern and proves that the
    // pattern does not simply take everything.
    for (const QString& dir :
         {m_sourceA + "/sub one", m_sourceA + "/sub2", m_sourceB + "/cache", m_sourceB + "/x"})
      ASSERT_TRUE(QDir().mkpath(dir));
  }

  QString Path(const QString& name) const { return m_scratch.path() + "/" + name; }

  // A task file with every key, values differing from the defaults, written as UTF-8.
  QString FullFixture() {
    // Some entries are there to be dropped or corrected. [Dir001] has an empty Source, SubDir001
    // is an absolute path, and MinSize carries text after a bar. EncrypFilenames=1 stands beside
    // EncryptFilenames=0 to show that the first one wins. The names between @ signs are replaced
    // below by values known only at run time. The text has plain line feeds and becomes UTF-8,
    // unlike the UTF-16LE that SaveTask writes.
    QString text = QStringLiteral(R"([Global]
FtpBackup=1
Destination=/mnt/backup/%date%
Note=first,#second line#,with ##hash
TaskPwd=@TASKPWD@
DriveId=Disk?
Speed=0
MaxLoad=0
Priority=5
SendMail=2
DeleteFile=1
DeleteDirs=3
Verify=1
UseVss=1
Compress=1
CompressAsZip=1
NoCompTypes=zip,"my type",7z
Encrypt=3
EncrypFilenames=1
EncryptFilenames=0
ChangedEnc=1
FixPassword=1
Password=@CRYPTPWD@
ChangeNames=2
BufferSize=65536
Timeout=30
TimeoutMax=7
LogFile=1027
LogName=%taskname%.log
Timespan=4
IgnoreDst=1
CompareMode=3
IgnoreJunctions=0
AllowJunctions=1
FollowJunctions=1
ScanDirectories=1
NoWriteCache=1
TimestampFile=1
SkipUnavailDir=1
AllowDisplayOff=1
NoVolumeCheck=1
ReplMode=1
ReplChar=95
DestMode=6
ZipDefault=Zip-%date%
ZipName=MyZip
ZipSize=5000000000
SyncMode=2
SyncBefore=1
UseRecycler=1
BakFiles=1
BakSecMode=4
BakPrefix=old
BakSuffix=v-#5/4/2
SyncFiles=1
SyncSecMode=1
SyncPrefix=gone
DirSuffix=-%bdate%
SyncSuffix=+del
CopySummary=1
CopyAltStreams=1
CopyPermissions=1
CreationTime=0
CopyNoAttributes=1
EmptyDirs=1
EncryptCommands=0
PreCommand=echo #pre#
PreWait=8192
PreErrorLevel=3
PostCommand=@POSTCMD@
PostWait=5
PostConditions=2
ClearDest=1
ArchBit=1
UseArch=1
OnlyArch=1
BackupCount=12
LastBackup=2024-03-01 10:15:00
DirCount=3

[Ftp]
Host=ftp.example.org
Port=2121
Username=ftpuser
Password=@FTPPWD@
SubDir=/kv
UseFTPS=1
Passive=0
ForceUtf8=1
UseIPv6=1
UseOpts=1
UseExtensions=1
UseHost=1
TimeOffset=4876
Retry=3
ConnTimeout=1000
Timeout=2000
PeerVerify=2
PeerFingerprint=AA:BB
KeepAlive=1
LogFile=1
ChangeNames=0
ReplChar=":*"
Quotes=1
Speed=50

[Proxy]
Server=proxy
Port=3128
Username=puser
Password=@PROXYPWD@
ProxyType=4

[Mail]
SMTP=smtp.example.org
Port=465
Username=mailer
Password=@MAILPWD@
Sender=kv@example.org
ReplyTo=admin@example.org
Recipients=admin@example.org
Subject=Backup %taskname%
UseTLS=3
AttachLog=2
AsZip=2
Encrypt=@ZIPPWD@
Attachment0=/tmp/a.txt
Attachment1="/tmp/b, c.txt"

[User]
Username=netuser
Password=@NETPWD@

[DirFilter]
Mask000="my cache"
Mask001=old|tmp*
Mask002=keep|
Count=3

[Dir000]
Enabled=0
Source=@A@
Volume=MYDISK
FileMode=0
Regular=1
FilterMode=2
Filter=^~
ExtRegular=0
ExtFilterMode=1
ExtFilter=DOC*|TXT
TimeMode=3
UseCreationTime=2
Days=9
DayTime=07:30
DateFrom=2024-01-02
DateTo=2024-02-03
SizeMode=3
MinSize=100|junk
MaxSize=5000
Attributes=134
FileCount=5
ByteCountH=0
ByteCountL=-294967296
SyncCount=6
BackupMode=0
Include=TXT,DOC
Exclude=BAK
DirFilter=tmp*,"a b"
IncludeDirs=1
SubDir000="sub one"
SubDir001=/abs/ignored
SubDir002=sub2
SubCount=3

[Dir001]
Source=

[Dir002]
Source=@B@
DirFilter=cache*
)");
    // Passwords must be stored in protected form, so they are made with the same function family
    // the loader reads them with. The post command holds real double quotes as well as a "#",
    // which tests both in one value.
    const QList<QPair<const char*, QString>> values = {
        {"@TASKPWD@", ProtectPassword("task secret")},
        {"@CRYPTPWD@", ProtectPassword(QString::fromUtf8("Schlüssel ✓"))},
        {"@FTPPWD@", ProtectPassword("ftp secret")},
        {"@PROXYPWD@", ProtectPassword("proxy secret")},
        {"@MAILPWD@", ProtectPassword("mail secret")},
        {"@ZIPPWD@", ProtectPassword("zip secret")},
        {"@NETPWD@", ProtectPassword("net secret")},
        {"@POSTCMD@", "notify \"#done\""},
        {"@A@", m_sourceA},
        {"@B@", m_sourceB}};
    for (const auto& [key, value] : values) text.replace(QString::fromLatin1(key), value);
    const QString file = Path("full.buj");
    WriteBytes(file, text.toUtf8());
    return file;
  }

  // Loads with loadAll set, so the task is reset first. The source list is not emptied by
  // LoadTask, which is why the tests pass a task without entries. The default mode is the quiet
  // one, in which a missing medium is not asked for.
  bool Load(TBackupTask& task, const QString& file, TInteraction mode = TInteraction::iaQuiet) {
    return TTaskFile(task, m_services, m_state).LoadTask(file, true, mode);
  }

  TScratchDir m_scratch;
  QString m_sourceA, m_sourceB;
  TProgramState m_state = ProgramDefaults();
  TFakeTaskServices m_services;
};

// Each expected value belongs to a key of the fixture and differs from the default, so a key that
// is not read fails here. Changing the fixture means changing this list too.
TEST_F(TaskFileTest, FullFixtureLoadsEveryKey) {
  TBackupTask t(45000);
  ASSERT_TRUE(Load(t, FullFixture()));
  EXPECT_TRUE(m_services.Errors.isEmpty());
  EXPECT_TRUE(t.BuFtp);
  EXPECT_EQ(t.Destination, "/mnt/backup/%date%");
  // The destination is recorded in the history with its placeholder %date% unexpanded.
  EXPECT_EQ(m_services.History, QStringList{"/mnt/backup/%date%"});
  // Each "#" reads back as one double quote, so "##hash" becomes two quotes followed by "hash".
  EXPECT_EQ(t.TaskNote, "first,\"second line\",with \"\"hash");
  EXPECT_EQ(t.TaskPwd, "task secret");
  EXPECT_EQ(t.DriveId, "Disk?");
  EXPECT_EQ(t.MaxRate, 50);
  EXPECT_FALSE(t.FullSpeed);
  EXPECT_EQ(t.TaskPriority, 5);
  EXPECT_EQ(t.MailMode, TMailMode::mmError);
  EXPECT_TRUE(t.DeleteFile);
  EXPECT_EQ(t.DelSourceDelDir, 3);
  EXPECT_TRUE(t.Verify);
  EXPECT_TRUE(t.UseVss);
  EXPECT_TRUE(t.Compress);
  EXPECT_TRUE(t.CompressAsZip);
  EXPECT_EQ(t.AktNoComp, (QStringList{"zip", "my type", "7z"}));
  EXPECT_TRUE(t.Encrypt);
  EXPECT_EQ(t.EncKeyLength, TEncKeyLength::ek256);
  EXPECT_EQ(t.LastCrypt, 3);
  // Both spellings of the key are in the fixture with opposite values. True shows that
  // EncrypFilenames=1 prevails over EncryptFilenames=0.
  EXPECT_TRUE(t.EncryptFilenames);
  EXPECT_TRUE(t.EncChg);
  EXPECT_TRUE(t.FixPassword);
  EXPECT_EQ(t.CryptPwd, QString::fromUtf8("Schlüssel ✓"));
  EXPECT_EQ(t.FnMode, TTextChange::tcUpper);
  EXPECT_EQ(t.TaskBufferSize, 65536);
  EXPECT_EQ(t.CopyTimeout, 30);
  EXPECT_EQ(t.TimeOutMax, 7);
  EXPECT_EQ(t.TaskProtMode, 1027);
  EXPECT_TRUE(t.ShowErrors);
  EXPECT_EQ(t.TaskLogName, "%taskname%.log");
  EXPECT_EQ(t.LastLogFile, "/logs/%taskname%.log");
  EXPECT_EQ(t.DeltaTime, 4);
  EXPECT_EQ(t.DstIgnore, 1);
  EXPECT_EQ(t.CompareMode, 3);
  EXPECT_FALSE(t.IgnoreJunctions);
  EXPECT_TRUE(t.UseJunctions);
  EXPECT_TRUE(t.FollowJunctions);
  EXPECT_TRUE(t.ScanDirs);
  EXPECT_TRUE(t.NoWriteCache);
  EXPECT_TRUE(t.WriteTsFile);
  EXPECT_TRUE(t.SkipDir);
  EXPECT_TRUE(t.DisplayOff);
  EXPECT_TRUE(t.NoVolCheck);
  EXPECT_EQ(t.ReplMode, TCharRepl::cpSimple);
  // ReplChar is stored as a character code in decimal: 95 is the underscore.
  EXPECT_EQ(t.ReplChar, QChar(u'_'));
  EXPECT_EQ(t.DestMode, 6);
  EXPECT_EQ(t.UserZipName, "Zip-%date%");
  EXPECT_EQ(t.ZipNameText, "MyZip");
  // 5000000000 is above 4294967296, the number of values 32 bits can hold, so this fails if the
  // size passes through a 32-bit integer.
  EXPECT_EQ(t.MaxZipSize, 5000000000);
  EXPECT_EQ(t.SyncMode, 2);
  EXPECT_TRUE(t.SyncBefore);
  EXPECT_TRUE(t.UseRecycler);
  EXPECT_TRUE(t.BakFiles);
  EXPECT_EQ(t.BakSec.DirMode, TSecDirMode::sdRootDate);
  EXPECT_EQ(t.BakSec.DirPrefix, "old");
  // BakSuffix packs four values. "v-#5/4/2" splits after the "#", which stays part of the suffix,
  // into the suffix "v-#", at most 5, 4 weeks and at least 2.
  EXPECT_EQ(t.BakSec.FileSuffix, "v-#");
  EXPECT_EQ(t.BakSec.MaxHist, 5);
  EXPECT_EQ(t.BakSec.AgeInWeeks, 4);
  EXPECT_EQ(t.BakSec.MinHist, 2);
  EXPECT_TRUE(t.SyncFiles);
  EXPECT_EQ(t.SyncSec.DirMode, TSecDirMode::sdSubDir);
  EXPECT_EQ(t.SyncSec.DirPrefix, "gone");
  EXPECT_EQ(t.SyncSec.DirSuffix, "-%bdate%");
  EXPECT_EQ(t.SyncSec.FileSuffix, "+del");
  EXPECT_TRUE(t.CopySummary);
  EXPECT_TRUE(t.CopyAltStreams);
  EXPECT_TRUE(t.CopyPermissions);
  EXPECT_FALSE(t.CreationTime);
  EXPECT_TRUE(t.CopyNoAttributes);
  EXPECT_TRUE(t.EmptyDirs);
  EXPECT_EQ(t.CmdEnc, 0);
  // With EncryptCommands=0 the commands are plain text and only "#" is translated. In the post
  // command the quote already present stays and the "#" becomes another, so notify "#done" turns
  // into notify ""done". The numbers are error level or condition first, then the wait.
  EXPECT_EQ(t.BuPreCmd, (TExternalProg{"echo \"pre\"", 3, 8192}));
  EXPECT_EQ(t.BuPostCmd, (TExternalProg{"notify \"\"done\"", 2, 5}));
  EXPECT_FALSE(t.ClearDest);  // zip layouts never clear the destination
  EXPECT_TRUE(t.ArchBit);
  EXPECT_TRUE(t.UseArch);
  EXPECT_TRUE(t.OnlyArch);
  EXPECT_EQ(t.BackupCount, 12);
  EXPECT_EQ(t.LastBackupText, "2024-03-01 10:15:00");
  EXPECT_DOUBLE_EQ(t.LastBackupTime, Date(2024, 3, 1) + (10 * 60 + 15) / 1440.0);
  // A mask may hold two parts split by a bar. "old|tmp*" gives the part after it, while "keep|"
  // has nothing there and gives the part before it. Quotes around a mask are removed.
  EXPECT_EQ(t.MaskExprs, (QStringList{"my cache", "tmp*", "keep"}));
  EXPECT_EQ(t.EditStatus, TEditStatus::esSaved);

  EXPECT_EQ(t.FtpPar.Host, "ftp.example.org");
  EXPECT_EQ(t.FtpPar.Password, "ftp secret");
  // The single stored number 4876 yields both the offset of 60 and the switch that turns it on.
  EXPECT_EQ(t.FtpPar.TimeOffset, 60);
  EXPECT_TRUE(t.FtpPar.UseTimeOffset);
  EXPECT_EQ(t.FtpPar.InvalidChars, ":*");
  EXPECT_EQ(t.FtpPar.CaseMode, TTextChange::tcNone);
  EXPECT_EQ(t.FtpPar.Proxy,
            (TFtpProxyParams{"proxy", "puser", "proxy secret", 3128, TFtpProxyType::fpcmUserPass}));
  EXPECT_EQ(t.MailData.Password, "mail secret");
  EXPECT_EQ(t.MailData.CryptKey, "zip secret");
  EXPECT_EQ(t.MailData.ZipMode, TZipMode::zmEncrypt);
  // The numbered attachments are joined with commas, so a path that itself contains a comma has to
  // keep its quotes to stay one item.
  EXPECT_EQ(t.MailData.Attachments, "/tmp/a.txt,\"/tmp/b, c.txt\"");
  EXPECT_EQ(t.UserAccount, "netuser");
  EXPECT_EQ(t.UserPwd, "net secret");

  // DirCount is 3, but the section with the empty Source adds no entry. From here on Dirs[1] is
  // the entry read from [Dir002].
  ASSERT_EQ(t.Dirs.size(), 2u);
  const TExtensionList& a = *t.Dirs[0];
  EXPECT_FALSE(a.Selected);
  EXPECT_TRUE(a.IsAvailable);
  EXPECT_EQ(a.VPath, m_sourceA);
  EXPECT_EQ(a.SPath, m_sourceA);
  EXPECT_EQ(a.VName, "MYDISK");
  EXPECT_TRUE(a.FFilter->Regular());
  EXPECT_EQ(a.FFilter->Mode(), TFilterMode::fmExclude);
  EXPECT_EQ(a.FFilter->Filter(), "^~");
  EXPECT_EQ(a.EFilter->Mode(), TFilterMode::fmInclude);
  EXPECT_EQ(a.EFilter->Filter(), "DOC*|TXT");
  EXPECT_EQ(a.TmPeriod.Mode, TTimeMode::tmSpan);
  EXPECT_EQ(a.TmPeriod.TmRef, TTimeRef::trBoth);
  EXPECT_EQ(a.TmPeriod.Days, 9);
  EXPECT_DOUBLE_EQ(a.TmPeriod.DayTime, 7.5 / 24);
  EXPECT_EQ(a.TmPeriod.Dat1, Date(2024, 1, 2));
  EXPECT_EQ(a.TmPeriod.Dat2, Date(2024, 2, 3));
  // Only the text before the bar counts as the size, so "100|junk" gives 100.
  EXPECT_EQ(a.SizeLimits, (TSizeLimits{TSizeMode::szBetween, 100, 5000}));
  // The four states are stored as two bits each, lowest pair first, with 0 for ignore, 1 for
  // include and 2 for exclude. 134 is 2 + 1*4 + 0*16 + 2*64, which gives exclude, include, ignore,
  // exclude.
  EXPECT_EQ(a.Attributes, (TAttributes{TAttrMode::amExclude, TAttrMode::amInclude,
                                       TAttrMode::amIgnore, TAttrMode::amExclude}));
  EXPECT_EQ(a.ICount, 5);
  // The byte count is split into two 32-bit halves, and the lower one is written as a signed
  // number. -294967296 read as unsigned is 4294967296 - 294967296 = 4000000000, and the upper half
  // adds 0.
  EXPECT_EQ(a.IBytes, 4000000000);
  EXPECT_EQ(a.SyncCount, 6u);
  EXPECT_EQ(a.InclMode, TIncludeMode::buInclude);
  EXPECT_EQ(a.Include.Names(), (QStringList{"TXT", "DOC"}));
  EXPECT_EQ(a.Exclude.Names(), QStringList{"BAK"});
  EXPECT_EQ(a.DirMask, (QStringList{"tmp*", "a b"}));
  EXPECT_TRUE(a.IncludeDirs);
  // Relative subfolders are joined to the source folder and lose their quotes. The absolute path
  // of SubDir001 is skipped without ending the list, so SubDir002 is still read.
  EXPECT_EQ(a.SubDirList.Paths(), (QStringList{m_sourceA + "/sub one", m_sourceA + "/sub2"}));
  EXPECT_FALSE(a.DoUpdate);

  const TExtensionList& b = *t.Dirs[1];
  EXPECT_TRUE(b.Selected);
  // This section stores no counts, so they are unknown (-1) and the entry is marked for an update.
  // The first entry has its counts and is not marked.
  EXPECT_TRUE(b.DoUpdate);
  EXPECT_EQ(b.ICount, -1);
  EXPECT_EQ(b.FFilter->Mode(), TFilterMode::fmOff);
  // No SubDir key names this folder. It was found on disk by applying "cache*" to the source while
  // loading, and ByMask records that origin.
  EXPECT_EQ(b.SubDirList.Paths(), QStringList{m_sourceB + "/cache"});
  EXPECT_TRUE(b.SubDirList.at(0).ByMask);
}

// The task gets other values before loading, so the defaults can only appear if LoadTask resets it
// first. Several of them come from ProgramDefaults() and not from fixed constants.
TEST_F(TaskFileTest, FileWithoutKeysLoadsTheDefaults) {
  const QString file = Path("empty.buj");
  WriteBytes(file, "[Global]\r\nDirCount=1\r\n[Dir000]\r\nSource=" + m_sourceA.toUtf8() + "\r\n");
  TBackupTask t(45000);
  t.Destination = "left over";
  t.UserZipName = "Kept-%date%";
  ASSERT_TRUE(Load(t, file));
  EXPECT_EQ(t.Destination, "");
  EXPECT_TRUE(m_services.History.isEmpty());
  EXPECT_EQ(t.DriveId, "Drv?");
  EXPECT_TRUE(t.FullSpeed);
  EXPECT_EQ(t.TaskPriority, 3);
  EXPECT_TRUE(t.Compress);
  EXPECT_FALSE(t.CompressAsZip);
  EXPECT_EQ(t.AktNoComp, (QStringList{"7z", "zip", "mp3"}));
  EXPECT_EQ(t.TaskBufferSize, 0x400000);
  EXPECT_EQ(t.CopyTimeout, 60);
  EXPECT_EQ(t.TimeOutMax, 5);
  // Only some bits of the program's log mode are taken over by a new task: 57 is 0x39, and 0x39 &
  // 0x47 leaves 1.
  EXPECT_EQ(t.TaskProtMode, 57 & 0x47);
  EXPECT_EQ(t.LastLogFile, "/logs/default.log");
  EXPECT_EQ(t.DeltaTime, 2);
  EXPECT_EQ(t.DstIgnore, 2);
  EXPECT_EQ(t.CompareMode, 0);
  EXPECT_TRUE(t.IgnoreJunctions);
  EXPECT_EQ(t.ReplChar, QChar(u'~'));
  EXPECT_EQ(t.UserZipName, "KV-Zip-%date%");
  EXPECT_EQ(t.ZipNameText, "KV-Zip-%date%");
  EXPECT_EQ(t.BakSec.DirPrefix, "~");
  EXPECT_EQ(t.BakSec.FileSuffix, "bak");
  EXPECT_EQ(t.SyncSec.DirSuffix, "_");
  EXPECT_EQ(t.SyncSec.FileSuffix, "sync");
  EXPECT_TRUE(t.CreationTime);
  EXPECT_EQ(t.BuPreCmd, (TExternalProg{"", 1, 0}));
  EXPECT_EQ(t.BuPostCmd, (TExternalProg{"", 1, 0}));
  EXPECT_EQ(t.BackupCount, 1);
  EXPECT_EQ(t.LastBackupTime, 0);
  EXPECT_EQ(t.FtpPar.CaseMode, TTextChange::tcLower);
  EXPECT_EQ(t.FtpPar.Port, 21);
  EXPECT_EQ(t.MailData.Port, 25);

  ASSERT_EQ(t.Dirs.size(), 1u);
  const TExtensionList& e = *t.Dirs[0];
  EXPECT_TRUE(e.Selected);
  EXPECT_EQ(e.FFilter->Mode(), TFilterMode::fmOff);
  EXPECT_EQ(e.EFilter->Mode(), TFilterMode::fmOff);
  EXPECT_EQ(e.TmPeriod.Mode, TTimeMode::tmAll);  // DateFrom is missing
  EXPECT_EQ(e.SizeLimits, TSizeLimits{});
  EXPECT_EQ(e.InclMode, TIncludeMode::buInclude);
  EXPECT_EQ(e.ICount, -1);
  EXPECT_EQ(e.IBytes, -1);
  EXPECT_TRUE(e.DoUpdate);
}

// Every setting of two tasks that the task file stores.
void ExpectSameTask(const TBackupTask& a, const TBackupTask& b) {
  // A new setting that is stored in the task file needs a line here, otherwise losing it on saving
  // or loading goes unnoticed. EXPECT is used so that one run reports all differences.
  EXPECT_EQ(a.BuFtp, b.BuFtp);
  EXPECT_EQ(a.Destination, b.Destination);
  EXPECT_EQ(a.TaskNote, b.TaskNote);
  EXPECT_EQ(a.TaskPwd, b.TaskPwd);
  EXPECT_EQ(a.DriveId, b.DriveId);
  EXPECT_EQ(a.MaxRate, b.MaxRate);
  EXPECT_EQ(a.FullSpeed, b.FullSpeed);
  EXPECT_EQ(a.TaskPriority, b.TaskPriority);
  EXPECT_EQ(a.MailMode, b.MailMode);
  EXPECT_EQ(a.DeleteFile, b.DeleteFile);
  EXPECT_EQ(a.DelSourceDelDir, b.DelSourceDelDir);
  EXPECT_EQ(a.Verify, b.Verify);
  EXPECT_EQ(a.UseVss, b.UseVss);
  EXPECT_EQ(a.Compress, b.Compress);
  EXPECT_EQ(a.CompressAsZip, b.CompressAsZip);
  EXPECT_EQ(a.AktNoComp, b.AktNoComp);
  EXPECT_EQ(a.EncryptSetting(), b.EncryptSetting());
  EXPECT_EQ(a.LastCrypt, b.LastCrypt);
  EXPECT_EQ(a.EncryptFilenames, b.EncryptFilenames);
  EXPECT_EQ(a.EncChg, b.EncChg);
  EXPECT_EQ(a.FixPassword, b.FixPassword);
  EXPECT_EQ(a.CryptPwd, b.CryptPwd);
  EXPECT_EQ(a.FnMode, b.FnMode);
  EXPECT_EQ(a.TaskBufferSize, b.TaskBufferSize);
  EXPECT_EQ(a.CopyTimeout, b.CopyTimeout);
  EXPECT_EQ(a.TimeOutMax, b.TimeOutMax);
  EXPECT_EQ(a.TaskProtMode, b.TaskProtMode);
  EXPECT_EQ(a.ShowErrors, b.ShowErrors);
  EXPECT_EQ(a.TaskLogName, b.TaskLogName);
  EXPECT_EQ(a.LastLogFile, b.LastLogFile);
  EXPECT_EQ(a.DeltaTime, b.DeltaTime);
  EXPECT_EQ(a.DstIgnore, b.DstIgnore);
  EXPECT_EQ(a.CompareMode, b.CompareMode);
  EXPECT_EQ(a.IgnoreJunctions, b.IgnoreJunctions);
  EXPECT_EQ(a.UseJunctions, b.UseJunctions);
  EXPECT_EQ(a.FollowJunctions, b.FollowJunctions);
  EXPECT_EQ(a.ScanDirs, b.ScanDirs);
  EXPECT_EQ(a.NoWriteCache, b.NoWriteCache);
  EXPECT_EQ(a.WriteTsFile, b.WriteTsFile);
  EXPECT_EQ(a.SkipDir, b.SkipDir);
  EXPECT_EQ(a.DisplayOff, b.DisplayOff);
  EXPECT_EQ(a.NoVolCheck, b.NoVolCheck);
  EXPECT_EQ(a.ReplMode, b.ReplMode);
  EXPECT_EQ(a.ReplChar, b.ReplChar);
  EXPECT_EQ(a.DestMode, b.DestMode);
  EXPECT_EQ(a.UserZipName, b.UserZipName);
  EXPECT_EQ(a.ZipNameText, b.ZipNameText);
  EXPECT_EQ(a.MaxZipSize, b.MaxZipSize);
  EXPECT_EQ(a.SyncMode, b.SyncMode);
  EXPECT_EQ(a.SyncBefore, b.SyncBefore);
  EXPECT_EQ(a.UseRecycler, b.UseRecycler);
  EXPECT_EQ(a.BakFiles, b.BakFiles);
  EXPECT_EQ(a.BakSec, b.BakSec);
  EXPECT_EQ(a.SyncFiles, b.SyncFiles);
  EXPECT_EQ(a.SyncSec, b.SyncSec);
  EXPECT_EQ(a.CopySummary, b.CopySummary);
  EXPECT_EQ(a.CopyAltStreams, b.CopyAltStreams);
  EXPECT_EQ(a.CopyPermissions, b.CopyPermissions);
  EXPECT_EQ(a.CreationTime, b.CreationTime);
  EXPECT_EQ(a.CopyNoAttributes, b.CopyNoAttributes);
  EXPECT_EQ(a.EmptyDirs, b.EmptyDirs);
  EXPECT_EQ(a.CmdEnc, b.CmdEnc);
  EXPECT_EQ(a.BuPreCmd, b.BuPreCmd);
  EXPECT_EQ(a.BuPostCmd, b.BuPostCmd);
  EXPECT_EQ(a.ClearDest, b.ClearDest);
  EXPECT_EQ(a.ArchBit, b.ArchBit);
  EXPECT_EQ(a.UseArch, b.UseArch);
  EXPECT_EQ(a.OnlyArch, b.OnlyArch);
  EXPECT_EQ(a.BackupCount, b.BackupCount);
  EXPECT_EQ(a.LastBackupText, b.LastBackupText);
  EXPECT_EQ(a.LastBackupTime, b.LastBackupTime);
  EXPECT_EQ(a.MaskExprs, b.MaskExprs);
  EXPECT_EQ(a.FtpPar, b.FtpPar);
  EXPECT_EQ(a.MailData, b.MailData);
  EXPECT_EQ(a.UserAccount, b.UserAccount);
  EXPECT_EQ(a.UserPwd, b.UserPwd);
  // The loop below indexes both lists with one counter, so unequal lengths must stop the
  // comparison before it.
  ASSERT_EQ(a.Dirs.size(), b.Dirs.size());
  for (size_t i = 0; i < a.Dirs.size(); ++i) {
    const TExtensionList &x = *a.Dirs[i], &y = *b.Dirs[i];
    EXPECT_EQ(x.Selected, y.Selected);
    EXPECT_EQ(x.VPath, y.VPath);
    EXPECT_EQ(x.VName, y.VName);
    EXPECT_EQ(x.SubDirMode, y.SubDirMode);
    EXPECT_EQ(x.FFilter->Regular(), y.FFilter->Regular());
    EXPECT_EQ(x.FFilter->Mode(), y.FFilter->Mode());
    EXPECT_EQ(x.FFilter->Filter(), y.FFilter->Filter());
    EXPECT_EQ(x.EFilter->Regular(), y.EFilter->Regular());
    EXPECT_EQ(x.EFilter->Mode(), y.EFilter->Mode());
    EXPECT_EQ(x.EFilter->Filter(), y.EFilter->Filter());
    EXPECT_EQ(x.TmPeriod, y.TmPeriod);
    EXPECT_EQ(x.SizeLimits, y.SizeLimits);
    EXPECT_EQ(x.Attributes, y.Attributes);
    EXPECT_EQ(x.ICount, y.ICount);
    EXPECT_EQ(x.IBytes, y.IBytes);
    EXPECT_EQ(x.SyncCount, y.SyncCount);
    EXPECT_EQ(x.InclMode, y.InclMode);
    // Only the list that belongs to the current mode is saved. The fixture's first entry has both,
    // but in include mode its Exclude list is gone after saving, so comparing both lists would
    // fail.
    EXPECT_EQ(x.InclMode == TIncludeMode::buInclude ? x.Include.Names() : x.Exclude.Names(),
              y.InclMode == TIncludeMode::buInclude ? y.Include.Names() : y.Exclude.Names());
    EXPECT_EQ(x.DirMask, y.DirMask);
    EXPECT_EQ(x.IncludeDirs, y.IncludeDirs);
    EXPECT_EQ(x.SubDirList, y.SubDirList);
    EXPECT_EQ(x.DoUpdate, y.DoUpdate);
  }
}

// Loads the fixture, saves it, loads the copy and compares the two tasks, then checks the sections
// and keys of the saved file in their order. The second part is needed because a misplaced key
// would still load correctly.
TEST_F(TaskFileTest, SavedTaskLoadsBackEqualInDocumentedOrder) {
  TBackupTask first(45000);
  ASSERT_TRUE(Load(first, FullFixture()));
  first.Dirs[1]->ICount = 3;  // counts known: the reloaded entry needs no rescan
  first.Dirs[1]->IBytes = 7;
  first.Dirs[1]->DoUpdate = false;
  const QString saved = Path("saved.buj");
  const QString loaded = first.LoadedTaskName;
  ASSERT_TRUE(TTaskFile(first, m_services, m_state).SaveTask(saved));
  EXPECT_EQ(first.LoadedTaskName, loaded);  // writing a copy does not rename the task
  EXPECT_TRUE(first.ActTaskName.isEmpty());
  // The file contains protected passwords, so neither the group nor others may read it.
  EXPECT_EQ(QFileInfo(saved).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

  TBackupTask second(45000);
  ASSERT_TRUE(Load(second, saved));
  ExpectSameTask(first, second);

  const auto layout = Layout(saved);
  QStringList sections;
  for (const auto& s : layout) sections << s.first;
  // The sections are numbered anew without gaps: the entry that came from [Dir002] is written as
  // [Dir001]. The keys of [Global] stay together even though the sections [Ftp], [Proxy] and
  // [Mail] are written in its midst.
  EXPECT_EQ(sections, (QStringList{"Unicode", "Global", "Ftp", "Proxy", "Mail", "User", "DirFilter",
                                   "Dir000", "Dir001"}));
  EXPECT_EQ(layout[0].second, (QStringList{"Encoding", "Program", "Version"}));
  EXPECT_EQ(
      layout[1].second.join(u','),
      "FtpBackup,Destination,Note,TaskPwd,DriveId,Speed,MaxLoad,Priority,SendMail,DeleteFile,"
      "DeleteDirs,"
      "Verify,UseVss,Compress,CompressAsZip,NoCompTypes,Encrypt,EncryptFilenames,ChangedEnc,"
      "FixPassword,"
      "Password,ChangeNames,BufferSize,Timeout,TimeoutMax,LogFile,LogName,Timespan,IgnoreDst,"
      "CompareMode,"
      "IgnoreJunctions,AllowJunctions,FollowJunctions,ScanDirectories,NoWriteCache,TimestampFile,"
      "SkipUnavailDir,AllowDisplayOff,NoVolumeCheck,ReplMode,ReplChar,DestMode,ZipDefault,ZipName,"
      "ZipSize,"
      "SyncMode,SyncBefore,UseRecycler,BakFiles,BakSecMode,BakPrefix,BakSuffix,SyncFiles,"
      "SyncSecMode,"
      "SyncPrefix,DirSuffix,SyncSuffix,CopySummary,CopyAltStreams,CopyPermissions,CreationTime,"
      "CopyNoAttributes,EmptyDirs,EncryptCommands,PreCommand,PreWait,PreErrorLevel,PostCommand,"
      "PostWait,"
      "PostConditions,ClearDest,ArchBit,UseArch,OnlyArch,BackupCount,LastBackup,DirCount");
  // Index 7 is [Dir000], after the seven sections before it. Two SubDir keys remain of the
  // fixture's three because the absolute path was dropped on loading, and "sub2" has moved up to
  // SubDir001.
  EXPECT_EQ(
      layout[7].second.join(u','),
      "Enabled,Source,Volume,FileMode,Regular,FilterMode,Filter,ExtRegular,ExtFilterMode,ExtFilter,"
      "TimeMode,"
      "UseCreationTime,Days,DayTime,DateFrom,DateTo,SizeMode,MinSize,MaxSize,Attributes,FileCount,"
      "ByteCountH,ByteCountL,SyncCount,BackupMode,Include,DirFilter,IncludeDirs,SubDir000,"
      "SubDir001,"
      "SubCount");
  // The mask-found subfolder of the second entry is found again, not stored.
  EXPECT_TRUE(layout[8].second.contains("Include"));
  EXPECT_FALSE(layout[8].second.contains("Exclude"));
  EXPECT_FALSE(layout[8].second.contains("SubDir000"));

  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(saved);
  EXPECT_EQ(ini.ReadString("Global", "Note", ""), "first,#second line#,with ##hash");
  EXPECT_EQ(ini.ReadString("Dir000", "ByteCountH", ""), "0");
  EXPECT_EQ(ini.ReadString("Dir000", "ByteCountL", ""), "-294967296");
  EXPECT_EQ(ini.ReadString("Dir000", "SubDir000", ""), "\"sub one\"");
  EXPECT_EQ(ini.ReadString("DirFilter", "Mask000", ""), "\"my cache\"");
  // The stored password must not show the start of its plain text.
  EXPECT_FALSE(ini.ReadString("Global", "Password", "").contains("Schl"));
}

// Saves values that cannot be written as they are, checks their stored form and then loads them
// back. Both directions have to change together if a stored form is altered.
TEST_F(TaskFileTest, StoredFormsOfSpecialValues) {
  TBackupTask t(45000);
  TTaskFile file(t, m_services, m_state);
  file.SetTaskDefaults();
  auto& e = t.AddDir(std::make_unique<TExtensionList>(t.NewPeriod, TSubDirMode::sdmNormal));
  e.VPath = e.SPath = m_sourceA;
  t.AktNoComp.clear();
  t.TaskNote = "say \"hi\"";
  t.DestMode = 5;
  t.ZipNameText = "<root directory>-%date%";
  t.CmdEnc = 1;
  t.BuPreCmd.Command = "run --secret";
  const QString saved = Path("special.buj");
  ASSERT_TRUE(file.SaveTask(saved));
  {
    const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(saved);
    // An empty list is stored as "#". Without this mark it would look like a missing value, and
    // loading would put the program's default types in its place.
    EXPECT_EQ(ini.ReadString("Global", "NoCompTypes", ""), "#");
    EXPECT_EQ(ini.ReadString("Global", "Note", ""), "say #hi#");
    // With DestMode 5 the leading "<root directory>" is left out of the file and put back on
    // loading, as the check after reloading shows.
    EXPECT_EQ(ini.ReadString("Global", "ZipName", ""), "-%date%");
    // With CmdEnc set to 1 the command is stored as a protected text of at least 64 upper-case
    // hexadecimal digits, not with "#" for quotes.
    EXPECT_TRUE(
        ini.ReadString("Global", "PreCommand", "").contains(QRegularExpression("^[0-9A-F]{64,}$")));
  }
  TBackupTask back(45000);
  ASSERT_TRUE(Load(back, saved));
  EXPECT_TRUE(back.AktNoComp.isEmpty());
  EXPECT_EQ(back.TaskNote, "say \"hi\"");
  EXPECT_EQ(back.ZipNameText, "<root directory>-%date%");
  EXPECT_EQ(back.BuPreCmd.Command, "run --secret");
}

TEST_F(TaskFileTest, ExportWritesChosenEntriesInOrder) {
  TBackupTask t(45000);
  for (const QString& path : {m_sourceA, m_sourceB, m_scratch.path()}) {
    auto& e = t.AddDir(std::make_unique<TExtensionList>(t.NewPeriod, TSubDirMode::sdmNormal));
    e.VPath = e.SPath = path;
  }
  const QString saved = Path("export.buj");
  // The indices select entries and also set their order: the third entry becomes [Dir000] and the
  // first [Dir001]. DirCount follows the number written, not the length of the source list.
  ASSERT_TRUE(TTaskFile(t, m_services, m_state).SaveTask(saved, {2, 0}));
  const TUnicodeIniFile ini = TUnicodeIniFile::CreateForRead(saved);
  EXPECT_EQ(ini.ReadInteger("Global", "DirCount", 0), 2);
  EXPECT_EQ(ini.ReadString("Dir000", "Source", ""), m_scratch.path());
  EXPECT_EQ(ini.ReadString("Dir001", "Source", ""), m_sourceA);
  EXPECT_FALSE(ini.SectionExists("Dir002"));
}

TEST_F(TaskFileTest, BackupModeRulesOnLoad) {
  // Each row loads keys that conflict and states what is left. In the first, ClearDest falls
  // because ArchBit is 0, and synchronisation stays. In the second, ArchBit keeps ClearDest, and
  // SyncMode goes from 2 to 0. In the third, ArchBit is dropped with UseArch=0 and takes OnlyArch
  // with it. DestMode 2 and 4 lose ClearDest but keep ArchBit. In the last, IgnoreJunctions
  // overrides the two other junction switches.
  const struct {
    const char* keys;
    bool clearDest;
    int syncMode;
    bool archBit;
  } cases[] = {
      {"DestMode=1\nClearDest=1\nArchBit=0\nUseArch=0\nSyncMode=2", false, 2, false},
      {"DestMode=1\nClearDest=1\nArchBit=1\nSyncMode=2", true, 0, true},
      {"DestMode=1\nClearDest=0\nArchBit=1\nUseArch=0\nOnlyArch=1", false, 0, false},
      {"DestMode=2\nClearDest=1\nArchBit=1\nDirCount=2", false, 0, true},
      {"DestMode=4\nClearDest=1\nArchBit=1", false, 0, true},
      {"IgnoreJunctions=1\nAllowJunctions=1\nFollowJunctions=1", false, 0, false},
  };
  for (const auto& c : cases) {
    const QString file = Path("mode.buj");
    WriteBytes(file, QByteArray("[Global]\n") + c.keys + "\n");
    TBackupTask t(45000);
    ASSERT_TRUE(Load(t, file)) << c.keys;
    EXPECT_EQ(t.ClearDest, c.clearDest) << c.keys;
    EXPECT_EQ(t.SyncMode, c.syncMode) << c.keys;
    EXPECT_EQ(t.ArchBit, c.archBit) << c.keys;
    EXPECT_FALSE(t.OnlyArch) << c.keys;
    EXPECT_FALSE(t.UseJunctions || t.FollowJunctions) << c.keys;
  }
}

// An older file's two compare switches give the compare mode; a file with the
// compare mode itself keeps it whatever the switches say.
TEST_F(TaskFileTest, LegacyCompareKeys) {
  // CompareSize counts only together with CompareExact, so alone it gives 0. The last row shows
  // that the presence of CompareMode decides, not its value: a stored 0 still beats switches that
  // would give 2.
  const struct {
    const char* keys;
    int compareMode;
  } cases[] = {
      {"", 0},
      {"CompareExact=1", 1},
      {"CompareExact=1\nCompareSize=1", 2},
      {"CompareExact=0\nCompareSize=1", 0},
      {"CompareSize=1", 0},
      {"CompareMode=3\nCompareExact=1", 3},
      {"CompareMode=1\nCompareExact=0", 1},
      {"CompareMode=0\nCompareExact=1\nCompareSize=1", 0},
  };
  for (const auto& c : cases) {
    const QString file = Path("compare.buj");
    WriteBytes(file, QByteArray("[Global]\n") + c.keys + "\n");
    TBackupTask t(45000);
    ASSERT_TRUE(Load(t, file)) << c.keys;
    EXPECT_EQ(t.CompareMode, c.compareMode) << c.keys;
  }
}

TEST_F(TaskFileTest, BadInputNeverThrowsAndChangesNothingOnDisk) {
  TBackupTask t(45000);
  t.Destination = "untouched";
  // A missing file is no error to show: the load returns false before the reset, so the task keeps
  // its destination.
  EXPECT_FALSE(Load(t, Path("missing.buj")));
  EXPECT_EQ(t.Destination, "untouched");
  EXPECT_TRUE(m_services.Errors.isEmpty());

  // Each bad value has to fall back by itself without spoiling its neighbours. The first entry
  // combines an unknown time mode with valid dates, the second a valid mode with 30 February; both
  // must end with no time limit.
  const QByteArray bad =
      "[Global]\nTimeout=abc\nBackupCount=0x\nLastBackup=yesterday\nZipSize=lots\nDirCount=2\n"
      "[Dir000]\nSource=" +
      m_sourceA.toUtf8() +
      "\nRegular=1\nFilter=([\nTimeMode=9\nDateFrom=2024-01-01\nDateTo=2024-01-02\n"
      "ExtFilter=[abc\nExtFilterMode=7\nMinSize=abc\nMaxSize=|\nFileCount=many\nAttributes=x\n"
      "[Dir001]\nSource=" +
      m_sourceB.toUtf8() +
      "\nTimeMode=3\nDateFrom=2024-02-30\nDateTo=2024-03-01\nFilterMode=-1\nFilter=*.txt\n";
  const QString file = Path("bad.buj");
  WriteBytes(file, bad);
  ASSERT_TRUE(Load(t, file));
  EXPECT_EQ(ReadBytes(file), bad);
  EXPECT_EQ(t.CopyTimeout, 60);
  EXPECT_EQ(t.BackupCount, 1);
  EXPECT_EQ(t.LastBackupTime, 0);
  // The text of the last backup is kept as it was read, although no time could be taken from it
  // and LastBackupTime is 0.
  EXPECT_EQ(t.LastBackupText, "yesterday");
  EXPECT_EQ(t.MaxZipSize, 0);
  ASSERT_EQ(t.Dirs.size(), 2u);
  const TExtensionList& a = *t.Dirs[0];
  EXPECT_TRUE(a.FFilter->Regular());
  // A filter that does not compile is replaced by one that matches everything: "." for a regular
  // expression and "*" for a wildcard pattern.
  EXPECT_EQ(a.FFilter->Filter(), ".");
  EXPECT_EQ(a.FFilter->Mode(), TFilterMode::fmInclude);
  EXPECT_EQ(a.EFilter->Filter(), "*");
  EXPECT_EQ(a.EFilter->Mode(), TFilterMode::fmOff);
  EXPECT_EQ(a.TmPeriod.Mode, TTimeMode::tmAll);
  EXPECT_EQ(a.SizeLimits, TSizeLimits{});
  EXPECT_EQ(a.Attributes, TAttributes{});
  EXPECT_TRUE(a.DoUpdate);
  const TExtensionList& b = *t.Dirs[1];
  EXPECT_EQ(b.TmPeriod.Mode, TTimeMode::tmAll);
  EXPECT_EQ(b.FFilter->Mode(), TFilterMode::fmInclude);
  EXPECT_TRUE(b.DoUpdate);

  // A UTF-16 file cut in the middle of a character and a line loads what it holds.
  TBackupTask u(45000);
  const QString text =
      "[Global]\r\nDestination=/dest\r\nTimeout=45\r\nDirCount=0\r\n[Dir000]\r\nSource=/x";
  QByteArray utf16 =
      "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  // Three bytes take away the final "x" and half of the "/" before it, so the file ends with one
  // odd byte.
  utf16.chop(3);
  const QString cut = Path("cut.buj");
  WriteBytes(cut, utf16);
  ASSERT_TRUE(Load(u, cut));
  EXPECT_EQ(u.Destination, "/dest");
  EXPECT_EQ(u.CopyTimeout, 45);
  EXPECT_TRUE(u.Dirs.empty());
  EXPECT_EQ(ReadBytes(cut), utf16);
}

// With CancelVolume set, the question for the first entry is answered with cancel. That entry is
// still added, but the second is never reached, so one entry remains and LoadTask returns false.
// In the second half the quiet mode passes false as the permission to ask, and both entries load.
TEST_F(TaskFileTest, CancelledMediumQuestionEndsTheLoad) {
  const QString file = Path("volumes.buj");
  WriteBytes(file, "[Global]\nDirCount=2\n[Dir000]\nSource=" + m_sourceA.toUtf8() +
                       "\nVolume=USB\n[Dir001]\nSource=" + m_sourceB.toUtf8() + "\n");
  m_services.CancelVolume = true;
  TBackupTask t(45000);
  EXPECT_FALSE(Load(t, file, TInteraction::iaErrorPrompt));
  EXPECT_EQ(t.Dirs.size(), 1u);
  EXPECT_EQ(m_services.Prompts, QList<bool>{true});

  m_services.CancelVolume = false;
  m_services.KeepVolumeNames = false;
  TBackupTask q(45000);
  ASSERT_TRUE(Load(q, file, TInteraction::iaQuiet));
  EXPECT_EQ(q.Dirs.size(), 2u);
  EXPECT_EQ(q.Dirs[0]->VName, "");
  EXPECT_FALSE(m_services.Prompts.last());
}

// ReplSourceDir replaces the whole source list by one entry, which keeps the settings of the
// task's first folder but takes the new path and no volume name. The stored counts belong to the
// old folder, so the new one is scanned again.
TEST_F(TaskFileTest, SourceFromTheCommandLineReplacesTheFolders) {
  TBackupTask t(45000);
  t.ReplSourceDir = m_sourceB;
  // The task's first folder includes its subfolder "sub2" only.
  ASSERT_TRUE(QDir().mkpath(m_sourceB + "/sub2"));
  QFile f(m_sourceB + "/sub2/file.txt");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("12345");
  // Closing writes the buffered bytes to disk before the load scans the folder.
  f.close();
  ASSERT_TRUE(Load(t, FullFixture()));
  ASSERT_EQ(t.Dirs.size(), 1u);
  EXPECT_EQ(t.Dirs[0]->VPath, m_sourceB);
  EXPECT_EQ(t.Dirs[0]->VName, "");
  EXPECT_FALSE(t.Dirs[0]->DoUpdate);  // rescanned after loading
  EXPECT_EQ(t.Dirs[0]->TCount, 1);
  EXPECT_EQ(t.Dirs[0]->ICount,
            0);  // the entry's time filter (January 2024) leaves the new file out
}

TEST_F(TaskFileTest, PostRunUpdateChangesOnlyItsKeys) {
  TBackupTask t(45000);
  ASSERT_TRUE(Load(t, FullFixture()));
  // The update works on a saved copy because its sections are numbered like the entries in memory.
  // In the fixture itself the second entry sits in [Dir002].
  const QString saved = Path("update.buj");
  ASSERT_TRUE(TTaskFile(t, m_services, m_state).SaveTask(saved));
  {
    TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(saved, false);
    ini.WriteString("Global", "Program", "old");
    ini.WriteString("Global", "Unknown", "kept");
    ini.Destroy();
  }
  // Takes the write permission away, so the update has to deal with a read-only file and restore
  // that state afterwards.
  ASSERT_TRUE(QFile::setPermissions(saved, QFile::ReadOwner));
  const auto before = Layout(saved);
  // Holds the values from before the update. It must be opened here, since the comparison below
  // reads from it after the file has changed.
  const TUnicodeIniFile old = TUnicodeIniFile::CreateForRead(saved);

  t.Dirs[0]->ICount = 8;
  // The count is chosen so that both halves are non-zero: ByteCountH must become 5 and ByteCountL
  // 3. The shift needs a 64-bit operand, because 32 places are too many for an int.
  t.Dirs[0]->IBytes = (std::int64_t{5} << 32) + 3;
  t.Dirs[1]->SyncCount = 4;
  const TDateTime start = Date(2025, 6, 7) + 0.5;
  TTaskFile(t, m_services, m_state).UpdateTaskFile(saved, start);
  EXPECT_TRUE(m_services.Log.isEmpty()) << m_services.Log.join('\n').toStdString();
  EXPECT_EQ(QFileInfo(saved).permissions() & QFile::WriteOwner, 0);
  EXPECT_EQ(t.BackupCount, 13);
  EXPECT_FALSE(t.EncChg);
  EXPECT_EQ(t.LastCrypt, 1);
  EXPECT_EQ(t.LastBackupTime, start);

  const TUnicodeIniFile now = TUnicodeIniFile::CreateForRead(saved);
  // Keys listed here must have changed, and the others must be the same as before, including the
  // key "Unknown" that the program does not use. A key newly written by the update has to be added
  // here.
  const QSet<QString> changed = {"Global/BackupCount", "Global/LastBackup", "Global/ChangedEnc",
                                 "Dir000/FileCount",   "Dir000/ByteCountH", "Dir000/ByteCountL",
                                 "Dir001/SyncCount"};
  for (const auto& [section, keys] : before) {
    if (section == "Unicode") continue;
    for (const QString& key : keys) {
      // The old Program key in [Global] is the one key that the update removes.
      if (section == "Global" && key == "Program") {
        EXPECT_FALSE(now.ValueExists(section, key));
        continue;
      }
      const QString was = old.ReadString(section, key, "<none>"),
                    is = now.ReadString(section, key, "<none>");
      if (changed.contains(section + "/" + key))
        EXPECT_NE(was, is) << (section + "/" + key).toStdString();
      else
        EXPECT_EQ(was, is) << (section + "/" + key).toStdString();
    }
  }
  EXPECT_EQ(now.ReadInteger("Global", "BackupCount", 0), 13);
  EXPECT_EQ(now.ReadInteger("Dir000", "ByteCountH", 0), 5);
  EXPECT_EQ(now.ReadInteger("Dir000", "ByteCountL", 0), 3);

  TBackupTask reread(45000);
  ASSERT_TRUE(Load(reread, saved));
  EXPECT_EQ(reread.LastBackupTime, start);
  EXPECT_EQ(reread.Dirs[0]->IBytes, (std::int64_t{5} << 32) + 3);

  // For a file that does not exist the update neither throws nor shows an error; it leaves exactly
  // one line in the task log.
  TTaskFile(t, m_services, m_state).UpdateTaskFile(Path("gone.buj"), start);
  ASSERT_EQ(m_services.Log.size(), 1);
  EXPECT_TRUE(m_services.Log[0].startsWith("  *** Could not update task file: \""))
      << m_services.Log[0].toStdString();
}

// An account given on the command line wins over the one in the file, but it must not end up
// there: saving leaves out the whole [User] section.
TEST_F(TaskFileTest, CommandLineAccountReplacesTheStoredOne) {
  TBackupTask t(45000);
  t.CmdAltUser = {"cmduser", "cmd secret"};
  ASSERT_TRUE(Load(t, FullFixture()));
  EXPECT_EQ(t.UserAccount, "cmduser");
  EXPECT_EQ(t.UserPwd, "cmd secret");
  const QString saved = Path("account.buj");
  ASSERT_TRUE(TTaskFile(t, m_services, m_state).SaveTask(saved));
  EXPECT_FALSE(TUnicodeIniFile::CreateForRead(saved).SectionExists("User"));
}

// Loads the fixed task with the normal reader, so the writer cannot drift away from the format.
// The profile folder is passed with a trailing slash, which must not appear in the source path.
// The second entry loads although its folder "calendar-data" does not exist here.
TEST_F(TaskFileTest, ThunderbirdTask) {
  const QString file = Path("tb.buj");
  ASSERT_TRUE(WriteTbTaskFile(file, m_sourceA + "/", "/mnt/mail", "Drv?", m_services));
  TBackupTask t(45000);
  ASSERT_TRUE(Load(t, file));
  EXPECT_EQ(t.Destination, "/mnt/mail");
  EXPECT_EQ(t.TaskNote, "\"Thunderbird mail backup\"");
  EXPECT_TRUE(t.Compress);
  EXPECT_TRUE(t.CompressAsZip);
  EXPECT_EQ(t.AktNoComp.size(), 36);
  EXPECT_EQ(t.TaskLogName, "%taskname%.log");
  EXPECT_EQ(t.DstIgnore, 1);
  EXPECT_TRUE(t.EmptyDirs);
  EXPECT_EQ(t.MaskExprs.size(), 6);
  ASSERT_EQ(t.Dirs.size(), 2u);
  EXPECT_EQ(t.Dirs[0]->VPath, m_sourceA);
  EXPECT_EQ(t.Dirs[0]->FFilter->Mode(), TFilterMode::fmExclude);
  // In exclude mode MatchesFilter returns false for a name that the filter lists, so false means
  // that the file is left out.
  EXPECT_FALSE(t.Dirs[0]->FFilter->MatchesFilter("parent.lock"));
  EXPECT_TRUE(t.Dirs[0]->FFilter->MatchesFilter("prefs.js"));
  EXPECT_EQ(t.Dirs[0]->Exclude.Names(),
            (QStringList{"SQLITE-SHM", "SQLITE-WAL", "LZ4", "BAK", "LOCK"}));
  EXPECT_EQ(t.Dirs[0]->DirMask.size(), 6);
  EXPECT_EQ(t.Dirs[1]->VPath, m_sourceA + "/calendar-data");
  EXPECT_EQ(t.Dirs[1]->FFilter->Mode(), TFilterMode::fmOff);
}

}  // namespace

namespace {

// An empty name gives the program's own log, and an absolute path is kept. A relative name goes
// into LogDir, or into the settings folder while LogDir is empty. The placeholders ignore case,
// and the task name is the file name without its extension.
TEST(QuietTaskServices, TaskLogFile) {
  TProgramState state;
  state.ProgramLogName = "/cfg/Korvane.log";
  state.SettingsFolder = "/cfg";
  TQuietTaskServices services(state);
  EXPECT_EQ(services.TaskLogFile("", "/tasks/My Task.buj", "/dest", "", 1), "/cfg/Korvane.log");
  EXPECT_EQ(services.TaskLogFile("%TaskName%.log", "/tasks/My Task.buj", "/dest", "", 1),
            "/cfg/My Task.log");
  EXPECT_EQ(services.TaskLogFile("/var/log/%taskname%-%dest%.txt", "/tasks/t.buj", "x", "", 1),
            "/var/log/t-x.txt");
  // The folder is changed after the services were created and still takes effect, so they must
  // read the program state at each call and not copy it.
  state.ProgramSettings.Directories.LogDir = "/logs";
  EXPECT_EQ(services.TaskLogFile("run.log", "/tasks/t.buj", "", "", 1), "/logs/run.log");
}

}  // namespace
