// The FTP copy workers against pyftpdlib: every stored form uploaded with read-back,
// checked on the server by independent readers, downloaded and restored, and compared.
#include "engine/net/ftp_threads.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include "foundation/file_info.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/python_runner.h"
#include "tests/e2e/ftp_fixture.h"

namespace {

constexpr std::uint32_t kBuf = 65536;
constexpr std::uint32_t kUnixTime = 1700000000;  // an even second, as zip keeps it
const QByteArray kPassword = "ftp password";

std::uint32_t RunWorker(TCopyThread& w) {
  w.Start();
  EXPECT_TRUE(w.WaitFor(600000));
  return w.ErrorCode();
}

// The data of a stored file as independent readers see them.
QByteArray ReadStored(const QString& kind, const QByteArray& file) {
  if (kind == u"plain") return file;
  if (kind == u"gz") {
    const TPythonResult r = RunPython(
        u"import gzip,sys; sys.stdout.buffer.write(gzip.decompress(sys.stdin.buffer.read()))"_qs,
        {}, file);
    return r.ok() ? r.out : QByteArray("<gzip failed>") + r.err;
  }
  if (kind == u"zip") {
    const TPythonResult r = RunPython(
        u"import io,sys,zipfile\nz=zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))\n"
        "z.testzip(); sys.stdout.buffer.write(z.read(z.namelist()[0]))"_qs,
        {}, file);
    return r.ok() ? r.out : QByteArray("<zipfile failed>") + r.err;
  }
  QStringList args = {kind, QString::fromLatin1(kPassword.toHex())};
  if (kind == u"enc") args << u"3"_qs;
  const TPythonResult r = RunPythonFile(
      QStringLiteral(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py"), args, file);
  return r.ok() ? r.out : QByteArray("<peer failed>") + r.err;
}

// A small tmpfs on an existing folder, unmounted when the object goes.
class TSmallDisk final {
 public:
  TSmallDisk(const QString& folder, const char* options)
      : m_folder(QFile::encodeName(folder)),
        m_ok(::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options) == 0) {}
  ~TSmallDisk() {
    if (m_ok) ::umount2(m_folder.constData(), MNT_DETACH);
  }
  TSmallDisk(const TSmallDisk&) = delete;
  TSmallDisk& operator=(const TSmallDisk&) = delete;
  bool ok() const { return m_ok; }

 private:
  QByteArray m_folder;
  bool m_ok;
};

class FtpThreadsTest : public FtpFixture {};

TEST_F(FtpThreadsTest, EveryFormUploadsReadsBackRestoresAndCompares) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  ASSERT_TRUE(ftp->ForceDir(u"backup"_qs));

  // Larger than the in-memory limit of a read-back, so that both ways are used.
  const QByteArray data = RandomBytes(1536 * 1024, 9) + QByteArray(300000, 'x');
  const QString source = m_work.path() + u"/Daten.txt"_qs;
  ASSERT_TRUE(WriteTestFile(source, data));
  ASSERT_EQ(SetFileWriteTime(RealFileSystem(), source, UnixTimeToFileTime(kUnixTime), false), 0u);

  struct Case {
    const char* kind;
    const char* remote;
    bool compress, zip, encrypt;
    std::uint32_t modTime;
  };
  const Case cases[] = {
      {"plain", "Daten.txt", false, false, false, 0},
      {"gz", "Daten.txt.gz", true, false, false, kUnixTime},
      {"gze", "Daten.txt.gze", true, false, true, kUnixTime},
      {"enc", "Daten.txt.enc", false, false, true, kUnixTime},
      {"zip", "Daten.txt.zip", true, true, false, kUnixTime},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const QString remote = QString::fromLatin1(c.remote);
    TEncryption crypt(kPassword, 3, kBuf);
    TEncryption* encryption = c.encrypt ? &crypt : nullptr;
    TCopyOptions options{TCopyOption::coVerify};
    if (c.compress) options = TCopyOptions{TCopyOption::coVerify, TCopyOption::coCompress};
    if (c.zip) options = TCopyOptions{TCopyOption::coCompress, TCopyOption::coZipCompress};

    TWriteFtpThread up(ftp.get(), source, u"/backup"_qs, remote, encryption, options, kBuf);
    ASSERT_EQ(RunWorker(up), 0u) << up.SysErrorMsg().toStdString()
                                 << ftp->IndyError().toStdString();
    const QByteArray stored = ReadAll(m_root + u"/backup/"_qs + remote);
    EXPECT_EQ(up.DestSize(), c.zip ? data.size() : stored.size());
    EXPECT_EQ(Summary(ReadStored(QString::fromLatin1(c.kind), stored)), Summary(data));

    const QString restored = m_work.path() + u"/restored-"_qs + remote;
    TReadFtpThread down(ftp.get(), remote, restored, stored.size(), encryption, c.compress, c.zip,
                        kBuf);
    ASSERT_EQ(RunWorker(down), 0u) << down.SysErrorMsg().toStdString();
    EXPECT_EQ(Summary(ReadAll(restored)), Summary(data));
    EXPECT_EQ(down.ModTime(), c.modTime);

    TCompareFtpThread same(ftp.get(), remote, source, stored.size(), encryption, c.compress, c.zip,
                           kBuf);
    EXPECT_EQ(RunWorker(same), 0u) << same.SysErrorMsg().toStdString();
    QByteArray changed = data;
    changed[1000] = char(changed[1000] ^ 1);
    const QString other = m_work.path() + u"/other"_qs;
    ASSERT_TRUE(WriteTestFile(other, changed));
    TCompareFtpThread differs(ftp.get(), remote, other, stored.size(), encryption, c.compress,
                              c.zip, kBuf);
    EXPECT_EQ(RunWorker(differs) & 0xFFF, 286u);
  }
  // The temporary files are gone from the client's folder.
  for (const char* name : {"gzip.tmp", "encrypt.tmp", "zip.tmp", "compare.tmp"})
    EXPECT_FALSE(QFileInfo::exists(m_work.path() + u'/' + QString::fromLatin1(name))) << name;
}

TEST_F(FtpThreadsTest, FailedDownloadKeepsTheLocalFile) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  const QString local = m_work.path() + u"/keep.txt"_qs;
  ASSERT_TRUE(WriteTestFile(local, "old contents"));
  TReadFtpThread down(ftp.get(), u"missing.txt"_qs, local, 10, nullptr, false, false, kBuf);
  EXPECT_EQ(RunWorker(down), 0x1000u | 280u);
  EXPECT_EQ(ReadAll(local), QByteArray("old contents"));

  TWriteFtpThread up(ftp.get(), m_work.path() + u"/none"_qs, u"/"_qs, u"x"_qs, nullptr, {}, kBuf);
  EXPECT_EQ(RunWorker(up), 0x1000u | 270u);
}

// A plain download that the server breaks off is taken again over a new connection;
// the destination then holds the file once.
TEST_F(FtpThreadsTest, BrokenOffPlainDownloadEndsWithTheWholeFile) {
  auto server = StartServer(u"none"_qs, false, u"retr"_qs);
  ASSERT_TRUE(server->ok());
  const QByteArray data = RandomBytes(4 * 1024 * 1024, 7);
  ASSERT_TRUE(WriteTestFile(m_root + u"/down.bin"_qs, data));
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  const QString folder = m_work.path() + u"/restore"_qs;
  ASSERT_TRUE(QDir().mkpath(folder));
  TReadFtpThread down(ftp.get(), u"down.bin"_qs, folder + u"/down.bin"_qs, data.size(), nullptr,
                      false, false, kBuf);
  ASSERT_EQ(RunWorker(down), 0u) << down.SysErrorMsg().toStdString();
  EXPECT_EQ(Summary(ReadAll(folder + u"/down.bin"_qs)), Summary(data));
  EXPECT_EQ(Log().count(u"Trying to reconnect - "_qs), 1);
  EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"down.bin"_qs});
}

// A plain download that does not fit on the local disk fails and leaves the old file
// as it was, with nothing else in its folder: also when the disk runs full only with
// the last bytes, which the client still holds when the transfer ends.
TEST_F(FtpThreadsTest, DownloadOntoAFullDiskKeepsTheLocalFile) {
  const QString disk = m_work.path() + u"/disk"_qs;
  ASSERT_TRUE(QDir().mkpath(disk));
  // 16 pages; the old file takes one, 61440 bytes stay free.
  TSmallDisk small(disk, "size=64k,mode=0755");
  if (!small.ok()) GTEST_SKIP() << "a tmpfs cannot be mounted here (the test needs root)";
  const QString local = disk + u"/keep.txt"_qs;
  ASSERT_TRUE(WriteTestFile(local, "old contents"));

  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), 0);
  // Small reads, so that the local file receives the data in small pieces.
  ftp->SetBufferSizeForTests(4096);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  for (const qsizetype size : {qsizetype(61441), qsizetype(1048576)}) {
    SCOPED_TRACE(size);
    const QString remote = u"big"_qs + QString::number(size);
    ASSERT_TRUE(WriteTestFile(m_root + u'/' + remote, RandomBytes(size, 5)));
    TReadFtpThread down(ftp.get(), remote, local, size, nullptr, false, false, kBuf);
    EXPECT_NE(RunWorker(down), 0u);
    EXPECT_EQ(Summary(ReadAll(local)), Summary("old contents"));
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{u"keep.txt"_qs});
  }
}

// The workers reach their local files through the disk they are given. A source that
// vanished or was cut while it was read leaves nothing on the server; a restored file
// that cannot be named leaves the old local file as it was and nothing beside it.
TEST_F(FtpThreadsTest, LocalFaultsLeaveNoPartialFileUnderAFinalName) {
  auto server = StartServer(u"none"_qs);
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  ASSERT_TRUE(ftp->ForceDir(u"backup"_qs));
  const QByteArray data = RandomBytes(300000, 3);
  const QString source = m_work.path() + u"/Daten.txt"_qs;
  ASSERT_TRUE(WriteTestFile(source, data));
  const QString folder = m_work.path() + u"/restore"_qs;
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString local = folder + u"/Daten.txt"_qs;

  struct Form {
    const char* remote;
    bool compress, zip, encrypt;
  };
  const Form forms[] = {{"Daten.txt", false, false, false},
                        {"Daten.txt.gz", true, false, false},
                        {"Daten.txt.enc", false, false, true},
                        {"Daten.txt.zip", true, true, false}};
  TFaultFileSystem disk;
  for (const Form& form : forms) {
    const QString remote = QString::fromLatin1(form.remote);
    TEncryption crypt(kPassword, 3, kBuf);
    TEncryption* encryption = form.encrypt ? &crypt : nullptr;
    TCopyOptions options;
    if (form.compress) options = TCopyOptions{TCopyOption::coCompress};
    if (form.zip) options = TCopyOptions{TCopyOption::coCompress, TCopyOption::coZipCompress};
    for (const std::int64_t after : {std::int64_t{-1}, std::int64_t{1000}}) {
      SCOPED_TRACE(testing::Message() << form.remote << (after < 0 ? ", gone" : ", cut"));
      disk.Vanish(source, after);
      TWriteFtpThread up(ftp.get(), source, u"/backup"_qs, remote, encryption, options, kBuf,
                         QThread::NormalPriority, &disk);
      EXPECT_NE(RunWorker(up), 0u);
      EXPECT_EQ(QDir(m_root + u"/backup"_qs).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    disk.Vanish(QString());
    TWriteFtpThread up(ftp.get(), source, u"/backup"_qs, remote, encryption, options, kBuf);
    ASSERT_EQ(RunWorker(up), 0u) << form.remote;
    const qint64 size = QFileInfo(m_root + u"/backup/"_qs + remote).size();
    ASSERT_TRUE(ftp->ChangeToDir(u"/backup"_qs));
    for (const bool unnamed : {true, false}) {
      SCOPED_TRACE(testing::Message() << form.remote << (unnamed ? ", unnamed" : ", named"));
      ASSERT_TRUE(WriteTestFile(local, "old contents"));
      disk.RefuseUnnamed(!unnamed);
      disk.FailNaming(kErrorAccessDenied);
      TReadFtpThread down(ftp.get(), remote, local, size, encryption, form.compress, form.zip, kBuf,
                          QThread::NormalPriority, &disk);
      EXPECT_NE(RunWorker(down), 0u);
      disk.FailNaming(0);
      EXPECT_EQ(ReadAll(local), QByteArray("old contents"));
      EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
                QStringList{u"Daten.txt"_qs});
    }
    disk.RefuseUnnamed(false);
    ASSERT_TRUE(QFile::remove(m_root + u"/backup/"_qs + remote));
  }
  // The staged files are gone from the client's folder.
  for (const char* name : {"gzip.tmp", "encrypt.tmp", "zip.tmp", "compare.tmp"})
    EXPECT_FALSE(QFileInfo::exists(m_work.path() + u'/' + QString::fromLatin1(name))) << name;
}

}  // namespace
