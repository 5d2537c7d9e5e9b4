/*
 * Runs the backup workers on real files in a temporary folder and checks what they write, restore,
 * compare and leave behind. A typical test makes a source with a fixed time, runs a worker to its
 * end, then looks at the error code, the bytes and the folder's file list. The gzip, unzip and 7z
 * programs and Python scripts read or make some of the files, because an error shared by the
 * engine's writer and reader would cancel out in a round trip. Failures are brought about by
 * damaged files, wrong passwords, cancelling and wrapped file systems, and an older target must
 * survive a failed restore.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <functional>
#include <utility>

#include "engine/backup_file_info.h"
#include "engine/copy_thread.h"
#include "engine/enc_format.h"
#include "engine/gz_format.h"
#include "engine/zip_format.h"
#include "foundation/file_info.h"
#include "platform/testing/fault_file_system.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"

namespace {

// The usual transfer buffer; the sources of 4095, 4096 and 4097 bytes lie around its edge.
constexpr std::uint32_t kBuf = 4096;
// An upper bound for one run, so a worker that hangs fails its test instead of blocking it.
constexpr int kForever = 600000;
// This is 0x6553F100; the headers checked below hold it lowest byte first.
constexpr std::uint32_t kTime = 1700000000;  // 00 F1 53 65
const TFileTime kFileTime = UnixTimeToFileTime(kTime);

// Draws from 16 letters, so a byte carries four bits of information and deflate can shrink the
// data to about half. Tests that need a large compressed body rely on that.
QByteArray Data(qsizetype size) {
  QByteArray data(size, Qt::Uninitialized);
  for (char& c : data) c = char(QRandomGenerator::global()->generate() % 16 + 'a');
  return data;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  // A file that does not open yields a text no test writes, so it cannot be mistaken for an empty
  // file.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The error code is read after the wait, so that it belongs to a finished run.
std::uint32_t RunWorker(TCopyThread& w) {
  w.Start();
  EXPECT_TRUE(w.WaitFor(kForever));
  return w.ErrorCode();
}

// Adds the extra options to time stamp, attributes and overwrite by joining their bits. As
// overwrite is included, loops can write to the same destination again.
TCopyOptions Options(std::initializer_list<TCopyOption> extra) {
  std::uint16_t bits =
      TCopyOptions{TCopyOption::coTimeStamp, TCopyOption::coAttributes, TCopyOption::coOverwrite}
          .ToWordForTests();
  for (TCopyOption x : extra) bits |= TCopyOptions{x}.ToWordForTests();
  return TCopyOptions::FromWord(bits);
}

// The scripts take the password as hex, so its bytes pass through the command line unchanged.
QString PasswordHex(const QByteArray& pw) { return QString::fromLatin1(pw.toHex()); }

// The test framework builds a new fixture for each test, so each starts with an empty folder,
// which is removed when the fixture ends.
class FormatThreads : public testing::Test {
 protected:
  QString Path(const QString& name) const { return m_dir.filePath(name); }
  // A source file with a fixed last-write time.
  QString Source(const QString& name, const QByteArray& data) const {
    QFile f(Path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(f.write(data), data.size());
    // Closed before the time is set; otherwise buffered data written on closing would change the
    // time again.
    f.close();
    EXPECT_EQ(SetFileWriteTime(RealFileSystem(), Path(name), kFileTime, false), 0u);
    return Path(name);
  }
  // Hidden files are listed too, so a leftover temporary file whose name begins with a dot would
  // show. QDir sorts by name, which the expected lists depend on.
  QStringList Files() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }
  static TFileTime WriteTime(const QString& path) {
    TFileTime t = 0;
    EXPECT_TRUE(GetFileWriteTime(path, t));
    return t;
  }
  // Changes one byte of a file, the one at `at` (counted from the end when negative):
  // flips the bits of mask, or sets them.
  static void Damage(const QString& path, qint64 at, char mask = 0x55, bool set = false) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // In a file of 100 bytes, -8 means the byte at 92.
    const qint64 pos = at < 0 ? f.size() + at : at;
    f.seek(pos);
    char c = 0;
    f.getChar(&c);
    // Reading the byte moved the position on by one, so it is put back before writing.
    f.seek(pos);
    // Setting bits gives them a known value whatever the byte held; flipping guarantees that the
    // byte changes, as long as mask is not 0.
    f.putChar(set ? char(c | mask) : char(c ^ mask));
  }

  QTemporaryDir m_dir;
};

// ------------------------------------------------------------------------ gzip

TEST_F(FormatThreads, GzipFileOfAFixedSourceByteForByte) {
  const QString src = Source("hello.txt", "hello\n");
  TGZipThread gz(src, Path("hello.txt.gz"), nullptr, kBuf);
  ASSERT_EQ(RunWorker(gz), 0u) << gz.SysErrorMsg().toStdString();
  // The flags 0c announce an extra field and a name. The extra field has 0x14 = 20 bytes: one
  // subfield with a head of 4 and two 64-bit sizes, 8 packed and 6 plain. The name, the deflate
  // data, the CRC and the plain size follow.
  EXPECT_EQ(ReadFile(Path("hello.txt.gz")).toHex(), QByteArray("1f8b080c00f153650000"
                                                               "1400"
                                                               "0100"
                                                               "1000"
                                                               "0800000000000000"
                                                               "0600000000000000"
                                                               "68656c6c6f2e74787400"
                                                               "cb48cdc9c9e70200"
                                                               "20303a36"
                                                               "06000000"));
  // The same value as the bytes 20303a36 in the file, which are stored lowest byte first.
  EXPECT_EQ(gz.Crc(), 0x363a3020u);
  // In per mille, 8 * 1000 / 6. Unlike ZipEntryRatio, this figure is not cut off at 1000.
  EXPECT_EQ(gz.Ratio(), 1333);  // 8 of 6 bytes
}

TEST_F(FormatThreads, GzipWrittenVerifiedReadByGzipRestoredAndCompared) {
  // An empty file, a single byte, the sizes around one buffer, and one that takes many buffers.
  for (qsizetype size : {0, 1, 4095, 4096, 4097, 100000}) {
    SCOPED_TRACE(size);
    const QByteArray data = Data(size);
    const QString src = Source("data.txt", data);
    TWinCopyThread copy(src, Path("data.gz"), nullptr,
                        Options({TCopyOption::coCompress, TCopyOption::coVerify}), kBuf);
    ASSERT_EQ(RunWorker(copy), 0u) << copy.SysErrorMsg().toStdString();
    EXPECT_TRUE(RunTool("gzip", {"-t", Path("data.gz")}).ok());
    EXPECT_TRUE(RunTool("gzip", {"-dc", Path("data.gz")}).out == data);

    // The restore replaces an older file and takes the time from the header.
    Source("restored", "old contents");
    // FILETIME counts units of 100 ns, so this is one hour after the source's time. If the old
    // target's time were kept, the check below would fail.
    ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("restored"), kFileTime + 10'000'000ull * 3600,
                               false),
              0u);
    TGUnZipThread restore(Path("data.gz"), Path("restored"), nullptr, kBuf);
    restore.SetOverwrite(true);
    ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
    EXPECT_TRUE(ReadFile(Path("restored")) == data);
    EXPECT_EQ(WriteTime(Path("restored")), kFileTime);

    TCompareThread same(Path("data.gz"), src, nullptr, true, false, kBuf);
    EXPECT_EQ(RunWorker(same), 0u);
    // The exact list also shows that no temporary file was left behind.
    EXPECT_EQ(Files(), (QStringList{"data.gz", "data.txt", "restored"}));
  }
  // The backup of the last round, 100000 bytes, now faces an original of 14 bytes.
  Source("data.txt", "something else");
  TCompareThread other(Path("data.gz"), Path("data.txt"), nullptr, true, false, kBuf);
  // 0x3000 comes from kFeGunzip, which the compare worker chose for the gzip form; 277 is the code
  // for contents that differ.
  EXPECT_EQ(RunWorker(other), 0x3000u | 277u);
}

// The real file system, with a moment at which a test may change the written file:
// after it got its final name (setting its times).
class TChangingFilesOps final : public TFileSystemWrapper {
 public:
  // Runs at most once per assignment; empty means that nothing is changed.
  std::function<void(const QString&)> afterWrite;
  // Reports success without doing anything, as the next override does, so these two steps play no
  // part in the test.
  std::uint32_t CopyAlternateStreams(const QString&, const QString&) override { return 0; }
  std::uint32_t CopyPermissions(const QString&, const QString&) override { return 0; }
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    // The exchange empties the hook before calling it, so later calls go straight through.
    if (afterWrite) std::exchange(afterWrite, {})(path);
    // Set after the hook has run, so the file's time does not give the change away.
    return Inner().SetTimes(path, times, followLink);
  }
};

TEST_F(FormatThreads, GzipOfASourceThatChangesSizeWhileReadIsRefused) {
  // Below the transfer buffer the file is compressed as one piece, above it streamed.
  for (qsizetype size : {100, 10000}) {
    // One byte more and one byte less: both surplus data and an early end have to be noticed.
    for (qint64 change : {+1, -1}) {
      SCOPED_TRACE(testing::Message() << "size " << size << " change " << change);
      const QString src = Source("data.txt", Data(size));
      // Between the source's look-up and its first read: the look for a destination
      // that must not exist.
      TFaultFileSystem disk;
      disk.BeforeExists([&] { ASSERT_TRUE(QFile::resize(src, size + change)); });
      TGZipThread gz(src, Path("data.gz"), nullptr, kBuf, QThread::NormalPriority, &disk);
      // 0x2000 is the flag of the gzip worker, and 260 tells the failure itself.
      EXPECT_EQ(RunWorker(gz), 0x2000u | 260);
      // A refused run leaves neither the destination nor a partial file.
      EXPECT_EQ(Files(), QStringList{"data.txt"});
    }
  }
}

TEST_F(FormatThreads, GzipVerificationSeesAChangedBody) {
  // Below the transfer buffer the written file is read back whole, above it in pieces.
  for (std::uint32_t buffer : {kBuf, 1u << 16}) {
    SCOPED_TRACE(buffer);
    const QString src = Source("data.txt", Data(10000));
    TChangingFilesOps ops;
    // Stored blocks: a changed byte of the body still inflates, to other data.
    ops.afterWrite = [&](const QString& path) { Damage(path, 100); };
    TWinCopyThread copy(src, Path("data.gz"), nullptr,
                        Options({TCopyOption::coCompress, TCopyOption::coVerify}), buffer,
                        QThread::NormalPriority, &ops);
    // At this level the data are stored, not packed. The header takes 32 bytes and the name with
    // its zero 9, which makes 41; a stored block has a head of 5. Offset 100 is thus byte 54 of
    // the data, counted from 0, and not part of the block structure.
    copy.SetCompressionLevel(TZCompressionLevel::zcNone);
    // Writing succeeds here; the code comes from the verification that follows it.
    EXPECT_EQ(RunWorker(copy), 0x2000u | 268);
  }
}

TEST_F(FormatThreads, ForeignGzipRestoresWithItsNameAndTime) {
  const QByteArray data = Data(50000);
  const QString src = Source("report.txt", data);
  // With -N the header keeps name and time, and -c sends the archive to standard output, from
  // where it is put into a file.
  const TToolResult gz = RunTool("gzip", {"-N", "-c", src});
  ASSERT_TRUE(gz.ok());
  QFile out(Path("report.txt.gz"));
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(gz.out);
  out.close();

  TGzFileInfo info;
  ASSERT_TRUE(GetGzFileInfo(RealFileSystem(), Path("report.txt.gz"), info));
  EXPECT_EQ(info.Filename, "report.txt");
  EXPECT_EQ(info.UnixTime, kTime);
  // The gzip program does not write the engine's extra field with its 64-bit sizes, so the size
  // cannot come from there.
  EXPECT_EQ(info.USize, data.size());
  EXPECT_FALSE(info.Encrypted);

  TGUnZipThread restore(Path("report.txt.gz"), Path("restored"), nullptr, kBuf);
  ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
  EXPECT_TRUE(ReadFile(Path("restored")) == data);
  EXPECT_EQ(WriteTime(Path("restored")), kFileTime);
}

TEST_F(FormatThreads, DamagedGzipLeavesTheOldTargetAlone) {
  const QString src = Source("data.txt", Data(20000));
  TGZipThread gz(src, Path("data.gz"), nullptr, kBuf);
  ASSERT_EQ(RunWorker(gz), 0u);
  // The last eight bytes of a gzip file are four of CRC and four of plain size: -8 hits the first
  // byte of the CRC, -2 the third byte of the size.
  const struct {
    const char* what;
    qint64 at;
    char mask;
    bool set;
    std::uint32_t code;
  } cases[] = {{"CRC", -8, 0x55, false, 0x3000 | 265},
               {"ISIZE", -2, 0x55, false, 0x3000 | 265},
               // The first block of the body (after a header of 41 bytes) gets the
               // reserved block type.
               {"deflate data", 41, 0x06, true, 0x3000 | 260}};
  // Below the transfer buffer the file is read whole, above it in pieces.
  for (std::uint32_t buffer : {kBuf, 1u << 16}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << " buffer " << buffer);
      ASSERT_TRUE(QFile::copy(Path("data.gz"), Path("bad.gz")));
      // For the deflate case, mask 0x06 sets bits 1 and 2, the block's type, to 3. Flipping them
      // instead could turn one valid type into another.
      Damage(Path("bad.gz"), c.at, c.mask, c.set);
      // Written anew in each round. Overwriting is allowed below, so only the failed restore keeps
      // this text in place.
      Source("target", "keep me");
      TGUnZipThread restore(Path("bad.gz"), Path("target"), nullptr, buffer);
      restore.SetOverwrite(true);
      EXPECT_EQ(RunWorker(restore), c.code);
      EXPECT_EQ(ReadFile(Path("target")), "keep me");
      EXPECT_EQ(Files(), (QStringList{"bad.gz", "data.gz", "data.txt", "target"}));
      // QFile::copy does not replace an existing file, so the next round needs the name free.
      QFile::remove(Path("bad.gz"));
    }
  }
}

// ------------------------------------------------------------- gzip encrypted

TEST_F(FormatThreads, EncryptedGzipRoundTripsAndReadsIndependently) {
  const QByteArray data = Data(70000);
  const QString src = Source(QString::fromUtf8("D\xc3\xa4ten.txt"), data);
  // Above the transfer buffer the file is deflated in pieces, below it as a whole.
  for (std::uint32_t buffer : {kBuf, 1u << 17}) {
    SCOPED_TRACE(buffer);
    TEncryption crypt("gz password", 3, kBuf);
    TWinCopyThread copy(src, Path("data.gze"), &crypt,
                        Options({TCopyOption::coCompress, TCopyOption::coVerify}), buffer);
    ASSERT_EQ(RunWorker(copy), 0u) << copy.SysErrorMsg().toStdString();
    const QByteArray file = ReadFile(Path("data.gze"));
    // Compared with the plain form, flag 0x20 is added and the extra field grows from 20 to 26
    // bytes. The six new bytes start at 10 + 2 + 20 = 32, are checked next, and end in the key
    // mode 3.
    EXPECT_EQ(file.left(16).toHex(), QByteArray("1f8b082c00f153650000"
                                                "1a00"
                                                "0100"
                                                "1000"));
    EXPECT_EQ(file.mid(32, 6).toHex(), QByteArray("515802000300"));
    // The first half of the trailer, which holds the CRC in an unencrypted file, is zero here.
    EXPECT_EQ(file.right(8).left(4).toHex(), QByteArray("00000000"));

    // The script decrypts without the engine. It gives the data on standard output, and name, time
    // and key mode on standard error.
    const TPythonResult peer = RunPythonFile(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py",
                                             {"gze", PasswordHex("gz password")}, file);
    ASSERT_TRUE(peer.ok()) << peer.err.constData();
    EXPECT_TRUE(peer.out == data);
    EXPECT_TRUE(peer.err.startsWith(QString::fromUtf8("D\xc3\xa4ten.txt|1700000000|3|").toUtf8()));

    TGzFileInfo info;
    ASSERT_TRUE(GetGzFileInfo(RealFileSystem(), Path("data.gze"), info));
    EXPECT_TRUE(info.Encrypted);
    EXPECT_EQ(info.EncMode, 3);
    EXPECT_EQ(info.USize, data.size());

    // An object made for another key mode takes the file's.
    TEncryption other("gz password", 1, kBuf);
    TGUnZipThread restore(Path("data.gze"), Path("restored"), &other, kBuf);
    // In the second round the file restored by the first is still there.
    restore.SetOverwrite(true);
    ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
    EXPECT_TRUE(ReadFile(Path("restored")) == data);

    // One encryption object may serve several workers one after the other, since each attaches it
    // in its constructor.
    TCompareThread same(Path("data.gze"), src, &other, true, false, kBuf);
    EXPECT_EQ(RunWorker(same), 0u);
  }
}

TEST_F(FormatThreads, WrongPasswordOrDamagedEncryptedBodyKeepsTheTarget) {
  const QString src = Source("data.txt", Data(30000));
  TEncryption crypt("right", 2, kBuf);
  TGZipThread gze(src, Path("data.gze"), &crypt, kBuf);
  ASSERT_EQ(RunWorker(gze), 0u);
  ASSERT_TRUE(QFile::copy(Path("data.gze"), Path("bad.gze")));
  // The gzip trailer takes the last 8 bytes, so this byte lies 4 before it.
  Damage(Path("bad.gze"), -12);  // inside the authentication code
  // Only the second case uses the damaged file; the others read the intact one, so there the
  // password or the lack of an object alone makes the restore fail.
  const struct {
    const char* what;
    const char* file;
    QByteArray password;
    bool withObject;
  } cases[] = {{"wrong password", "data.gze", "wrong", true},
               {"damaged code", "bad.gze", "right", true},
               {"no password", "data.gze", "", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Source("target", "keep me");
    TEncryption e(c.password, 2, kBuf);
    TGUnZipThread restore(Path(c.file), Path("target"), c.withObject ? &e : nullptr, kBuf);
    restore.SetOverwrite(true);
    // A worker without an encryption object ends with the same code as one with a wrong password,
    // so the code does not tell the cases apart.
    EXPECT_EQ(RunWorker(restore), 0x3000u | 267u);
    EXPECT_EQ(ReadFile(Path("target")), "keep me");
  }
  EXPECT_EQ(Files(), (QStringList{"bad.gze", "data.gze", "data.txt", "target"}));
}

TEST_F(FormatThreads, EncryptedGzipStagesLargeBodiesInTheTempFolderAndCleansUp) {
  ASSERT_TRUE(QDir(m_dir.path()).mkdir("tmp"));
  const QByteArray data = Data(3 << 20);  // compresses to more than 1 MiB
  const QString src = Source("big.txt", data);
  TEncryption crypt("pw", 1, kBuf);
  TGZipThread gze(src, Path("big.gze"), &crypt, 1 << 16);
  ASSERT_EQ(RunWorker(gze), 0u);

  TGUnZipThread restore(Path("big.gze"), Path("restored"), &crypt, 1 << 16);
  // A folder of its own lets the test see that the staging file is made there and that it is gone
  // afterwards.
  restore.SetTempDir(Path("tmp"));
  bool staged = false;
  // The callback runs during the worker's run, while staged is read only after the run has ended.
  restore.SetOnProgress([&](TFileAction action, qint64 count, bool) {
    // Reports during the decryption arrive while the worker holds the staging file.
    if (action == TFileAction::acDecrypt && count > 0)
      staged = QFile::exists(Path("tmp/encrypt.tmp"));
  });
  ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
  EXPECT_TRUE(staged);
  EXPECT_TRUE(ReadFile(Path("restored")) == data);
  // The staging file has to be removed after a successful run too.
  EXPECT_TRUE(QDir(Path("tmp")).isEmpty());
}

// A compressed file is encrypted as it is deflated: it is cancelled while deflating.
TEST_F(FormatThreads, CancelWhileEncryptingLeavesNothingBehind) {
  ASSERT_TRUE(QDir(m_dir.path()).mkdir("tmp"));
  const QString src = Source("data.txt", Data(200000));
  for (bool compress : {true, false}) {
    SCOPED_TRACE(compress);
    TEncryption crypt("pw", 3, kBuf);
    auto options = compress ? Options({TCopyOption::coCompress}) : Options({});
    TWinCopyThread copy(src, Path("out"), &crypt, options, kBuf);
    copy.SetTempDir(Path("tmp"));
    // With compression the encryption has no step of its own in the reports, so the test waits for
    // the compress step instead.
    const TFileAction encrypting = compress ? TFileAction::acCompress : TFileAction::acEncrypt;
    copy.SetOnProgress([&](TFileAction action, qint64 count, bool) {
      // A negative count only opens a step and 0 means nothing is done yet, so the cancel arrives
      // in the middle of the work.
      if (action == encrypting && count > 0) copy.CancelThread();
    });
    // The flag follows the form chosen by Configure(): gzip even though the file is encrypted,
    // else encrypted. 128 is the code of a cancelled run in both.
    EXPECT_EQ(RunWorker(copy), (compress ? 0x2000u : 0x5000u) | 128u);
    EXPECT_EQ(Files(), QStringList{"data.txt"});
    EXPECT_TRUE(QDir(Path("tmp")).isEmpty());
  }
}

// ------------------------------------------------------------------ encrypted

TEST_F(FormatThreads, EncryptedFileWrittenVerifiedRestoredAndReadIndependently) {
  const QByteArray data = Data(9000);
  const QString src = Source("plain.txt", data);
  TEncryption crypt("enc password", 3, kBuf);
  TWinCopyThread copy(src, Path("plain.txt.enc"), &crypt, Options({TCopyOption::coVerify}), kBuf);
  ASSERT_EQ(RunWorker(copy), 0u) << copy.SysErrorMsg().toStdString();
  const QByteArray file = ReadFile(Path("plain.txt.enc"));
  // Four fixed bytes, the time in four, and the attributes in two: 2000 is 0x20, lowest byte
  // first.
  EXPECT_EQ(file.left(10).toHex(), QByteArray("5158455b00f153652000"));  // attributes: archive
  // After the header of 10 bytes, 16 and 2 bytes stand before the data and 10 after them;
  // encryption leaves the length of the data as it was.
  EXPECT_EQ(file.size(), 10 + 16 + 2 + data.size() + 10);

  const TPythonResult peer = RunPythonFile(KV_SOURCE_DIR "/engine/testdata/backup_file_peer.py",
                                           {"enc", PasswordHex("enc password"), "1"}, file);
  ASSERT_TRUE(peer.ok()) << peer.err.constData();
  EXPECT_TRUE(peer.out == data);
  // The script reports the time, the attributes in decimal (0x20 is 32) and the key mode.
  EXPECT_EQ(peer.err, "1700000000|32|3");

  TGzFileInfo info;
  ASSERT_TRUE(GetEncFileInfo(RealFileSystem(), Path("plain.txt.enc"), info));
  EXPECT_EQ(info.USize, data.size());
  EXPECT_EQ(info.UnixTime, kTime);

  // Made for key mode 1 while the file was written with 3, so the restore has to go by the file.
  TEncryption other("enc password", 1, kBuf);
  TDecryptThread restore(Path("plain.txt.enc"), Path("restored"), &other, kBuf);
  ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
  EXPECT_TRUE(ReadFile(Path("restored")) == data);
  EXPECT_EQ(WriteTime(Path("restored")), kFileTime);

  TCompareThread same(Path("plain.txt.enc"), src, &other, false, false, kBuf);
  EXPECT_EQ(RunWorker(same), 0u);

  // The order matters: the wrong password meets the intact file, and only then is the file damaged
  // for good, 3 bytes from its end and so within the last 10, for the right password to fail on.
  for (const QByteArray& password : {QByteArray("wrong"), QByteArray("enc password")}) {
    if (password != "wrong") Damage(Path("plain.txt.enc"), -3);
    Source("target", "keep me");
    TEncryption e(password, 3, kBuf);
    TDecryptThread bad(Path("plain.txt.enc"), Path("target"), &e, kBuf);
    bad.SetOverwrite(true);
    // 0x6000 comes from kFeDecrypt, so an encrypted file fails under another flag than an
    // encrypted gzip file, with the same 267.
    EXPECT_EQ(RunWorker(bad), 0x6000u | 267u) << password.constData();
    EXPECT_EQ(ReadFile(Path("target")), "keep me");
  }
  EXPECT_EQ(Files(), (QStringList{"plain.txt", "plain.txt.enc", "restored", "target"}));
}

TEST_F(FormatThreads, BareEncryptedStreamRestoresWithTheObjectsMode) {
  const QByteArray data = Data(5000);
  // The script makes the encrypted stream alone, without the header that the engine puts in front.
  const TPythonResult peer = RunPythonFile(KV_SOURCE_DIR "/engine/testdata/aes_peer.py",
                                           {"encrypt", PasswordHex("bare"), "2"}, data);
  ASSERT_TRUE(peer.ok());
  Source("bare.enc", peer.out);
  TGzFileInfo info;
  EXPECT_FALSE(GetEncFileInfo(RealFileSystem(), Path("bare.enc"), info));
  // With no header to name the key mode, the object's mode must equal the one given to the script,
  // here 2.
  TEncryption crypt("bare", 2, kBuf);
  TDecryptThread restore(Path("bare.enc"), Path("restored"), &crypt, kBuf);
  ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
  EXPECT_TRUE(ReadFile(Path("restored")) == data);
  EXPECT_EQ(WriteTime(Path("restored")), kFileTime);  // the .enc file's own time
}

// ---------------------------------------------------------------- single zip

TEST_F(FormatThreads, SingleZipOfAFixedSourceByteForByte) {
  const QString src = Source("a.txt", "hello\n");
  TWinCopyThread copy(src, Path("a.zip"), nullptr, Options({TCopyOption::coZipCompress}), kBuf);
  ASSERT_EQ(RunWorker(copy), 0u) << copy.SysErrorMsg().toStdString();
  // A DOS time is local time, so its bytes depend on the machine's time zone and are worked out
  // here, not written down.
  QByteArray dos(4, '\0');
  const std::uint32_t t = static_cast<std::uint32_t>(FileTimeToLocalDosTime(kFileTime));
  // Lowest byte first, as zip stores its numbers.
  for (int i = 0; i < 4; ++i) dos[i] = char(t >> (8 * i));
  const QByteArray d = dos.toHex();
  // Without coCompress the entry is stored, method 0, and both sizes are 6. The end record gives
  // the directory 0x33 = 46 + 5 bytes, a header and the name, and lets it start at 0x29 = 30 + 5 +
  // 6, behind the local header, the name and the data.
  EXPECT_EQ(ReadFile(Path("a.zip")).toHex(),
            "504b0304"
            "1400"
            "8000"
            "0000" +
                d +
                "20303a36"
                "06000000"
                "06000000"
                "0500"
                "0000"
                "612e747874"
                "68656c6c6f0a"
                "504b0102"
                "1400"
                "1400"
                "8000"
                "0000" +
                d +
                "20303a36"
                "06000000"
                "06000000"
                "0500"
                "0000"
                "0000"
                "0000"
                "0000"
                "20000000"
                "00000000"
                "612e747874"
                "504b0506"
                "0000"
                "0000"
                "0100"
                "0100"
                "33000000"
                "29000000"
                "0000");

  // The restored file takes the zip file's own time, which a backup sets from the source.
  const TFileTime zipTime = kFileTime + 10'000'000ull * 7200;
  // Two hours after the source's time, so the restored file's time shows which of the two was
  // used.
  ASSERT_EQ(SetFileWriteTime(RealFileSystem(), Path("a.zip"), zipTime, false), 0u);
  TUnZipThread restore(Path("a.zip"), Path("restored"), nullptr, kBuf);
  ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
  EXPECT_EQ(ReadFile(Path("restored")), "hello\n");
  EXPECT_EQ(WriteTime(Path("restored")), zipTime);
}

TEST_F(FormatThreads, SingleZipsPassStandardReadersRestoreAndCompare) {
  // Either name of the program will do; if neither is found the test fails, it is not skipped.
  const QString sevenZip = FindTool({"7z", "7zz"});
  ASSERT_FALSE(sevenZip.isEmpty()) << "7z is not installed";
  for (qsizetype size : {0, 19, 20, 70000}) {
    for (bool compress : {false, true}) {
      for (int mode : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << size << " " << compress << " " << mode);
        const QByteArray data = Data(size);
        const QString src = Source(QString::fromUtf8("\xc3\x9c"
                                                     "bung"),
                                   data);
        // Mode 0 stands for no encryption. The object still needs a mode and gets 1, but a null
        // pointer is passed in its place.
        TEncryption crypt("zip pw", mode ? mode : 1, kBuf);
        TEncryption* e = mode ? &crypt : nullptr;
        auto options = Options({TCopyOption::coZipCompress, TCopyOption::coVerify});
        // coZipCompress alone stores the entry; coCompress on top of it packs the data.
        if (compress)
          options = TCopyOptions::FromWord(options.ToWordForTests() |
                                           TCopyOptions{TCopyOption::coCompress}.ToWordForTests());
        TWinCopyThread copy(src, Path("u.zip"), e, options, kBuf);
        ASSERT_EQ(RunWorker(copy), 0u) << copy.SysErrorMsg().toStdString();
        if (e) {
          // The argument is the switch -p with the password "zip pw" joined to it. Testing alone
          // would not show wrong contents under a matching checksum, so the next line compares the
          // data.
          EXPECT_TRUE(RunTool(sevenZip, {"t", "-pzip pw", Path("u.zip")}).ok());
          EXPECT_TRUE(RunTool(sevenZip, {"x", "-so", "-pzip pw", Path("u.zip")}).out == data);
        } else {
          EXPECT_TRUE(RunTool("unzip", {"-t", Path("u.zip")}).ok());
          const TPythonResult py =
              RunPythonFile(KV_SOURCE_DIR "/engine/testdata/single_zip_reader.py", {Path("u.zip")});
          ASSERT_TRUE(py.ok()) << py.err.constData();
          // The script prints the entry's name, a bar and then the data, so one comparison covers
          // both the name's encoding and the contents.
          EXPECT_TRUE(py.out == QString::fromUtf8("\xc3\x9c"
                                                  "bung|")
                                        .toUtf8() +
                                    data);
        }
        TGzFileInfo info;
        EXPECT_EQ(GetZipFileInfo(RealFileSystem(), Path("u.zip"), info), 0);
        EXPECT_EQ(info.Filename, QString::fromUtf8("\xc3\x9c"
                                                   "bung"));
        EXPECT_EQ(info.Encrypted, e != nullptr);
        // The name is passed without its extension, although the file is u.zip.
        EXPECT_TRUE(IsSingleFileZip(RealFileSystem(), Path("u")));

        // Mode 2 matches neither of the modes 1 and 3 used for writing, so the restore has to take
        // the key mode from the zip.
        TEncryption other("zip pw", 2, kBuf);
        TUnZipThread restore(Path("u.zip"), Path("restored"), e ? &other : nullptr, kBuf);
        restore.SetOverwrite(true);
        ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
        EXPECT_TRUE(ReadFile(Path("restored")) == data);

        // The last two flags choose the zip form; compress stays false even for a packed entry,
        // since the form alone decides how the backup is read.
        TCompareThread same(Path("u.zip"), src, e ? &other : nullptr, false, true, kBuf);
        EXPECT_EQ(RunWorker(same), 0u);
      }
    }
  }
}

TEST_F(FormatThreads, EncryptedZipWithWrongPasswordOrDamageKeepsTheTarget) {
  const QString src = Source("s.bin", Data(3000));
  TEncryption crypt("right", 1, kBuf);
  TWinCopyThread copy(src, Path("s.zip"), &crypt, Options({TCopyOption::coZipCompress}), kBuf);
  ASSERT_EQ(RunWorker(copy), 0u);
  int keyMode = 0;
  EXPECT_FALSE(
      IsZipEncrypted(RealFileSystem(), Path("s.zip"), keyMode));  // the names are not encrypted
  for (const char* password : {"wrong", ""}) {
    Source("target", "keep me");
    TEncryption e(password, 1, kBuf);
    // The empty password stands for no encryption object at all, not for an object with an empty
    // password.
    TUnZipThread restore(Path("s.zip"), Path("target"), *password ? &e : nullptr, kBuf);
    restore.SetOverwrite(true);
    EXPECT_EQ(RunWorker(restore), 0x3000u | 267u) << password;
    EXPECT_EQ(ReadFile(Path("target")), "keep me");
  }
  EXPECT_EQ(Files(), (QStringList{"s.bin", "s.zip", "target"}));
}

// ------------------------------------------------------------------ 4 GiB and up

TEST_F(FormatThreads, SparseFileAboveFourGiBKeepsItsSize) {
  // More than 32 bits can hold, and with an odd rest, so that a size cut to 32 bits would show as
  // 4099.
  constexpr qint64 kSize = 0x100000000LL + 4099;
  const QString src = Path("sparse");
  {
    const int fd = ::open(QFile::encodeName(src).constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // The file is a hole up to the five bytes written next, so it takes hardly any disk space
    // where the file system supports holes.
    ASSERT_EQ(::ftruncate(fd, kSize - 5), 0);
    ASSERT_EQ(::pwrite(fd, "tail!", 5, kSize - 5), 5);
    ::close(fd);
  }
  TGZipThread gz(src, Path("sparse.gz"), nullptr, 1 << 20);
  gz.SetCompressionLevel(TZCompressionLevel::zcFastest);
  ASSERT_EQ(RunWorker(gz), 0u) << gz.SysErrorMsg().toStdString();
  TGzFileInfo info;
  ASSERT_TRUE(GetGzFileInfo(RealFileSystem(), Path("sparse.gz"), info));
  EXPECT_EQ(info.USize, kSize);
  // CSize counts the deflate data alone, without the header and the trailer of 8 bytes.
  EXPECT_EQ(info.CSize, QFileInfo(Path("sparse.gz")).size() - 39 - 8);  // header of 32 + "sparse\0"
  // The trailer keeps only the rest, 4099 = 0x1003; the full size checked above cannot come from
  // it.
  EXPECT_EQ(ReadFile(Path("sparse.gz")).right(4).toHex(),
            QByteArray("03100000"));  // ISIZE mod 2^32

  TGUnZipThread restore(Path("sparse.gz"), Path("restored"), nullptr, 1 << 20);
  ASSERT_EQ(RunWorker(restore), 0u) << restore.SysErrorMsg().toStdString();
  QFile r(Path("restored"));
  ASSERT_TRUE(r.open(QIODevice::ReadOnly));
  EXPECT_EQ(r.size(), kSize);
  // One byte before the tail, so that a shift of the contents by a single byte is noticed.
  r.seek(kSize - 6);
  // The length is given because the text begins with a zero byte, at which it would otherwise end.
  EXPECT_EQ(r.read(6), QByteArray("\0tail!", 6));
}

}  // namespace
