#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "engine/deflate_pool.h"
#include "engine/zip_read.h"
#include "engine/zip_threads.h"
#include "engine/zip_write.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"

namespace {

// What the done callbacks reported, in the order they ran.
struct TDone {
  QString name;
  int ratio = 0;
  bool failed = false;
  friend bool operator==(const TDone&, const TDone&) = default;
};

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

class ZipWriteQueue : public testing::Test {
 protected:
  void SetUp() override {
    // Files of every kind the queue meets: empty, tiny, text, random, one above the
    // packing limit (added at once, between queued ones), and one that is gone.
    QRandomGenerator random(5);
    QDir().mkpath(m_dir.filePath("src"));
    for (int i = 0; i < 30; ++i) {
      QByteArray data;
      if (i % 5 == 1) {
        data.resize(3000 + i * 100);
        for (char& c : data) c = char(random.bounded(256));
      } else {
        while (data.size() < i * 1500) data += "row " + QByteArray::number(i * data.size()) + '\n';
      }
      Put(QString("src/f%1.txt").arg(i, 2, 10, QChar('0')), data);
    }
    QByteArray big;
    while (big.size() <= TZipEntryPacker::kLimit)
      big += "big row " + QByteArray::number(big.size()) + '\n';
    Put("src/big.txt", big);
    QDir().mkpath(m_dir.filePath("src/sub"));
    Put("src/sub/g.txt", "in the subfolder");
    QDir().mkpath(m_dir.filePath("src/sub2"));
  }
  void Put(const QString& name, const QByteArray& data) {
    QFile f(m_dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
    m_files << name;
  }

  // Writes the archive with threads deflate threads; the gone file comes tenth.
  QList<TDone> Write(const QString& archive, int threads, const QByteArray& password) {
    SetDeflateThreads(threads);
    QList<TDone> reports;
    TZipWrite zip(archive, m_dir.filePath("src"), password, password.isEmpty() ? 0 : 3, 0);
    zip.SetEncryptNames(!password.isEmpty());
    for (int i = 0; i < m_files.size(); ++i) {
      const QString path = m_dir.filePath(m_files[i]);
      if (i == 10) {
        TFileData gone;
        gone.FileSize = 100;
        zip.QueueFile(path + ".gone", "gone.txt", gone, true, [&](int ratio, const EZipError* e) {
          reports.append({"gone.txt", ratio, e != nullptr});
        });
      }
      if (m_files[i] == "src/sub/g.txt") zip.AddDir(m_dir.filePath("src/sub"));
      TFileData data;
      EXPECT_TRUE(GetFileData(path, data));
      const QString name = m_files[i].mid(4);
      zip.QueueFile(path, name, data, i % 7 != 3, [&, name](int ratio, const EZipError* e) {
        reports.append({name, ratio, e != nullptr});
      });
    }
    zip.AddDir(m_dir.filePath("src/sub2"));
    zip.WriteDirectory();
    zip.Verify();
    SetDeflateThreads(0);
    return reports;
  }

  QTemporaryDir m_dir;
  QStringList m_files;
};

}  // namespace

// The archive's bytes and the reports do not depend on the thread count; every report
// comes in queue order, the gone file's as a failure that leaves the others alone.
TEST_F(ZipWriteQueue, PlainArchiveIsTheSameWithEveryThreadCount) {
  const QList<TDone> one = Write(m_dir.filePath("1.zip"), 1, {});
  ASSERT_EQ(one.size(), m_files.size() + 1);
  for (int i = 0; i < one.size(); ++i) {
    const bool gone = i == 10;
    EXPECT_EQ(one[i].name, gone ? QString("gone.txt") : m_files[i < 10 ? i : i - 1].mid(4));
    EXPECT_EQ(one[i].failed, gone);
  }
  EXPECT_TRUE(RunTool("unzip", {"-tq", m_dir.filePath("1.zip")}).ok());
  for (const int threads : {2, 8}) {
    const QString archive = m_dir.filePath(QString("%1.zip").arg(threads));
    EXPECT_EQ(Write(archive, threads, {}), one) << threads;
    EXPECT_TRUE(Read(archive) == Read(m_dir.filePath("1.zip"))) << threads;
  }
}

// Encrypted entries (with encrypted names) have random salts: with every thread count
// they hold the same entries in the same order, each of which decrypts to its file.
TEST_F(ZipWriteQueue, EncryptedArchiveHoldsTheSameEntriesWithEveryThreadCount) {
  const QByteArray password = "queue pw";
  QList<TDone> first;
  for (const int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    const QString archive = m_dir.filePath(QString("e%1.zip").arg(threads));
    const QList<TDone> reports = Write(archive, threads, password);
    if (first.isEmpty()) first = reports;
    EXPECT_EQ(reports, first);
    TZipRead zip(archive, password, 3, 0);
    zip.ReadDirectory();
    QStringList names;
    for (int i = 0; i < int(zip.Directory().size()); ++i) {
      const TZip::TEntry& e = zip.Directory()[size_t(i)];
      names << e.Name;
      if (e.Header.IsDir()) continue;
      const QString out = m_dir.filePath("out.bin");
      zip.ExtractToFile(i, out, false);
      EXPECT_TRUE(Read(out) == Read(m_dir.filePath("src/" + e.Name))) << e.Name.toStdString();
    }
    QStringList expected;
    for (const QString& f : m_files) {
      if (f == "src/sub/g.txt") expected << "sub/";
      expected << f.mid(4);
    }
    expected << "sub2/";
    EXPECT_EQ(names, expected);
    const QString sevenZip = FindTool({"7z", "7zz"});
    ASSERT_FALSE(sevenZip.isEmpty()) << "7z is not installed";
    EXPECT_TRUE(RunTool(sevenZip, {"t", "-pqueue pw", archive}).ok());
  }
}
