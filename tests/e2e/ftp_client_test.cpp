// The FTP client against real servers: pyftpdlib (plain, explicit and implicit TLS)
// and vsftpd with TLS session reuse required.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <memory>

#include "engine/net/ext_ftp.h"
#include "engine/net/testing/python_server.h"
#include "foundation/date_format.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "platform/testing/test_files.h"
#include "tests/e2e/ftp_fixture.h"
#include "tests/e2e/ftp_peer.h"

namespace {

// ---------------------------------------------------------------------------------

struct TlsCase {
  // Becomes the last part of the test's name through the generator at the instantiation below, so
  // it must be unique and hold only letters and digits.
  const char* name;
  const char* serverTls;
  // 0 asks for no TLS, 1 for an AUTH command on the plain connection, 3 for TLS from the first
  // byte. It has to fit serverTls, or the two sides never agree on a handshake.
  int secureMode;
};

// The fixture brings the server, client and scratch folders; the second base only adds GetParam().
class FtpTransferTest : public FtpFixture, public ::testing::WithParamInterface<TlsCase> {};

// Runs once for each TlsCase, as one long session whose steps build on each other: the listing and
// download checks need the two files uploaded to /a/b/c, and the checks after ForceDirUp need the
// client back in "/".
TEST_P(FtpTransferTest, CreatesFoldersUploadsListsAndDownloads) {
  const TlsCase& c = GetParam();
  auto server = StartServer(QString::fromLatin1(c.serverTls));
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), c.secureMode);
  ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError().toStdString();
  // Checked in both directions: a plain session that reports TLS is as wrong as a TLS session that
  // reports none.
  EXPECT_EQ(ftp->Session().TlsInUse(), c.secureMode != 0);
  if (c.secureMode != 0) {
    EXPECT_TRUE(ftp->CertInfo().Issuer.contains(u"Korvane Test CA"_qs))
        << ftp->CertInfo().Issuer.toStdString();
    EXPECT_FALSE(ftp->Fingerprint().isEmpty());
    // The whole serial number, however long, for the certificate dialog.
    static const QRegularExpression kHexPairs(u"^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2})*$"_qs);
    EXPECT_TRUE(kHexPairs.match(ftp->CertInfo().SerialNumberHex).hasMatch())
        << ftp->CertInfo().SerialNumberHex.toStdString();
  }

  // Three missing levels below the start folder.
  ASSERT_TRUE(ftp->ForceDir(u"a/b/c"_qs)) << ftp->IndyError().toStdString();
  // One level for each folder of "a/b/c". ForceDirUp further down has to climb the same three.
  EXPECT_EQ(ftp->DirLevelCountForTests(), 3);
  EXPECT_EQ(ftp->CurrentDir(), u"/a/b/c"_qs);
  EXPECT_TRUE(QFileInfo(m_root + u"/a/b/c"_qs).isDir());

  // 3 * 1024 * 1024 + 17 is 3145745 bytes, an odd size, so the last block of the transfer is a
  // partial one whatever even block size is used.
  const QByteArray big = RandomBytes(3 * 1024 * 1024 + 17, 1);
  QBuffer source;
  source.setData(big);
  source.open(QIODevice::ReadOnly);
  EXPECT_EQ(ftp->Flush(source, u"big.bin"_qs, false), 0u) << ftp->IndyError().toStdString();
  const QString smallPath = m_work.path() + u"/small.txt"_qs;
  ASSERT_TRUE(WriteTestFile(smallPath, "small file\n"));
  EXPECT_EQ(ftp->CopyFile(smallPath, u"small.txt"_qs), 0u) << ftp->IndyError().toStdString();
  // Read from the server's folder on disk rather than through the client, so that a fault in the
  // download cannot cover up one in the upload.
  EXPECT_EQ(Summary(ReadAll(m_root + u"/a/b/c/big.bin"_qs)), Summary(big));
  EXPECT_EQ(ReadAll(m_root + u"/a/b/c/small.txt"_qs), QByteArray("small file\n"));
  // Exactly the two uploads: a temporary file left beside them would raise the count.
  EXPECT_EQ(QDir(m_root + u"/a/b/c"_qs).entryList(QDir::Files).size(), 2);

  // Listing sizes and times, against the server's own files.
  const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
  {
    // The time is set on the server's own file, behind the client's back, and setFileTime needs
    // the file to be open.
    QFile f(m_root + u"/a/b/c/small.txt"_qs);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
  }
  // Without this the client could answer from a listing taken before the time was changed.
  ftp->InvalidateListing();
  ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError().toStdString();
  EXPECT_EQ(ftp->FileList().Count(), 2);
  EXPECT_EQ(ftp->GetSize(u"big.bin"_qs), big.size());
  // "small file" is ten characters, and the line feed makes eleven.
  EXPECT_EQ(ftp->GetSize(u"small.txt"_qs), 11);
  // The expected value is built from the UTC date and time as they stand, with no conversion to
  // local time, so the test gives the same result in any time zone.
  EXPECT_EQ(ftp->GetTimeStamp(u"small.txt"_qs, true), ToDateTime(stamp.date(), stamp.time()));
  // A size that agrees with the listing gives false here, the opposite of what the method's name
  // suggests.
  EXPECT_FALSE(ftp->CheckSize(u"small.txt"_qs, 11));
  EXPECT_TRUE(ftp->FtpFileExists(u"small.txt"_qs));
  EXPECT_FALSE(ftp->FtpFileExists(u"other.txt"_qs));

  QBuffer back;
  back.open(QIODevice::ReadWrite);
  EXPECT_EQ(ftp->Fill(u"big.bin"_qs, back), 0u) << ftp->IndyError().toStdString();
  EXPECT_EQ(Summary(back.data()), Summary(big));
  // Fill is expected to leave the device where the download began, here 0, and not at the end of
  // the 3145745 bytes it wrote.
  EXPECT_EQ(back.pos(), 0);

  // One call takes back the whole descent made by ForceDir, from /a/b/c to the start folder.
  EXPECT_TRUE(ftp->ForceDirUp());
  EXPECT_EQ(ftp->CurrentDir(), u"/"_qs);

  // A folder listed by its name leaves the client, and the listing of its own folder,
  // where they were; a name the server refuses leaves the next command its own reply.
  TFileList named;
  // Fills the caller's list instead of the client's own. The overloads of GetSize and GetTimeStamp
  // that take a list read from this one.
  ASSERT_TRUE(ftp->GetFileListOf(u"/a/b/c"_qs, named)) << ftp->IndyError().toStdString();
  EXPECT_EQ(named.Count(), 2);
  EXPECT_EQ(ftp->GetSize(named, u"big.bin"_qs), big.size());
  EXPECT_EQ(ftp->GetTimeStamp(named, u"small.txt"_qs, true),
            ToDateTime(stamp.date(), stamp.time()));
  EXPECT_FALSE(ftp->GetFileListOf(u"/a/missing"_qs, named));
  EXPECT_EQ(ftp->CurrentDir(), u"/"_qs);
  // Shows whose listing is in use: big.bin lies only in /a/b/c, while the folder "a" lies in "/".
  // Had the named listing replaced the client's own, both answers would be reversed.
  EXPECT_FALSE(ftp->FtpFileExists(u"big.bin"_qs));
  EXPECT_TRUE(ftp->FtpDirExists(u"a"_qs));

  const QStringList verbs = server->CommandVerbs();
  if (c.secureMode != 0) {
    EXPECT_TRUE(verbs.contains(u"PROT"_qs));
    // indexOf gives the first occurrence, so this compares the first PBSZ with the first upload:
    // protection of the data connections has to be settled before a file's bytes travel over one.
    EXPECT_LT(verbs.indexOf(u"PBSZ"_qs), verbs.indexOf(u"STOR"_qs));
  }
  // Only the explicit mode sends AUTH, and it must come before USER, or the login would cross the
  // network in clear text. The implicit mode is encrypted before the first command.
  if (c.secureMode == 1) {
    EXPECT_LT(verbs.indexOf(u"AUTH"_qs), verbs.indexOf(u"USER"_qs));
  }
  // The session log masks the password.
  EXPECT_TRUE(Log().contains(u"PASS ****"_qs));
  EXPECT_FALSE(Log().contains(u"secret"_qs));
}

// The generator turns the cases into names such as
// Modes/FtpTransferTest.CreatesFoldersUploadsListsAndDownloads/Plain, which can be picked with a
// test filter.
INSTANTIATE_TEST_SUITE_P(Modes, FtpTransferTest,
                         ::testing::Values(TlsCase{"Plain", "none", 0},
                                           TlsCase{"Explicit", "explicit", 1},
                                           TlsCase{"Implicit", "implicit", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------

TEST_F(FtpFixture, CertificateChecksDecideBeforeTheLogin) {
  // Both servers live through all the cases, so their command records keep growing; each case
  // therefore counts only what it added itself.
  auto trusted = StartServer(u"explicit"_qs);
  auto stray = StartServer(u"explicit"_qs, true);
  ASSERT_TRUE(trusted->ok() && stray->ok());
  const QString strayPrint = Sha256Fingerprint(s_certs->strayCert);
  // An empty print would make the case of the pinned fingerprint run without a pin.
  ASSERT_FALSE(strayPrint.isEmpty());

  struct Case {
    const char* what;
    bool strayServer;
    // As the cases use it: 0 leaves the decision to the trust store, 1 puts an untrusted
    // certificate to the handler, 2 compares the certificate with the pin.
    int mode;
    QString pin;
    int answer;  // -1 no handler, 0 no, 1 yes
    bool accepted;
  };
  // The last two cases show that a pin replaces the trust store both ways: the stray certificate
  // passes because its print matches, and the store-trusted one fails because its print does not.
  // The matching pin is given in lower case, so the letters' case must not decide.
  const Case cases[] = {
      {"store-trusted certificate", false, 0, {}, -1, true},
      {"untrusted certificate", true, 0, {}, -1, false},
      {"untrusted certificate, nobody to ask", true, 1, {}, -1, false},
      {"untrusted certificate, user accepts", true, 1, {}, 1, true},
      {"untrusted certificate, user refuses", true, 1, {}, 0, false},
      {"pinned fingerprint", true, 2, strayPrint.toLower(), -1, true},
      {"wrong fingerprint", false, 2, strayPrint, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFtpPeer& server = c.strayServer ? *stray : *trusted;
    const qsizetype usersBefore = server.CommandVerbs().count(u"USER"_qs);
    TFtpParams params = Params(server.port(), 1, c.mode);
    params.Fingerprint = c.pin;
    auto ftp = Client(params);
    // With -1 no handler is set at all, which must count as a refusal in mode 1. The lambda holds
    // references to c and strayPrint; both outlive the client, which ends with each pass of the
    // loop.
    if (c.answer >= 0)
      ftp->SetOnConfirmCert([&](const TCerticateInfo& info) {
        // The user must be shown the print of the certificate the server really presented, since
        // the answer rests on it.
        EXPECT_EQ(info.Fingerprint, strayPrint);
        return c.answer == 1;
      });
    EXPECT_EQ(ftp->DoConnect(2, true), c.accepted);
    const qsizetype users = server.CommandVerbs().count(u"USER"_qs) - usersBefore;
    // An accepted certificate leads to exactly one login. After a refusal not even the user name
    // may have been sent, and the error reads the same whatever the reason for the refusal.
    if (c.accepted) {
      EXPECT_EQ(users, 1);
    } else {
      EXPECT_EQ(users, 0);
      EXPECT_EQ(ftp->IndyError(), u"Reported error: Error verifying server certificate"_qs);
    }
  }
}

TEST_F(FtpFixture, TlsAskedOfAPlainServerFailsBeforeTheLogin) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  // Both modes want TLS from a server that has none, and each pass opens a connection of its own
  // to the same server.
  for (int mode : {1, 2}) {
    auto ftp = Client(server->port(), mode);
    EXPECT_FALSE(ftp->DoConnect(1, true)) << mode;
    EXPECT_TRUE(ftp->IndyError().startsWith(u"Reported error: "_qs));
  }
  const QStringList verbs = server->CommandVerbs();
  // One AUTH for each of the two connections. The missing USER and PASS show that the client did
  // not fall back to a login in clear text.
  EXPECT_EQ(verbs.count(u"AUTH"_qs), 2);
  EXPECT_FALSE(verbs.contains(u"USER"_qs));
  EXPECT_FALSE(verbs.contains(u"PASS"_qs));
}

// ---------------------------------------------------------------------------------

TEST_F(FtpFixture, UploadBrokenOffByTheServerIsRepeatedOnANewConnection) {
  // The third argument makes the server break off during an upload. Flush has to deal with that
  // inside its one call, so the caller sees only the result 0.
  auto server = StartServer(u"none"_qs, false, u"stor"_qs);
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  const QByteArray data = RandomBytes(4 * 1024 * 1024, 2);
  QBuffer source;
  source.setData(data);
  source.open(QIODevice::ReadOnly);
  EXPECT_EQ(ftp->Flush(source, u"up.bin"_qs, false), 0u) << ftp->IndyError().toStdString();
  EXPECT_EQ(Summary(ReadAll(m_root + u"/up.bin"_qs)), Summary(data));
  // The whole folder is compared, so a remnant of the broken upload under another name would fail
  // here too.
  EXPECT_EQ(QDir(m_root).entryList(QDir::Files), QStringList{u"up.bin"_qs});
  EXPECT_EQ(Log().count(u"Trying to reconnect - "_qs), 1);
  // The first login and the one after the reconnection. A third would mean that the repeated
  // upload was broken off as well.
  EXPECT_EQ(server->CommandVerbs().count(u"USER"_qs), 2);
}

TEST_F(FtpFixture, DownloadBrokenOffByTheServerStartsTheFileOver) {
  auto server = StartServer(u"none"_qs, false, u"retr"_qs);
  ASSERT_TRUE(server->ok());
  const QByteArray data = RandomBytes(4 * 1024 * 1024, 3);
  ASSERT_TRUE(WriteTestFile(m_root + u"/down.bin"_qs, data));
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  QFile dest(m_work.path() + u"/down.bin"_qs);
  ASSERT_TRUE(dest.open(QIODevice::ReadWrite));
  dest.write("head");  // the download starts at the position it is given
  EXPECT_EQ(ftp->Fill(u"down.bin"_qs, dest), 0u) << ftp->IndyError().toStdString();
  dest.close();
  // Four bytes of "head" and then 4194304 bytes of data. The second attempt has to go back to
  // position 4: going back to 0 would overwrite the head, and carrying on after the partial data
  // would leave the file too long.
  EXPECT_EQ(Summary(ReadAll(dest.fileName())), Summary("head" + data));
  EXPECT_EQ(Log().count(u"Trying to reconnect - "_qs), 1);
}

TEST_F(FtpFixture, ServerGoneForGoodGivesTheConnectCodeAndNoFile) {
  // The last argument keeps the server away after the break, so here, unlike in the two tests
  // above, reconnecting cannot succeed.
  auto server = StartServer(u"none"_qs, false, u"stor"_qs, true);
  ASSERT_TRUE(server->ok());
  TFtpParams params = Params(server->port(), 0);
  params.ConnTimeout = 2000;
  auto ftp = Client(params);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  QBuffer source;
  source.setData(RandomBytes(4 * 1024 * 1024, 4));
  source.open(QIODevice::ReadOnly);
  // 282 stands apart from the 281 that PlaceUpload returns for a refused rename, so a caller can
  // tell a lost connection from a refusal.
  EXPECT_EQ(ftp->Flush(source, u"gone.bin"_qs, false), 282u);
  // The client has no connection left to delete anything with, so this holds only if the partial
  // data never stood under the final name.
  EXPECT_FALSE(QFileInfo::exists(m_root + u"/gone.bin"_qs));
}

// ---------------------------------------------------------------------------------

TEST_F(FtpFixture, NamesAreMappedBothWaysAndUnsafeNamesRefused) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  TFtpParams params = Params(server->port(), 0);
  // Characters listed here are stored as "%" and four hex digits: ":" is 0x3A and becomes "%003A".
  params.InvalidChars = u":"_qs;
  auto ftp = Client(params);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  QBuffer source;
  source.setData("x");
  source.open(QIODevice::ReadOnly);
  for (const QString& name : {u"a:b"_qs, u"100%"_qs, u"x%0041"_qs}) {
    EXPECT_EQ(ftp->Flush(source, name, false), 0u) << name.toStdString();
    ftp->InvalidateListing();  // the cached listing stays until it is renewed
    EXPECT_TRUE(ftp->FtpFileExists(name)) << name.toStdString();
  }
  QStringList onServer = QDir(m_root).entryList(QDir::Files);
  onServer.sort();
  // "x%0041" already looks like an escape and would be read back as "xA", so its "%" is escaped
  // itself, giving "x%00250041". In "100%" no hex digits follow, so that name stays as it is.
  EXPECT_EQ(onServer, (QStringList{u"100%"_qs, u"a%003Ab"_qs, u"x%00250041"_qs}));
  ASSERT_TRUE(ftp->GetFileList());
  // The listing holds the names mapped back, so callers look up "a:b" and never meet the escaped
  // form.
  EXPECT_GE(ftp->FileList().IndexOf(u"a:b"_qs), 0);

  // A name that would end the command line is refused before anything is sent.
  EXPECT_NE(ftp->Flush(source, u"evil\r\nDELE a%003Ab"_qs, false), 0u);
  // This is the file that the second line of the name would have deleted, had it reached the
  // server as a command.
  EXPECT_TRUE(QFileInfo::exists(m_root + u"/a%003Ab"_qs));

  params.InvalidChars.clear();
  params.CaseMode = TTextChange::tcLower;
  // The new parameters take effect on the open connection, without another login. From here on
  // "Report.TXT" has to find the server's "report.txt".
  ftp->SetParams(params);
  ASSERT_TRUE(WriteTestFile(m_root + u"/report.txt"_qs, "r"));
  ftp->InvalidateListing();
  EXPECT_TRUE(ftp->FtpFileExists(u"Report.TXT"_qs));
}

TEST_F(FtpFixture, RenamesDeletesAndCountsTrees) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  ASSERT_TRUE(QDir().mkpath(m_root + u"/t/u/v"_qs));
  ASSERT_TRUE(QDir().mkpath(m_root + u"/t/empty"_qs));
  for (const char* f : {"/t/1", "/t/u/2", "/t/u/v/3"})
    ASSERT_TRUE(WriteTestFile(m_root + QString::fromLatin1(f), "z"));
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));

  // Counts through all levels: t/1, t/u/2 and t/u/v/3. Folders, among them the empty one, do not
  // count.
  EXPECT_EQ(ftp->DirFiles(u"t"_qs), 3);
  EXPECT_TRUE(ftp->FtpDirExists(u"t"_qs));
  ASSERT_TRUE(ftp->ChangeToDir(u"t"_qs));
  EXPECT_TRUE(ftp->RenameFile(u"1"_qs, u"one"_qs, true));
  EXPECT_TRUE(QFileInfo::exists(m_root + u"/t/one"_qs));
  EXPECT_EQ(ftp->DeleteExistingFile(u"one"_qs), 1);
  // The second call finds nothing to delete and says so with 0, where the first returned 1.
  EXPECT_EQ(ftp->DeleteExistingFile(u"one"_qs), 0);
  // Back to "/", because the calls below name "t" relative to the current folder.
  EXPECT_TRUE(ftp->ChangeOneDirUp());
  int folders = 0;
  EXPECT_TRUE(ftp->DeleteEmptyDirs(u"t"_qs, false, folders, nullptr));
  // Only t/empty goes: u and v still hold the files 2 and 3, directly or further down.
  EXPECT_EQ(folders, 1);
  EXPECT_FALSE(QFileInfo::exists(m_root + u"/t/empty"_qs));
  int files = 0;
  EXPECT_TRUE(ftp->DeleteTree(u"t"_qs, true, files));
  // Two of the three files are left, as "one" was deleted above. With true the folder t itself
  // goes too.
  EXPECT_EQ(files, 2);
  EXPECT_FALSE(QFileInfo::exists(m_root + u"/t"_qs));
  EXPECT_EQ(ftp->CurrentDir(), u"/"_qs);
}

TEST_F(FtpFixture, SetsTheServerTimeOfAFile) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  ASSERT_TRUE(WriteTestFile(m_root + u"/f"_qs, "f"));
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  const QDateTime utc(QDate(2020, 6, 7), QTime(8, 9, 10), Qt::UTC);
  // SetTimeStamp is given local time, while the file's time is compared in UTC, so an error in the
  // conversion shows wherever the local zone differs from UTC.
  const QDateTime local = utc.toLocalTime();
  ASSERT_TRUE(ftp->SetTimeStamp(u"f"_qs, ToDateTime(local.date(), local.time()), true));
  EXPECT_EQ(QFileInfo(m_root + u"/f"_qs).lastModified().toUTC(), utc);
  ASSERT_TRUE(ftp->GetFileList());
  const TDateTime listed = ToDateTime(utc.date(), utc.time());
  // A TDateTime counts in days, so 2.0 / 86400 is two seconds. With a tolerance of 2 the result is
  // 2 for equal, still so at exactly two seconds; 1 when the file is older than the given time by
  // more, and 3 when it is newer by more.
  EXPECT_EQ(ftp->CheckTimeStamp(u"f"_qs, listed + 2.0 / 86400, 2, true), 2);
  EXPECT_EQ(ftp->CheckTimeStamp(u"f"_qs, listed + 3.0 / 86400, 2, true), 1);
  EXPECT_EQ(ftp->CheckTimeStamp(u"f"_qs, listed - 3.0 / 86400, 2, true), 3);
}

// An upload stored under a temporary name takes its time and then its name in one
// exchange; every reply is read and the one that failed is the error reported.
TEST_F(FtpFixture, PlacesAnUploadWithItsTimeAndReportsTheCommandThatFailed) {
  struct TCase {
    const char* name;
    bool refuseTimes;
    // The name the server refuses to rename; empty when it refuses none.
    const char* refuseRename;
    TFileErrorCode code;
    bool timeSet;
    const char* error;  // in IndyError
  };
  // A refused time alone is no failure: the code stays 0 and only timeSet tells of it. A refused
  // rename gives 281, and when both are refused the rename's reply is the one reported, as it
  // decides whether the file is in place.
  const TCase cases[] = {
      {"accepted", false, "", 0, true, ""},
      {"time refused", true, "", 0, false, "550 Times may not be set here."},
      {"rename refused", false, "f.kvpart", 281, true, "550 Renaming refused by the test."},
      {"both refused", true, "f.kvpart", 281, false, "550 Renaming refused by the test."},
  };
  const QDateTime utc(QDate(2020, 6, 7), QTime(8, 9, 10), Qt::UTC);
  const QDateTime local = utc.toLocalTime();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty root; otherwise the "f" placed by an earlier case would still
    // be there when a refused rename expects none.
    QDir(m_root).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(m_root));
    TFtpPeerOptions options;
    options.root = m_root;
    options.refuseTimes = c.refuseTimes;
    options.refuseRename = QString::fromLatin1(c.refuseRename);
    TFtpPeer server(options, m_work.path());
    ASSERT_TRUE(server.ok()) << server.error().toStdString();
    // The search for MFMT below takes the first match, which would otherwise belong to an earlier
    // case.
    QFile::remove(LogName());
    auto ftp = Client(server.port(), 0);
    ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError().toStdString();
    QBuffer source;
    source.setData("placed");
    source.open(QIODevice::ReadOnly);
    ASSERT_EQ(ftp->Store(source, u"f.kvpart"_qs), 0u) << ftp->IndyError().toStdString();
    // Starts as the opposite of what is expected, so the check fails if PlaceUpload leaves it
    // unwritten.
    bool timeSet = !c.timeSet;
    EXPECT_EQ(
        ftp->PlaceUpload(u"f.kvpart"_qs, u"f"_qs, ToDateTime(local.date(), local.time()), timeSet),
        c.code);
    const QString error = ftp->IndyError();
    if (c.code == 0) {
      EXPECT_EQ(ReadAll(m_root + u"/f"_qs), QByteArray("placed"));
      EXPECT_FALSE(QFileInfo::exists(m_root + u"/f.kvpart"_qs));
    } else {
      // A refused rename leaves the upload whole under its temporary name, and nothing appears
      // under the final one.
      EXPECT_FALSE(QFileInfo::exists(m_root + u"/f"_qs));
      EXPECT_EQ(ReadAll(m_root + u"/f.kvpart"_qs), QByteArray("placed"));
    }
    EXPECT_EQ(timeSet, c.timeSet);
    // The time goes with the file through the rename.
    if (c.code == 0 && c.timeSet) {
      EXPECT_EQ(QFileInfo(m_root + u"/f"_qs).lastModified().toUTC(), utc);
    }
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.error))) << error.toStdString();
    // One exchange: the time and the rename were sent before any of their replies
    // was read.
    const QStringList log = Log().split(u'\n');
    // indexOf matches the expression against the entire line, hence the leading ".*" for whatever
    // the log puts before the command.
    const qsizetype mfmt = log.indexOf(QRegularExpression(u".*>   MFMT \\d+ f\\.kvpart"_qs));
    ASSERT_GE(mfmt, 0) << Log().toStdString();
    // A reply logged between the commands would shift these lines and fail the test. value() gives
    // an empty string beyond the end of the log, so a log that is too short fails the check
    // instead of reading out of range.
    EXPECT_TRUE(log.value(mfmt + 1).endsWith(u">   RNFR f.kvpart"_qs)) << Log().toStdString();
    EXPECT_TRUE(log.value(mfmt + 2).endsWith(u">   RNTO f"_qs)) << Log().toStdString();
  }
}

// ---------------------------------------------------------------------------------

TEST_F(FtpFixture, TransfersThroughAnHttpProxyTunnel) {
  auto server = StartServer(u"explicit"_qs);
  ASSERT_TRUE(server->ok());
  const QString targets = m_work.path() + u"/targets.log"_qs;
  // The proxy records the target of each tunnel in this file, which is read back at the end.
  TPythonServer proxy({QStringLiteral(KV_SOURCE_DIR "/tests/e2e/ftp_http_proxy.py"), targets});
  ASSERT_NE(proxy.Port(), 0) << proxy.Errors().toStdString();
  // The wrong password comes first: 407 is HTTP's status for missing or refused proxy credentials,
  // and that attempt must leave no tunnel in the record.
  for (const QString& password : {u"wrong"_qs, u"pw"_qs}) {
    auto ftp = Client(server->port(), 1);
    TFtpProxyParams params;
    params.Mode = TFtpProxyType::fpcmHttpProxyWithFtp;
    params.Server = u"127.0.0.1"_qs;
    params.Port = proxy.Port();
    params.Username = u"proxy"_qs;
    params.Password = password;
    ftp->SetProxy(params);
    if (password == u"wrong") {
      EXPECT_FALSE(ftp->DoConnect(1, true));
      EXPECT_TRUE(ftp->IndyError().contains(u"407"_qs));
      continue;
    }
    ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError().toStdString();
    QBuffer source;
    source.setData("through the tunnel");
    source.open(QIODevice::ReadOnly);
    EXPECT_EQ(ftp->Flush(source, u"p.txt"_qs, false), 0u) << ftp->IndyError().toStdString();
    EXPECT_EQ(ReadAll(m_root + u"/p.txt"_qs), QByteArray("through the tunnel"));
  }
  // The control connection and the data connection both went through the tunnel.
  const QStringList tunnels = QString::fromUtf8(ReadAll(targets)).split(u'\n', Qt::SkipEmptyParts);
  // One control connection and one data connection for the single upload. The data connection goes
  // to a port of its own, so its target has to differ from the first.
  ASSERT_EQ(tunnels.size(), 2);
  EXPECT_EQ(tunnels[0], u"127.0.0.1:"_qs + QString::number(server->port()));
  EXPECT_TRUE(tunnels[1].startsWith(u"127.0.0.1:"_qs));
  EXPECT_NE(tunnels[1], tunnels[0]);
}

TEST_F(FtpFixture, VsftpdWithTlsSessionReuseRequired) {
  QDir(m_root).mkpath(u"up"_qs);
  // Makes the root 0755, without write permission for group and others, because vsftpd refuses an
  // anonymous login whose root is writable to it. The uploads go to "up", which is open to all.
  QFile::setPermissions(m_root, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup);
  ::chmod(QFile::encodeName(m_root + u"/up"_qs).constData(), 0777);
  ::chmod(QFile::encodeName(m_work.path()).constData(), 0755);
  // This server turns down a data connection that does not resume the TLS session of the control
  // connection. Each upload, download and listing below opens a data connection, so each one tests
  // the reuse again.
  TVsftpdPeer server(m_root, *s_certs, m_work.path());
  // A machine without a usable vsftpd skips the test rather than failing it.
  if (!server.ok()) GTEST_SKIP() << "vsftpd cannot start here: " << server.error().toStdString();
  auto ftp = Client(server.port(), 2);
  ftp->SetUsername(u"anonymous"_qs);
  ftp->SetPassword(u"test@"_qs);
  ASSERT_TRUE(ftp->DoConnect(1, true)) << ftp->IndyError().toStdString();
  ASSERT_TRUE(ftp->ChangeToDir(u"up"_qs)) << ftp->IndyError().toStdString();
  const QByteArray data = RandomBytes(2 * 1024 * 1024, 5);
  QBuffer source;
  source.setData(data);
  source.open(QIODevice::ReadOnly);
  ASSERT_EQ(ftp->Flush(source, u"reuse.bin"_qs, false), 0u) << ftp->IndyError().toStdString();
  EXPECT_EQ(Summary(ReadAll(m_root + u"/up/reuse.bin"_qs)), Summary(data));
  // A time and a rename sent together, as a backup places each file.
  source.seek(0);
  ASSERT_EQ(ftp->Store(source, u"placed.kvpart"_qs), 0u) << ftp->IndyError().toStdString();
  const QDateTime utc(QDate(2020, 6, 7), QTime(8, 9, 10), Qt::UTC);
  const QDateTime local = utc.toLocalTime();
  bool timeSet = false;
  ASSERT_EQ(ftp->PlaceUpload(u"placed.kvpart"_qs, u"placed.bin"_qs,
                             ToDateTime(local.date(), local.time()), timeSet),
            0u)
      << ftp->IndyError().toStdString();
  EXPECT_TRUE(timeSet) << ftp->IndyError().toStdString();
  EXPECT_EQ(QFileInfo(m_root + u"/up/placed.bin"_qs).lastModified().toUTC(), utc);
  EXPECT_FALSE(QFileInfo::exists(m_root + u"/up/placed.kvpart"_qs));
  QBuffer back;
  back.open(QIODevice::ReadWrite);
  EXPECT_EQ(ftp->Fill(u"reuse.bin"_qs, back), 0u) << ftp->IndyError().toStdString();
  EXPECT_EQ(Summary(back.data()), Summary(data));
  ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError().toStdString();
  EXPECT_EQ(ftp->GetSize(u"reuse.bin"_qs), data.size());
}

}  // namespace
