/*
 * Runs the restore controller against real files in a scratch folder, with a scripted view in
 * place of the window. A test writes backups below "bak", sets the controls, scripts the answers
 * and passwords the run will ask for, and starts one action. It then checks the files below "out",
 * the log, and the texts and bar positions the view recorded. Answers must be scripted before the
 * action, because the questions come while it runs and the checks follow as soon as it returns.
 * The two later fixtures build on the first and prepare a whole folder with security copies and a
 * schedule's step folders.
 */
#include "restore-program/restore_controller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "engine/copy_thread.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "restore-program/testing/scripted_restore_view.h"

namespace {

// The modification time that Write gives by default, and the time the controller's clock shows.
// Two files written without a time are therefore equally old, and tests of age rules state offsets
// from this value.
constexpr qint64 kBase = 1700000000;
const QByteArray kText = "restored text\n";

// googletest builds a new fixture object for each test, so folder, view and controller start
// fresh. Within one test they keep their state from run to run, which is why tests that loop over
// cases reset what matters.
class RestoreController : public testing::Test {
 protected:
  // Creates both folders, so that a plain run meets an existing, empty destination. UnpackGz is
  // off by default and is turned on here. The other controls keep their defaults, among them
  // kOverwriteNone, so a test that wants a file replaced must set the mode itself.
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    QDir().mkpath(Path("bak"));
    QDir().mkpath(Path("out"));
    Controller.Controls.Folder = Path("bak");
    Controller.Controls.Target = Path("out");
    Controller.Controls.UnpackGz = true;
  }
  QString Path(const QString& rel) const { return m_dir.path() + u'/' + rel; }
  // The time is set after the file is closed, since writing would move it again. A failed ASSERT
  // leaves only this helper: the test is marked as failed but its body goes on.
  void Write(const QString& rel, const QByteArray& bytes, qint64 time = kBase) {
    QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    SetTime(rel, time);
  }
  void SetTime(const QString& rel, qint64 time) {
    // ReadWrite opens the file without cutting it, where WriteOnly alone would empty it.
    // setFileTime needs the file to be open.
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(
        f.setFileTime(QDateTime::fromSecsSinceEpoch(time), QFileDevice::FileModificationTime));
  }
  // A file that cannot be opened reads as "<missing>", so that a check can tell it from an empty
  // file.
  QByteArray Read(const QString& rel) const {
    QFile f(Path(rel));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // An encrypted backup of text: ".enc" (a copy) or ".gze" (gzip) with password.
  void WriteEncrypted(const QString& rel, const QByteArray& password) {
    // completeBaseName takes off the last suffix only: "bak/b.txt.gze" gets its source in
    // "plain/b.txt". The source stays out of "bak", so a restore does not meet it.
    Write(QStringLiteral("plain/") + QFileInfo(rel).completeBaseName(), kText);
    // The copy thread gets the address of crypt. Declared before copy, crypt is destroyed after
    // it, and so outlives its user.
    TEncryption crypt(password, 3, 4096);
    TCopyOptions options = rel.endsWith(QStringLiteral(".gze"))
                               ? TCopyOptions{TCopyOption::coCompress}
                               : TCopyOptions{};
    TWinCopyThread copy(Path(QStringLiteral("plain/") + QFileInfo(rel).completeBaseName()),
                        Path(rel), &crypt, options, 4096);
    // The copy runs in its own thread, so the error code and the finished backup may be read only
    // after WaitFor has succeeded.
    copy.Start();
    ASSERT_TRUE(copy.WaitFor(600000));
    ASSERT_EQ(copy.ErrorCode(), 0u);
  }
  void RestoreSelected(const QStringList& names) {
    Controller.Controls.SourceKind = kSourceSelectedFiles;
    Controller.Controls.Selected = names;
    Controller.Restore();
  }

  TScratchDir m_dir;
  TScriptedRestoreView View;
  QStringList Opened;
  // Must stay below m_dir, View and Opened: members are built in this order and destroyed in
  // reverse, so the view is there for the constructor and outlives the controller. The log and the
  // private folder lie beside "out", so listings of the destination do not show them.
  TRestoreController Controller{View, m_dir.path() + QStringLiteral("/KvRestore.log"),
                                m_dir.path() + QStringLiteral("/KvRest/"),
                                [] { return QDateTime::fromSecsSinceEpoch(kBase); },
                                [this](const QString& file) {
                                  // Notes the file instead of starting a desktop application; true
                                  // reports that it could be started.
                                  Opened << file;
                                  return true;
                                }};
};

// The bar moves by the bytes of the files passed, over every folder of the run: files
// of equal size give equal steps whatever order they come in, and a file that is not
// overwritten counts as passed.
TEST_F(RestoreController, TheBarMovesByTheBytesOfTheWholeRun) {
  struct TCase {
    int Kind;
    QStringList Selected;
    QList<int> Expected;  // the bar's positions after its zeros
  };
  // Whole folder: four files of 250 bytes make 1000, so each one moves the bar by 25. Selected
  // files: three make 750, and 250 and 500 of them are 33.3 and 66.7 percent, shown as 33 and 66
  // with the fraction dropped.
  const TCase cases[] = {
      {kSourceWholeDir, {}, {25, 50, 75, 100}},
      {kSourceSelectedFiles, {"a.txt", "b.txt", "e.txt"}, {33, 66, 100}},
  };
  for (const char* file : {"bak/a.txt", "bak/b.txt", "bak/e.txt", "bak/sub/c.txt"})
    Write(file, QByteArray(250, 'x'));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Kind);
    // Without this the files restored in the first case would still be there in the second, and
    // "never" would keep them all.
    QDir(Path("out")).removeRecursively();
    Write("out/b.txt", "newer", kBase + 100);  // "Never" keeps it
    View.Answers = {true};                     // restore into the folder that is not empty
    View.Progress.clear();
    Controller.Controls.SourceKind = c.Kind;
    Controller.Controls.Selected = c.Selected;
    Controller.Restore();
    // One step of the bar belongs to b.txt, which is passed but not written: 3 restored files for
    // 4 steps, 2 for 3.
    EXPECT_EQ(Controller.Restored(), c.Expected.size() - 1);
    ASSERT_FALSE(View.Progress.isEmpty());
    EXPECT_EQ(View.Progress.first(), 0);
    QList<int> moved = View.Progress;
    // Only the zeros are dropped, so a position shown twice or out of order still fails the
    // comparison.
    moved.removeAll(0);
    EXPECT_EQ(moved, c.Expected);
  }
}

TEST_F(RestoreController, OverwriteRuleAtItsLimits) {
  struct TCase {
    const char* Name;
    int Mode;
    bool DstIgnore;
    bool DestExists;
    qint64 Newer;  // seconds the backup is newer than the destination
    bool Allowed;
  };
  // DeltaTime stays at its default of 2 seconds, and a backup must be newer by more than that: 2
  // is refused, 3 is allowed. With DstIgnore a difference of about an hour counts as equal, with
  // the same tolerance: 3602 is 2 away from 3600 and refused, 3603 is 3 away and allowed.
  const TCase cases[] = {
      {"always", kOverwriteAll, false, true, -100, true},
      {"never, destination there", kOverwriteNone, false, true, 100, false},
      {"never, no destination", kOverwriteNone, false, false, 0, true},
      {"older, within the tolerance", kOverwriteOlder, false, true, 2, false},
      {"older, just beyond it", kOverwriteOlder, false, true, 3, true},
      {"older, the backup is older", kOverwriteOlder, false, true, -10, false},
      {"clock shift: an hour exactly", kOverwriteOlder, true, true, 3600, false},
      {"clock shift: within its tolerance", kOverwriteOlder, true, true, 3602, false},
      {"clock shift: beyond it", kOverwriteOlder, true, true, 3603, true},
      {"an hour without the clock-shift rule", kOverwriteOlder, false, true, 3600, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Clears the file of the case before, so that the row without a destination really has none.
    QFile::remove(Path("dest"));
    if (c.DestExists) Write("dest", "x", kBase);
    Controller.Controls.Overwrite = c.Mode;
    Controller.Controls.DstIgnore = c.DstIgnore;
    EXPECT_EQ(Controller.CanOverwrite(Path("dest"), kBase + c.Newer), c.Allowed);
  }
}

TEST_F(RestoreController, SelectedFilesOfEveryFormComeBack) {
  Write("plain/a.txt", kText);
  // The option -k keeps the plain file and puts a.txt.gz beside it, which is then moved into the
  // backup folder.
  ASSERT_TRUE(RunTool(QStringLiteral("gzip"), {QStringLiteral("-kN"), Path("plain/a.txt")}).ok());
  QFile::rename(Path("plain/a.txt.gz"), Path("bak/a.txt.gz"));
  WriteEncrypted("bak/b.txt.gze", "secret");
  WriteEncrypted("bak/c.txt.enc", "secret");
  Write("bak/d.txt", kText);
  // The first password is wrong: the query comes back with the "invalid" text once.
  View.Passwords = {{TPasswordAnswer::paOk, "wrong"}, {TPasswordAnswer::paOk, "secret"}};
  RestoreSelected({"a.txt.gz", "b.txt.gze", "c.txt.enc", "d.txt"});
  EXPECT_EQ(Controller.Restored(), 4) << Controller.ErrorListForTests().join('\n').toStdString();
  for (const char* name : {"out/a.txt", "out/b.txt", "out/c.txt", "out/d.txt"})
    EXPECT_EQ(Read(name), kText) << name;
  // Two queries for two encrypted files: one for the wrong password, one for the right one. The
  // accepted password then serves c.txt.enc without another question.
  ASSERT_EQ(View.Prompts.size(), 2);
  EXPECT_TRUE(View.Prompts[1].contains("invalid"));
  EXPECT_EQ(View.Infos, QStringList{"4 of 4 files restored"});
  // The log names each file and never the password.
  const QByteArray log = Read("KvRestore.log");
  EXPECT_TRUE(log.contains("Restore: " + Path("bak/b.txt.gze").toUtf8())) << log.constData();
  EXPECT_TRUE(log.contains("4 of 4 files restored (No errors)")) << log.constData();
  EXPECT_FALSE(log.contains("secret"));
}

// An empty answer given with OK is no wrong password and no cancel: the file is copied still
// encrypted, under its full name with ".enc".
TEST_F(RestoreController, AnEmptyPasswordKeepsTheEncryptedFileAsItIs) {
  WriteEncrypted("bak/c.txt.enc", "secret");
  View.Passwords = {{TPasswordAnswer::paOk, ""}};
  RestoreSelected({"c.txt.enc"});
  EXPECT_EQ(Read("out/c.txt.enc"), Read("bak/c.txt.enc"));
  EXPECT_FALSE(QFileInfo::exists(Path("out/c.txt")));
}

TEST_F(RestoreController, CancelInThePasswordQueryEndsTheRun) {
  WriteEncrypted("bak/b.txt.gze", "secret");
  Write("bak/z.txt", kText);
  View.Passwords = {{TPasswordAnswer::paCancel, ""}};
  // z.txt needs no password and would restore without trouble, but it comes after the cancelled
  // file, so its absence shows that the whole run ended and not just that file.
  RestoreSelected({"b.txt.gze", "z.txt"});
  EXPECT_EQ(Controller.Restored(), 0);
  EXPECT_FALSE(QFileInfo::exists(Path("out/z.txt")));
}

// A file that fails keeps the destination it would have replaced.
TEST_F(RestoreController, FailingFilesLeaveExistingDestinationsUnchanged) {
  QByteArray big;
  // 20000 different numbers give well over 100,000 bytes of text. The gzip file is thus far longer
  // than the 200 bytes kept below, and its middle byte lies in compressed data, not in the header
  // or trailer.
  for (int i = 0; i < 20000; ++i) big += QByteArray::number(i * 7919) + ' ';
  for (const char* name : {"b.txt", "c.txt"}) {
    Write(QStringLiteral("plain/") + name, big);
    ASSERT_TRUE(RunTool(QStringLiteral("gzip"),
                        {QStringLiteral("-kN"), Path(QStringLiteral("plain/") + name)})
                    .ok());
  }
  QByteArray flipped = Read("plain/b.txt.gz");
  // XOR with a value other than zero changes the byte whatever it was, so the damage cannot be
  // lost by chance.
  flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x55);
  Write("bak/b.txt.gz", flipped);
  Write("bak/c.txt.gz", Read("plain/c.txt.gz").left(200));
  Write("bak/d.txt", kText);
  Write("out/b.txt", "old b");
  Write("out/c.txt", "old c");
  // With the default mode the old files would be kept by the overwrite rule, and their survival
  // would say nothing about failed restores.
  Controller.Controls.Overwrite = kOverwriteAll;
  RestoreSelected({"b.txt.gz", "c.txt.gz", "d.txt"});
  EXPECT_EQ(Read("out/b.txt"), "old b");
  EXPECT_EQ(Read("out/c.txt"), "old c");
  EXPECT_EQ(Read("out/d.txt"), kText);
  EXPECT_EQ(Controller.Failures(), 2);
  EXPECT_EQ(View.DetailText, "1 files copied - 2 errors");
  ASSERT_EQ(View.Details.size(), 4);
  EXPECT_EQ(View.Details[0], "Error restoring file: " + Path("bak/b.txt.gz"));
  EXPECT_TRUE(Read("KvRestore.log").contains("1 of 3 files restored (2 errors)"));
  // Nothing half-written is left beside them.
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden),
            (QStringList{"b.txt", "c.txt", "d.txt"}));
}

TEST_F(RestoreController, AWrongPasswordThenCancelLeavesTheDestination) {
  WriteEncrypted("bak/b.txt.gze", "secret");
  Write("out/b.txt", "old b");
  Controller.Controls.Overwrite = kOverwriteAll;
  // Only the wrong password is scripted. The second query finds no answer left, and the run must
  // then end with the old file in place.
  View.Passwords = {{TPasswordAnswer::paOk, "wrong"}};
  RestoreSelected({"b.txt.gze"});
  EXPECT_EQ(Read("out/b.txt"), "old b");
  EXPECT_EQ(View.Prompts.size(), 2);
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"b.txt"});
}

TEST_F(RestoreController, AWriteProtectedDestinationIsReplacedOnlyWhenAllowed) {
  Write("bak/d.txt", kText);
  Write("out/d.txt", "old");
  ASSERT_EQ(::chmod(Path("out/d.txt").toUtf8().constData(), 0444), 0);
  Controller.Controls.Overwrite = kOverwriteAll;
  Controller.Controls.Protected = false;
  RestoreSelected({"d.txt"});
  EXPECT_EQ(Read("out/d.txt"), "old");
  // With a single file selected the error text arrives in View.Errors, while the run of three
  // files above filled View.Details.
  ASSERT_EQ(View.Errors.size(), 1);
  EXPECT_TRUE(View.Errors[0].contains("denied", Qt::CaseInsensitive))
      << View.Errors[0].toStdString();
  // Only this switch changes between the runs. The destination is still read-only, so its
  // replacement is due to the switch alone.
  Controller.Controls.Protected = true;
  RestoreSelected({"d.txt"});
  EXPECT_EQ(Read("out/d.txt"), kText);
}

TEST_F(RestoreController, NeverKeepsExistingFilesAndSaysSo) {
  Write("bak/d.txt", kText);
  Write("out/d.txt", "old");
  RestoreSelected({"d.txt"});
  EXPECT_EQ(Read("out/d.txt"), "old");
  EXPECT_TRUE(Read("KvRestore.log").contains("   => An existing file was not overwritten"));
}

TEST_F(RestoreController, OpeningDecryptsIntoThePrivateFolderWithoutTheOverwriteRule) {
  QDir().mkpath(Path("KvRest"));
  WriteEncrypted("bak/c.txt.enc", "secret");
  // A file of that name already lies in the private folder, and the mode is still kOverwriteNone;
  // its new content shows that opening passes over the rule.
  Write("KvRest/c.txt", "opened before");
  View.Passwords = {{TPasswordAnswer::paOk, "secret"}};
  EXPECT_TRUE(Controller.OpenSelected("c.txt.enc"));
  EXPECT_EQ(Opened, QStringList{Path("KvRest/c.txt")});
  EXPECT_EQ(Read("KvRest/c.txt"), kText);
  struct stat st {};
  ASSERT_EQ(::stat(Path("KvRest/c.txt").toUtf8().constData(), &st), 0);
  // The mask drops the file type from st_mode and keeps the permission bits for the comparison.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  // The password lives for one opening only.
  EXPECT_FALSE(Controller.OpenSelected("c.txt.enc"));
  // Each call asked once. A password kept from the first opening would leave one query here and
  // let the second call succeed.
  EXPECT_EQ(View.Prompts.size(), 2);
}

TEST_F(RestoreController, SelectionAndFoldersAreCheckedFirst) {
  RestoreSelected({});
  EXPECT_EQ(View.Errors, QStringList{"No files selected!"});
  Controller.Controls.Target = Path("new/target");
  View.Answers = {false};
  // "x" does not exist in the backup folder, yet only the question about the destination is
  // recorded. After "no" nothing is created, not even the parent folder "new".
  RestoreSelected({"x"});
  EXPECT_EQ(View.Questions, QStringList{"Destination directory not found - create?"});
  EXPECT_FALSE(QFileInfo::exists(Path("new")));
}

// A backup folder with a file and two security copies of it.
class WholeFolder : public RestoreController {
 protected:
  void SetUp() override {
    RestoreController::SetUp();
    Controller.Controls.SourceKind = kSourceWholeDir;
    // The chosen day lies between the versions: the copies are from 4 and 5 June, the current file
    // from 12 June. As of 10 June the newest version is therefore a.bak-2.txt.
    Controller.Controls.BakDate = QDate(2024, 6, 10);
    const qint64 before = QDateTime(QDate(2024, 6, 5), QTime(12, 0)).toSecsSinceEpoch();
    Write("bak/docs/a.txt", "current",
          QDateTime(QDate(2024, 6, 12), QTime(9, 0)).toSecsSinceEpoch());
    Write("bak/docs/a.bak-1.txt", "oldest", before - 86400);
    Write("bak/docs/a.bak-2.txt", "day before", before);
  }
  // Gives "name=content" for each file in out/docs, sorted by name as QDir lists them, so one
  // comparison covers names and contents. A missing folder gives an empty list.
  QStringList Restored() const {
    QStringList names;
    QDir dir(Path("out/docs"));
    for (const QString& n : dir.entryList(QDir::Files))
      names << n + u'=' + QString::fromUtf8(Read("out/docs/" + n));
    return names;
  }
};

TEST_F(WholeFolder, SecurityCopiesIgnoredLeftOutOrAsOfADay) {
  struct TCase {
    int Mode;
    QString Suffix;
    QStringList Expected;
  };
  // In the kBakInclude rows the current file is too new for 10 June, so a.bak-2.txt comes back
  // under the name a.txt. The suffix "old" alone matches neither copy, so even kBakExclude
  // restores them as ordinary files.
  const TCase cases[] = {
      {kBakIgnore, "bak-#", {"a.bak-1.txt=oldest", "a.bak-2.txt=day before", "a.txt=current"}},
      {kBakExclude, "bak-#", {"a.txt=current"}},
      {kBakInclude, "bak-#", {"a.txt=day before"}},
      // A suffix without "#" names the copies that carry it, as the backup writes them.
      {kBakExclude, "bak", {"a.txt=current"}},
      {kBakInclude, "bak", {"a.txt=day before"}},
      // One of several suffixes; the one that matches is taken off.
      {kBakInclude, "old;bak-#", {"a.txt=day before"}},
      {kBakExclude, "old", {"a.bak-1.txt=oldest", "a.bak-2.txt=day before", "a.txt=current"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Mode);
    SCOPED_TRACE(c.Suffix.toStdString());
    QDir(Path("out")).removeRecursively();
    View.Answers = {true};  // create the destination
    Controller.Controls.BakMode = c.Mode;
    Controller.Controls.BakSuffix = c.Suffix;
    // Preview lists what Restore then writes, under the names it writes.
    QStringList previewed;
    // The loop variable's range is a member of the temporary result, which C++ keeps alive for the
    // whole loop. Both hooks are left empty. Preview runs before Restore, so its list cannot come
    // from files already written.
    for (const TPreviewLine& line : Controller.Preview({}).Lines)
      if (!line.Heading) previewed << line.Text;
    Controller.Restore();
    EXPECT_EQ(Restored(), c.Expected);
    QStringList written;
    for (const QString& file : Restored()) written << file.section(u'=', 0, 0);
    // The preview follows the order of its folders, while the written names come sorted from the
    // listing.
    previewed.sort();
    EXPECT_EQ(previewed, written);
  }
}

// The day limit is the end of the chosen day: a file of the next day is left out even
// when it is the only version, from its first second on.
TEST_F(WholeFolder, IncludeLeavesOutFilesAfterTheChosenDay) {
  Controller.Controls.BakMode = kBakInclude;
  Controller.Controls.BakDate = QDate(2024, 6, 4);
  Write("bak/docs/new.txt", "n", QDateTime(QDate(2024, 6, 5), QTime(0, 0, 1)).toSecsSinceEpoch());
  Write("bak/docs/edge.txt", "e",
        QDateTime(QDate(2024, 6, 4), QTime(23, 59, 59)).toSecsSinceEpoch());
  Write("bak/docs/midnight.txt", "m", QDateTime(QDate(2024, 6, 5), QTime(0, 0)).toSecsSinceEpoch());
  Controller.Restore();
  // Noon on 4 June is within the limit, so a.bak-1.txt becomes a.txt, and edge.txt passes with the
  // day's last second. The copy of 5 June, midnight.txt and new.txt lie beyond it. Days are
  // counted in local time, as the dates above are built.
  EXPECT_EQ(Restored(), (QStringList{"a.txt=oldest", "edge.txt=e"}));
}

TEST_F(WholeFolder, EmptyFoldersGoLinksAreNotFollowed) {
  QDir().mkpath(Path("bak/empty/deeper"));
  QDir().mkpath(Path("elsewhere"));
  Write("elsewhere/secret.txt", "s");
  ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("bak/linked")));
  Controller.Restore();
  EXPECT_TRUE(QFileInfo::exists(Path("out/docs/a.txt")));
  EXPECT_FALSE(QFileInfo::exists(Path("out/empty")));
  EXPECT_FALSE(QFileInfo::exists(Path("out/linked")));
  // A link that is passed over is no failure; the run must end without an error.
  EXPECT_EQ(Controller.Failures(), 0) << View.Details.join('\n').toStdString();

  Controller.Controls.EmptyDirs = true;
  View.Answers = {true};  // restore into the folder that is no longer empty
  Controller.Restore();
  EXPECT_TRUE(QFileInfo(Path("out/empty/deeper")).isDir());
}

TEST_F(WholeFolder, ADestinationLeftEmptyIsRemovedItself) {
  Controller.Controls.Filter = "*.none";
  // The filter fits no file in the backup, so the destination, created after the scripted "yes",
  // receives nothing and is removed at the end of the run.
  Controller.Controls.FilterMode = 1;
  QDir(Path("out")).removeRecursively();
  View.Answers = {true};
  Controller.Restore();
  EXPECT_FALSE(QFileInfo::exists(Path("out")));
}

TEST_F(WholeFolder, ANonEmptyDestinationIsAskedFor) {
  Write("out/other", "o");
  View.Answers = {false};
  Controller.Restore();
  EXPECT_EQ(View.Questions, QStringList{"Destination directory not empty - start restore anyway?"});
  EXPECT_FALSE(QFileInfo::exists(Path("out/docs")));
}

}  // namespace

namespace {

class Schedule : public RestoreController {
 protected:
  void SetUp() override {
    RestoreController::SetUp();
    Controller.Controls.SourceKind = kSourceSchedule;
    Controller.Controls.RestoreDate = QDate(2024, 6, 10);
    // The base fixture has created "out". It is removed so that a run which restores first asks to
    // create the destination, and then whether to start; the tests script two answers in that
    // order.
    QDir(Path("out")).removeRecursively();
  }
};

TEST_F(Schedule, NewestFilesOfTheStepsComeBackAndDamagedHeadersFailOnce) {
  const qint64 day = QDateTime(QDate(2024, 6, 1), QTime(12, 0)).toSecsSinceEpoch();
  Write("bak/Bu01F/docs/a.txt", "full", day);
  Write("bak/Bu02I/docs/a.txt", "incremental", day + 86400);
  Write("bak/Bu02I/docs/broken.txt.gze", "not a gzip file", day);
  View.Answers = {true, true};  // create the destination; start the restore
  Controller.Restore();
  EXPECT_EQ(Read("out/docs/a.txt"), "incremental");
  EXPECT_EQ(Controller.Failures(), 1);
  // docs/a.txt lies in both steps but counts once, with its newer version. The damaged file counts
  // as found as well, which gives 2 here and "1 of 2" in the summary.
  EXPECT_EQ(View.Questions.last(), "Restore files\n2 files found - start restore?");
  EXPECT_EQ(View.DetailText, "1 of 2 files restored - 1 errors");
  // value(0) gives an empty string when there are no details, so a missing line fails the check
  // instead of ending the program.
  EXPECT_EQ(View.Details.value(0),
            "Error reading gz-header: " + Path("bak/Bu02I/docs/broken.txt.gze"));
  EXPECT_FALSE(QFileInfo::exists(Path("out/docs/broken.txt")));
}

// With zip files unpacked, a ".zip" that is no zip fails with its own line instead of
// coming back as a plain file.
TEST_F(Schedule, AnUnreadableZipFailsWithItsHeaderLine) {
  Controller.Controls.UnpackZip = true;
  const qint64 day = QDateTime(QDate(2024, 6, 1), QTime(12, 0)).toSecsSinceEpoch();
  Write("bak/Bu01F/docs/a.txt", "full", day);
  Write("bak/Bu01F/docs/broken.txt.zip", "not a zip file", day);
  View.Answers = {true, true};
  Controller.Restore();
  EXPECT_EQ(Read("out/docs/a.txt"), "full");
  EXPECT_EQ(Controller.Failures(), 1);
  EXPECT_EQ(View.DetailText, "1 of 2 files restored - 1 errors");
  EXPECT_EQ(View.Details.value(0),
            "Error reading zip-header: " + Path("bak/Bu01F/docs/broken.txt.zip"));
  // Checked under the full name with ".zip", since that is where a plain copy of the file would
  // land.
  EXPECT_FALSE(QFileInfo::exists(Path("out/docs/broken.txt.zip")));
}

TEST_F(Schedule, NothingFoundIsSaid) {
  // The step folder exists but is empty, so the error is about the files and not about a missing
  // folder.
  QDir().mkpath(Path("bak/Bu01F"));
  Controller.Restore();
  EXPECT_EQ(View.Errors, QStringList{"No matching files for Restore found!"});
}

}  // namespace
