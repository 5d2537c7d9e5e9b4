// The FTP client's reconnect after the server broke the connection off: the client
// goes back to the folder it was working in, and when it cannot enter that folder the
// connection counts as lost, never as working somewhere else.
#include <QDirIterator>

#include "tests/e2e/ftp_fixture.h"

namespace {

// Every file below root, by its path relative to root, sorted.
QStringList FilesBelow(const QString& root) {
  QStringList files;
  for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
       it.hasNext();)
    files << QDir(root).relativeFilePath(it.next());
  files.sort();
  return files;
}

class FtpReconnect : public FtpFixture, public ::testing::WithParamInterface<const char*> {};

// The server breaks the connection off once, at the operation of the row, while the
// client works in the nested folder a/b: an upload, a download and a listing there all
// end as if nothing had happened, and the upload leaves no temporary file anywhere.
TEST_P(FtpReconnect, EveryTransferAfterADropStaysInTheFolderItWasMeantFor) {
  const QString drop = QString::fromLatin1(GetParam());
  const QByteArray down = RandomBytes(3 * 1024 * 1024, 11);
  const QByteArray up = RandomBytes(3 * 1024 * 1024, 12);
  ASSERT_TRUE(QDir().mkpath(m_root + u"/a/b"_qs));
  ASSERT_TRUE(WriteTestFile(m_root + u"/a/b/down.bin"_qs, down));
  auto server = StartServer(u"none"_qs, false, drop);
  ASSERT_TRUE(server->ok());
  auto ftp = Client(server->port(), 0);
  ASSERT_TRUE(ftp->DoConnect(1, true));

  ASSERT_TRUE(ftp->ChangeToDir(u"a"_qs)) << ftp->IndyError().toStdString();
  ASSERT_TRUE(ftp->ChangeToDir(u"b"_qs)) << ftp->IndyError().toStdString();
  EXPECT_EQ(ftp->CurrentDir(), u"/a/b"_qs);
  QBuffer source;
  source.setData(up);
  source.open(QIODevice::ReadOnly);
  EXPECT_EQ(ftp->Flush(source, u"up.bin"_qs, false), 0u) << ftp->IndyError().toStdString();
  QBuffer dest;
  dest.open(QIODevice::ReadWrite);
  EXPECT_EQ(ftp->Fill(u"down.bin"_qs, dest), 0u) << ftp->IndyError().toStdString();
  EXPECT_EQ(Summary(dest.data()), Summary(down));
  ftp->InvalidateListing();
  ASSERT_TRUE(ftp->GetFileList()) << ftp->IndyError().toStdString();
  EXPECT_GE(ftp->FileList().IndexOf(u"up.bin"_qs), 0);
  EXPECT_GE(ftp->FileList().IndexOf(u"down.bin"_qs), 0);
  EXPECT_EQ(ftp->CurrentDir(), u"/a/b"_qs);

  EXPECT_EQ(Summary(ReadAll(m_root + u"/a/b/up.bin"_qs)), Summary(up));
  EXPECT_EQ(FilesBelow(m_root), (QStringList{u"a/b/down.bin"_qs, u"a/b/up.bin"_qs}));
  EXPECT_EQ(Log().count(u"Trying to reconnect - "_qs), 1) << Log().toStdString();
  EXPECT_EQ(server->CommandVerbs().count(u"USER"_qs), 2);
}

INSTANTIATE_TEST_SUITE_P(DropAt, FtpReconnect, ::testing::Values("stor", "retr", "list", "cwd"));

// The folder the client worked in is gone when it reconnects: the listing fails, the
// upload after it reports the lost connection, and nothing lands anywhere else.
TEST_F(FtpFixture, AReconnectThatCannotEnterItsFolderFails) {
  ASSERT_TRUE(QDir().mkpath(m_root + u"/a/b"_qs));
  ASSERT_TRUE(WriteTestFile(m_root + u"/a/b/down.bin"_qs, "x"));
  auto server = StartServer(u"none"_qs, false, u"list"_qs);
  ASSERT_TRUE(server->ok());
  TFtpParams params = Params(server->port(), 0);
  params.ConnTimeout = 2000;
  auto ftp = Client(params);
  ASSERT_TRUE(ftp->DoConnect(1, true));
  ASSERT_TRUE(ftp->ChangeToDir(u"a/b"_qs)) << ftp->IndyError().toStdString();
  ASSERT_TRUE(QDir(m_root + u"/a"_qs).rename(u"b"_qs, u"c"_qs));

  ftp->InvalidateListing();
  EXPECT_FALSE(ftp->GetFileList());
  QBuffer source;
  source.setData("data");
  source.open(QIODevice::ReadOnly);
  EXPECT_EQ(ftp->Flush(source, u"up.bin"_qs, false), 282u);
  EXPECT_EQ(FilesBelow(m_root), QStringList{u"a/c/down.bin"_qs});
  EXPECT_FALSE(server->CommandVerbs().contains(u"STOR"_qs));
}

}  // namespace
