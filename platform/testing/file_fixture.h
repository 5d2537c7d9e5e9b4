#pragma once
// Fixture for tests of the file layer: a scratch folder (removed by the names' bytes)
// and a private archive-attribute store, the default store restored afterwards. Helpers write
// and inspect files by raw byte paths, independently of the code under test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QList>
#include <QProcess>
#include <QStringList>

#include "platform/archive_store.h"
#include "platform/file_name_codec.h"
#include "platform/testing/scratch_dir.h"

class FileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_tmp.isValid());
    m_oldStore = ArchiveStore()->DatabaseFileForTests();
    SetArchiveStoreFile(m_storeDir.path() + "/store.db");
  }
  void TearDown() override {
    for (const QByteArray& m : m_mounts) ::umount2(m.constData(), MNT_DETACH);
    SetArchiveStoreFile(m_oldStore);
  }

  // Mounts a file system of type with options on the new folder rel; false (and the
  // test should skip) when this process may not mount. Unmounted after the test.
  bool Mount(const QByteArray& rel, const char* type, const char* options) {
    MkDir(rel);
    if (::mount(type, Raw(rel).constData(), type, 0, options) != 0) return false;
    m_mounts.prepend(Raw(rel));
    return true;
  }

  // The raw path and the text path of rel (which begins with "/") in the scratch folder.
  QByteArray Raw(const QByteArray& rel) const { return m_tmp.bytes() + rel; }
  QString Path(const QByteArray& rel) const { return DecodeFileName(Raw(rel)); }

  void Write(const QByteArray& rel, const QByteArray& data, int flags = O_TRUNC) const {
    const int fd = ::open(Raw(rel).constData(), O_CREAT | O_WRONLY | O_CLOEXEC | flags, 0644);
    ASSERT_GE(fd, 0) << rel.constData();
    ASSERT_EQ(::write(fd, data.constData(), data.size()), data.size());
    ::close(fd);
  }
  QByteArray Read(const QByteArray& rel) const {
    QByteArray data;
    const int fd = ::open(Raw(rel).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return "<missing>";
    char buf[65536];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) data.append(buf, n);
    ::close(fd);
    return data;
  }
  void MkDir(const QByteArray& rel) const { ASSERT_EQ(::mkdir(Raw(rel).constData(), 0755), 0); }
  void Link(const QByteArray& target, const QByteArray& rel) const {
    ASSERT_EQ(::symlink(target.constData(), Raw(rel).constData()), 0);
  }
  bool Exists(const QByteArray& rel) const {
    struct stat st {};
    return ::lstat(Raw(rel).constData(), &st) == 0;
  }
  mode_t Mode(const QByteArray& rel) const {
    struct stat st {};
    EXPECT_EQ(::lstat(Raw(rel).constData(), &st), 0) << rel.constData();
    return st.st_mode & 07777;
  }

  // Runs a program and returns its standard output (UTF-8, trimmed).
  static QString Run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  TScratchDir m_tmp;
  TScratchDir m_storeDir;  // kept apart so that tests see only their own files
  QString m_oldStore;
  QList<QByteArray> m_mounts;
};
