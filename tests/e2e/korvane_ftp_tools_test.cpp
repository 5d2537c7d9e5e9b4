// korvane -restore, -verify and -clean on backups that lie on an FTP server: pyftpdlib on
// 127.0.0.1 serves backups that korvane -force made into its folder, plain and with
// explicit TLS; vsftpd with TLS required where it can run; a scripted server for the
// listings no real server sends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "engine/net/testing/python_server.h"
#include "engine/net/testing/test_certificate.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/ftp_peer.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// Compares two trees by contents and whole-second modification times (a download
// carries no permission bits); one line per difference.
const char* const kSameFilesAndTimes = R"(
import os, sys, filecmp
a, b = sys.argv[1], sys.argv[2]
for root, dirs, files in os.walk(a):
    for name in files:
        pa = os.path.join(root, name)
        pb = os.path.join(b, os.path.relpath(pa, a))
        if not os.path.lexists(pb):
            print('missing', pb); continue
        if not filecmp.cmp(pa, pb, shallow=False): print('content', pb)
        if int(os.stat(pa).st_mtime) != int(os.stat(pb).st_mtime): print('mtime', pb)
)";

// openssl prints a label, "=", and the hex pairs with colons between them; section keeps what
// follows the first "=", and trimmed drops the line end. The result fits PeerFingerprint as it is,
// and is empty if openssl printed nothing.
QString FingerprintOf(const QString& cert) {
  const TToolResult r =
      RunTool("openssl", {"x509", "-in", cert, "-noout", "-fingerprint", "-sha256"});
  return QString::fromLatin1(r.out).section(u'=', 1).trimmed();
}

// The cut of size plus one takes off the folder and its slash, so folder must come without a
// trailing slash. A folder that doesn't exist gives an empty list. Hidden files are included, so
// leftovers of a broken transfer would show.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(folder.size() + 1);
  files.sort();
  return files;
}

// korvane first backs up into the local folder "server", then an FTP peer serves that folder, and
// Tool runs -restore, -verify or -clean against it. Because the served folder is local, tests can
// prepare it and check it directly, without FTP.
class KorvaneFtpTools : public KorvaneRun {
 protected:
  void SetUp() override {
    KorvaneRun::SetUp();
    for (const char* dir : {"server", "peer"}) ASSERT_TRUE(QDir().mkpath(Path(dir)));
  }

  // The caller owns the peer. A failed start is reported here with EXPECT, as a function returning
  // a value can't use ASSERT, so tests assert ok() again before they use the port. Certificates
  // may be passed with tls "none" too; tls alone selects the mode.
  std::unique_ptr<TFtpPeer> Server(const QString& tls = "none",
                                   const TTestCertificates* certs = nullptr,
                                   const QString& drop = {}, bool exitAfterDrop = false) {
    TFtpPeerOptions options;
    options.root = Path("server");
    options.tls = tls;
    if (certs) {
      options.cert = certs->serverCert;
      options.key = certs->serverKey;
    }
    options.drop = drop;
    // With drop set, this decides whether the server is gone for good after breaking off, so that
    // a reconnect can't succeed.
    options.exitAfterDrop = exitAfterDrop;
    auto peer = std::make_unique<TFtpPeer>(options, Path("peer"));
    EXPECT_TRUE(peer->ok()) << peer->error().toStdString();
    return peer;
  }

  // The [Ftp] section of a tool task on the server's folder subDir.
  static QString FtpSection(quint16 port, const QString& subDir, const QStringList& extra = {}) {
    // The port is filled in first; the folder and the password then go in with one two-argument
    // call, so a "%" sequence inside the folder name isn't taken for a placeholder. The extra
    // lines follow directly and so belong to [Ftp].
    QString text = QStringLiteral(
                       "[Ftp]\nHost=127.0.0.1\nPort=%1\nUsername=user\nSubDir=%2\n"
                       "ConnTimeout=10000\nTimeout=20000\nChangeNames=0\nPassword=%3\n")
                       .arg(port)
                       .arg(subDir, ProtectPassword("secret"));
    for (const QString& line : extra) text += line + "\n";
    return text;
  }

  // Runs korvane with option (-restore, -verify, -clean) on a task file with the section
  // [section] holding lines, FtpBackup=1 and the [Ftp] section ftp; the exit code.
  int Tool(const QString& option, const QString& section, const QStringList& lines,
           const QString& ftp) {
    // The lines come before the ftp text, since that text opens a section of its own and keys
    // after it would no longer belong to the tool.
    QString text = "[" + section + "]\nFtpBackup=1\nLogFile=3\nLogName=" + Path("tlog.txt") + "\n";
    for (const QString& line : lines) text += line + "\n";
    text += ftp;
    // Each tool gets a task file with its own extension; any option other than -restore and
    // -verify is treated as a clean-up.
    const QString file = Path(option == "-restore"  ? "t.rsj"
                              : option == "-verify" ? "t.vfj"
                                                    : "t.cuj");
    WriteFile(file, text.toUtf8());
    // A test may run the tool several times, and CountInLog must not count lines of an earlier
    // run.
    QFile::remove(Path("tlog.txt"));
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.start(QStringLiteral(KORVANE_EXE), {option, "-prompt:quiet", file});
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    // A crash gives -1, which differs from the codes 0, 3 and 4 that the tests expect.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  int Restore(const QStringList& lines, const QString& ftp) {
    return Tool("-restore", "Restore", lines, ftp);
  }
  std::string ToolLog() const {
    return QString::fromUtf8(ReadFile(Path("tlog.txt"))).toStdString();
  }
  // Counts where text occurs, so tests can demand that a message appears exactly once per file,
  // which HasSubstr can't show. The search resumes one character after each hit.
  int CountInLog(const std::string& text) const {
    const std::string log = ToolLog();
    int n = 0;
    for (size_t pos = log.find(text); pos != std::string::npos; pos = log.find(text, pos + 1)) ++n;
    return n;
  }

  // The script walks a and looks up each file in b, so files that exist only in b aren't reported.
  // The reference tree therefore has to be a. An empty result means that contents and times agree
  // for the files in a.
  static std::string Differences(const QString& a, const QString& b) {
    const TPythonResult r = RunPython(kSameFilesAndTimes, {a, b});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return r.out.toStdString();
  }

  // Works for folders as well as files. It has to come after the last write below a folder,
  // because creating an entry renews the folder's time.
  static void SetTime(const QString& path, qint64 seconds) {
    const struct utimbuf t { seconds, seconds };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &t), 0);
  }

  // A source with an empty file, a deeper folder and a file large enough for several
  // buffers, each with a time of its own.
  void MakeSource() {
    WriteFile(Path("src/a.txt"), "alpha");
    WriteFile(Path("src/empty"), "");
    QByteArray random;
    // A fixed pattern, the same on each run. The "u" matters: the largest product, 299,999 * 7919
    // = 2,375,692,081, is beyond a signed 32-bit int but fits an unsigned one.
    for (int i = 0; i < 300000; ++i) random.append(char((i * 7919u) >> 3));
    WriteFile(Path("src/sub/deep/b.bin"), random);
    // Set after all writing, which would reset them. The times differ by 100 seconds, so a file
    // restored with the time of another shows up in Differences.
    SetTime(Path("src/a.txt"), 1'600'000'000);
    SetTime(Path("src/empty"), 1'600'000'100);
    SetTime(Path("src/sub/deep/b.bin"), 1'600'000'200);
  }

  // Backs src up into the server's folder sub in the single-file form.
  void BackUp(const TSingleFileForm& form, const QString& sub,
              const QString& destMode = "DestMode=2") {
    // form.keys select how the copies are stored. With DestMode=0 instead of the default, the copy
    // lies under "Drv" followed by the full source path, which the tests with Origin=1 depend on.
    // A failed ASSERT leaves only this function, not the test.
    ASSERT_EQ(
        Korvane(Task(QStringList{"Destination=" + Path("server/") + sub, destMode} + form.keys,
                     {Path("src")})),
        0)
        << form.folder << Log();
  }
};

TEST_F(KorvaneFtpTools, RestoreBringsEverySingleFileFormBackPlainAndOverExplicitTls) {
  MakeSource();
  const QList<TSingleFileForm> forms = SingleFileForms("pass word");
  // Each form gets a folder of its own on the server, so one server can serve them all and SubDir
  // picks the form.
  for (const TSingleFileForm& form : forms) BackUp(form, form.folder);
  // A link file of the backup becomes a link.
  WriteFile(Path("server/plain/docs.kvlink"), "Korvane link\n/srv/shared/docs\n2\n");
  ASSERT_TRUE(QDir().mkpath(Path("certs")));
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  for (const QString tls : {"none", "explicit"}) {
    SCOPED_TRACE(tls.toStdString());
    // Both rounds pass the certificates, but only the "explicit" round uses TLS.
    auto server = Server(tls, &certs);
    ASSERT_TRUE(server->ok());
    // The test certificate is accepted by its pinned fingerprint, since nobody can answer a
    // question in a run with -prompt:quiet.
    const QStringList secure =
        tls == "none" ? QStringList{}
                      : QStringList{"UseFTPS=1", "PeerVerify=2",
                                    "PeerFingerprint=" + FingerprintOf(certs.serverCert)};
    for (const TSingleFileForm& form : forms) {
      // A separate destination for each round and form; a file left by an earlier restore could
      // otherwise hide one that is missing now.
      const QString out = Path("out-" + tls + "/") + form.folder;
      // The same keys serve all forms, so the password is also given for copies that aren't
      // encrypted and must do no harm there.
      ASSERT_EQ(Restore({"DestDir=" + out, "UnCompress=3", "AllowJunctions=1",
                         "Password=" + ProtectPassword("pass word")},
                        FtpSection(server->port(), form.folder, secure)),
                0)
          << form.folder << ToolLog();
      EXPECT_EQ(Differences(Path("src"), out), "") << form.folder;
      if (tls != "none") {
        // A correct restore alone wouldn't show that TLS was used; the log line does.
        EXPECT_THAT(ToolLog(), HasSubstr("Using secure connection (TLS)"));
      }
    }
    // The link takes the name without ".kvlink" and the second line of the file as its target.
    // readlink reads the target without needing it to exist. Differences doesn't report this link,
    // as src has no such entry.
    EXPECT_EQ(RunTool("readlink", {Path("out-" + tls + "/plain/docs")}).out.trimmed(),
              "/srv/shared/docs");
  }
}

TEST_F(KorvaneFtpTools, RestoreToTheOriginReadsTheDriveFolderBackAsTheRoot) {
  MakeSource();
  // DestMode=0 records where the files came from: the copy of src lies at root/Drv followed by the
  // absolute path of src.
  BackUp(SingleFileForms("x")[1], "root", "DestMode=0");
  ASSERT_TRUE(QDir(Path("server/root/Drv") + Path("src")).exists());
  // With src moved away, a restore to the origin has to create it anew, and orig remains as the
  // reference to compare with.
  ASSERT_TRUE(QDir().rename(Path("src"), Path("orig")));
  auto server = Server();
  ASSERT_TRUE(server->ok());
  // The whole backup: the drive folder inside goes back to "/".
  ASSERT_EQ(Restore({"Origin=1"}, FtpSection(server->port(), "root")), 0) << ToolLog();
  EXPECT_EQ(Differences(Path("orig"), Path("src")), "");
  EXPECT_THAT(ToolLog(), HasSubstr("to source directory (/)"));
  // A folder below the drive folder goes back to its own path.
  ASSERT_TRUE(QDir(Path("src")).removeRecursively());
  // SubDir now points inside the drive folder, and the part after "Drv" gives the destination,
  // here the absolute path of src/sub.
  ASSERT_EQ(Restore({"Origin=1"}, FtpSection(server->port(), "root/Drv" + Path("src/sub"))), 0)
      << ToolLog();
  EXPECT_EQ(Differences(Path("orig/sub"), Path("src/sub")), "");
  // a.txt lies one level above the chosen folder, so it must not come back with it.
  EXPECT_FALSE(QFile::exists(Path("src/a.txt")));
}

// The folder mixes encrypted and unencrypted copies, to show that a wrong password fails the
// former without touching the latter. With the password fixed in the task, korvane has nothing to
// ask and goes on to the next file.
TEST_F(KorvaneFtpTools, AWrongFixedPasswordFailsEachEncryptedFileOnceAndKeepsCiphertextOut) {
  MakeSource();
  BackUp(SingleFileForms("right")[3], "mixed");  // ".enc" copies
  // Beside them a plain file and a gzip file without encryption.
  WriteFile(Path("server/mixed/plain.txt"), "plain");
  WriteFile(Path("note.txt"), "a note");
  // -k keeps note.txt, and the .gz is then moved to the server. Being made by gzip itself, it's a
  // compressed file that korvane didn't write.
  ASSERT_TRUE(RunTool("gzip", {"-k", Path("note.txt")}).ok());
  ASSERT_TRUE(QFile::rename(Path("note.txt.gz"), Path("server/mixed/note.txt.gz")));
  WriteFile(Path("out/a.txt"), "existing");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  EXPECT_EQ(Restore({"DestDir=" + Path("out"), "UnCompress=1", "Overwrite=0",
                     "Password=" + ProtectPassword("wrong")},
                    FtpSection(server->port(), "mixed")),
            4)
      << ToolLog();
  // Three encrypted files, one error each; nothing asked; no ciphertext under a plain name.
  EXPECT_EQ(CountInLog("Restoring "), 3) << ToolLog();
  // a.txt is one of the three encrypted files counted above, and what lay at its destination is
  // still there after the failure. The other two had no earlier file, so nothing may appear under
  // their names.
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "existing");
  EXPECT_FALSE(QFile::exists(Path("out/empty")));
  EXPECT_FALSE(QFile::exists(Path("out/sub/deep/b.bin")));
  // The files without encryption arrive, the gzip one unpacked, although the run as a whole ends
  // with 4.
  EXPECT_EQ(ReadFile(Path("out/plain.txt")), "plain");
  EXPECT_EQ(ReadFile(Path("out/note.txt")), "a note");
}

// TLS that cannot be set up, or a server that cannot be verified in a run nobody can
// answer: exit 3 before the login, nothing written; a pinned fingerprint is honoured.
TEST_F(KorvaneFtpTools, ServersThatCannotBeTrustedGetNoLogin) {
  WriteFile(Path("server/b/a.txt"), "a");
  ASSERT_TRUE(QDir().mkpath(Path("certs")));
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  // Both servers run at once on the same folder, so the rows below differ only in the server and
  // the TLS keys.
  auto plain = Server();
  auto secure = Server("explicit", &certs);
  ASSERT_TRUE(plain->ok() && secure->ok());
  const QString pin = "PeerFingerprint=" + FingerprintOf(certs.serverCert);
  // The server pointers are borrowed from plain and secure, which outlive the table. The first row
  // must fail rather than fall back to an unencrypted login; the last shows that the secure server
  // does work when the fingerprint matches.
  const struct {
    const char* what;
    TFtpPeer* server;
    QStringList ftp;
    int code;
  } cases[] = {
      {"TLS asked of a server without it", plain.get(), {"UseFTPS=1"}, 3},
      {"a certificate nobody verified", secure.get(), {"UseFTPS=1", "PeerVerify=1"}, 3},
      {"a pinned fingerprint of another certificate",
       secure.get(),
       {"UseFTPS=1", "PeerVerify=2", "PeerFingerprint=00:11"},
       3},
      {"the pinned fingerprint", secure.get(), {"UseFTPS=1", "PeerVerify=2", pin}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts without a destination, so a.txt can exist afterwards only if this row's run
    // wrote it.
    QDir(Path("out")).removeRecursively();
    // The command list grows over all rows, so what came before this run is cut off below.
    const qsizetype before = c.server->Commands().size();
    EXPECT_EQ(Restore({"DestDir=" + Path("out")}, FtpSection(c.server->port(), "b", c.ftp)), c.code)
        << ToolLog();
    EXPECT_EQ(QFile::exists(Path("out/a.txt")), c.code == 0);
    // The row that succeeds has to log in, so the checks for a refused connection don't apply to
    // it.
    if (c.code == 0) continue;
    EXPECT_THAT(ToolLog(), HasSubstr("Connection to FTP server failed"));
    // USER counts as well as PASS: not even the user name may be sent before the server is
    // accepted. The pattern is anchored at the start of the command, and PASV doesn't match it.
    const QStringList logins =
        c.server->Commands().mid(before).filter(QRegularExpression("^(USER|PASS)"));
    EXPECT_TRUE(logins.isEmpty()) << logins.join('\n').toStdString();
  }
}

TEST_F(KorvaneFtpTools, AServerThatBreaksOffADownloadForGoodLeavesTheDestinationAsItWas) {
  // 3 << 20 is 3,145,728 bytes, so the transfer is long enough to be broken off in the middle.
  WriteFile(Path("server/b/big.bin"), QByteArray(3 << 20, 'n'));
  WriteFile(Path("out/big.bin"), "old contents");
  SetTime(Path("out/big.bin"), 1'000'000'000);
  // The server breaks off at the download and then exits, so korvane can't finish the file by
  // connecting again.
  auto server = Server("none", nullptr, "retr", true);
  ASSERT_TRUE(server->ok());
  EXPECT_EQ(Restore({"DestDir=" + Path("out"), "Overwrite=0"}, FtpSection(server->port(), "b")), 4)
      << ToolLog();
  EXPECT_THAT(ToolLog(), HasSubstr("FTP connection lost!"));
  // The old file may be replaced only by a complete download, so its contents survive one that
  // breaks off.
  EXPECT_EQ(ReadFile(Path("out/big.bin")), "old contents");
  // No partial or temporary file may stay beside it; FilesBelow would list hidden ones too.
  EXPECT_EQ(FilesBelow(Path("out")), QStringList{"big.bin"});
}

// Replaces the real server by a script that answers from a rules file, while Tool, Restore and the
// log helpers work as before. Start has to come first, since Port reads from m_server.
class KorvaneFtpScripted : public KorvaneFtpTools {
 protected:
  // Starts the scripted server with rules and the names its listings give.
  void Start(const QJsonArray& rules, const QStringList& files) {
    // "rules" holds the scripted reactions to commands, each with a reply or a close and the
    // number of times it applies; "files" holds the names for the listings, passed on unchanged
    // even if no real file could bear them.
    const QJsonObject setup{{"rules", rules}, {"files", QJsonArray::fromStringList(files)}};
    WriteFile(Path("peer/rules.json"), QJsonDocument(setup).toJson());
    m_server = std::make_unique<TPythonServer>(
        QStringList{QStringLiteral(KV_SOURCE_DIR "/tests/e2e/ftp_script_server.py"),
                    Path("peer/rules.json"), Path("peer/commands.log")});
    // Port 0 means that the server didn't come up; its error output then explains the failure.
    ASSERT_NE(m_server->Port(), 0) << m_server->Errors().toStdString();
  }
  quint16 Port() const { return static_cast<quint16>(m_server->Port()); }
  std::string Commands() const {
    return QString::fromUtf8(ReadFile(Path("peer/commands.log"))).toStdString();
  }

  // Null until Start has run.
  std::unique_ptr<TPythonServer> m_server;
};

TEST_F(KorvaneFtpTools, ADownloadWhoseArchiveRecordCannotBeWrittenIsKeptWithAWarning) {
  WriteFile(Path("server/bk/a.txt"), "alpha");
  WriteFile(Path("server/bk/sub/b.txt"), "beta");
  // The archive-attribute store cannot be opened: a folder holds its name.
  ASSERT_TRUE(QDir().mkpath(Path("config/Korvane6/ArchiveAttributes.db")));
  auto server = Server();
  ASSERT_TRUE(server->ok());
  // ArchBit=1 makes korvane record something for each download, which fails here. The run ends
  // with 4 although both files arrived, so the lost record isn't passed over in silence.
  EXPECT_EQ(Restore({"DestDir=" + Path("out"), "ArchBit=1"}, FtpSection(server->port(), "bk")), 4)
      << ToolLog();
  EXPECT_EQ(ReadFile(Path("out/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(Path("out/sub/b.txt")), "beta");
  // One warning for each of the two files.
  EXPECT_EQ(CountInLog("Warning"), 2) << ToolLog();
}

// In the C++ strings "\\" is one backslash, so the names sent are ..\evil.txt and a\b.txt, plus
// the two dot entries. Two of the four names are reported, and the run ends with 4.
TEST_F(KorvaneFtpScripted, HostileNamesOfAListingAreRefused) {
  Start({}, {"..\\evil.txt", "a\\b.txt", "..", "."});
  // The destination lies one level below out, so a file that escaped upwards by one folder would
  // still be found by the check on out.
  EXPECT_EQ(Restore({"DestDir=" + Path("out/in")}, FtpSection(Port(), "b")), 4) << ToolLog();
  EXPECT_EQ(CountInLog("Name leaves the destination folder"), 2) << ToolLog();
  EXPECT_EQ(FilesBelow(Path("out")), QStringList{});
  // The names are refused on the strength of the listing; no download is even asked for.
  EXPECT_THAT(Commands(), Not(HasSubstr("RETR")));
}

TEST_F(KorvaneFtpScripted, ASecondConnectionThatFailsEndsTheRunBeforeAnyDownload) {
  // The scan's log-in is taken; the connection breaks as the downloads go back to the
  // task's folder, and the log-in that would repair it is refused.
  Start({QJsonObject{{"command", "PASS"}, {"reply", "230 Logged in."}, {"times", 1}},
         QJsonObject{{"command", "PASS"}, {"reply", "530 Login incorrect."}, {"times", 99}},
         QJsonObject{{"command", "CWD /b"}, {"close", true}, {"times", 1}}},
        {"a.txt"});
  // The first PASS uses up the rule that allows one login, and the scan can run. After the CWD
  // breaks the connection, the next PASS meets the 530 rule. That is a failed connection, code 3,
  // not 4 as for single files that fail.
  EXPECT_EQ(Restore({"DestDir=" + Path("out")}, FtpSection(Port(), "b")), 3) << ToolLog();
  EXPECT_THAT(ToolLog(), HasSubstr("*** Connection to FTP server failed"));
  EXPECT_THAT(ToolLog(), HasSubstr("Status: Connection to FTP server failed"));
  EXPECT_THAT(Commands(), Not(HasSubstr("RETR")));
}

// The same backups are checked by two pairings: Origin=0 compares with the folder in DestDir,
// Origin=1 derives the reference path from the part after "Drv". Both must pass on an unchanged
// source and then report the same two problems.
TEST_F(KorvaneFtpTools, VerifyPairsThroughAChosenFolderAndThroughTheDriveFolder) {
  MakeSource();
  const QList<TSingleFileForm> forms = SingleFileForms("pass word");
  for (const TSingleFileForm& form : forms) BackUp(form, form.folder);
  BackUp(forms[1], "root", "DestMode=0");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  // The password goes along with each call, since some of the forms are encrypted.
  const auto verify = [&](const QString& sub, const QStringList& lines) {
    return Tool("-verify", "Verify",
                lines + QStringList{"Password=" + ProtectPassword("pass word")},
                FtpSection(server->port(), sub));
  };
  for (const TSingleFileForm& form : forms)
    EXPECT_EQ(verify(form.folder, {"Origin=0", "DestDir=" + Path("src")}), 0)
        << form.folder << ToolLog();
  EXPECT_EQ(verify("root", {"Origin=1"}), 0) << ToolLog();
  EXPECT_THAT(ToolLog(), HasSubstr("With: /"));
  // The three files of MakeSource: a.txt, empty and sub/deep/b.bin.
  EXPECT_THAT(ToolLog(), HasSubstr("3 files verified"));
  // A difference and a missing reference: report lines and 4, through either pairing.
  WriteFile(Path("src/a.txt"), "ALPHA");
  // "ALPHA" is as long as "alpha", and the old time is put back, so size and time still agree and
  // only a comparison of the contents can find the change.
  SetTime(Path("src/a.txt"), 1'600'000'000);
  ASSERT_TRUE(QFile::remove(Path("src/empty")));
  for (const QString sub : {"gze", "root"}) {
    EXPECT_EQ(verify(sub, sub == "root" ? QStringList{"Origin=1"}
                                        : QStringList{"Origin=0", "DestDir=" + Path("src")}),
              4)
        << ToolLog();
    // Exactly one of each: the changed a.txt and the missing empty. b.bin is untouched and adds no
    // line.
    EXPECT_EQ(CountInLog("=> Verification failed: "), 1) << ToolLog();
    EXPECT_EQ(CountInLog("Reference file not found: "), 1) << ToolLog();
  }
}

// Verifying has to decrypt the copies, so a wrong password counts as a failed verification for
// each of the three files, though the source never changed.
TEST_F(KorvaneFtpTools, VerifyWithAWrongPasswordFailsEachEncryptedFileOnce) {
  MakeSource();
  BackUp(SingleFileForms("right")[4], "gze");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  EXPECT_EQ(Tool("-verify", "Verify",
                 {"Origin=0", "DestDir=" + Path("src"), "Password=" + ProtectPassword("wrong")},
                 FtpSection(server->port(), "gze")),
            4)
      << ToolLog();
  EXPECT_EQ(CountInLog("=> Verification failed: "), 3) << ToolLog();
}

// What a clean-up leaves: the files below folder, sorted, folders with a trailing "/".
QStringList Left(const QString& folder) {
  QStringList left;
  // Folders are listed here, unlike in FilesBelow, because the clean-up tests also have to tell
  // whether emptied folders were removed.
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    left << path.mid(folder.size() + 1) + (QFileInfo(path).isDir() ? "/" : "");
  }
  left.sort();
  return left;
}

// The ages are chosen so that file time and folder time disagree: r-old is an old folder with a
// new file, e and bak~1 are new folders with old files. Cleaning by file therefore empties e and
// keeps r-old, while cleaning by root folder does the opposite.
TEST_F(KorvaneFtpTools, CleanUpLeavesExactlyTheExpectedFilesForEachSubject) {
  auto server = Server();
  ASSERT_TRUE(server->ok());
  // Taken once, so that the ages in all rows refer to the same moment.
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  const auto old = [&](const QString& rel, int days) {
    WriteFile(Path("server/bk/") + rel, rel.toUtf8());
    SetTime(Path("server/bk/") + rel, now - qint64(days) * 86400);
  };
  // Each row gives the keys for [Cleanup] and the full list left afterwards, in the order Left
  // sorts it: a folder such as "d/" comes right before its contents. In the doc row d/old.doc.gz
  // has to go, since its type is read from old.doc. Loose files in the root, such as old.txt, stay
  // when the subject is root folders.
  struct TCase {
    const char* what;
    QStringList keys;
    QStringList left;
  } cases[] = {
      {"files older than 10 days, security copies too, empty folders removed",
       {"Mode=1", "TimeCount=10", "BakFiles=1", "BakSuffix=bak", "BakDirs=1", "BakPrefix=bak~"},
       {"d/", "d/new.txt", "new.txt", "r-new/", "r-new/x", "r-old/", "r-old/keep"}},
      {"files older than 10 days, empty folders kept",
       {"Mode=1", "TimeCount=10", "EmptyDirs=0"},
       {"bak~1/", "d/", "d/new.txt", "e/", "new.txt", "r-new/", "r-new/x", "r-old/", "r-old/keep"}},
      {"a compressed copy by the name it stands for",
       {"Mode=0", "Types=1", "TypeList=doc"},
       {"bak~1/", "bak~1/old.txt.bak", "d/", "d/new.txt", "e/", "e/old.txt", "new.txt", "old.txt",
        "r-new/", "r-new/x", "r-old/", "r-old/keep"}},
      {"root folders older than 10 days",
       {"Subject=1", "Mode=1", "TimeCount=10"},
       {"bak~1/", "bak~1/old.txt.bak", "d/", "d/new.txt", "d/old.doc.gz", "e/", "e/old.txt",
        "new.txt", "old.txt", "r-new/", "r-new/x"}},
      {"only security copies",
       {"Subject=2", "Mode=0", "BakFiles=1", "BakSuffix=bak", "BakDirs=1", "BakPrefix=bak~"},
       {"d/", "d/new.txt", "d/old.doc.gz", "e/", "e/old.txt", "new.txt", "old.txt", "r-new/",
        "r-new/x", "r-old/", "r-old/keep"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Every run deletes something, so each row starts from a fresh tree.
    QDir(Path("server/bk")).removeRecursively();
    old("old.txt", 30);
    old("new.txt", 2);
    old("d/old.doc.gz", 12);
    old("d/new.txt", 0);
    old("e/old.txt", 40);
    // A "Files" clean-up on a server takes security copies like other files.
    old("bak~1/old.txt.bak", 40);
    old("r-old/keep", 0);
    old("r-new/x", 0);
    // Writing r-old/keep has just renewed this folder's time, so the 50 days can be set only now.
    SetTime(Path("server/bk/r-old"), now - 50 * 86400);
    // Sets these folders to now explicitly, so that with a limit of 10 days for root folders r-old
    // alone is due.
    for (const char* folder : {"d", "e", "bak~1"}) SetTime(Path("server/bk/") + folder, now);
    EXPECT_EQ(Tool("-clean", "Cleanup", c.keys, FtpSection(server->port(), "bk")), 0) << ToolLog();
    EXPECT_EQ(Left(Path("server/bk")), c.left) << ToolLog();
  }
}

// Sync=1 works without a SyncDir: the source of each copy follows from its path below "Drv".
// Mode=0 sets no age limit, so only the missing source decides.
TEST_F(KorvaneFtpTools, CleanUpWithTheOriginDeletesOnlyFilesWhoseSourceIsGone) {
  WriteFile(Path("src/keep.txt"), "k");
  WriteFile(Path("src/sub/keep2.txt"), "k");
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("server/root"), "DestMode=0", "Compress=1"},
                         {Path("src")})),
            0)
      << Log();
  // DestMode=0 puts the copy of src here, under its absolute path.
  const QString mirror = "root/Drv" + Path("src");
  // Neither src/gone.txt nor src/sub/gone2.txt exists. One copy is plain and one compressed, so
  // both kinds of names are looked up; keep.txt.gz has to be matched with src/keep.txt and stay.
  WriteFile(Path("server/") + mirror + "/gone.txt", "g");
  WriteFile(Path("server/") + mirror + "/sub/gone2.txt.gz", "g");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  EXPECT_EQ(Tool("-clean", "Cleanup", {"Mode=0", "Sync=1"}, FtpSection(server->port(), "root")), 0)
      << ToolLog();
  EXPECT_EQ(Left(Path("server/") + mirror),
            (QStringList{"keep.txt.gz", "sub/", "sub/keep2.txt.gz"}))
      << ToolLog();
}

TEST_F(KorvaneFtpTools, VsftpdWithTlsRequiredServesRestoreAndCleanUp) {
  MakeSource();
  ASSERT_TRUE(QDir().mkpath(Path("certs")));
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  const QString root = Path("vsroot");
  ASSERT_TRUE(QDir().mkpath(root + "/up"));
  // The served root and the scratch folder above it can be entered by all but written by their
  // owner alone; only up is open for writing, which the clean-up needs.
  for (const QString& folder : {m_root, root}) ::chmod(QFile::encodeName(folder).constData(), 0755);
  ::chmod(QFile::encodeName(root + "/up").constData(), 0777);
  ASSERT_EQ(
      Korvane(Task({"Destination=" + root + "/up/gz", "DestMode=2", "Compress=1"}, {Path("src")})),
      0)
      << Log();
  // The backup was written with korvane's own permissions. The user behind the anonymous login
  // must read the files and, for the clean-up, write to the folders that hold them, so everything
  // below up is opened.
  QDirIterator it(root + "/up", QDir::AllEntries | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) ::chmod(QFile::encodeName(it.next()).constData(), 0777);
  TVsftpdPeer server(root, certs, Path("peer"));
  // Whether vsftpd can start depends on the machine, so a failure to start skips the test instead
  // of failing it.
  if (!server.ok()) GTEST_SKIP() << "vsftpd cannot start here: " << server.error().toStdString();
  QString ftp = FtpSection(
      server.port(), "up/gz",
      {"UseFTPS=2", "PeerVerify=2", "PeerFingerprint=" + FingerprintOf(certs.serverCert)});
  // FtpSection writes a fixed user and password, which are exchanged here for an anonymous login.
  // The second replacement finds its text only if ProtectPassword gives the same result for the
  // same password each time.
  ftp.replace("Username=user", "Username=anonymous")
      .replace("Password=" + ProtectPassword("secret"), "Password=" + ProtectPassword("test@"));
  ASSERT_EQ(Restore({"DestDir=" + Path("out"), "UnCompress=1"}, ftp), 0) << ToolLog();
  EXPECT_EQ(Differences(Path("src"), Path("out")), "");
  // Comes after the restore, as it deletes the files that the restore reads. Left also lists
  // folders, so the empty result shows that sub and deep are gone too.
  ASSERT_EQ(Tool("-clean", "Cleanup", {"Mode=0", "EmptyRoot=0"}, ftp), 0) << ToolLog();
  EXPECT_EQ(Left(root + "/up/gz"), QStringList{}) << ToolLog();
}

}  // namespace
