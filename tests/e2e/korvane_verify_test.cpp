// korvane -verify over backups that korvane -force made in every single-file form and
// over zip archives of other programs: equal files give one "Verified: " line each,
// differences, missing references, unreadable archives and wrong passwords their
// report lines, counts and exit codes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "engine/net/testing/smtp_sink.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Runs the korvane program's -verify against backups and archives built in the fixture's own
// folder, then judges it by exit code, log text and number of log lines. A test normally starts
// with MakeSource, makes a backup with Korvane or an archive with Shell or Python, and may then
// change the source, which serves as the reference. Verify writes a task file, runs it and leaves
// its results in vlog.txt and m_output, which VerifyLog and Count read. Each further Verify
// replaces both, so checks of one run must come before the next.
class KorvaneVerify : public KorvaneRun {
 protected:
  // Verifies with the task's [Verify] lines; korvane's exit code.
  int Verify(const QStringList& lines) {
    // The given lines follow inside [Verify]. One that opens another section, as the mail settings
    // below do, must come last, or the lines after it would land in that section.
    QString text = "[Verify]\nLogFile=3\nLogName=" + Path("vlog.txt") + "\n";
    for (const QString& line : lines) text += line + "\n";
    WriteFile(Path("v.vfj"), text.toUtf8());
    // Without this, a run that writes no log could pass on the lines of the run before.
    QFile::remove(Path("vlog.txt"));
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(KORVANE_EXE), {"-verify", "-prompt:quiet", Path("v.vfj")});
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    // A crash gives -1, which no test here expects, so it cannot pass for one of korvane's own
    // codes.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  std::string VerifyLog() const {
    return QString::fromUtf8(ReadFile(Path("vlog.txt"))).toStdString();
  }
  // Counts a literal text, not a pattern, wherever it stands in the log, so a line holding it
  // twice counts twice.
  int Count(const std::string& text) const {
    const std::string log = VerifyLog();
    int n = 0;
    for (size_t pos = log.find(text); pos != std::string::npos; pos = log.find(text, pos + 1)) ++n;
    return n;
  }
  // Runs in the test's root folder. A failed ASSERT returns from this helper only: the test is
  // marked failed, but its next lines still run.
  void Shell(const QString& command) {
    const TToolResult r = RunTool("sh", {"-c", "cd '" + m_root + "' && " + command});
    ASSERT_TRUE(r.ok()) << command.toStdString() << r.err.toStdString();
  }
  // Three files: a short one, an empty one and a longer one two folders down. The counts of 3 in
  // the tests below rest on this number.
  void MakeSource() {
    WriteFile(Path("src/a.txt"), "alpha");
    WriteFile(Path("src/empty"), "");
    QByteArray random;
    // The same bytes on each run, repeating every 2048: i = 1 gives 7919 >> 3 = 989, cut to the
    // byte 0xDD. The largest product, 69999 * 7919, still fits a 32-bit int.
    for (int i = 0; i < 70000; ++i) random.append(char((i * 7919) >> 3));
    WriteFile(Path("src/sub/deep/b.bin"), random);
  }
};

TEST_F(KorvaneVerify, EverySingleFileFormVerifiesEqual) {
  MakeSource();
  for (const TSingleFileForm& form : SingleFileForms("pass word")) {
    // A folder of its own for each form keeps the files of other forms out of the count.
    const QString backup = Path("dest/") + form.folder;
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup, "DestMode=2"} + form.keys,
                           {Path("src")})),
              0)
        << form.folder << m_output.toStdString();
    EXPECT_EQ(Verify({"Source=" + backup, "Origin=0", "DestDir=" + Path("src"),
                      "Password=" + ProtectPassword("pass word")}),
              0)
        << form.folder << m_output.toStdString() << VerifyLog();
    EXPECT_EQ(Count("Verified: "), 3) << form.folder << VerifyLog();
    EXPECT_THAT(VerifyLog(), Not(HasSubstr("TimeStamp"))) << form.folder;
  }
}

TEST_F(KorvaneVerify, DifferencesMissingReferencesAndWrongPasswords) {
  MakeSource();
  WriteFile(Path("src/doc.txt"), "document");
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=1"}, {Path("src")})), 0);
  // A link file of the backup is never verified.
  WriteFile(Path("dest/docs.kvlink"), "Korvane link\n/srv/docs\n");
  // The references change after the backup, so the backup is the older side from here on.
  WriteFile(Path("src/a.txt"), "changed");
  QFile::remove(Path("src/doc.txt"));
  EXPECT_EQ(Verify({"Source=" + Path("dest"), "Origin=0", "DestDir=" + Path("src")}), 4)
      << VerifyLog();
  // Of four backed-up files, "empty" and b.bin are still equal. The changed a.txt and the removed
  // doc.txt make up the two errors.
  EXPECT_EQ(Count("Verified: "), 2) << VerifyLog();
  EXPECT_THAT(VerifyLog(),
              HasSubstr("Reference file not found: " + Path("src/doc.txt").toStdString()));
  // The line names the file as it lies in the backup, with its .gz, not the reference.
  EXPECT_THAT(VerifyLog(), HasSubstr("a.txt.gz\" (D)"));
  EXPECT_THAT(VerifyLog(), HasSubstr("2 errors during verification"));
  EXPECT_THAT(VerifyLog(), Not(HasSubstr("docs")));
  EXPECT_THAT(m_output.toStdString(), HasSubstr("*** "));

  // Encrypted with another password: each file fails once, without further questions.
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("enc"), "DestMode=2", "Compress=0", "Encrypt=1",
                          "FixPassword=1", "Password=" + ProtectPassword("right one")},
                         {Path("src")})),
            0);
  // This backup was made from the source as it is now, without doc.txt, so three files are equal
  // and only the password can make them fail.
  EXPECT_EQ(Verify({"Source=" + Path("enc"), "Origin=0", "DestDir=" + Path("src"),
                    "Password=" + ProtectPassword("wrong one")}),
            4);
  EXPECT_EQ(Count("Verified: "), 0) << VerifyLog();
  EXPECT_EQ(Count("(D)"), 3) << VerifyLog();
  // Nobody to ask for a password: an error per file, never a clean 0.
  EXPECT_EQ(Verify({"Source=" + Path("enc"), "Origin=0", "DestDir=" + Path("src")}), 4);
  EXPECT_THAT(VerifyLog(), HasSubstr("No password given"));
  // With "No decryption" the ".enc" files are compared as they are: no such references.
  EXPECT_EQ(Verify({"Source=" + Path("enc"), "Origin=0", "DestDir=" + Path("src"), "NoDecrypt=1"}),
            4);
  // The name keeps its ending: a.txt.enc is looked for in src, where only a.txt exists.
  EXPECT_EQ(Count("Reference file not found"), 3) << VerifyLog();
}

TEST_F(KorvaneVerify, PairsThroughTheDriveFolder) {
  MakeSource();
  ASSERT_EQ(
      Korvane(Task({"Destination=" + Path("dest"), "DestMode=0", "Compress=1"}, {Path("src")})), 0)
      << m_output.toStdString();
  // Path("src") is absolute, so the copies lie under dest/Drv followed by the full source path.
  // Origin=1 has no DestDir and finds the references from that path.
  ASSERT_TRUE(QDir(Path("dest/Drv") + Path("src")).exists());
  // The whole backup, and a folder below the drive folder.
  EXPECT_EQ(Verify({"Source=" + Path("dest"), "Origin=1"}), 0) << VerifyLog();
  EXPECT_EQ(Count("Verified: "), 3) << VerifyLog();
  EXPECT_THAT(VerifyLog(), HasSubstr("With: /\r\n"));
  // Below src/sub there is only deep/b.bin, hence one line instead of three.
  EXPECT_EQ(Verify({"Source=" + Path("dest/Drv") + Path("src/sub"), "Origin=1"}), 0) << VerifyLog();
  EXPECT_EQ(Count("Verified: "), 1) << VerifyLog();
  // Nothing pairs a folder without a drive folder: 3, its status kept.
  QDir().mkpath(Path("plain"));
  EXPECT_EQ(Verify({"Source=" + Path("plain"), "Origin=1"}), 3);
  EXPECT_THAT(VerifyLog(), HasSubstr("No information found concerning with which source"));
}

TEST_F(KorvaneVerify, ArchivesOfOtherPrograms) {
  MakeSource();
  // Each tool runs inside src, so entry names are relative to it, and writes one level up, so that
  // no archive ends up among the files being packed.
  Shell(
      "cd src && zip -qr ../info.zip . && bsdtar -a -cf ../tar.zip . && "
      "7zz a -tzip -p'fixed pw' -mem=AES256 ../aes.zip . >/dev/null");
  // Forces zip64 fields on small entries, and writes files only, without entries for folders.
  const TPythonResult py = RunPython(R"(
import sys, os, zipfile
with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED, allowZip64=True) as z:
    for root, dirs, files in os.walk(sys.argv[1]):
        for f in files:
            p = os.path.join(root, f)
            with z.open(os.path.relpath(p, sys.argv[1]), 'w', force_zip64=True) as m:
                m.write(open(p, 'rb').read())
)",
                                     {Path("src"), Path("py64.zip")});
  ASSERT_TRUE(py.ok()) << py.err.toStdString();
  // The password goes to all four archives though only aes.zip was made with one: it must not
  // disturb the others.
  for (const char* archive : {"info.zip", "tar.zip", "aes.zip", "py64.zip"}) {
    EXPECT_EQ(Verify({"VerifyMode=2", "Source=" + Path(archive), "Origin=0",
                      "DestDir=" + Path("src"), "Password=" + ProtectPassword("fixed pw")}),
              0)
        << archive << VerifyLog();
    EXPECT_EQ(Count("Verified: "), 3) << archive << VerifyLog();
  }
  // A wrong fixed password: one failure per entry, no repeated questions.
  EXPECT_EQ(Verify({"VerifyMode=2", "Source=" + Path("aes.zip"), "Origin=0",
                    "DestDir=" + Path("src"), "Password=" + ProtectPassword("not it")}),
            4);
  // The empty file's entry fails too, so all three are counted.
  EXPECT_EQ(Count("(D)"), 3) << VerifyLog();
  // A difference, then an archive that cannot be read.
  WriteFile(Path("src/a.txt"), "changed");
  EXPECT_EQ(
      Verify({"VerifyMode=2", "Source=" + Path("info.zip"), "Origin=0", "DestDir=" + Path("src")}),
      4);
  EXPECT_EQ(Count("Verified: "), 2) << VerifyLog();
  // A file that exists but is no archive gives 4, unlike the missing one below, which gives 3.
  WriteFile(Path("bad.zip"), "this is no archive");
  EXPECT_EQ(
      Verify({"VerifyMode=2", "Source=" + Path("bad.zip"), "Origin=0", "DestDir=" + Path("src")}),
      4);
  EXPECT_THAT(VerifyLog(), HasSubstr("bad.zip"));
  // A missing archive is a missing location: 3.
  EXPECT_EQ(
      Verify({"VerifyMode=2", "Source=" + Path("gone.zip"), "Origin=0", "DestDir=" + Path("src")}),
      3);
}

TEST_F(KorvaneVerify, ArchivesPerFolderGoOnPastOneThatCannotBeRead) {
  WriteFile(Path("src/a.txt"), "a");
  WriteFile(Path("src/empty"), "");
  WriteFile(Path("src/d1/b.txt"), "b");
  WriteFile(Path("src/d2/c.txt"), "c");
  // c.txt is packed without its folder, so its reference src/d2/c.txt can only be found from where
  // the archive lies, z/d2.
  Shell(
      "mkdir -p z/d1 z/d2 && cd src && zip -q ../z/KV.zip a.txt empty && "
      "(cd d2 && zip -q ../../z/d2/KV.zip c.txt)");
  WriteFile(Path("z/d1/KV.zip"), "broken");
  EXPECT_EQ(
      Verify({"VerifyMode=1", "Source=" + Path("z/KV.zip"), "Origin=0", "DestDir=" + Path("src")}),
      4)
      << VerifyLog();
  // The empty entry is compared too: one line per good entry, one error for d1.
  EXPECT_EQ(Count("Verified: "), 3) << VerifyLog();
  EXPECT_THAT(VerifyLog(), HasSubstr("d1/KV.zip"));
  // An empty member whose reference is not empty is a difference.
  WriteFile(Path("src/empty"), "not empty now");
  // With the broken archive gone, the 4 below can come only from the changed reference.
  QFile::remove(Path("z/d1/KV.zip"));
  EXPECT_EQ(
      Verify({"VerifyMode=1", "Source=" + Path("z/KV.zip"), "Origin=0", "DestDir=" + Path("src")}),
      4);
  EXPECT_THAT(VerifyLog(), HasSubstr("empty"));
}

TEST_F(KorvaneVerify, InvalidTasksAndTheReportMail) {
  TSmtpSink sink;
  ASSERT_GT(sink.Port(), 0) << sink.Errors().toStdString();
  // SendMail still belongs to [Verify]; the string then opens [Mail], so it has to be the last
  // line given to Verify.
  const QString mail = QStringLiteral(
                           "SendMail=1\n[Mail]\nSMTP=127.0.0.1\nPort=%1\nSender=kv@example.org\n"
                           "Recipients=admin@example.org")
                           .arg(sink.Port());
  // No Source line makes the task invalid: 6, not the 3 of a location that is named but missing.
  // No mail settings are given here, so this run is not among the messages counted below.
  EXPECT_EQ(Verify({"Origin=0", "DestDir=" + Path("src")}), 6);
  EXPECT_THAT(VerifyLog(), HasSubstr("Invalid task configuration"));
  EXPECT_EQ(Verify({"Source=" + Path("missing"), "Origin=0", "DestDir=" + Path("src"), mail}), 3);
  EXPECT_THAT(VerifyLog(), HasSubstr("(S)"));
  WriteFile(Path("dest/a.txt"), "a");
  // Now the source exists and the reference folder is missing, which the log marks (D) instead of
  // (S).
  EXPECT_EQ(Verify({"Source=" + Path("dest"), "Origin=0", "DestDir=" + Path("nothere"), mail}), 3);
  EXPECT_THAT(VerifyLog(), HasSubstr("(D)"));
  WriteFile(Path("src/a.txt"), "a");
  EXPECT_EQ(Verify({"Source=" + Path("dest"), "Origin=0", "DestDir=" + Path("src"), mail}), 0)
      << VerifyLog();
  // One mail for each of the three runs given the settings, two failed and one good. It is an
  // ASSERT because the loop below reads messages 1 to 3.
  ASSERT_EQ(sink.Messages().size(), 3);
  for (int i = 1; i <= 3; ++i)
    EXPECT_THAT(QString::fromUtf8(sink.RawMessage(i)).toStdString(), HasSubstr("Verified on "))
        << i;
}

}  // namespace
