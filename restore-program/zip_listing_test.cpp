/*
 * Tests the way from a zip archive to restored files, with archives made by zip, 7zz, Python's
 * zipfile and TZipWrite. Typically a test loads an archive into the listing, may change the
 * selection, and hands the listing to the controller, which writes the selected files below
 * Controls.Target. The scripted view supplies the password answers and keeps prompts, errors and
 * messages for the checks, so answers must be queued before the call that asks. ZipMode works on
 * single archives, ZipTree on a backup tree of several, and the last test fills a list by hand.
 */
#include "restore-program/zip_listing.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <cstdlib>

#include "engine/zip_write.h"
#include "foundation/size_text.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "restore-program/restore_controller.h"
#include "restore-program/testing/scripted_restore_view.h"

namespace {

// Everything a test makes lies in one scratch folder: sources in src/, archives beside it,
// restored files in out/. As the target is a subfolder, a test can also look for files that landed
// outside it.
class ZipMode : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    Controller.Controls.Target = Path("out");
    Controller.Controls.Overwrite = kOverwriteAll;
  }
  QString Path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
  // Creates the parent folders first, since QFile does not. A failed ASSERT here leaves only this
  // helper; the calling test runs on.
  void Write(const QString& rel, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Gives a marker text for a file that cannot be opened, so that a missing file does not compare
  // equal to an empty one.
  QByteArray Read(const QString& rel) const {
    QFile f(Path(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // A tree with an empty file, a large one and a deeper folder, in src/.
  void MakeTree() {
    QByteArray big;
    // The text starts "0 7919 15838 " and grows to several hundred thousand bytes. Even compressed
    // it stays far longer than 400 bytes, which the test of a damaged member needs for its offset.
    for (int i = 0; i < 50000; ++i) big += QByteArray::number(qint64(i) * 7919) + ' ';
    Write("src/a.txt", "alpha");
    Write("src/empty", "");
    Write("src/sub/deep/big.txt", big);
    Write("src/sub/b.txt", "beta");
  }
  // Runs a peer tool in src/; its success.
  bool InSrc(const QString& program, const QStringList& args) {
    // The current folder belongs to the whole process, so it is put back whether or not the tool
    // succeeded. Running inside src/ makes "." yield member names relative to it, such as
    // sub/b.txt.
    const QString old = QDir::currentPath();
    QDir::setCurrent(Path("src"));
    const bool ok = RunTool(program, args).ok();
    QDir::setCurrent(old);
    return ok;
  }
  // An empty result means equal trees. diff reports a missing top folder on its error stream, so
  // both streams are joined; the output alone would make that failure look like equality.
  std::string Differences(const QString& a, const QString& b) {
    const TToolResult r = RunTool("diff", {"-r", a, b});
    return (r.out + r.err).toStdString();
  }

  // Members are built in this order and destroyed in reverse. Controller's initializer uses m_dir
  // and View, so it must stay below both.
  TScratchDir m_dir;
  TScriptedRestoreView View;
  TZipListing Listing;
  TRestoreController Controller{View, m_dir.path() + QStringLiteral("/KvRestore.log")};
};

TEST_F(ZipMode, ArchivesOfOtherProgramsComeBackEqual) {
  MakeTree();
  struct TCase {
    const char* Name;
    QString Program;
    QStringList Args;
    QString Password;
  };
  const TCase cases[] = {
      {"zip -r", "zip", {"-qr", Path("plain.zip"), "."}, ""},
      {"7zz AES-128",
       "7zz",
       {"a", "-tzip", "-pPass 1", "-mem=AES128", Path("aes128.zip"), "."},
       "Pass 1"},
      {"7zz AES-256",
       "7zz",
       {"a", "-tzip", "-pPass 2", "-mem=AES256", Path("aes256.zip"), "."},
       "Pass 2"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(InSrc(c.Program, c.Args));
    // Each command ends with the archive and ".", so the archive is the last argument but one: for
    // zip, three arguments give index 1. A new case must keep that order.
    const QString archive = c.Args[c.Args.size() - 2];
    // The listing is read with a wrong password; the restore asks again.
    View.Passwords = {{TPasswordAnswer::paOk, "wrong"}, {TPasswordAnswer::paOk, c.Password}};
    ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), archive, false, View));
    EXPECT_TRUE(Listing.Errors().isEmpty()) << Listing.Errors().join('\n').toStdString();
    // Files left by the previous case would hide members that this restore failed to write.
    QDir(Path("out")).removeRecursively();
    Controller.RestoreZip(Listing);
    EXPECT_EQ(Controller.Failures(), 0) << View.Details.join('\n').toStdString();
    EXPECT_EQ(Differences(Path("src"), Path("out")), "");
    // The four are a.txt, the empty file, big.txt and b.txt; folders are not counted.
    EXPECT_EQ(View.Infos.last().toStdString(), "4 files copied");
  }
}

// What an independent extractor makes of an archive is the reference: 7zz x extracts
// the same archive, whole or one folder of it, and the trees must match in names,
// kinds, contents and file times (within the two seconds of the zip format's time).
// The folder "sub" is stored in two runs (its files before and after "sub/deep"), so
// choosing it must take the files of both.
TEST_F(ZipMode, RestoresMatchWhatSevenZipExtracts) {
  MakeTree();
  // The name is split because a hex escape takes in every hex digit that follows: written in one
  // piece, the "be" of "bersicht" would become part of \x9c.
  Write(
      "src/sub/\xc3\x9c"
      "bersicht \xc3\xa4.txt",
      "umlaut");
  // An empty folder holds no file that could bring it back, so it returns only through its own
  // folder entry.
  ASSERT_TRUE(QDir().mkpath(Path("src/void")));
  // zipfile stores no folder entries by itself, so the script writes one for each empty folder
  // below the root. force_zip64 gives even these small members Zip64 fields, so that form is
  // covered without a huge file.
  const char* python = R"(
import os, sys, zipfile
src, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        if rel != '.' and not files and not dirs:
            z.write(folder, rel + '/')
        for f in files:
            full = os.path.join(folder, f)
            info = zipfile.ZipInfo.from_file(full, os.path.relpath(full, src))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(full, 'rb') as data, z.open(info, 'w', force_zip64=True) as member:
                member.write(data.read())
)";
  ASSERT_TRUE(RunPython(python, {Path("src"), Path("py64.zip")}).ok());
  ASSERT_TRUE(InSrc("zip", {"-qr", Path("plain.zip"), "."}));
  ASSERT_TRUE(InSrc("7zz", {"a", "-tzip", "-pPass 1", "-mem=AES128", Path("aes128.zip"), "."}));
  ASSERT_TRUE(InSrc("7zz", {"a", "-tzip", "-pPass 2", "-mem=AES256", Path("aes256.zip"), "."}));
  struct TCase {
    const char* Archive;
    QString Password;
    QString Folder;  // the one folder restored; empty: the whole archive
  };
  const TCase cases[] = {
      {"plain.zip", "", ""}, {"aes128.zip", "Pass 1", ""}, {"aes256.zip", "Pass 2", ""},
      {"py64.zip", "", ""},  {"plain.zip", "", "sub"},     {"aes256.zip", "Pass 2", "sub"},
  };
  // "path kind size" of every entry below root, and the files' times by path.
  const auto tree = [](const QString& root, QHash<QString, qint64>* times) {
    // Hidden entries are included so that a stray dot file in either tree shows up as a
    // difference. Folder times are left out; only files get an entry in times.
    QStringList lines;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QFileInfo fi(it.next());
      const QString rel = QDir(root).relativeFilePath(fi.filePath());
      lines << rel + (fi.isDir() ? " dir" : QStringLiteral(" %1").arg(fi.size()));
      if (times && fi.isFile()) times->insert(rel, fi.lastModified().toSecsSinceEpoch());
    }
    // QDirIterator promises no order, so the lines are sorted before two trees are compared as
    // text.
    lines.sort();
    return lines;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Archive) + " folder '" + c.Folder.toStdString() + "'");
    QDir(Path("ref")).removeRecursively();
    QDir(Path("out")).removeRecursively();
    // 7zz takes the password and the output folder joined to their switches, without a space.
    QStringList args{"x", "-y", "-p" + c.Password, "-o" + Path("ref"), Path(c.Archive)};
    if (!c.Folder.isEmpty()) args << c.Folder << "-r";
    // The zip page lists an archive's folder entries too: an empty folder comes back.
    ASSERT_TRUE(RunTool("7zz", args).ok());
    View.Passwords = {{TPasswordAnswer::paOk, c.Password}};
    ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path(c.Archive), false, View));
    Listing.EmptyDirs = true;
    // A single folder is chosen as on the page: clear the whole selection, then toggle that
    // folder's node on. Without the clearing, the toggle would start from a folder already
    // selected.
    if (!c.Folder.isEmpty()) {
      Listing.SelectAll(false);
      int node = -1;
      for (int n = 0; n < Listing.Nodes().size(); ++n)
        if (Listing.Nodes()[n].Name == c.Folder) node = n;
      ASSERT_GE(node, 0);
      ASSERT_TRUE(Listing.ToggleDirNode(node));
    }
    Controller.RestoreZip(Listing);
    EXPECT_EQ(Controller.Failures(), 0) << View.Details.join('\n').toStdString();
    QHash<QString, qint64> refTimes, outTimes;
    const QStringList ref = tree(Path("ref"), &refTimes);
    // Guards against an extraction that produced next to nothing, which an equally empty restore
    // would match. The smallest reference, "sub", has five entries: deep, big.txt, b.txt, the
    // umlaut file and sub itself.
    EXPECT_GT(ref.size(), 3);
    EXPECT_EQ(tree(Path("out"), &outTimes).join('\n').toStdString(), ref.join('\n').toStdString());
    EXPECT_EQ(Differences(Path("ref"), Path("out")), "");
    // A file absent from out yields the default time 0, so it fails here as well as in the
    // comparison of names.
    for (auto it = refTimes.cbegin(); it != refTimes.cend(); ++it)
      EXPECT_LE(std::abs(outTimes.value(it.key()) - it.value()), 2) << it.key().toStdString();
  }
}

// "Open selected file" on the zip page: one member into the private folder, for viewing.
TEST_F(ZipMode, AMemberOpensFromThePrivateFolderWithItsPassword) {
  MakeTree();
  ASSERT_TRUE(InSrc("7zz", {"a", "-tzip", "-pPass 2", "-mem=AES256", Path("aes.zip"), "."}));
  ASSERT_TRUE(InSrc("zip", {"-qr", Path("plain.zip"), "."}));
  ASSERT_TRUE(QDir().mkpath(Path("KvRest")));
  QStringList opened;
  const std::unique_ptr<TRestoreController> made =
      RecordingViewer(View, Path("KvRestore.log"), Path("KvRest/"), opened);
  TRestoreController& viewer = *made;
  // Finds a member's index in the list. The list also holds lines that are no members, such as the
  // root at index 0, hence the FromZip check; -1 means not found.
  const auto memberNamed = [&](const QString& name) {
    for (int i = 0; i < Listing.List.Count(); ++i)
      if (Listing.List.GetFileTransferInfo(i).FromZip &&
          Listing.List.GetFileTransferInfo(i).FName == name)
        return i;
    return -1;
  };

  View.Passwords = {{TPasswordAnswer::paOk, "Pass 2"}};
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("aes.zip"), false, View));
  const int b = memberNamed("b.txt");
  ASSERT_GE(b, 0);
  // Replaces the password accepted while loading, so that extraction starts with a wrong one. The
  // failure must also clear it, because the next attempt asks only when no password is held.
  Listing.Password = "wrong";
  EXPECT_FALSE(viewer.ExtractForView(Listing, b));
  EXPECT_TRUE(View.Errors.last().contains("is invalid!")) << View.Errors.join('\n').toStdString();
  EXPECT_TRUE(Listing.Password.isEmpty());
  EXPECT_TRUE(opened.isEmpty());

  // Cancel ends the attempt after the prompt, and the password stays empty, so the same member can
  // be tried again below with the right answer.
  View.Passwords = {{TPasswordAnswer::paCancel, ""}};
  EXPECT_FALSE(viewer.ExtractForView(Listing, b));
  EXPECT_TRUE(View.Prompts.last().startsWith("To view encrypted file:"))
      << View.Prompts.last().toStdString();
  View.Passwords = {{TPasswordAnswer::paOk, "Pass 2"}};
  EXPECT_TRUE(viewer.ExtractForView(Listing, b));
  EXPECT_EQ(opened, QStringList{Path("KvRest/b.txt")});
  EXPECT_EQ(Read("KvRest/b.txt"), "beta");
  // The mask removes read and write for the user and owner; whatever is left would be access for
  // group or others, or an execute right, and must be none.
  EXPECT_EQ(QFile(Path("KvRest/b.txt")).permissions() &
                ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
            QFile::Permissions());

  // A member that is not encrypted clears the password of the listing.
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("plain.zip"), false, View));
  Listing.Password = "Pass 2";
  EXPECT_TRUE(viewer.ExtractForView(Listing, memberNamed("a.txt")));
  EXPECT_EQ(Read("KvRest/a.txt"), "alpha");
  EXPECT_TRUE(Listing.Password.isEmpty());
  EXPECT_FALSE(viewer.ExtractForView(Listing, 0));  // the root line is no member
}

TEST_F(ZipMode, SealedNamesAskAgainAfterAWrongPasswordAndListWithTheRightOne) {
  MakeTree();
  {
    TZipWrite zip(Path("sealed.zip"), Path("src"), "zip-pass", 3, 0);
    zip.SetEncryptNames(true);
    zip.AddFile(Path("src/a.txt"), "a.txt", true);
    zip.AddFile(Path("src/sub/b.txt"), "sub/b.txt", true);
    zip.WriteDirectory();
  }
  // One answer is used up per prompt. The first prompt says that the names are encrypted, the
  // second that the password just given was wrong, and the accepted password then stays in the
  // listing.
  View.Passwords = {{TPasswordAnswer::paOk, "nope"}, {TPasswordAnswer::paOk, "zip-pass"}};
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("sealed.zip"), false, View));
  ASSERT_EQ(View.Prompts.size(), 2);
  EXPECT_TRUE(View.Prompts[0].contains("has encrypted filenames")) << View.Prompts[0].toStdString();
  EXPECT_TRUE(View.Prompts[1].startsWith("The password entered for\nsealed.zip\nis invalid!"))
      << View.Prompts[1].toStdString();
  QStringList names;
  for (int i = 0; i < Listing.List.Count(); ++i)
    if (Listing.List.GetFileTransferInfo(i).FromZip)
      names << Listing.List.GetFileTransferInfo(i).FName;
  names.sort();
  EXPECT_EQ(names, (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(Listing.Password, "zip-pass");

  // A second wrong one asks once more; Cancel then leaves nothing listed.
  View.Prompts.clear();
  View.Passwords = {{TPasswordAnswer::paOk, "nope"},
                    {TPasswordAnswer::paOk, "still not"},
                    {TPasswordAnswer::paCancel, ""}};
  // The listing still holds the two members of the first load, so a count of 0 shows that a
  // cancelled load also drops earlier content, folder lines included.
  EXPECT_FALSE(Listing.LoadArchive(RealFileSystem(), Path("sealed.zip"), false, View));
  EXPECT_EQ(View.Prompts.size(), 3);
  EXPECT_EQ(Listing.List.Count(), 0);
  EXPECT_TRUE(Listing.Password.isEmpty());
}

// More members than the classic directory can count: the archive carries Zip64 records.
TEST_F(ZipMode, AFolderInsideAnArchiveOfMoreThan65535MembersComesBackEqual) {
  // 65590 empty members and 10 more make 65600, above the 65535 that a 16-bit count can hold. The
  // picked files grow with i: p0 is empty, and p9 repeats nine bytes 2700 times.
  const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(65590):
        z.writestr('bulk/f%05d' % i, b'', zipfile.ZIP_STORED)
    for i in range(10):
        z.writestr('picked/p%d.txt' % i, (b'member %d ' % i) * (i * 300))
)";
  ASSERT_TRUE(RunPython(script, {Path("many.zip")}).ok());
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("many.zip"), false, View));
  int members = 0;
  for (int i = 0; i < Listing.List.Count(); ++i)
    members += Listing.List.GetFileTransferInfo(i).FromZip ? 1 : 0;
  EXPECT_EQ(members, 65600);
  Listing.SelectAll(false);
  int picked = -1;
  for (int n = 0; n < Listing.Nodes().size(); ++n)
    if (Listing.Nodes()[n].Name == "picked") picked = n;
  ASSERT_GE(picked, 0);
  ASSERT_TRUE(Listing.ToggleDirNode(picked));
  Controller.RestoreZip(Listing);
  EXPECT_EQ(Controller.Failures(), 0) << View.Details.join('\n').toStdString();
  // The folder "bulk" must not appear, not even empty, since nothing in it was selected.
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"picked"});
  for (int i = 0; i < 10; ++i) {
    const QString name = QStringLiteral("picked/p%1.txt").arg(i);
    // unzip -p writes the bare content to its output, which gives an independent reference for
    // each file.
    const TToolResult unzipped = RunTool("unzip", {"-p", Path("many.zip"), name});
    ASSERT_TRUE(unzipped.ok());
    EXPECT_EQ(Read("out/" + name), unzipped.out) << name.toStdString();
  }
}

TEST_F(ZipMode, RefusedMembersAreNamedAndNothingLeavesTheDestination) {
  Write("src/a.txt", "alpha");
  // The -P switch uses the traditional zip encryption. Loading still succeeds; the member is
  // reported as an error instead.
  ASSERT_TRUE(InSrc("zip", {"-q", "-P", "old", Path("trad.zip"), "a.txt"}));
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("trad.zip"), false, View));
  EXPECT_EQ(Listing.Errors().size(), 1);
  EXPECT_TRUE(Listing.Errors().value(0).contains("not supported"))
      << Listing.Errors().join('\n').toStdString();

  // ZipInfo objects carry the names into the archive as given here. Three of them point outside
  // the destination, by a leading "..", by an absolute path, and by ".." after a normal folder.
  const char* script = R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    for name in ['../escaped.txt', '/abs.txt', 'ok/../../up.txt', 'fine.txt']:
        z.writestr(zipfile.ZipInfo(name, (2024, 5, 1, 12, 0, 0)), b'x')
)";
  QDir().mkpath(Path("box"));
  ASSERT_TRUE(RunPython(script, {Path("box/hostile.zip")}).ok());
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("box/hostile.zip"), false, View));
  // Three errors, not four: the one from trad.zip is gone, so each load starts its own error list.
  EXPECT_EQ(Listing.Errors().size(), 3);
  EXPECT_EQ(Listing.ErrorSummary(), "Found: 1 file - 3 errors");
  // The target lies one level down in box/, so a member that climbed one step would show up beside
  // hostile.zip in the listing of box/ below.
  Controller.Controls.Target = Path("box/out");
  Controller.RestoreZip(Listing);
  EXPECT_EQ(QDir(Path("box")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            (QStringList{"hostile.zip", "out"}));
  EXPECT_EQ(QDir(Path("box/out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList{"fine.txt"});
  EXPECT_FALSE(QFileInfo::exists(Path("escaped.txt")));
}

TEST_F(ZipMode, ADamagedMemberLeavesTheExistingFile) {
  MakeTree();
  ASSERT_TRUE(InSrc("zip", {"-qr", Path("d.zip"), "sub"}));
  QByteArray bytes = Read("d.zip");
  // The first "big.txt" in the file is the name in the member's local header, so 400 bytes further
  // on lies compressed data. XOR with a value other than zero is sure to change the byte.
  const qsizetype at = bytes.indexOf("big.txt") + 400;
  bytes[at] = char(bytes[at] ^ 0x5A);
  Write("d.zip", bytes);
  // Overwriting is on, so only the failed extraction can keep this old content.
  Write("out/sub/deep/big.txt", "old");
  ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("d.zip"), false, View));
  Controller.RestoreZip(Listing);
  EXPECT_EQ(Read("out/sub/deep/big.txt"), "old");
  EXPECT_EQ(Read("out/sub/b.txt"), "beta");
  EXPECT_EQ(Controller.Failures(), 1);
  // Hidden files are listed too, so a partly written temporary file left beside the old one would
  // be noticed.
  EXPECT_EQ(QDir(Path("out/sub/deep")).entryList(QDir::Files | QDir::Hidden),
            QStringList{"big.txt"});
}

// A backup tree with a zip per folder: a full and a later incremental archive in the
// base folder, one archive below, and an empty archive in a third folder.
class ZipTree : public ZipMode {
 protected:
  // The base SetUp must run first, as it checks the scratch folder. Each member has a fixed date
  // and its own text, so a test can tell the two versions of a.txt apart by day, size or content.
  void SetUp() override {
    ZipMode::SetUp();
    const char* script = R"(
import os, sys, zipfile
base = sys.argv[1]
def make(path, members):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, day, data in members:
            z.writestr(zipfile.ZipInfo(name, (2024, 5, day, 12, 0, 0)), data)
make(base + '/Set.zip', [('a.txt', 1, b'full a'), ('b.txt', 1, b'full b'), ('big.txt', 1, b'x' * 500)])
make(base + '/Set-2024-05-03.zip', [('a.txt', 3, b'newer a')])
make(base + '/docs/Set.zip', [('c.txt', 2, b'c')])
make(base + '/void/Set.zip', [])
)";
    ASSERT_TRUE(RunPython(script, {Path("bk")}).ok());
    // With true, loading one archive also takes in the others of the tree: the later one beside it
    // and those in the folders below.
    ASSERT_TRUE(Listing.LoadArchive(RealFileSystem(), Path("bk/Set.zip"), true, View));
  }
  int Node(const QString& name) const {
    for (int i = 0; i < Listing.Nodes().size(); ++i)
      if (Listing.Nodes()[i].Name == name) return i;
    return -1;
  }
  // Gives each file's text with "+" if it is selected and "-" if not, in the order of files.
  QStringList Names(const TIndexArray& files) const {
    QStringList names;
    for (int i : files) names << Listing.List.Text(i) + (Listing.List.GetSelected(i) ? "+" : "-");
    return names;
  }
};

TEST_F(ZipTree, OnlyTheNewestVersionStartsSelected) {
  // a.txt is listed twice: the full version of May 1 is off, the one of May 3 is on.
  EXPECT_EQ(Names(Listing.NodeFiles(0)), (QStringList{"a.txt-", "b.txt+", "big.txt+", "a.txt+"}));
  // Four files lie in the folder itself, and five when the one in docs is added. A folder with no
  // files below it shows a single number.
  EXPECT_EQ(Listing.NodeText(0).section(u'/', -1).toStdString(), "bk (4+5)");
  EXPECT_EQ(Listing.NodeText(Node("docs")).toStdString(), "docs (1)");
  // The sizes are those of "newer a", "full b", big.txt and "c", 514 bytes together; the older
  // a.txt does not count.
  EXPECT_EQ(Listing.SelectCountText(),
            "4 files selected (" + SizeToText(true, 7 + 6 + 500 + 1) + ")");
  Controller.RestoreZip(Listing);
  EXPECT_EQ(Read("out/a.txt"), "newer a");
  EXPECT_EQ(Read("out/docs/c.txt"), "c");
  EXPECT_TRUE(QFileInfo(Path("out/void")).isDir());
}

TEST_F(ZipTree, SelectionStatesFollowTheFiles) {
  const int docs = Node("docs");
  const int c = Listing.NodeFiles(docs).front();
  Listing.ToggleFileItem(docs, c);
  // Empty folders are restored, so a folder without files stays partly selected.
  EXPECT_EQ(Listing.Nodes()[docs].State, TNodeState::nsPartly);
  EXPECT_EQ(Listing.Nodes()[0].State, TNodeState::nsPartly);
  // Toggling a partly selected folder selects everything below it; toggling it again, now fully
  // selected, clears it all.
  EXPECT_TRUE(Listing.ToggleDirNode(0));
  EXPECT_EQ(Listing.Nodes()[docs].State, TNodeState::nsAll);
  EXPECT_TRUE(Listing.List.GetSelected(c));
  EXPECT_TRUE(Listing.ToggleDirNode(0));
  EXPECT_EQ(Listing.SelectCountText(), "No files selected!");
  // Only c.txt is selected again, so the restore must leave out the files of the base folder.
  Listing.ToggleFileItem(docs, c);
  Controller.RestoreZip(Listing);
  EXPECT_EQ(Read("out/docs/c.txt"), "c");
  EXPECT_FALSE(QFileInfo::exists(Path("out/a.txt")));
}

TEST_F(ZipTree, SortingTwiceReversesAndEveryColumnSorts) {
  // Sizes stand for the files, because the name a.txt occurs twice: 6 is "full a" or "full b", 7
  // the newer a.txt and 500 big.txt.
  const auto names = [this](TZipColumn col, bool reverse) {
    QStringList out;
    for (int i : Listing.SortedFiles(0, col, reverse))
      out << QString::number(Listing.List.GetFileTransferInfo(i).USize);
    return out;
  };
  EXPECT_EQ(names(TZipColumn::zcSize, false), (QStringList{"6", "6", "7", "500"}));
  EXPECT_EQ(names(TZipColumn::zcSize, true), (QStringList{"500", "7", "6", "6"}));
  EXPECT_EQ(names(TZipColumn::zcDate, true).first(), "7");
  // b.txt comes before big.txt because "." sorts before "i", so big.txt is last.
  EXPECT_EQ(names(TZipColumn::zcName, false).last(), "500");
}

// The list is filled by hand: index 0 is the root, 1 is "top", 2 is d0, 3 the file in d0, and so
// on in pairs. With "top" there is one folder more than kMaxCountedFolders, which switches the
// counts off.
TEST(ZipListingTree, ManyFoldersShowNoCountsAndToggleOnlyTheLowestBranches) {
  TZipListing listing;
  listing.List.AddItem("root", TFileType::ftRoot, "/bk", "", 0, 0);
  listing.List.AddAndSelectItem("./top", TFileType::ftDir, "", "top", 0, 0);
  for (int i = 0; i < kMaxCountedFolders; ++i) {
    listing.List.AddAndSelectItem(QStringLiteral("./top/d%1").arg(i), TFileType::ftDir, "", "", 0,
                                  0);
    listing.List.AddItem("f", TFileType::ftZipFile, "f", "f", 0, 0, i, 1, 1, false, false, false,
                         true);
  }
  listing.BuildDirTree();
  EXPECT_FALSE(listing.ShowCountsForTests());
  const int top = listing.Nodes()[0].Children.front();
  EXPECT_EQ(listing.NodeText(top), "top");
  // Above the limit, toggling a folder that has subfolders changes its own line only and returns
  // false: the file at index 3 stays selected until its own folder d0 is toggled.
  EXPECT_FALSE(listing.ToggleDirNode(top));
  EXPECT_FALSE(listing.List.GetSelected(1));
  EXPECT_TRUE(listing.List.GetSelected(3));
  const int leaf = listing.Nodes()[top].Children.front();
  EXPECT_TRUE(listing.ToggleDirNode(leaf));
  EXPECT_FALSE(listing.List.GetSelected(3));

  // One folder fewer, and the tree counts again.
  TZipListing fewer;
  fewer.List.AddItem("root", TFileType::ftRoot, "/bk", "", 0, 0);
  // Exactly kMaxCountedFolders folders, without a "top", still count, so the limit itself is
  // included.
  for (int i = 0; i < kMaxCountedFolders; ++i)
    fewer.List.AddAndSelectItem(QStringLiteral("./d%1").arg(i), TFileType::ftDir, "", "", 0, 0);
  fewer.BuildDirTree();
  EXPECT_TRUE(fewer.ShowCountsForTests());
}

}  // namespace
