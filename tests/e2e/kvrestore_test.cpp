// kvrestore: the program's start without its window, and its restores driven the way
// the window drives them: an argument list read into the controller, the controls set,
// passwords answered by script, Restore pressed. Backups come from korvane -force and
// from gzip; hostile gzip headers and damaged files write nothing they should not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/file_name_codec.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "restore-program/restore_controller.h"
#include "restore-program/restore_start.h"
#include "restore-program/testing/scripted_restore_view.h"
#include "tests/e2e/korvane_run.h"
#include "tests/e2e/restore_tree.h"

namespace {

// Every file below a folder, as paths relative to it (Python's listing).
const char* const kListTree = R"(
import os, sys
top = os.fsencode(sys.argv[1])
for root, dirs, files in os.walk(top):
    for name in dirs + files:
        print(os.fsdecode(os.path.relpath(os.path.join(root, name), top)))
)";

class KvRestore : public KorvaneRun {
 protected:
  void MakeSource() { MakeSourceTree(Path("src")); }
  static std::string Differences(const QString& a, const QString& b) {
    return TreeDifferences(a, b);
  }
  static QString Tree(const QString& folder) {
    const TPythonResult r = RunPython(kListTree, {folder});
    QStringList lines = QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines.join(u' ');
  }

  // The controller as a start with args finds it, restoring into target.
  std::unique_ptr<TRestoreController> Start(const QStringList& args, const QString& target) {
    Started = PrepareRestoreStart(args, QDate::currentDate());
    auto c =
        std::make_unique<TRestoreController>(View, Path("KvRestore.log"), Started.Folders.TempDir);
    c->Controls = ControlsFromStart(Started.Settings, Started.CommandLine);
    c->Controls.Target = target;
    c->Controls.UnpackGz = c->Controls.UnpackZip = true;
    return c;
  }

  // A file by its name's bytes.
  static QByteArray ReadRaw(const QString& path) {
    QByteArray bytes;
    if (FILE* f = ::fopen(EncodeFileName(path).constData(), "rb")) {
      char buf[4096];
      for (size_t n; (n = ::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, qsizetype(n));
      ::fclose(f);
    }
    return bytes;
  }

  TScriptedRestoreView View;
  TRestoreStart Started;
};

TEST_F(KvRestore, WithoutItsWindowItSaysSoInOneLineAndEndsWithOne) {
  QProcess p;
  QProcessEnvironment env = Environment();
  env.remove("DISPLAY");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(KVRESTORE_EXE), {"-dir", Path("src")});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 1);
  const QStringList lines =
      QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
  EXPECT_TRUE(lines[0].contains("not available")) << lines[0].toStdString();
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
  // Its private folder for opened files is there, for this user only, and empty.
  struct stat st {};
  ASSERT_EQ(::stat(EncodeFileName(Path("runtime/KvRest")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(QDir(Path("runtime/KvRest")).isEmpty());
}

TEST_F(KvRestore, WholeBackupsOfEverySingleFileFormComeBackEqual) {
  MakeSource();
  for (const TSingleFileForm& form : SingleFileForms("pass word")) {
    const QString backup = Path("dest/") + form.folder;
    ASSERT_EQ(Korvane(Task(QStringList{"Destination=" + backup, "DestMode=2"} + form.keys,
                           {Path("src")})),
              0)
        << form.folder << m_output.toStdString();
    auto c = Start({"-dir", "-path:" + backup}, Path("out/") + form.folder);
    View.Answers = {true};  // create the destination
    View.Passwords = {{TPasswordAnswer::paOk, "pass word"}};
    c->Restore();
    EXPECT_EQ(c->Failures(), 0) << form.folder << View.Details.join(u'\n').toStdString();
    EXPECT_EQ(Differences(Path("src"), Path("out/") + form.folder), "") << form.folder;
  }
}

TEST_F(KvRestore, PickedFilesWithNamesThatAreNotUtf8) {
  MakeSource();
  ASSERT_EQ(Korvane(Task({"Destination=" + Path("dest/gze"), "DestMode=2", "Compress=1",
                          "Encrypt=1", "FixPassword=1", "Password=" + ProtectPassword("pw")},
                         {Path("src")})),
            0)
      << m_output.toStdString();
  const QString odd = DecodeFileName(EncodeFileName(Path("dest/gze/sub")) + "/n\xff\xfe.txt.gze");
  auto c = Start({odd, "deep/b.bin.gze"}, Path("out"));
  ASSERT_EQ(c->Controls.SourceKind, kSourceSelectedFiles);
  View.Answers = {true};
  View.Passwords = {{TPasswordAnswer::paOk, "wrong"}, {TPasswordAnswer::paOk, "pw"}};
  c->Controls.Selected = {odd.section(u'/', -1)};
  c->Restore();
  EXPECT_EQ(c->Restored(), 1) << View.Errors.join(u'\n').toStdString();
  EXPECT_EQ(ReadRaw(DecodeFileName(EncodeFileName(Path("out")) + "/n\xff\xfe.txt")), "odd");
  EXPECT_EQ(View.Prompts.size(), 2);
}

// A gzip header's name that leads elsewhere gives the backup's own name.
TEST_F(KvRestore, HostileHeaderNamesStayInTheDestination) {
  // Written field by field: gzip writers of their own keep only a base name.
  const char* script = R"(
import struct, sys, zlib
for i, name in enumerate([b'../../escaped', b'/tmp/abs', b'a/b', b'..']):
    data = b'data %d' % i
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = c.compress(data) + c.flush()
    head = b'\x1f\x8b\x08\x08' + struct.pack('<I', 1700000000) + b'\x00\x03' + name + b'\x00'
    tail = struct.pack('<II', zlib.crc32(data), len(data))
    open(sys.argv[1] + '/h%d.txt.gz' % i, 'wb').write(head + body + tail)
)";
  QDir().mkpath(Path("bak"));
  ASSERT_TRUE(RunPython(script, {Path("bak")}).ok());
  auto c = Start({"-dir", "-path:" + Path("bak")}, Path("box/out"));
  View.Answers = {true};
  c->Restore();
  EXPECT_EQ(c->Restored(), 4);
  EXPECT_EQ(Tree(Path("box")), "out out/h0.txt out/h1.txt out/h2.txt out/h3.txt");
  EXPECT_EQ(ReadFile(Path("box/out/h0.txt")), "data 0");
  EXPECT_FALSE(QFileInfo::exists("/tmp/abs"));
}

// A restore into a full file system keeps the file it would have replaced.
TEST_F(KvRestore, AFullDiskLeavesExistingFilesUnchanged) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  QByteArray big;
  for (int i = 0; i < 300000; ++i) big += QByteArray::number(qint64(i) * 104729) + '\n';
  WriteFile(Path("bak/big.txt"), big);
  ASSERT_TRUE(RunTool("gzip", {Path("bak/big.txt")}).ok());
  QDir().mkpath(Path("small"));
  ASSERT_TRUE(RunTool("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", Path("small")}).ok());
  struct TUnmount {
    QString Folder;
    ~TUnmount() { RunTool("umount", {Folder}); }
  } unmount{Path("small")};
  WriteFile(Path("small/big.txt"), "old");
  auto c = Start({"-dir", "-path:" + Path("bak")}, Path("small"));
  c->Controls.Overwrite = kOverwriteAll;
  View.Answers = {true};  // the destination is not empty
  c->Restore();
  EXPECT_EQ(ReadFile(Path("small/big.txt")), "old");
  EXPECT_EQ(QDir(Path("small")).entryList(QDir::Files | QDir::Hidden), QStringList{"big.txt"});
  EXPECT_EQ(c->Failures(), 1);
}

// "Open selected file" hands the program of the desktop a file only this user can
// read, in a folder only this user can enter, and the folder is emptied at the end.
TEST_F(KvRestore, OpenedFilesArePrivateAndGoneAtClose) {
  WriteFile(Path("bak/doc.txt"), "to view");
  ASSERT_TRUE(RunTool("gzip", {"-N", Path("bak/doc.txt")}).ok());
  WriteFile(Path("bin/xdg-open"),
            "#!/bin/sh\nstat -c '%a' \"$1\" \"$(dirname \"$1\")\" > \"$KV_OPEN_LOG.tmp\"\n"
            "cat \"$1\" >> \"$KV_OPEN_LOG.tmp\"\nmv \"$KV_OPEN_LOG.tmp\" \"$KV_OPEN_LOG\"\n");
  QFile::setPermissions(Path("bin/xdg-open"),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QByteArray oldPath = qgetenv("PATH");
  qputenv("PATH", EncodeFileName(Path("bin")) + ':' + oldPath);
  qputenv("KV_OPEN_LOG", EncodeFileName(Path("opened.txt")));
  auto c = Start({"-path:" + Path("bak")}, Path("out"));
  const QString temp = Started.Folders.TempDir;
  ASSERT_FALSE(temp.isEmpty());
  EXPECT_TRUE(c->OpenSelected("doc.txt.gz"));
  QFile log(Path("opened.txt"));
  for (int i = 0; i < 600 && !log.exists(); ++i) QThread::msleep(100);
  qputenv("PATH", oldPath);
  EXPECT_EQ(ReadFile(Path("opened.txt")), "600\n700\nto view");
  ClearRestoreTemp(temp);
  EXPECT_TRUE(QDir(temp).isEmpty()) << temp.toStdString();
}

}  // namespace
