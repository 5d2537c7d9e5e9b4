// korvane -force backing up to an FTP server (pyftpdlib on 127.0.0.1, plain and with
// explicit TLS): the server's folder is checked directly with cmp and gzip, the
// replacement of changed files through temporary names in the server's command log,
// the history of security copies, and the failures that leave the server untouched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "engine/net/testing/test_certificate.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "tests/e2e/ftp_peer.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// The paths come back relative to folder and sorted, hidden files included: below /t/server, the
// file /t/server/backup/a.txt is backup/a.txt. The folder must be given without a closing slash,
// because one character after it is cut off. Only files are listed, so tests that care about an
// empty folder ask for it by name.
QStringList FilesBelow(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << it.next().mid(folder.size() + 1);
  files.sort();
  return files;
}

QString FingerprintOf(const QString& cert) {
  const TToolResult r =
      RunTool("openssl", {"x509", "-in", cert, "-noout", "-fingerprint", "-sha256"});
  // openssl prints a label, an equals sign and the hash, so everything after the first equals
  // sign, less the line end, is the fingerprint.
  return QString::fromLatin1(r.out).section(u'=', 1).trimmed();
}

// Fixture for runs against a server on this machine whose folder the tests can read directly. A
// test writes sources with Modify, starts a server, hands its port to FtpTask, runs the task and
// compares what Served names. The server has to start before the task is written, since the task
// needs its port.
class KorvaneFtp : public KorvaneRun {
 protected:
  void SetUp() override {
    KorvaneRun::SetUp();
    for (const char* dir : {"server", "peer"}) ASSERT_TRUE(QDir().mkpath(Path(dir)));
  }

  // The server's certificate is made by the test that asks for TLS.
  std::unique_ptr<TFtpPeer> Server(const QString& tls = "none", const QString& drop = {},
                                   bool exitAfterDrop = false,
                                   const TTestCertificates* certs = nullptr,
                                   const QString& refuse = {}) {
    TFtpPeerOptions options;
    options.refuse = refuse;
    // Every peer made here serves the same folder, so a second server in a test finds what the
    // first one received. That lets a test fill the destination normally and then fail against it.
    options.root = Path("server");
    options.tls = tls;
    if (certs) {
      options.cert = certs->serverCert;
      options.key = certs->serverKey;
    }
    options.drop = drop;
    options.exitAfterDrop = exitAfterDrop;
    auto peer = std::make_unique<TFtpPeer>(options, Path("peer"));
    // ASSERT cannot be used in a function that returns a value, so a failed start is only recorded
    // here, and callers assert ok() themselves before they go on.
    EXPECT_TRUE(peer->ok()) << peer->error().toStdString();
    return peer;
  }

  // A task backing up src to the folder "backup" of the server at port, by default in
  // layout 2 without compression and with names kept as they are; ftp holds further
  // lines of [Ftp].
  QString FtpTask(quint16 port, const QStringList& global, const QStringList& ftp = {},
                  const QString& password = "secret") {
    QStringList lines = QStringList{"FtpBackup=1"} + global;
    // A default goes in only when the caller has set no line with its key. With global
    // {"DestMode=1"} the pattern ^DestMode= finds a line, so just Compress=0 is added and the task
    // does not hold DestMode twice.
    for (const QString key : {"DestMode=2", "Compress=0"})
      if (lines.filter(QRegularExpression("^" + key.section('=', 0, 0) + "=")).isEmpty())
        lines << key;
    // The task is written once in the usual way, then read back, extended and written again. The
    // [Ftp] section has to stay last, because the password and the caller's lines are simply
    // appended to it.
    const QString task = Task(lines, {Path("src")});
    QString text = QString::fromUtf8(ReadFile(task));
    text += QStringLiteral(
                "[Ftp]\nHost=127.0.0.1\nPort=%1\nUsername=user\nSubDir=backup\n"
                "ConnTimeout=10000\nTimeout=20000\nChangeNames=0\n")
                .arg(port);
    if (!password.isEmpty()) text += "Password=" + ProtectPassword(password) + "\n";
    for (const QString& line : ftp) text += line + "\n";
    WriteFile(task, text.toUtf8());
    return task;
  }

  // Writes the file and dates it ahead of the clock: the first call by 10 seconds, the second by
  // 20, whichever files they name. A file written again within the same second is therefore still
  // dated later than before.
  void Modify(const QString& rel, const QByteArray& bytes) {
    WriteFile(Path(rel), bytes);
    // Each change well beyond the tolerance of the time comparison.
    m_shift += 10;
    // ReadWrite keeps the bytes just written, where WriteOnly would empty the file; setting a time
    // needs an open file.
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(m_shift), QFileDevice::FileModificationTime);
  }

  QString Served(const QString& rel) const { return Path("server/backup/" + rel); }

  int m_shift = 0;
};

TEST_F(KorvaneFtp, FirstRunUploadsEveryFileAndTheNextReplacesOnlyChangedOnesThroughTemporaryNames) {
  Modify("src/a.txt", "alpha");
  Modify("src/sub/b.bin", QByteArray(300000, 'b'));
  Modify("src/sub/deep/c.txt", "gamma");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task = FtpTask(server->port(), {"DestMode=1", "Verify=1", "TimestampFile=1"});

  ASSERT_EQ(Korvane(task), 0) << Log() << m_output.toStdString();
  // Layout 1 repeats the full source path below the destination. Dropping the leading slash turns
  // /t/src into t/src, so the copies are expected in server/backup/t/src.
  const QString mirror = Served(Path("src").mid(1));
  for (const char* rel : {"a.txt", "sub/b.bin", "sub/deep/c.txt"})
    EXPECT_TRUE(RunTool("cmp", {Path("src/") + rel, mirror + "/" + rel}).ok()) << rel;
  EXPECT_EQ(QFileInfo(mirror + "/a.txt").lastModified().toSecsSinceEpoch(),
            QFileInfo(Path("src/a.txt")).lastModified().toSecsSinceEpoch());
  EXPECT_EQ(QFileInfo(Served("$TimeStamp.kvu")).size(), 8);

  const QRegularExpression listing("^(MLSD|LIST)");
  const qsizetype firstListings = server->Commands().filter(listing).size();
  Modify("src/sub/deep/c.txt", "gamma, changed");
  Modify("src/sub/deep/d.txt", "delta");
  Modify("src/a.txt", "alpha, changed");
  const qsizetype before = server->Commands().size();
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QStringList commands = server->Commands().mid(before);
  for (const char* rel : {"a.txt", "sub/deep/c.txt", "sub/deep/d.txt"})
    EXPECT_TRUE(RunTool("cmp", {Path("src/") + rel, mirror + "/" + rel}).ok()) << rel;
  // Only the changed files went up, a replaced one to its temporary name, which took
  // its name after the old copy had gone.
  QStringList stores = commands.filter(QRegularExpression("^STOR "));
  stores.sort();
  // a.txt and c.txt already had copies and go up as .tmp; d.txt is new and goes up as .kvpart, as
  // does the time stamp. The unchanged b.bin is missing. The list is sorted, so the order of
  // uploads is not tested.
  EXPECT_EQ(stores, (QStringList{"STOR $TimeStamp.kvu.kvpart", "STOR a.txt.tmp", "STOR c.txt.tmp",
                                 "STOR d.txt.kvpart"}))
      << commands.join('\n').toStdString();
  const qsizetype dele = commands.indexOf("DELE c.txt");
  const qsizetype rnfr = commands.indexOf("RNFR c.txt.tmp");
  // indexOf gives -1 for a command that was not sent. Without this check a missing DELE would let
  // any rename pass the comparison below.
  ASSERT_GE(dele, 0);
  EXPECT_GT(rnfr, dele);
  EXPECT_EQ(commands.value(rnfr + 1), "RNTO c.txt");
  // A folder's listing is read once, not again for each replaced file: the run with
  // replacements lists no more than the first.
  EXPECT_EQ(commands.filter(listing).size(), firstListings);
  EXPECT_THAT(FilesBelow(Path("server")).join(' ').toStdString(), Not(HasSubstr(".tmp")));
  EXPECT_THAT(FilesBelow(Path("server")).join(' ').toStdString(), Not(HasSubstr(".kvpart")));
}

// Only a/b is selected, so top.txt and a/x.txt stay out while c/z.txt below it comes along. The
// copies keep the a/b part of their path instead of moving up to the root of the backup.
TEST_F(KorvaneFtp, ASelectedFolderBelowOneThatIsNotLandsInItsOwnPlace) {
  for (const char* rel : {"src/top.txt", "src/a/x.txt", "src/a/b/y.txt", "src/a/b/c/z.txt"})
    Modify(rel, rel);
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task = FtpTask(server->port(), {});
  // FtpTask has no argument for lines that belong to a source, so they are put in behind the
  // Source line afterwards. The line end is part of the search text, so a longer path that starts
  // the same is not touched.
  WriteFile(task,
            QString::fromUtf8(ReadFile(task))
                .replace("Source=" + Path("src") + "\n",
                         "Source=" + Path("src") + "\nIncludeDirs=1\nSubCount=1\nSubDir000=a/b\n")
                .toUtf8());
  ASSERT_EQ(Korvane(task), 0) << Log();
  QStringList files = FilesBelow(Path("server/backup"));
  files.removeAll("$TimeStamp.kvu");
  EXPECT_EQ(files, (QStringList{"a/b/c/z.txt", "a/b/y.txt"}));
}

// An unchanged run enters each remote folder once, by its full path, and never comes
// back to a folder by a folder change: a folder the walk returns to is listed by name.
TEST_F(KorvaneFtp, AnUnchangedRunEntersEveryFolderOnce) {
  for (const char* rel : {"src/top.txt", "src/a/x.txt", "src/a/b/y.txt", "src/c/z.txt"})
    Modify(rel, rel);
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task = FtpTask(server->port(), {});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const qsizetype before = server->Commands().size();
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QStringList commands = server->Commands().mid(before);
  QStringList changes = commands.filter(QRegularExpression("^(CWD|CDUP)"));
  changes.sort();
  // Four folders give five changes, since the destination is entered once by its relative name and
  // once by its full path.
  EXPECT_EQ(changes, (QStringList{"CWD /backup", "CWD /backup/a", "CWD /backup/a/b",
                                  "CWD /backup/c", "CWD backup"}))
      << commands.join('\n').toStdString();
  QStringList listings = commands.filter(QRegularExpression("^MLSD"));
  listings.sort();
  // The two folders with subfolders are listed by name; the two bare listings are left for a/b and
  // c, read while the client is in them.
  EXPECT_EQ(listings, (QStringList{"MLSD", "MLSD", "MLSD /backup", "MLSD /backup/a"}));
  EXPECT_TRUE(commands.filter(QRegularExpression("^(STOR|RNFR|DELE|MKD)")).isEmpty());
}

// Files of folders the walk came back to, and a folder made new while the client was
// still in a sibling, land in their own places; also when the server breaks the
// connection off at the listing of a folder by its name (row "listpath"), which the
// run repairs by going back into the folder on a new connection.
class KorvaneFtpReturn : public KorvaneFtp, public ::testing::WithParamInterface<const char*> {};

TEST_P(KorvaneFtpReturn, ChangesAfterSubfoldersLandInTheirOwnFolders) {
  for (const char* rel : {"src/top.txt", "src/a/x.txt", "src/a/b/y.txt", "src/c/z.txt"})
    Modify(rel, rel);
  {
    // The first server lives only in this block, so it is gone before a second one with another
    // drop setting takes over the same folder.
    auto server = Server();
    ASSERT_TRUE(server->ok());
    ASSERT_EQ(Korvane(FtpTask(server->port(), {})), 0) << Log();
  }
  Modify("src/top.txt", "top, changed");
  Modify("src/a/x.txt", "x, changed");
  Modify("src/a/new/n.txt", "new");
  Modify("src/c/w.txt", "w");
  auto server = Server("none", QString::fromLatin1(GetParam()));
  ASSERT_TRUE(server->ok());
  ASSERT_EQ(Korvane(FtpTask(server->port(), {})), 0) << Log();
  QStringList files = FilesBelow(Path("server/backup"));
  files.removeAll("$TimeStamp.kvu");
  const QStringList expected{"a/b/y.txt", "a/new/n.txt", "a/x.txt",
                             "c/w.txt",   "c/z.txt",     "top.txt"};
  EXPECT_EQ(files, expected) << server->Commands().join('\n').toStdString();
  for (const QString& rel : expected)
    EXPECT_TRUE(RunTool("cmp", {Path("src/") + rel, Served(rel)}).ok()) << rel.toStdString();
  // Only the row with a break has a first character. There the second log-in shows that the break
  // really happened and was answered with a new connection.
  if (*GetParam()) {
    EXPECT_EQ(server->CommandVerbs().count("USER"), 2);
  }
}

INSTANTIATE_TEST_SUITE_P(DropAt, KorvaneFtpReturn, ::testing::Values("", "listpath"));

TEST_F(KorvaneFtp, ALinkedFolderThatIsNotFollowedIsRecordedOnTheServer) {
  Modify("src/a.txt", "alpha");
  Modify("elsewhere/b.txt", "beta");
  ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("src/linked")));
  auto server = Server();
  ASSERT_TRUE(server->ok());
  ASSERT_EQ(Korvane(FtpTask(server->port(), {"IgnoreJunctions=0"})), 0) << Log();
  const QByteArray record = ReadFile(Served("linked.kvlink"));
  // The record starts with the UTF-8 byte order mark, and its first line ends with CR LF. The #
  // also ends the last hex escape; a hex digit in its place would be read as part of that escape.
  EXPECT_TRUE(record.startsWith("\xEF\xBB\xBF# Junction\r\n")) << record.toStdString();
  EXPECT_THAT(record.toStdString(), HasSubstr(Path("elsewhere").toStdString()));
  EXPECT_FALSE(QFileInfo::exists(Served("linked")));
}

TEST_F(KorvaneFtp, GzipCopiesOverExplicitTlsWithAPinnedCertificate) {
  Modify("src/text.txt", QByteArray("line of text\n").repeated(5000));
  ASSERT_TRUE(QDir().mkpath(Path("certs")));
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  auto server = Server("explicit", {}, false, &certs);
  ASSERT_TRUE(server->ok());
  const QString task =
      FtpTask(server->port(), {"Compress=1", "Verify=1"},
              {"UseFTPS=1", "PeerVerify=2", "PeerFingerprint=" + FingerprintOf(certs.serverCert)});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QString gz = Served("text.txt.gz");
  EXPECT_TRUE(RunTool("gzip", {"-t", gz}).ok());
  EXPECT_EQ(RunTool("gzip", {"-dc", gz}).out, ReadFile(Path("src/text.txt")));
}

TEST_F(KorvaneFtp, SecurityCopiesShiftTheirHistoryInTheSecurityFolder) {
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task =
      FtpTask(server->port(), {"BakFiles=1", "BakSuffix=bak-#2", "BakSecMode=1", "BakPrefix=old"});
  // After version 2 the history holds version 1; after version 3 it holds 2 and 1; after version 4
  // it holds 3 and 2. The limit of two in bak-#2 drops version 1.
  for (int version = 1; version <= 4; ++version) {
    Modify("src/f.txt", "version " + QByteArray::number(version));
    ASSERT_EQ(Korvane(task), 0) << Log();
  }
  EXPECT_EQ(ReadFile(Served("f.txt")), "version 4");
  QStringList kept = FilesBelow(Path("server/backup"));
  kept.removeAll("$TimeStamp.kvu");
  ASSERT_EQ(kept.size(), 3) << kept.join(' ').toStdString();
  const QString folder = kept.filter("/").value(0).section('/', 0, 0);
  EXPECT_TRUE(folder.startsWith("old")) << folder.toStdString();
  EXPECT_EQ(ReadFile(Served(folder + "/f.bak-1.txt")), "version 3");
  EXPECT_EQ(ReadFile(Served(folder + "/f.bak-2.txt")), "version 2");
}

TEST_F(KorvaneFtp, VsftpdWithTlsAndSessionReuseRequiredTakesTheBackup) {
  Modify("src/data.bin", QByteArray(2 << 20, 'v'));
  ASSERT_TRUE(QDir().mkpath(Path("certs")));
  const TTestCertificates certs = MakeTestCertificates(Path("certs"));
  ASSERT_TRUE(certs.ok) << certs.error.toStdString();
  // vsftpd serves its anonymous user from a folder it may read, with "up" writable.
  const QString root = Path("vsroot");
  ASSERT_TRUE(QDir().mkpath(root + "/up"));
  // The test's root is opened as well, because a server running as another user has to pass
  // through the parent folder to reach the one it serves.
  for (const QString& folder : {m_root, root}) ::chmod(QFile::encodeName(folder).constData(), 0755);
  ::chmod(QFile::encodeName(root + "/up").constData(), 0777);
  TVsftpdPeer server(root, certs, Path("peer"));
  if (!server.ok()) GTEST_SKIP() << "vsftpd cannot start here: " << server.error().toStdString();
  QString task = FtpTask(
      server.port(), {"Verify=1"},
      {"UseFTPS=2", "PeerVerify=2", "PeerFingerprint=" + FingerprintOf(certs.serverCert)}, "test@");
  // The replacements depend on the exact lines FtpTask writes; if those change, these have to
  // change too, or the task keeps the old user and folder.
  WriteFile(task, QString::fromUtf8(ReadFile(task))
                      .replace("Username=user", "Username=anonymous")
                      .replace("SubDir=backup", "SubDir=up/backup")
                      .toUtf8());
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_TRUE(RunTool("cmp", {Path("src/data.bin"), root + "/up/backup/data.bin"}).ok());
}

// Every failure to reach the server: exit code 2, nothing stored, no password in the log.
TEST_F(KorvaneFtp, AServerThatCannotBeReachedLeavesTheDestinationUnavailable) {
  Modify("src/a.txt", "alpha");
  auto plain = Server();
  ASSERT_TRUE(plain->ok());
  // One server stays up for all rows, also for the last, whose task goes to port 1 instead. Each
  // row therefore looks only at the commands logged since its own start.
  struct TCase {
    const char* what;
    QStringList ftp;
    QString password;
    quint16 port;
    bool logsIn;  // the server sees a log-in
  };
  const QList<TCase> cases = {
      {"wrong password", {}, "wrong", plain->port(), true},
      {"TLS asked of a server without it", {"UseFTPS=1"}, "secret", plain->port(), false},
      {"no password and nobody to ask", {}, "", plain->port(), false},
      {"server down", {}, "secret", 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const QString task = FtpTask(c.port, {}, c.ftp, c.password);
    const qsizetype before = plain->Commands().size();
    EXPECT_EQ(Korvane(task), 2) << Log();
    EXPECT_THAT(Log(), HasSubstr("Connection to FTP server failed"));
    EXPECT_THAT(Log(), Not(HasSubstr("secret")));
    const QStringList logins =
        plain->Commands().mid(before).filter(QRegularExpression("^(USER|PASS)"));
    // Apart from the wrong password, no row may get as far as USER or PASS. With TLS asked for,
    // that means the log-in is not sent in the clear when the server has no TLS.
    EXPECT_EQ(!logins.isEmpty(), c.logsIn) << logins.join(' ').toStdString();
  }
  EXPECT_TRUE(FilesBelow(Path("server")).isEmpty())
      << FilesBelow(Path("server")).join(' ').toStdString();
}

// The server breaks off at the upload but keeps running, so a new connection can finish the work.
// The byte comparison shows that the copy is whole after the break.
TEST_F(KorvaneFtp, ADropDuringAnUploadIsRepairedByReconnecting) {
  Modify("src/big.bin", QByteArray(3 << 20, 'x'));
  auto server = Server("none", "stor");
  ASSERT_TRUE(server->ok());
  ASSERT_EQ(Korvane(FtpTask(server->port(), {})), 0) << Log();
  EXPECT_TRUE(RunTool("cmp", {Path("src/big.bin"), Served("big.bin")}).ok());
}

TEST_F(KorvaneFtp, ARefusedUploadLeavesTheOldCopyAndTheSource) {
  Modify("src/f.txt", "version 1");
  {
    auto server = Server();
    ASSERT_TRUE(server->ok());
    ASSERT_EQ(Korvane(FtpTask(server->port(), {})), 0) << Log();
  }
  Modify("src/f.txt", "version 2");
  // The server refuses just the temporary name. The old copy may go only once the new one is up,
  // so f.txt must still hold version 1.
  auto server = Server("none", {}, false, nullptr, "f.txt.tmp");
  ASSERT_TRUE(server->ok());
  // The source would go to the Trash after a copy.
  EXPECT_EQ(Korvane(FtpTask(server->port(), {"DeleteFile=1"})), 4) << Log();
  EXPECT_EQ(ReadFile(Served("f.txt")), "version 1");
  EXPECT_EQ(ReadFile(Path("src/f.txt")), "version 2");
  EXPECT_FALSE(QFileInfo::exists(Served("f.txt.tmp")));
  EXPECT_THAT(Log(), HasSubstr("*** Error - Could not write to FTP: \"f.txt.tmp\""));
}

TEST_F(KorvaneFtp, AServerThatMayNotSetTimesKeepsEveryUploadWithAWarning) {
  Modify("src/a.txt", "alpha");
  Modify("src/sub/b.txt", "beta");
  // The peer is built directly, because Server() has no argument for refusing times.
  TFtpPeerOptions options;
  options.root = Path("server");
  options.refuseTimes = true;
  TFtpPeer server(options, Path("peer"));
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  const int code = Korvane(FtpTask(server.port(), {"Verify=1"}));
  // Without an MFMT in the log the refusal was never tried, and the checks below would say nothing
  // about it.
  ASSERT_TRUE(server.CommandVerbs().contains("MFMT")) << server.Commands().join('\n').toStdString();
  // Each copy counts with a warning, as a local copy whose time could not be set.
  EXPECT_EQ(code, 4) << Log();
  // One warning is expected for each of the two files; the time stamp file adds none.
  EXPECT_THAT(Log(), HasSubstr("2 warnings")) << Log();
  EXPECT_EQ(ReadFile(Served("a.txt")), "alpha");
  EXPECT_EQ(ReadFile(Served("sub/b.txt")), "beta");
  EXPECT_THAT(FilesBelow(Path("server")).join(' ').toStdString(), Not(HasSubstr(".tmp")));
  EXPECT_THAT(FilesBelow(Path("server")).join(' ').toStdString(), Not(HasSubstr(".kvpart")));
}

// The time and the rename of each upload go to the server together; a rename the
// server refuses is still found in their replies and reported as before.
TEST_F(KorvaneFtp, ARefusedRenameOfAnUploadIsAnErrorAndKeepsTheSource) {
  struct TCase {
    const char* name;
    bool replaces;        // the server holds an older copy
    const char* refused;  // the temporary name the server may not rename
    const char* errorLine;
    const char* left;  // what the folder holds after the run
  };
  const TCase cases[] = {
      {"new file", false, "f.txt.kvpart", "*** Error - Could not write to FTP: \"f.txt\"", ""},
      {"replaced file", true, "f.txt.tmp", "Error renaming File: \"f.txt.tmp\" to \"f.txt\"",
       "f.txt.tmp"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an empty server, so that the older copy exists only where the row asks
    // for it.
    QDir(Path("server")).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(Path("server")));
    Modify("src/f.txt", "version 1");
    // The older copy comes from a server that renames normally; the block ends it before the
    // refusing one starts on the same folder.
    if (c.replaces) {
      auto server = Server();
      ASSERT_TRUE(server->ok());
      ASSERT_EQ(Korvane(FtpTask(server->port(), {})), 0) << Log();
      Modify("src/f.txt", "version 2");
    }
    TFtpPeerOptions options;
    options.root = Path("server");
    options.refuseRename = QString::fromLatin1(c.refused);
    TFtpPeer server(options, Path("peer"));
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The source would go to the Trash after a copy.
    EXPECT_EQ(Korvane(FtpTask(server.port(), {"DeleteFile=1", "Verify=1"})), 4) << Log();
    EXPECT_THAT(Log(), HasSubstr(c.errorLine)) << Log();
    EXPECT_TRUE(QFileInfo::exists(Path("src/f.txt")));
    QStringList files = FilesBelow(Path("server/backup"));
    files.removeAll("$TimeStamp.kvu");
    // A new file leaves nothing behind. For a replaced one the old copy is already deleted when
    // the rename is refused, so the temporary file is the only copy on the server and has to stay.
    EXPECT_EQ(files.join(' '), QString::fromLatin1(c.left));
    if (*c.left) {
      EXPECT_EQ(ReadFile(Served(c.left)), "version 2");
    }
  }
}

// Here the server exits after the break, so reconnecting is in vain and the run ends with 5, where
// the repaired upload above ended with 0.
TEST_F(KorvaneFtp, ALastingDropEndsTheRunAsBroken) {
  Modify("src/big.bin", QByteArray(3 << 20, 'x'));
  auto server = Server("none", "stor", true);
  ASSERT_TRUE(server->ok());
  EXPECT_EQ(Korvane(FtpTask(server->port(), {})), 5) << Log();
  EXPECT_THAT(Log(), HasSubstr("FTP connection lost!"));
  EXPECT_FALSE(QFileInfo::exists(Served("big.bin")));
}

// Zip layouts: archives are built locally and uploaded; the server's folder holds
// final names only, and every archive there passes stock readers.
class KorvaneFtpZip : public KorvaneFtp {
 protected:
  // Compress and DestMode are set here, so FtpTask adds neither default. Layout 5 names an archive
  // after its source folder, which makes src-Set.zip out of -Set; the other layouts tested use the
  // name as it is, Run.zip.
  QString ZipFtpTask(quint16 port, int layout, const QStringList& more = {}) {
    return FtpTask(port,
                   QStringList{QStringLiteral("DestMode=%1").arg(layout), "Compress=1", "Verify=1",
                               "ZipDefault=Unused", layout == 5 ? "ZipName=-Set" : "ZipName=Run"} +
                       more);
  }
  // The archive tests clean with unzip, and Python finds each file entry equal to
  // the file below base; the entry names, sorted.
  QStringList CheckArchive(const QString& archive, const QString& base) {
    EXPECT_TRUE(RunTool("unzip", {"-tq", archive}).ok()) << archive.toStdString();
    // The script ends with an error text at the first difference, which makes ok() false and shows
    // up in err. Entry names are joined to base: t/src/a.txt with base / is read from
    // /t/src/a.txt. Folder entries are printed but not compared. The Python lines stay at the left
    // margin because indentation counts there.
    const TPythonResult r = RunPython(R"(
import sys, zipfile, os
z = zipfile.ZipFile(sys.argv[1])
for info in z.infolist():
    print(info.filename)
    if info.is_dir(): continue
    with open(os.path.join(sys.argv[2], info.filename), 'rb') as f:
        if z.read(info) != f.read(): sys.exit('differs: ' + info.filename)
)",
                                      {archive, base});
    EXPECT_TRUE(r.ok()) << archive.toStdString() << r.err.toStdString();
    QStringList names = QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    names.sort();
    return names;
  }
  QStringList ServerFiles() {
    QStringList files = FilesBelow(Path("server/backup"));
    files.removeAll("$TimeStamp.kvu");
    return files;
  }
};

TEST_F(KorvaneFtpZip, EveryZipLayoutUploadsArchivesUnderTheirFinalNames) {
  Modify("src/a.txt", "alpha\n");
  Modify("src/empty.txt", "");
  Modify("src/sub/b.bin", QByteArray(70000, 'b'));
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString src = Path("src").mid(1);
  ASSERT_EQ(Korvane(ZipFtpTask(server->port(), 4)), 0) << Log();
  EXPECT_EQ(ServerFiles(), QStringList{"Run.zip"});
  // Layout 4 stores paths from the root without the leading slash, so the entries are checked
  // against /. Folders have entries of their own, which end with a slash.
  EXPECT_EQ(CheckArchive(Served("Run.zip"), "/"),
            (QStringList{src + "/", src + "/a.txt", src + "/empty.txt", src + "/sub/",
                         src + "/sub/b.bin"}));
  EXPECT_THAT(Log(), HasSubstr("Zip archive \"Run.zip\" was copied to FTP server and verified"));

  ASSERT_TRUE(QDir(Path("server/backup")).removeRecursively());
  ASSERT_EQ(Korvane(ZipFtpTask(server->port(), 5)), 0) << Log();
  EXPECT_EQ(ServerFiles(), QStringList{"src-Set.zip"});
  EXPECT_EQ(CheckArchive(Served("src-Set.zip"), Path("src")),
            (QStringList{"a.txt", "empty.txt", "sub/", "sub/b.bin"}));

  // These layouts make an archive for each folder, so b.bin is in the archive of sub and not in
  // its parent's. They differ in the root: layout 6 puts Drv before the path, layout 7 nothing.
  for (const auto& [layout, root] : {std::pair{6, QString("Drv")}, std::pair{7, QString()}}) {
    ASSERT_TRUE(QDir(Path("server/backup")).removeRecursively());
    ASSERT_EQ(Korvane(ZipFtpTask(server->port(), layout)), 0) << Log();
    const QString mirror = root + Path("src");
    QStringList expected{mirror + "/Run.zip", mirror + "/sub/Run.zip"};
    for (QString& e : expected) e = e.mid(e.startsWith('/') ? 1 : 0);
    EXPECT_EQ(ServerFiles(), expected) << layout;
    EXPECT_EQ(CheckArchive(Served(expected[0]), Path("src")), (QStringList{"a.txt", "empty.txt"}));
    EXPECT_EQ(CheckArchive(Served(expected[1]), Path("src/sub")), QStringList{"b.bin"});
  }
  // No archive of the run is left behind in the cache folder.
  EXPECT_TRUE(FilesBelow(Path("cache")).filter(".zip").isEmpty())
      << FilesBelow(Path("cache")).join(' ').toStdString();
}

TEST_F(KorvaneFtpZip, SplitArchivesGoUpWholeBeforeThePreviousSetBecomesAVersion) {
  QByteArray noise(30000, '\0');
  // A fixed seed gives the same bytes in every run, and the unsigned product wraps around by
  // definition. Such noise hardly compresses, so eight files of 30,000 bytes make about 240,000
  // bytes, which the limit of 100,000 splits into three segments. The seed carries on between
  // files, so they differ.
  quint32 seed = 1;
  for (int i = 0; i < 8; ++i) {
    for (char& c : noise) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    Modify(QStringLiteral("src/n%1.bin").arg(i), noise);
  }
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task =
      ZipFtpTask(server->port(), 4, {"ZipSize=100000", "BakFiles=1", "BakSuffix=v#3"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QStringList first = ServerFiles();
  EXPECT_EQ(first, (QStringList{"Run.z01", "Run.z02", "Run.zip"}));
  const qsizetype before = server->Commands().size();
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QStringList commands = server->Commands().mid(before);
  EXPECT_EQ(ServerFiles(), (QStringList{"Run.v01.z01", "Run.v01.z02", "Run.v01.zip", "Run.z01",
                                        "Run.z02", "Run.zip"}));
  // Every file went up under its temporary name before the first rename.
  const QStringList stores = commands.filter(QRegularExpression("^STOR Run"));
  EXPECT_EQ(stores, (QStringList{"STOR Run.tmp.z01", "STOR Run.tmp.z02", "STOR Run.tmp.zip"}));
  const qsizetype lastStore = commands.lastIndexOf(stores.last());
  // Searching a string list with a pattern needs the whole string to match, hence the .* after
  // RNFR. A missing rename gives -1 and fails the comparison.
  const qsizetype firstRename = commands.indexOf(QRegularExpression("RNFR .*"));
  EXPECT_LT(lastStore, firstRename) << commands.join('\n').toStdString();
  // unzip does not read split archives, so zip -s 0 first joins each set. It finds the segments by
  // the archive's name, so this also shows that the older set was renamed consistently.
  for (const QString set : {"Run.zip", "Run.v01.zip"}) {
    const QString joined = Path("joined-" + set);
    ASSERT_TRUE(RunTool("zip", {"-s", "0", Served(set), "--out", joined}).ok())
        << set.toStdString();
    EXPECT_TRUE(RunTool("unzip", {"-tq", joined}).ok()) << set.toStdString();
  }
  // A smaller archive leaves no segment of the longer set.
  for (int i = 1; i < 8; ++i) QFile::remove(Path(QStringLiteral("src/n%1.bin").arg(i)));
  ASSERT_EQ(Korvane(task), 0) << Log();
  // The first set moves on from v01 to v02, the second becomes v01, and the new archive of one
  // 30,000-byte file needs no segment beside Run.zip.
  EXPECT_EQ(ServerFiles(), (QStringList{"Run.v01.z01", "Run.v01.z02", "Run.v01.zip", "Run.v02.z01",
                                        "Run.v02.z02", "Run.v02.zip", "Run.zip"}));
  EXPECT_EQ(CheckArchive(Served("Run.zip"), "/").filter(QRegularExpression("[^/]$")),
            QStringList{Path("src/n0.bin").mid(1)});
}

TEST_F(KorvaneFtpZip, AFailedArchiveUploadKeepsThePreviousArchiveTheLocalOneAndTheSources) {
  Modify("src/a.txt", "alpha");
  {
    auto server = Server();
    ASSERT_TRUE(server->ok());
    ASSERT_EQ(Korvane(ZipFtpTask(server->port(), 4)), 0) << Log();
  }
  const QByteArray previous = ReadFile(Served("Run.zip"));
  Modify("src/a.txt", "alpha, changed");
  auto server = Server("none", {}, false, nullptr, "Run.tmp.zip");
  ASSERT_TRUE(server->ok());
  EXPECT_EQ(Korvane(ZipFtpTask(server->port(), 4, {"DeleteFile=1"})), 4) << Log();
  EXPECT_EQ(ReadFile(Served("Run.zip")), previous);
  EXPECT_EQ(ServerFiles(), QStringList{"Run.zip"});
  EXPECT_TRUE(QFileInfo::exists(Path("src/a.txt")));
  EXPECT_THAT(Log(), HasSubstr("Error writing to FTP server: Run.zip"));
  // The archive that could not go up is kept, and the log says where.
  const QRegularExpressionMatch kept =
      QRegularExpression("Temporary zip archive saved as \"([^\"]+)\"")
          .match(QString::fromStdString(Log()));
  ASSERT_TRUE(kept.hasMatch()) << Log();
  // CheckArchive compares with the changed source, so the archive that was kept must be the new
  // one and complete.
  EXPECT_EQ(CheckArchive(kept.captured(1), "/").filter(QRegularExpression("[^/]$")),
            QStringList{Path("src/a.txt").mid(1)});
}

// Synchronisation of the server: the same decisions as on a local destination.
TEST_F(KorvaneFtp, SynchronisationRemovesOrphansAndKeepsSecurityFolders) {
  Modify("src/a.txt", "a");
  Modify("src/b.txt", "b");
  Modify("src/sub/c.txt", "c");
  Modify("src/sub/gone.txt", "g");
  Modify("src/old/d.txt", "d");
  Modify("src/old/deeper/e.txt", "e");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task = FtpTask(server->port(), {"DestMode=1", "SyncMode=1", "BakFiles=1"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QString mirror = Path("src").mid(1);
  // The security copy is placed on the server's disk by hand after the first run, so the next run
  // finds a folder without a source that it must not delete.
  WriteFile(Served(mirror + "/~bak/kept.txt"), "security copy");

  ASSERT_TRUE(QFile::remove(Path("src/b.txt")));
  ASSERT_TRUE(QFile::remove(Path("src/sub/gone.txt")));
  ASSERT_TRUE(QDir(Path("src/old")).removeRecursively());
  ASSERT_EQ(Korvane(task), 0) << Log();
  QStringList files = FilesBelow(Path("server/backup"));
  files.removeAll("$TimeStamp.kvu");
  EXPECT_EQ(files,
            (QStringList{mirror + "/a.txt", mirror + "/sub/c.txt", mirror + "/~bak/kept.txt"}));
  // FilesBelow does not show empty folders, so the removal of old itself is checked here.
  EXPECT_FALSE(QFileInfo::exists(Served(mirror + "/old")));
  // Four files lost their source: b.txt, sub/gone.txt, old/d.txt and old/deeper/e.txt. The
  // security copy that was kept is not counted.
  EXPECT_THAT(Log(), HasSubstr("Synchronization: 4 files deleted"));
  EXPECT_THAT(
      Log(),
      HasSubstr(
          ("/" + mirror + "/~bak\" contains security copies and was not deleted").toStdString()));
  // An unchanged source deletes nothing more.
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_THAT(Log(), HasSubstr("Synchronization: No files deleted"));
}

TEST_F(KorvaneFtp, SynchronisationRemovesTheSecurityFoldersItEmptied) {
  Modify("src/a.txt", "a");
  Modify("src/b.txt", "b");
  Modify("src/sub/c.txt", "c");
  Modify("src/keep/d.txt", "d");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task =
      FtpTask(server->port(), {"SyncMode=1", "BakFiles=1", "BakSecMode=1", "BakPrefix=old"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  // Changed files leave their older copies in the security folder of their folder.
  Modify("src/b.txt", "b2");
  Modify("src/sub/c.txt", "c2");
  Modify("src/keep/d.txt", "d2");
  ASSERT_EQ(Korvane(task), 0) << Log();
  // The pattern wants a slash after the name, so it finds files inside a folder that starts with
  // old and not a file of such a name. The three matches expected are one for each changed file.
  const QRegularExpression inSecurityFolder("(^|/)old[^/]*/");
  QStringList files = FilesBelow(Path("server/backup"));
  ASSERT_EQ(files.filter(inSecurityFolder).size(), 3) << files.join(' ').toStdString();
  const QString k = files.filter(QRegularExpression("^old")).value(0).section('/', 0, 0);

  ASSERT_TRUE(QFile::remove(Path("src/b.txt")));
  ASSERT_TRUE(QFile::remove(Path("src/sub/c.txt")));
  ASSERT_EQ(Korvane(task), 0) << Log();
  files = FilesBelow(Path("server/backup"));
  files.removeAll("$TimeStamp.kvu");
  // A security folder left empty goes, and so does a folder emptied with it; one that
  // holds the copy of a file still backed up stays.
  EXPECT_EQ(files.size(), 3) << files.join(' ').toStdString();
  EXPECT_TRUE(files.contains("a.txt") && files.contains("keep/d.txt"))
      << files.join(' ').toStdString();
  EXPECT_EQ(files.filter(QRegularExpression("^keep/old[^/]*/d")).size(), 1)
      << files.join(' ').toStdString();
  EXPECT_FALSE(QFileInfo::exists(Served(k))) << k.toStdString();
  // sub goes in steps: its file is deleted, its security folder is emptied and removed, and then
  // nothing is left in it.
  EXPECT_FALSE(QFileInfo::exists(Served("sub")));
}

TEST_F(KorvaneFtp, SynchronisationCopiesAreRenamedInPlaceOnTheServer) {
  Modify("src/a.txt", "a");
  Modify("src/b.txt", "b");
  Modify("src/old/d.txt", "d");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task =
      FtpTask(server->port(), {"SyncMode=1", "SyncFiles=1", "SyncSuffix=sync", "DirSuffix="});
  ASSERT_EQ(Korvane(task), 0) << Log();
  // b.txt loses its source and becomes b.sync.txt, while the folder old becomes _old and the file
  // in it keeps its name.
  ASSERT_TRUE(QFile::remove(Path("src/b.txt")));
  ASSERT_TRUE(QDir(Path("src/old")).removeRecursively());
  ASSERT_EQ(Korvane(task), 0) << Log();
  QStringList files = FilesBelow(Path("server/backup"));
  files.removeAll("$TimeStamp.kvu");
  // The folder whose source is gone keeps its files under its new name.
  EXPECT_EQ(files, (QStringList{"_old/d.txt", "a.txt", "b.sync.txt"}));
  EXPECT_EQ(ReadFile(Served("b.sync.txt")), "b");
  // A further run must leave the renamed copies alone; were they taken for orphans again, they
  // would be renamed or deleted a second time.
  ASSERT_EQ(Korvane(task), 0) << Log();
  files = FilesBelow(Path("server/backup"));
  files.removeAll("$TimeStamp.kvu");
  EXPECT_EQ(files, (QStringList{"_old/d.txt", "a.txt", "b.sync.txt"}));
}

// With no source files left, every copy would look like an orphan. The run has to notice the empty
// folder and keep the copies.
TEST_F(KorvaneFtp, AnEmptySourceFolderDeletesNothingOnTheServer) {
  Modify("src/a.txt", "a");
  auto server = Server();
  ASSERT_TRUE(server->ok());
  const QString task = FtpTask(server->port(), {"SyncMode=1"});
  ASSERT_EQ(Korvane(task), 0) << Log();
  ASSERT_TRUE(QFile::remove(Path("src/a.txt")));
  Korvane(task);
  EXPECT_EQ(ReadFile(Served("a.txt")), "a");
  EXPECT_THAT(Log(), HasSubstr("is empty: nothing was deleted at the destination"));
}

}  // namespace
