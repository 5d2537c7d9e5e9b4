// korvane -force with "Use Volume Shadow Copy service": on a volume without snapshots
// the documented failure lines and the live files; on a btrfs image of the test's own
// a read-only snapshot that is read, documented with the backup and deleted again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QRegularExpression>
#include <QUuid>

#include "foundation/system_error.h"
#include "platform/btrfs_volume.h"
#include "platform/testing/btrfs_image.h"
#include "platform/testing/peer_tool.h"
#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

// A test that reads SnapshotLog() calls LogSnapshots() before its first run, because the log is
// switched on in the settings file that the run reads.
class SnapshotRun : public KorvaneRun {
 protected:
  // The settings file with the snapshot log switched on.
  void LogSnapshots() {
    const QString text = QStringLiteral("[Config]\r\nLogFiles=1\r\n");
    // The settings file is UTF-16LE with a byte-order mark. utf16() gives units in the host's
    // order, so this holds on a little-endian machine, and size() counts 16-bit units, hence the
    // doubling to bytes.
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteFile(Path("config/Korvane6/Korvane.ini"), bytes);
  }
  QByteArray SnapshotLog() const { return ReadFile(Path("config/Korvane6/KvVss.log")); }
  // Returns the first match in the iterator's order, hidden files included, or an empty string
  // when there is none, so callers check isEmpty() before they read the file.
  QString Found(const QString& folder, const QString& name) const {
    QDirIterator it(folder, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
  }
};

// Unmounts a folder when the test leaves, also by a failed assertion.
struct TUnmountAtEnd {
  QString folder;
  ~TUnmountAtEnd() { RunTool("umount", {folder}); }
};

TEST_F(SnapshotRun, OnTmpfsTheFailureIsLoggedAsDocumentedAndTheLiveFilesAreCopied) {
  // The user is checked first, so a normal user never tries the mount. The source must be the
  // tmpfs itself, since the drive named in the log is the mount point, not the folder src/a.
  if (::geteuid() != 0 ||
      !RunTool("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", Path("src")}).ok())
    GTEST_SKIP() << "needs root to mount a tmpfs source";
  // Made only after the mount has succeeded, so the skip above leaves nothing to unmount.
  TUnmountAtEnd mounted{Path("src")};
  WriteFile(Path("src/a/file.txt"), "live");
  LogSnapshots();
  const QString task = Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "UseVss=1"},
                            {Path("src/a")});
  EXPECT_EQ(Korvane(task), 0) << Log();
  // The second run appends to the same snapshot log, which gives the pattern below two blocks and
  // the separator between them to check.
  EXPECT_EQ(Korvane(task), 0) << Log();
  EXPECT_EQ(ReadFile(Path("dest/file.txt")), "live");
  const std::string drive = Path("src").toStdString();
  EXPECT_THAT(Log(), HasSubstr("  ### Creating a Volume Shadow Copy for drive " + drive + "\r\n"));
  EXPECT_THAT(Log(),
              HasSubstr("  *** Creating of Volume Shadow Copy for drive " + drive +
                        " failed! (Volume Shadow Copy could not be initialized on this system!)"));
  // The snapshot log, byte by byte: UTF-8, CR LF, one empty line between the runs.
  const QString run = QStringLiteral(
                          "Korvane is creating a Volume Shadow Copy: [^\r\n]+\r\n"
                          "Starting snapshot creation for \"%1\"\r\n\r\n"
                          "ERROR : Volume Shadow Copy could not be initialized on this system!\r\n"
                          "\r\nSnapshot creation failed\r\n")
                          .arg(QRegularExpression::escape(Path("src")));
  const QByteArray bytes = SnapshotLog();
  // \A and \z tie the pattern to the whole file: two blocks with one CR LF between them and
  // nothing before, between or after. Only the rest of each block's first line, after its colon,
  // may vary.
  EXPECT_TRUE(QRegularExpression("\\A" + run + "\r\n" + run + "\\z")
                  .match(QString::fromUtf8(bytes))
                  .hasMatch())
      << bytes.toStdString();
  // Equal counts mean that each LF is preceded by a CR; a single bare LF would make the first
  // number larger.
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
}

class BtrfsSnapshotRun : public SnapshotRun {
 protected:
  // A skip in SetUp returns from it at once and keeps the test body from running, so the bodies
  // can rely on a mounted volume and a filled m_root2.
  void SetUp() override {
    SnapshotRun::SetUp();
    m_volume = std::make_unique<TBtrfsImage>(Path("vol"));
    if (!m_volume->Mounted()) GTEST_SKIP() << m_volume->Reason().toStdString();
    m_root2 = m_volume->Root();
  }
  QString VolPath(const QString& rel) const { return m_root2 + u'/' + rel; }
  // Judges by the prefix alone, so a hand-made snapshot that begins the same way counts too. The
  // test that keeps such a snapshot therefore compares the full list instead.
  bool NoSuiteSnapshots() const {
    for (const QString& name : m_volume->Subvolumes())
      if (name.startsWith(".korvane-snapshot-")) return false;
    return true;
  }

  // Being a member of the derived fixture, the image is destroyed before the members of the base
  // classes, whose scratch folder it lies in.
  std::unique_ptr<TBtrfsImage> m_volume;
  QString m_root2;
};

TEST_F(BtrfsSnapshotRun, TheRunReadsThroughASnapshotKeepsItsDocumentAndDeletesIt) {
  WriteFile(VolPath("docs/a.txt"), "alpha");
  WriteFile(VolPath("docs/sub/b.txt"), "beta");
  LogSnapshots();
  // The whole volume is the source: the snapshot's own folder lies in it.
  const QString task =
      Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "UseVss=1"}, {m_root2});
  ASSERT_EQ(Korvane(task), 0) << Log() << m_output.toStdString();
  EXPECT_EQ(ReadFile(Path("dest/docs/a.txt")), "alpha");
  EXPECT_EQ(ReadFile(Path("dest/docs/sub/b.txt")), "beta");
  // The log names the folder that was really read: the snapshot's path, not the live one. The 36
  // characters in the braces are a UUID's 32 hex digits and 4 hyphens, and a closing slash may
  // follow.
  const QRegularExpression folderLine("\r\n    \\[" + QRegularExpression::escape(m_root2) +
                                      "/\\.korvane-snapshot-\\{[0-9a-f-]{36}\\}/?\\]\r\n");
  EXPECT_TRUE(folderLine.match(QString::fromStdString(Log())).hasMatch()) << Log();
  EXPECT_THAT(Log(), HasSubstr("Volume Shadow Copy was created: " + m_root2.toStdString() +
                               "/.korvane-snapshot-{"));
  // The snapshot lies inside the source it was taken of, so a run that did not leave it out would
  // carry its folder into the destination.
  QDirIterator all(Path("dest"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                   QDirIterator::Subdirectories);
  while (all.hasNext()) EXPECT_THAT(all.next().toStdString(), Not(HasSubstr(".korvane-snapshot-")));
  EXPECT_TRUE(NoSuiteSnapshots());

  // The document: UTF-16LE without byte-order mark, well-formed XML naming the snapshot.
  const QString doc = Found(Path("dest"), "VssBackupDoc.xml");
  ASSERT_FALSE(doc.isEmpty());
  const QByteArray raw = ReadFile(doc);
  // In UTF-16LE the opening "<" is the bytes 3C 00; a byte-order mark would stand here as FF FE.
  // The length 2 is given because the constructor would otherwise stop at the zero byte.
  EXPECT_EQ(raw.left(2), QByteArray("<\0", 2));
  const TToolResult utf8 = RunTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8", doc});
  ASSERT_TRUE(utf8.ok()) << utf8.err.toStdString();
  // xmllint reads the converted text from standard input ("-") and fails on XML that is not
  // well-formed; --noout keeps it from printing the document.
  EXPECT_TRUE(RunTool("xmllint", {"--noout", "-"}, utf8.out).ok());
  EXPECT_THAT(utf8.out.toStdString(),
              HasSubstr("path=\"" + m_root2.toStdString() + "/.korvane-snapshot-{"));
  EXPECT_THAT(SnapshotLog().toStdString(),
              HasSubstr("- There were no writer components in this backup\r\n"));
}

TEST_F(BtrfsSnapshotRun, TheRunArchiveHoldsTheDocumentAtItsRoot) {
  WriteFile(VolPath("docs/a.txt"), "alpha");
  const QString task = Task(
      {"Destination=" + Path("dest"), "DestMode=4", "Compress=1", "UseVss=1", "ZipDefault=Run"},
      {VolPath("docs")});
  ASSERT_EQ(Korvane(task), 0) << Log();
  const QString archive = Path("dest/Run.zip");
  // unzip -t unpacks each entry in memory and compares its checksum, so this covers the whole
  // archive before single entries are read.
  ASSERT_TRUE(RunTool("unzip", {"-tq", archive}).ok()) << Log();
  // The document sits at the root of the archive, in its own encoding, beside the files.
  const TToolResult doc = RunTool("unzip", {"-p", archive, "VssBackupDoc.xml"});
  ASSERT_TRUE(doc.ok()) << RunTool("unzip", {"-l", archive}).out.toStdString();
  EXPECT_EQ(doc.out.left(2), QByteArray("<\0", 2));
  // Entries are stored under the live path, not the snapshot's, and without its leading slash:
  // mid(1) turns "/x/docs/a.txt" into "x/docs/a.txt".
  EXPECT_EQ(RunTool("unzip", {"-p", archive, VolPath("docs/a.txt").mid(1)}).out, "alpha");
  // In this mode the document belongs in the archive only; no loose copy may remain beside it.
  EXPECT_FALSE(QFileInfo::exists(Path("dest/VssBackupDoc.xml")));
  EXPECT_TRUE(NoSuiteSnapshots());
}

TEST_F(BtrfsSnapshotRun, ALeftoverOfAKilledRunGoesAndAHandMadeSnapshotStays) {
  WriteFile(VolPath("docs/a.txt"), "alpha");
  // The name has the form a run gives its own snapshots, the prefix and a UUID in braces, so the
  // next run must take it for a leftover.
  const QString leftover = ".korvane-snapshot-" + QUuid::createUuid().toString(QUuid::WithBraces);
  ASSERT_TRUE(RunTool("btrfs", {"subvolume", "snapshot", "-r", m_root2, VolPath(leftover)}).ok());
  ASSERT_TRUE(RunTool("btrfs", {"subvolume", "snapshot", "-r", m_root2, VolPath("by-hand")}).ok());
  // This one has the prefix but no UUID after it: the prefix alone must not be enough for a
  // deletion.
  ASSERT_TRUE(
      RunTool("btrfs", {"subvolume", "snapshot", "-r", m_root2, VolPath(".korvane-snapshot-mine")})
          .ok());
  LogSnapshots();
  const QString task = Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "UseVss=1"},
                            {VolPath("docs")});
  ASSERT_EQ(Korvane(task), 0) << Log();
  EXPECT_EQ(ReadFile(Path("dest/a.txt")), "alpha");
  QStringList left = m_volume->Subvolumes();
  left.sort();
  // The exact list shows three things at once: the leftover is gone, the run's own snapshot is
  // gone, and both hand-made ones are still there. Sorted, "." comes before "b".
  EXPECT_EQ(left, (QStringList{".korvane-snapshot-mine", "by-hand"}));
  EXPECT_THAT(SnapshotLog().toStdString(), HasSubstr("left by an ended run"));
}

TEST_F(BtrfsSnapshotRun, AnotherUserWithoutTheMountOptionIsDeniedAndReadsLive) {
  AsNobody = true;
  WriteFile(VolPath("docs/a.txt"), "alpha");
  // The files so far belong to the test's user, so the other user needs rights on them and on the
  // volume. The capital X adds the execute bit to folders, and to files that already have one.
  ASSERT_TRUE(RunTool("chmod", {"-R", "a+rwX", m_root, m_root2}).ok());
  ASSERT_EQ(::chmod(QFile::encodeName(m_root).constData(), 0777), 0);
  // The task file is written after the recursive chmod and is not covered by it, so it gets its
  // own mode below.
  const QString task = Task({"Destination=" + Path("dest"), "DestMode=2", "Compress=0", "UseVss=1"},
                            {VolPath("docs")});
  ::chmod(QFile::encodeName(task).constData(), 0666);
  // A denied snapshot is no failure of the backup: the run still ends with 0 and copies the live
  // file.
  EXPECT_EQ(Korvane(task), 0) << Log();
  EXPECT_EQ(ReadFile(Path("dest/a.txt")), "alpha");
  EXPECT_THAT(Log(), HasSubstr(" failed! ("));
  EXPECT_THAT(Log(), HasSubstr(SystemErrorText(5).toStdString()));
  EXPECT_TRUE(NoSuiteSnapshots());
}

}  // namespace
