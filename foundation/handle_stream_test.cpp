/*
 * Checks the stream on real files, a pipe and /dev/full: the codes and messages of failed
 * openings, the counts that come with each code, and the position shared by the coded calls and
 * the QIODevice ones. The last test reuses one stream object for several files, which takes the
 * path through Adopt() that does not open the device again. Tests that compare messages build the
 * expected text from SystemErrorMessage(), so they do not depend on its wording.
 */
#include "foundation/handle_stream.h"

#include <QDir>
#include <thread>

#include "foundation/system_error.h"
#include "platform/testing/file_fixture.h"
#include "platform/testing/qt_printers.h"
#include "platform/win_error.h"

using HandleStream = FileFixture;

TEST_F(HandleStream, ConstructorFailuresCarryTheCodeAndTheFullName) {
  struct Case {
    QString name;
    std::uint16_t mode;
    const char* pattern;
    std::uint32_t code;
  };
  const QString oldCurrent = QDir::currentPath();
  // Relative names are completed from the current folder, so it is set to a known one and put back
  // at the end.
  QDir::setCurrent(m_tmp.path());
  const Case cases[] = {
      {"missing.txt", fmOpenRead | fmShareDenyNone, "Cannot open file \"%1\". %2",
       kErrorFileNotFound},
      {"no/dir/new.txt", fmCreate, "Cannot create file \"%1\". %2", kErrorPathNotFound},
      {"", fmOpenRead, "Cannot open file \"%1\". %2", kErrorFileNotFound},
  };
  for (const Case& c : cases) {
    try {
      THandleStream s(c.name, c.mode);
      ADD_FAILURE() << "no exception for " << c.name.toStdString();
    } catch (const EExtFileStreamError& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<std::int32_t>(c.code));
      // An empty name is completed to the folder with a trailing slash.
      const QString full = c.name.isEmpty() ? m_tmp.path() + "/" : m_tmp.path() + "/" + c.name;
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.pattern).arg(full, SystemErrorMessage(c.code)));
    }
  }
  QDir::setCurrent(oldCurrent);
}

TEST_F(HandleStream, ReadsAndWritesReportCodes) {
  {
    // The inner block destroys the writing stream, and so closes the file, before the content is
    // read back.
    THandleStream out(Path("/caf\xe9"), fmCreate);
    std::int64_t n = 0;
    EXPECT_EQ(out.Write("hello", 5, n), kErrorSuccess);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(out.size(), 5);
    EXPECT_EQ(out.FileName(), Path("/caf\xe9"));
  }
  EXPECT_EQ(Read("/caf\xe9"), "hello");

  THandleStream in(Path("/caf\xe9"), fmOpenRead | fmShareDenyNone);
  char buf[8];
  std::int64_t n = 0;
  EXPECT_EQ(in.Read(buf, 8, n), kErrorSuccess);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(in.Read(buf, 8, n), kErrorSuccess);
  EXPECT_EQ(n, 0);                                // end of file
  EXPECT_NE(in.Write("x", 1, n), kErrorSuccess);  // opened for reading only
  EXPECT_EQ(n, -1);
  EXPECT_TRUE(in.seek(1));
  EXPECT_EQ(in.Read(buf, 2, n), kErrorSuccess);
  EXPECT_EQ(QByteArray(buf, 2), "el");

  // On Linux each write to /dev/full fails as if the disk had no space left.
  THandleStream full(QStringLiteral("/dev/full"), fmOpenWrite);
  EXPECT_EQ(full.Write("x", 1, n), kErrorDiskFull);
  EXPECT_EQ(n, -1);
}

TEST_F(HandleStream, AReadFillsTheBufferAcrossShortDeliveries) {
  ASSERT_EQ(::mkfifo(Raw("/fifo").constData(), 0600), 0);
  // Needs its own thread, because opening a pipe waits for the other end. The three chunks may
  // arrive as reads of 2, 3 and 1 bytes; the stream must go on until the writer closes, and so
  // delivers 6 of the 16 bytes asked for.
  std::thread writer([&] {
    const int fd = ::open(Raw("/fifo").constData(), O_WRONLY | O_CLOEXEC);
    for (const char* chunk : {"ab", "cde", "f"}) {
      EXPECT_EQ(::write(fd, chunk, strlen(chunk)), static_cast<ssize_t>(strlen(chunk)));
    }
    ::close(fd);
  });
  THandleStream in(Path("/fifo"), fmOpenRead);
  char buf[16];
  std::int64_t n = 0;
  EXPECT_EQ(in.Read(buf, sizeof buf, n), kErrorSuccess);
  writer.join();
  EXPECT_EQ(QByteArray(buf, n), "abcdef");
}

TEST_F(HandleStream, CodedReadsAndDeviceReadsShareOnePosition) {
  Write("/data", "abcdef");
  THandleStream in;
  ASSERT_EQ(in.OpenRead(Path("/data")), kErrorSuccess);
  char buf[4];
  std::int64_t n = 0;
  EXPECT_EQ(in.Read(buf, 2, n), kErrorSuccess);
  EXPECT_EQ(in.pos(), 2);
  // Gives "cd" only if the coded read before it moved the descriptor and the device alike.
  EXPECT_EQ(in.read(buf, 2), 2);
  EXPECT_EQ(QByteArray(buf, 2), "cd");
  EXPECT_EQ(in.size(), 6);

  THandleStream missing;
  EXPECT_EQ(missing.OpenRead(Path("/none")), kErrorFileNotFound);
  EXPECT_EQ(missing.errorString(), QStringLiteral("Cannot open file \"%1\". %2")
                                       .arg(Path("/none"), SystemErrorMessage(kErrorFileNotFound)));
  EXPECT_EQ(missing.size(), 0);
}

// A stream kept for file after file (CloseFile, then the next open) starts each file
// as a new stream does: at its start, with the last file's failure and message gone.
TEST_F(HandleStream, AStreamKeptForTheNextFileStartsItAsANewOneDoes) {
  Write("/first", "abcdef");
  Write("/second", "uvwxyz");
  THandleStream kept;
  ASSERT_EQ(kept.OpenRead(Path("/first")), kErrorSuccess);
  char buf[4];
  // Leaves the position at 4, so that the 0 expected for the second file proves a reset.
  EXPECT_EQ(kept.read(buf, 4), 4);
  kept.CloseFile();
  EXPECT_EQ(kept.Handle(), -1);
  // Fails between the two files to leave a code and a message behind that the next opening has to
  // clear.
  EXPECT_EQ(kept.OpenRead(Path("/none")), kErrorFileNotFound);
  const QString failure = kept.errorString();

  ASSERT_EQ(kept.OpenRead(Path("/second")), kErrorSuccess);
  EXPECT_EQ(kept.pos(), 0);
  EXPECT_EQ(kept.LastError(), kErrorSuccess);
  EXPECT_NE(kept.errorString(), failure);
  // Compared with a fresh stream because QIODevice returns a general text, not an empty one, when
  // no message is set.
  EXPECT_EQ(kept.errorString(), THandleStream().errorString());
  EXPECT_EQ(kept.FileName(), Path("/second"));
  EXPECT_EQ(kept.read(buf, 4), 4);
  EXPECT_EQ(QByteArray(buf, 4), "uvwx");
  EXPECT_EQ(kept.size(), 6);
}
