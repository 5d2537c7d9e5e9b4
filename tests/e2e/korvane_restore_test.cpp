// korvane -restore on backups that korvane -force made: trees come back equal in every
// single-file form, into a chosen folder and to the origin, under the overwrite and
// age rules, with synchronisation, links, and the exit codes of failing runs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "engine/net/testing/smtp_sink.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;

// Compares two trees by their bytes' names: contents, permission bits and whole-second
// modification times; prints one line per difference.
const char* const kCompareTrees = R"(
import os, sys, filecmp
a, b = os.fsencode(sys.argv[1]), os.fsencode(sys.argv[2])
for root, dirs, files in os.walk(a):
    for name in files:
        pa = os.path.join(root, name)
        pb = os.path.join(b, os.path.relpath(pa, a))
        if not os.path.lexists(pb):
            print('missing', pb); continue
        sa, sb = os.stat(pa), os.stat(pb)
        if not filecmp.cmp(pa, pb, shallow=False): print('content', pb)
        if sa.st_mode != sb.st_mode: print('mode', pb, oct(sa.st_mode), oct(sb.st_mode))
        if int(sa.st_mtime) != int(sb.st_mtime): print('mtime', pb)
)";

class KorvaneRestore : public KorvaneRun {
 protected:
  // Restores with the task's [Restore] lines; korvane's exit code.
  int Restore(const QStringList& lines, const QStringList& extra = {}) {
    QString text = "[Restore]\nLogFile=3\nLogName=" + Path("rlog.txt") + "\n";
    for (const QString& line : lines) text += line + "\n";
    WriteFile(Path("r.rsj"), text.toUtf8());
    QProcess p;
    p.setProcessEnvironment(Env);
    p.start(QStringLiteral(KORVANE_EXE), QStringList{"-restore", "-prompt:quiet"} + extra + QStringList{Path("r.rsj")});
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  std::string RestoreLog() const { return QString::fromUtf8(ReadFile(Path("rlog.txt"))).toStdString(); }

  void SetUp() override {
    KorvaneRun::SetUp();
    Env = Environment();
  }

  // The differences between two trees (empty when equal).
  static std::string Differences(const QString& a, const QString& b) {
    const TPythonResult r = RunPython(kCompareTrees, {a, b});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return r.out.toStdString();
  }

  static void SetTime(const QString& path, qint64 seconds) {
    const struct utimbuf t{seconds, seconds};
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &t), 0);
  }

  // A source tree with an empty file, a deeper folder, an executable and a name that
  // is not valid UTF-8.
  void MakeSource() {
    WriteFile(Path("src/a.txt"), "alpha");
    WriteFile(Path("src/empty"), "");
    QByteArray random;
    for (int i = 0; i < 70000; ++i) random.append(char((i * 7919) >> 3));
    WriteFile(Path("src/sub/deep/b.bin"), random);
    WriteFile(Path("src/run.sh"), "#!/bin/sh\n");
    QFile::setPermissions(Path("src/run.sh"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadGroup | QFile::ExeGroup);
    const QByteArray odd = QFile::encodeName(Path("src/sub")) + "/n\xff\xfe.txt";
    QFile f(QString::fromLocal8Bit(odd));
    FILE* raw = ::fopen(odd.constData(), "wb");
    ASSERT_NE(raw, nullptr);
    ::fputs("odd", raw);
    ::fclose(raw);
  }

  QProcessEnvironment Env;
};

TEST_F(KorvaneRestore, EverySingleFileFormComesBackEqual) {
  MakeSource();
  for (const TSingleFileForm& form : SingleFileForms("pass word")) {
    const QString backup = Path("dest/") + form.folder;
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup, "DestMode=2"} + form.keys, {Path("src")})), 0)
        << form.folder << m_output.toStdString();
    const QString out = Path("out/") + form.folder;
    ASSERT_EQ(Restore({"Source=" + backup, "DestDir=" + out, "UnCompress=3", "Password=" + ProtectPassword("pass word")}), 0)
        << form.folder << m_output.toStdString() << RestoreLog();
    EXPECT_EQ(Differences(Path("src"), out), "") << form.folder;
  }
}

TEST_F(KorvaneRestore, OverwriteModesAtTheToleranceLimits) {
  const qint64 t0 = 1'700'000'000;
  WriteFile(Path("src/a.txt"), "backup");
  SetTime(Path("src/a.txt"), t0);
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1"}, {Path("src")})), 0);
  struct TCase {
    int mode;
    qint64 destAge;  // seconds the destination is older than the backed-up file
    bool dstIgnore;
    bool replaced;
  } cases[] = {
      {1, 2, false, false}, {1, 3, false, true},    {1, 3600, true, false},
      {1, 3602, true, false}, {1, 3603, true, true}, {1, 3600, false, true},
      {0, -100, false, true}, {2, 100, false, false},
  };
  for (const TCase& c : cases) {
    WriteFile(Path("out/a.txt"), "older");
    SetTime(Path("out/a.txt"), t0 - c.destAge);
    ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), QStringLiteral("Overwrite=%1").arg(c.mode),
                       "Timespan=2", QStringLiteral("IgnoreDst=%1").arg(c.dstIgnore ? 1 : 0)}),
              0)
        << RestoreLog();
    EXPECT_EQ(ReadFile(Path("out/a.txt")), c.replaced ? "backup" : "older")
        << "mode " << c.mode << " age " << c.destAge << " dst " << c.dstIgnore;
  }
}

TEST_F(KorvaneRestore, OnlyThisDateOnTheDayTheClocksGoForward) {
  Env.insert("TZ", "Europe/Berlin");
  // 2024-03-31 runs from 2024-03-30 23:00 UTC to 2024-03-31 22:00 UTC (23 hours).
  const struct {
    const char* name;
    qint64 time;
    bool restored;
  } files[] = {
      {"before", 1711839599, false}, {"first", 1711839600, true},
      {"last", 1711922399, true},    {"after", 1711922400, false},
  };
  for (const auto& f : files) {
    WriteFile(Path("src/") + f.name, f.name);
    SetTime(Path("src/") + f.name, f.time);
  }
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0"}, {Path("src")})), 0);
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), "Mode=11", "Date=2024-03-31"}), 0) << RestoreLog();
  for (const auto& f : files) EXPECT_EQ(QFile::exists(Path("out/") + f.name), f.restored) << f.name;
}

TEST_F(KorvaneRestore, ToTheOriginThroughTheDriveFolder) {
  MakeSource();
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=0", "Compress=1"}, {Path("src")})), 0)
      << m_output.toStdString();
  ASSERT_TRUE(QDir(Path("dest/Drv") + Path("src")).exists());
  ASSERT_TRUE(QDir().rename(Path("src"), Path("orig")));
  // The whole backup: every drive folder goes back to where it came from.
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "Origin=1"}), 0) << RestoreLog();
  EXPECT_EQ(Differences(Path("orig"), Path("src")), "");
  EXPECT_THAT(RestoreLog(), HasSubstr("to source directory (/)"));
}

TEST_F(KorvaneRestore, SynchronisationDeletesExactlyTheFilesWithoutABackedUpForm) {
  WriteFile(Path("src/keep.txt"), "k");
  WriteFile(Path("src/sub/also.txt"), "a");
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1"}, {Path("src")})), 0);
  WriteFile(Path("out/extra.txt"), "x");
  WriteFile(Path("out/sub/extra2"), "x");
  WriteFile(Path("out/keep.txt"), "newer");
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), "SyncMode=1", "Overwrite=2"}), 0) << RestoreLog();
  EXPECT_FALSE(QFile::exists(Path("out/extra.txt")));
  EXPECT_FALSE(QFile::exists(Path("out/sub/extra2")));
  EXPECT_EQ(ReadFile(Path("out/keep.txt")), "newer");
  EXPECT_TRUE(QFile::exists(Path("out/sub/also.txt")));
  EXPECT_THAT(RestoreLog(), HasSubstr("File was deleted: \"extra.txt\""));
}

TEST_F(KorvaneRestore, LinkFilesBecomeLinksOnlyWhereNothingExists) {
  WriteFile(Path("dest/a.txt"), "a");
  WriteFile(Path("dest/docs.kvlink"), "Korvane link\n/srv/shared/docs\n2\n");
  WriteFile(Path("dest/taken.kvlink"), "Korvane link\n/elsewhere\n");
  WriteFile(Path("out/taken"), "mine");
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out"), "AllowJunctions=1"}), 0) << RestoreLog();
  const TToolResult link = RunTool("readlink", {Path("out/docs")});
  EXPECT_EQ(link.out.trimmed(), "/srv/shared/docs");
  EXPECT_EQ(ReadFile(Path("out/taken")), "mine");
  // Without links allowed the link files are passed over.
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out2")}), 0);
  EXPECT_FALSE(QFileInfo(Path("out2/docs")).isSymLink());
}

TEST_F(KorvaneRestore, ExitCodesOfFailingRuns) {
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
  const QString mail = QStringLiteral("SendMail=1\n[Mail]\nSMTP=127.0.0.1\nPort=%1\nSender=kv@example.org\n"
                                      "Recipients=admin@example.org")
                           .arg(sink.Port());
  // The source is missing: 3, the " (S)" line in the log and in the mail.
  EXPECT_EQ(Restore({"Source=" + Path("missing"), "DestDir=" + Path("out"), mail}), 3);
  EXPECT_THAT(RestoreLog(), HasSubstr("Could not find directory: \"" + Path("missing").toStdString() + "\" (S)"));
  ASSERT_EQ(sink.Messages().size(), 1);
  EXPECT_THAT(QString::fromUtf8(sink.RawMessage(1)).toStdString(), HasSubstr("(S)"));

  // Nothing to restore: 0.
  QDir().mkpath(Path("empty"));
  EXPECT_EQ(Restore({"Source=" + Path("empty"), "DestDir=" + Path("out")}), 0);
  EXPECT_THAT(RestoreLog(), HasSubstr("No matching files for Restore found!"));

  // The destination cannot be created: 2.
  WriteFile(Path("dest/a.txt"), "a");
  WriteFile(Path("blocker"), "a file where a folder should be");
  EXPECT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("blocker/out")}), 2);

  // A wrong fixed password: 4, and the existing file stays as it was.
  WriteFile(Path("src/s.txt"), "secret");
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("enc"), "DestMode=2", "Compress=0", "Encrypt=1", "FixPassword=1",
                          "Password=" + ProtectPassword("right one")},
                         {Path("src")})),
            0);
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
  WriteFile(Path("ok.rsj"), ("[Restore]\nSource=" + Path("dest") + "\nDestDir=" + Path("out") + "\n").toUtf8());
  QProcess p;
  p.setProcessEnvironment(Env);
  p.start(QStringLiteral(KORVANE_EXE), {"-restore", "-prompt:quiet", Path("gone.rsj"), Path("ok.rsj")});
  ASSERT_TRUE(p.waitForFinished(300000));
  EXPECT_EQ(p.exitCode(), 1) << p.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(Path("out/a.txt")));
  EXPECT_THAT(QString::fromUtf8(ReadFile(Path("events.log"))).toStdString(), HasSubstr("C000000F"));
}

TEST_F(KorvaneRestore, AfterRunActionUnlessErrorsForbidIt) {
  WriteFile(Path("dest/a.txt"), "a");
  ASSERT_EQ(Restore({"Source=" + Path("dest"), "DestDir=" + Path("out")}, {"-end:shutdown"}), 0) << m_output.toStdString();
  EXPECT_FALSE(ReadFile(Path("power.log")).isEmpty());
}

}  // namespace
