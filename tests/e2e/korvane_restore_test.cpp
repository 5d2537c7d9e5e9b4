// korvane -restore on backups that korvane -force made: trees come back equal in every
// single-file form, into a chosen folder and to the origin, under the overwrite and
// age rules, with synchronisation, links, and the exit codes of failing runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <QDir>
#include <QFile>

#include "engine/net/testing/smtp_sink.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"
#include "tests/e2e/restore_tree.h"

namespace {

using testing::HasSubstr;

// Drives the korvane program from outside: a test makes a backup, with Korvane() on a task file or
// by hand or with other archivers, then calls Restore() and judges the run by its exit code, the
// files on disk and the restore log. Folders and environment are made afresh for each test, so
// within one test the backup must come before the restore that reads it. A restore log covers just
// the latest restore, so it has to be checked before the next one. KorvaneZipRestore adds a sample
// tree, a shell and a comparison with other zip readers for the archive tests.
class KorvaneRestore : public KorvaneRun {
 protected:
  // Restores with the task's [Restore] lines; korvane's exit code.
  int Restore(const QStringList& lines, const QStringList& extra = {}) {
    // The lines are written last into the task file, one after another, so an element may hold
    // line breaks and even open a further section; keys after such an element would land in that
    // section.
    return RunRestoreTask(lines, Env, extra);
  }

  void SetUp() override {
    // Has to come first: it sets m_root, from which Environment() builds the home, cache and event
    // paths.
    KorvaneRun::SetUp();
    Env = Environment();
  }

  // The differences between two trees (empty when equal).
  static std::string Differences(const QString& a, const QString& b) {
    return TreeDifferences(a, b);
  }

  // Sets access and modification time in whole seconds. Call it after WriteFile, since writing
  // gives the file the current time again. A failure here ends the helper but not the test that
  // called it.
  static void SetTime(const QString& path, qint64 seconds) {
    const struct utimbuf t { seconds, seconds };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &t), 0);
  }

  void MakeSource() { MakeSourceTree(Path("src")); }

  // Used by restores alone. Korvane() asks Environment() anew, so a variable a test puts in here
  // does not reach its backup run.
  QProcessEnvironment Env;
};

TEST_F(KorvaneRestore, EverySingleFileFormComesBackEqual) {
  MakeSource();
  for (const TSingleFileForm& form : SingleFileForms("pass word")) {
    // Every form has a backup folder and an output folder of its own, so files left by one form
    // cannot make the next one pass.
    const QString backup = Path("dest/") + form.folder;
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup, "DestMode=2"} + form.keys,
                           {Path("src")})),
              0)
        << form.folder << m_output.toStdString();
    const QString out = Path("out/") + form.folder;
    // The restore keys are the same for all forms, the password included, so the restore has to
    // tell from the backup files themselves which form it reads.
    ASSERT_EQ(Restore({"Source=" + backup, "DestDir=" + out, "UnCompress=3",
                       "Password=" + ProtectPassword("pass word")}),
              0)
        << form.folder << m_output.toStdString() << RestoreLog();
    EXPECT_EQ(Differences(Path("src"), out), "") << form.folder;
  }
}

TEST_F(KorvaneRestore, OverwriteModesAtTheToleranceLimits) {
  const qint64 t0 = 1'700'000'000;
  WriteFile(Path("src/a.txt"), "backup");
  SetTime(Path("src/a.txt"), t0);
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1"}, {Path("src")})), 0);
  // With Timespan=2, mode 1 keeps a destination 2 seconds older and replaces one 3 seconds older.
  // IgnoreDst=1 also lets a difference of one hour pass, with the same tolerance around it: 3600
  // and 3602 are kept, 3603 is replaced, while 3600 without it is replaced too. Mode 0 replaces
  // even a destination that is 100 seconds newer, and mode 2 keeps one that is 100 seconds older.
  struct TCase {
    int mode;
    qint64 destAge;  // seconds the destination is older than the backed-up file
    bool dstIgnore;
    bool replaced;
  } cases[] = {
      {1, 2, false, false},  {1, 3, false, true},    {1, 3600, true, false}, {1, 3602, true, false},
      {1, 3603, true, true}, {1, 3600, false, true}, {0, -100, false, true}, {2, 100, false, false},
  };
  for (const TCase& c : cases) {
    // Written anew in each pass, because the case before may have replaced it with the backup's
    // text.
    WriteFile(Path("out/a.txt"), "older");
    // A negative age gives a later time: -100 sets t0 + 100, a destination newer than the backup.
    SetTime(Path("out/a.txt"), t0 - c.destAge);
    ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"),
                       QStringLiteral("Overwrite=%1").arg(c.mode), "Timespan=2",
                       QStringLiteral("IgnoreDst=%1").arg(c.dstIgnore ? 1 : 0)}),
              0)
        << RestoreLog();
    EXPECT_EQ(ReadFile(Path("out/a.txt")), c.replaced ? "backup" : "older")
        << "mode " << c.mode << " age " << c.destAge << " dst " << c.dstIgnore;
  }
}

TEST_F(KorvaneRestore, OnlyThisDateOnTheDayTheClocksGoForward) {
  // The date in the task is a local day, so the zone decides its limits. It is set for the restore
  // only; the backup needs no zone, as file times count seconds from a fixed point.
  Env.insert("TZ", "Europe/Berlin");
  // 2024-03-31 runs from 2024-03-30 23:00 UTC to 2024-03-31 22:00 UTC (23 hours).
  const struct {
    const char* name;
    // The four times lie on both sides of each limit. The day is 1711922400 - 1711839600 = 82800
    // seconds long; adding 86400 to its start would wrongly take in "after", and a day counted in
    // UTC would leave out "first".
    qint64 time;
    bool restored;
  } files[] = {
      {"before", 1711839599, false},
      {"first", 1711839600, true},
      {"last", 1711922399, true},
      {"after", 1711922400, false},
  };
  for (const auto& f : files) {
    WriteFile(Path("src/") + f.name, f.name);
    SetTime(Path("src/") + f.name, f.time);
  }
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 0);
  ASSERT_EQ(
      Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), "Mode=11", "Date=2024-03-31"}),
      0)
      << RestoreLog();
  // Checks both directions: the two files inside the day must be there and the two outside must
  // not.
  for (const auto& f : files) EXPECT_EQ(QFile::exists(Path("out/") + f.name), f.restored) << f.name;
}

TEST_F(KorvaneRestore, ToTheOriginThroughTheDriveFolder) {
  MakeSource();
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=0", "Compress=1"}, {Path("src")})), 0)
      << m_output.toStdString();
  // Path("src") begins with a slash, so joining it to dest/Drv gives the whole absolute source
  // path below the drive folder.
  ASSERT_TRUE(QDir(Path("dest/Drv") + Path("src")).exists());
  // Moves the source away, so that the restore has to make it again, and keeps it as the
  // reference. Were it left in place, the comparison would hold even if nothing had been restored.
  ASSERT_TRUE(QDir().rename(Path("src"), Path("orig")));
  // The whole backup: every drive folder goes back to where it came from.
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "Origin=1"}), 0) << RestoreLog();
  EXPECT_EQ(Differences(Path("orig"), Path("src")), "");
  EXPECT_THAT(RestoreLog(), HasSubstr("to source directory (/)"));
}

TEST_F(KorvaneRestore, SynchronisationDeletesExactlyTheFilesWithoutABackedUpForm) {
  WriteFile(Path("src/keep.txt"), "k");
  WriteFile(Path("src/sub/also.txt"), "a");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1"}, {Path("src")})), 0);
  WriteFile(Path("out/extra.txt"), "x");
  // Lies in a folder the backup also has, so the deletion has to go down into subfolders.
  WriteFile(Path("out/sub/extra2"), "x");
  // The backup holds this file as keep.txt.gz, so the synchronisation must match names without the
  // ending. With Overwrite=2 the existing text stays, which shows that the file was neither
  // deleted nor written again.
  WriteFile(Path("out/keep.txt"), "newer");
  ASSERT_EQ(
      Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), "SyncMode=1", "Overwrite=2"}), 0)
      << RestoreLog();
  EXPECT_FALSE(QFile::exists(Path("out/extra.txt")));
  EXPECT_FALSE(QFile::exists(Path("out/sub/extra2")));
  EXPECT_EQ(ReadFile(Path("out/keep.txt")), "newer");
  EXPECT_TRUE(QFile::exists(Path("out/sub/also.txt")));
  EXPECT_THAT(RestoreLog(), HasSubstr("File was deleted: \"extra.txt\""));
}

TEST_F(KorvaneRestore, LinkFilesBecomeLinksOnlyWhereNothingExists) {
  WriteFile(Path("dest/a.txt"), "a");
  // The second line is the link's target. The other link file below has no third line.
  WriteFile(Path("dest/docs.kvlink"), "Korvane link\n/srv/shared/docs\n2\n");
  WriteFile(Path("dest/taken.kvlink"), "Korvane link\n/elsewhere\n");
  WriteFile(Path("out/taken"), "mine");
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), "AllowJunctions=1"}), 0)
      << RestoreLog();
  // readlink prints the stored target without following it, so the target need not exist on the
  // machine that runs the test.
  const TToolResult link = RunTool("readlink", {Path("out/docs")});
  EXPECT_EQ(link.out.trimmed(), "/srv/shared/docs");
  EXPECT_EQ(ReadFile(Path("out/taken")), "mine");
  // Without links allowed the link files are passed over.
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out2")}), 0);
  // Asks for the link itself: an existence check follows it and would also say no for a link whose
  // target is missing.
  EXPECT_FALSE(QFileInfo(Path("out2/docs")).isSymLink());
}

TEST_F(KorvaneRestore, ExitCodesOfFailingRuns) {
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
  // One string with line breaks, which opens the [Mail] section in the task file. It has to be the
  // last element given to Restore(), or the keys after it would no longer belong to [Restore].
  const QString mail = QStringLiteral(
                           "SendMail=1\n[Mail]\nSMTP=127.0.0.1\nPort=%1\nSender=kv@example.org\n"
                           "Recipients=admin@example.org")
                           .arg(sink.Port());
  // The source is missing: 3, the " (S)" line in the log and in the mail.
  EXPECT_EQ(Restore({"Source=" + Path("missing"), "DestDir=" + Path("out"), mail}), 3);
  EXPECT_THAT(RestoreLog(),
              HasSubstr("Could not find directory: \"" + Path("missing").toStdString() + "\" (S)"));
  // Stops the test here if no mail came, since the next check reads that message.
  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_THAT(QString::fromUtf8(sink.RawMessage(1)).toStdString(), HasSubstr("(S)"));

  // Nothing to restore: 0.
  QDir().mkpath(Path("empty"));
  EXPECT_EQ(Restore({"Source=" + Path("empty"), "DestDir=" + Path("out")}), 0);
  EXPECT_THAT(RestoreLog(), HasSubstr("No matching files for Restore found!"));

  // The destination cannot be created: 2.
  WriteFile(Path("dest/a.txt"), "a");
  // A folder cannot be made below a regular file, whoever runs the test; taking away write
  // permission would not stop root.
  WriteFile(Path("blocker"), "a file where a folder should be");
  EXPECT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("blocker/out")}), 2);

  // A wrong fixed password: 4, and the existing file stays as it was.
  WriteFile(Path("src/s.txt"), "secret");
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("enc"), "DestMode=2", "Compress=0", "Encrypt=1",
                          "FixPassword=1", "Password=" + ProtectPassword("right one")},
                         {Path("src")})),
            0);
  // Overwrite=0 replaces a file whatever its age, so if this one survives it is because the
  // decryption failed and not because of an age rule.
  WriteFile(Path("kept/s.txt"), "existing");
  EXPECT_EQ(Restore({"Source=" + Path("enc"), "DestDir=" + Path("kept"), "Overwrite=0",
                     "Password=" + ProtectPassword("wrong one")}),
            4);
  EXPECT_EQ(ReadFile(Path("kept/s.txt")), "existing");
  // Without any password in a quiet run the file is an error, never a clean 0.
  EXPECT_EQ(Restore({"Source=" + Path("enc"), "DestDir=" + Path("kept"), "Overwrite=0"}), 4);
  EXPECT_THAT(RestoreLog(), HasSubstr("*** "));
}

TEST_F(KorvaneRestore, MissingTaskFilesWriteTheirEventAndTheListGoesOn) {
  WriteFile(Path("dest/a.txt"), "a");
  // Written by hand, because RunRestoreTask() passes a single task file and this run needs two.
  WriteFile(Path("ok.rsj"),
            ("[Restore]\nSource=" + Path("dest") + "\nDestDir=" + Path("out") + "\n").toUtf8());
  QProcess p;
  p.setProcessEnvironment(Env);
  // The missing task comes first, so a run that stopped at it would leave out/a.txt unmade.
  p.start(QStringLiteral(KORVANE_EXE),
          {"-restore", "-prompt:quiet", Path("gone.rsj"), Path("ok.rsj")});
  ASSERT_TRUE(p.waitForFinished(300000));
  // The exit code reports the missing task although the one after it succeeded.
  EXPECT_EQ(p.exitCode(), 1) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(Path("out/a.txt")));
  // Environment() directs the program's events to this file through KORVANE_EVENT_LOG.
  EXPECT_THAT(QString::fromUtf8(ReadFile(Path("events.log"))).toStdString(), HasSubstr("C000000F"));
}

TEST_F(KorvaneRestore, AfterRunActionUnlessErrorsForbidIt) {
  WriteFile(Path("dest/a.txt"), "a");
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out")}, {"-end:shutdown"}), 0)
      << m_output.toStdString();
  // KORVANE_POWER_DRYRUN names this file, so the test looks for an entry here instead of a real
  // shutdown. ReadFile gives empty bytes for a missing file as well, so one check covers both
  // cases.
  EXPECT_FALSE(ReadFile(Path("power.log")).isEmpty());
}

TEST_F(KorvaneRestore, AStoredNameThatIsNotOnePlainComponentGivesTheBackupName) {
  WriteFile(Path("src/report.txt"), "report");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1"}, {Path("src")})), 0);
  // The gzip header's name is replaced by one that would climb out of the destination.
  const TPythonResult patched = RunPython(R"(
import sys
data = open(sys.argv[1], 'rb').read()
flags, pos = data[3], 10
if flags & 4: pos += 2 + int.from_bytes(data[pos:pos + 2], 'little')
end = data.index(b'\0', pos)
open(sys.argv[1], 'wb').write(data[:pos] + b'../../evil.txt' + data[end:])
)",
                                          {Path("dest/report.txt.gz")});
  // The script skips the ten fixed header bytes and an extra field if flag 4 is set, then swaps
  // the name up to its zero byte. The compressed data and its checksum stay untouched, so the file
  // still unpacks.
  ASSERT_TRUE(patched.ok()) << patched.err.toStdString();
  // The destination lies two levels deep so that the stored name would land inside the scratch
  // folder, at evil.txt, where the test can look for it.
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out/in")}), 0) << RestoreLog();
  // The name comes from report.txt.gz without its ending, not from the header.
  EXPECT_EQ(ReadFile(Path("out/in/report.txt")), "report");
  EXPECT_FALSE(QFileInfo::exists(Path("evil.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("out/evil.txt")));
}

// ------------------------------------------------------------------ zip archives

// Checks a restored folder against an archive: every file member, named as unzip
// names it (the bytes of a name without the UTF-8 flag as they are), must hold what
// unzip -p gives, or, with a password, what 7zz extracted into the folder given.
const char* const kCompareArchive = R"(
import os, sys, zipfile, subprocess
archive, out = sys.argv[1], os.fsencode(sys.argv[2])
reference = os.fsencode(sys.argv[3]) if len(sys.argv) > 3 else None
for info in zipfile.ZipFile(archive).infolist():
    if info.is_dir(): continue
    raw = info.filename.encode('utf-8' if info.flag_bits & 0x800 else 'cp437')
    path = os.path.join(out, raw)
    if not os.path.isfile(path):
        print('missing', raw); continue
    if reference is None:
        want = subprocess.run(['unzip', '-p', archive, raw], capture_output=True).stdout
    else:
        want = open(os.path.join(reference, raw), 'rb').read()
    if open(path, 'rb').read() != want: print('content', raw)
)";

class KorvaneZipRestore : public KorvaneRestore {
 protected:
  // Covers what archivers may treat differently: nested folders, an empty file, binary data and a
  // name outside ASCII.
  void MakeTree() {
    WriteFile(Path("tree/top.txt"), "top");
    WriteFile(Path("tree/d1/a.txt"), "a in d1");
    WriteFile(Path("tree/d1/empty"), "");
    QByteArray random;
    // Looks random but is the same in every run. The product is unsigned and wraps at 32 bits, and
    // the cast keeps the low byte of the shifted value: i = 1 gives 324027, hence the byte 0xBB.
    for (int i = 0; i < 50000; ++i) random.append(char((i * 2654435761u) >> 13));
    WriteFile(Path("tree/d1/d2/b.bin"), random);
    WriteFile(Path("tree/") + QString::fromUtf8("\xc3\x84pfel.txt"), "apples");
  }
  // Runs a shell command line in the scratch folder (the archivers take their
  // members relative to the folder they run in).
  void Shell(const QString& command) {
    // Every call starts again in the scratch folder, so a cd inside one command does not carry
    // over to the next.
    const TToolResult r = RunTool("sh", {"-c", "cd '" + m_root + "' && " + command});
    ASSERT_TRUE(r.ok()) << command.toStdString() << r.err.toStdString();
  }
  // Gives one line per member that is missing or differs, and an empty string when all match. It
  // goes from the archive to the folder, so additional files in the folder are not reported. The
  // encrypted archives need the reference folder, because unzip is called without a password.
  std::string ArchiveDifferences(const QString& archive, const QString& out,
                                 const QString& reference = {}) {
    QStringList args{archive, out};
    if (!reference.isEmpty()) args << reference;
    const TPythonResult r = RunPython(kCompareArchive, args);
    // A script that broke off might print nothing, which would look like equality, so its exit
    // status is checked separately.
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return r.out.toStdString();
  }
};

TEST_F(KorvaneZipRestore, ArchivesOfOtherProgramsRestoreAsTheirReadersExtractThem) {
  MakeTree();
  // The archives are written beside the tree, not into it, so that none of them takes itself or
  // another one in as a member.
  Shell(
      "cd tree && zip -qr ../zip.zip . && 7zz a -tzip -bso0 ../7z.zip . && "
      "7zz a -tzip -bso0 -pSecret -mem=AES128 ../aes128.zip . && "
      "7zz a -tzip -bso0 -pSecret -mem=AES256 ../aes256.zip . && "
      "bsdtar -a -cf ../bsdtar.zip top.txt d1 \xc3\x84pfel.txt");
  Shell(
      "/usr/bin/python3 -c \"import zipfile,os\n"
      "z=zipfile.ZipFile('py.zip','w',zipfile.ZIP_DEFLATED)\n"
      "[z.write(os.path.join(r,f),os.path.relpath(os.path.join(r,f),'tree')) for r,_,fs in "
      "os.walk('tree') for f in fs]\"");
  // Extracts the reference for both AES archives; one is enough, as they were packed from the same
  // tree.
  Shell("mkdir x && cd x && 7zz x -bso0 -pSecret ../aes256.zip");
  const struct {
    const char* archive;
    bool aes;
  } cases[] = {{"zip", false}, {"7z", false},    {"bsdtar", false},
               {"py", false},  {"aes128", true}, {"aes256", true}};
  for (const auto& c : cases) {
    const QString archive = Path(c.archive) + ".zip";
    const QString out = Path("out/") + c.archive;
    QStringList lines{"Source=" + archive, "DestDir=" + out, "RestoreMode=2"};
    if (c.aes) lines << "Password=" + ProtectPassword("Secret");
    ASSERT_EQ(Restore(lines), 0) << c.archive << RestoreLog();
    EXPECT_EQ(ArchiveDifferences(archive, out, c.aes ? Path("x") : QString()), "") << c.archive;
    EXPECT_TRUE(QFileInfo::exists(out + "/d1/empty")) << c.archive;
  }
}

TEST_F(KorvaneZipRestore, Zip64WithMoreThan65535Entries) {
  // 65600 entries exceed the 16-bit count of the plain end record, so the Zip64 records must be
  // read. A count cut to 16 bits would be 65600 - 65536 = 64 and reach no further than f63.
  Shell(
      "/usr/bin/python3 -c \"import zipfile\n"
      "z=zipfile.ZipFile('big.zip','w',allowZip64=True)\n"
      "[z.writestr('d%d/f%d' % (i % 16, i), str(i)) for i in range(65600)]\"");
  // The whole directory is read; the name filter keeps the extraction short.
  ASSERT_EQ(Restore({"Source=" + Path("big.zip"), "DestDir=" + Path("out"), "RestoreMode=2",
                     "FilterMode=1", "Filter=f0.|f65599.|f65535."}),
            0)
      << RestoreLog();
  // The last entry written; 65599 % 16 = 15 gives its folder.
  EXPECT_EQ(ReadFile(Path("out/d15/f65599")), "65599");
  EXPECT_EQ(ReadFile(Path("out/d15/f65535")), "65535");
  EXPECT_EQ(ReadFile(Path("out/d0/f0")), "0");
  // Shows that the filter was applied and the run did not simply extract everything.
  EXPECT_FALSE(QFileInfo::exists(Path("out/d1/f1")));
}

TEST_F(KorvaneZipRestore, HostileNamesWriteNothingOutsideTheDestination) {
  Shell(
      "/usr/bin/python3 -c \"import zipfile\n"
      "z=zipfile.ZipFile('evil.zip','w')\n"
      "[z.writestr(zipfile.ZipInfo(n), 'x') for n in ('../evil.txt', '/tmp/abs-evil.txt', "
      "'C:/drive.txt', 'ok.txt', 'a/../../up.txt')]\"");
  // The refused names make the run end with 4, yet the harmless member beside them is still
  // restored.
  EXPECT_EQ(Restore({"Source=" + Path("evil.zip"), "DestDir=" + Path("out/in"), "RestoreMode=2"}),
            4);
  EXPECT_EQ(ReadFile(Path("out/in/ok.txt")), "x");
  // From out/in, ../evil.txt leads to out/evil.txt and a/../../up.txt to out/up.txt, so these are
  // the places to look.
  EXPECT_FALSE(QFileInfo::exists(Path("out/evil.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("out/up.txt")));
  // The drive prefix must not just be cut off and the rest written into the destination.
  EXPECT_FALSE(QFileInfo::exists(Path("out/in/drive.txt")));
  EXPECT_THAT(RestoreLog(), HasSubstr("../evil.txt"));
}

TEST_F(KorvaneZipRestore, WrongFixedPasswordFailsEachMemberOnceAndKeepsExistingFiles) {
  WriteFile(Path("tree/a.txt"), "new a");
  WriteFile(Path("tree/b.txt"), "new b");
  Shell("cd tree && 7zz a -tzip -bso0 -pSecret -mem=AES256 ../aes.zip .");
  WriteFile(Path("out/a.txt"), "old a");
  WriteFile(Path("out/b.txt"), "old b");
  EXPECT_EQ(Restore({"Source=" + Path("aes.zip"), "DestDir=" + Path("out"), "RestoreMode=2",
                     "Overwrite=0", "Password=" + ProtectPassword("wrong")}),
            4);
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "old a");
  EXPECT_EQ(ReadFile(Path("out/b.txt")), "old b");
  const QString log = QString::fromStdString(RestoreLog());
  // One line for each of the two members: a wrong fixed password is not tried again on the same
  // file.
  EXPECT_EQ(log.count("Restoring"), 2) << log.toStdString();
  // Hidden files are counted too, so a leftover temporary file would show even with a leading dot.
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden).size(), 2)
      << "no part files left behind";
  // The traditional zip encryption is refused, not asked for again and again.
  Shell("cd tree && zip -q -P Secret ../old.zip a.txt");
  EXPECT_EQ(Restore({"Source=" + Path("old.zip"), "DestDir=" + Path("out2"), "RestoreMode=2"}), 4);
  EXPECT_THAT(RestoreLog(), HasSubstr("not supported"));
}

// An archive of the suite with sealed names restores with the task's password: its
// directory opens only with it, and the restore goes on with the one its scan opened.
TEST_F(KorvaneZipRestore, SealedNamesRestoreWithTheTaskPassword) {
  MakeTree();
  // The archive's name is the source folder's name followed by ZipName, which gives tree-Set.zip.
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("zipped"), "DestMode=5", "Compress=1",
                          "ZipDefault=Run", "ZipName=-Set", "Encrypt=1", "EncryptFilenames=1",
                          "FixPassword=1", "Password=" + ProtectPassword("pw")},
                         {Path("tree")})),
            0)
      << m_output.toStdString();
  ASSERT_EQ(Restore({"Source=" + Path("zipped/tree-Set.zip"), "DestDir=" + Path("out"),
                     "RestoreMode=2", "Password=" + ProtectPassword("pw")}),
            0)
      << RestoreLog();
  EXPECT_EQ(ReadFile(Path("out/top.txt")), "top");
  EXPECT_EQ(ReadFile(Path("out/d1/d2/b.bin")), ReadFile(Path("tree/d1/d2/b.bin")));
  // Tested by existence, since ReadFile returns the same empty bytes for an empty file and a
  // missing one.
  EXPECT_TRUE(QFileInfo::exists(Path("out/d1/empty")));
}

TEST_F(KorvaneZipRestore, PerFolderArchivesGiveTheNewestVersionAndEmptyFiles) {
  Shell(
      "/usr/bin/python3 -c \"import zipfile,os\n"
      "def mk(path, members):\n"
      "  os.makedirs(os.path.dirname(path), exist_ok=True)\n"
      "  z=zipfile.ZipFile(path,'w')\n"
      "  [z.writestr(zipfile.ZipInfo(n, date_time=d), c) for n, d, c in members]\n"
      "mk('bk/Set.zip', [('root.txt', (2024,1,1,0,0,0), 'root'), ('empty', (2024,1,1,0,0,0), ''), "
      "('sub/skip.txt', (2024,1,1,0,0,0), 'x')])\n"
      "mk('bk/d/Set.zip', [('v.txt', (2024,1,1,0,0,0), 'old')])\n"
      "mk('bk/d/Set-2.zip', [('v.txt', (2024,2,1,0,0,0), 'new')])\n"
      "os.makedirs('bk/broken'); open('bk/broken/Set.zip','wb').write(b'not an archive')\n"
      "mk('bk/fine/Set.zip', [('f.txt', (2024,1,1,0,0,0), 'fine')])\"");
  // The broken archive turns the exit code into 4, but the archives of the other folders are
  // restored all the same.
  EXPECT_EQ(Restore({"Source=" + Path("bk/Set.zip"), "DestDir=" + Path("out"), "RestoreMode=1"}), 4)
      << RestoreLog();
  EXPECT_EQ(ReadFile(Path("out/root.txt")), "root");
  EXPECT_TRUE(QFileInfo::exists(Path("out/empty")));
  // In this mode an archive stands for the files of its own folder, so a member with a subfolder
  // in its name is passed over.
  EXPECT_FALSE(QFileInfo::exists(Path("out/sub/skip.txt")));
  // The task names Set.zip, yet Set-2.zip in the folder d is read as well and its February file
  // wins over the January one.
  EXPECT_EQ(ReadFile(Path("out/d/v.txt")), "new");
  EXPECT_EQ(ReadFile(Path("out/fine/f.txt")), "fine");
  EXPECT_THAT(RestoreLog(), HasSubstr("broken/Set.zip"));
}

// A per-folder restore chosen by a mask, or by one dated archive of the root, reads
// every dated version of the archive in every folder and gives the newest file; an
// archive of another name is not one of them.
TEST_F(KorvaneZipRestore, PerFolderArchivesChosenByAMaskOrADatedNameGiveTheNewestVersion) {
  // Other.zip holds the newest v.txt of all, from 2025, so its text would win if the archive were
  // wrongly taken for a version of KV-Zip.
  Shell(
      "/usr/bin/python3 -c \"import zipfile,os\n"
      "def mk(path, name, date, text):\n"
      "  os.makedirs(os.path.dirname(path), exist_ok=True)\n"
      "  with zipfile.ZipFile(path,'w') as z: z.writestr(zipfile.ZipInfo(name, date_time=date), "
      "text)\n"
      "mk('bk/KV-Zip-2024-01-01.zip', 'root.txt', (2024,1,1,0,0,0), 'old root')\n"
      "mk('bk/KV-Zip-2024-02-01.zip', 'root.txt', (2024,2,1,0,0,0), 'new root')\n"
      "mk('bk/d/KV-Zip-2024-01-01.zip', 'v.txt', (2024,1,1,0,0,0), 'old')\n"
      "mk('bk/d/KV-Zip-2024-03-01.zip', 'v.txt', (2024,3,1,0,0,0), 'new')\n"
      "mk('bk/d/Other.zip', 'v.txt', (2025,1,1,0,0,0), 'another task')\"");
  // The second source names the January archive, but the result must be the same as with the mask:
  // the dated name stands for all its versions.
  for (const char* source : {"bk/KV-Zip-*.zip", "bk/KV-Zip-2024-01-01.zip"}) {
    SCOPED_TRACE(source);
    // The source contains a slash and perhaps an asterisk, so its hash serves as a plain folder
    // name, and each pass starts with an empty destination.
    const QString out = Path("out/") + QString::number(qHash(QString::fromLatin1(source)));
    ASSERT_EQ(Restore({"Source=" + Path(source), "DestDir=" + out, "RestoreMode=1"}), 0)
        << RestoreLog();
    EXPECT_EQ(ReadFile(out + "/root.txt"), "new root");
    // The newest version is found per folder: March in d, February in the root.
    EXPECT_EQ(ReadFile(out + "/d/v.txt"), "new");
  }
  // A mask that no archive of the root matches is a missing root archive.
  EXPECT_EQ(
      Restore({"Source=" + Path("bk/Nothing-*.zip"), "DestDir=" + Path("none"), "RestoreMode=1"}),
      4);
  EXPECT_THAT(RestoreLog(), HasSubstr("Error on restore"));
}

}  // namespace
