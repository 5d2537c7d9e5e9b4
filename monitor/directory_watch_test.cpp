#include "monitor/directory_watch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSet>
#include <condition_variable>
#include <mutex>

#include "platform/child_process.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

const char* const kLetters = "ARMON";  // added, removed, modified, renamed old, renamed new

// A watch on a scratch folder with what it reported, each change as its action's
// letter, a blank and the name.
class DirectoryWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    Root = m_scratch.path() + QStringLiteral("/watched");
    Outside = m_scratch.path() + QStringLiteral("/outside");
    ASSERT_TRUE(QDir().mkpath(Root) && QDir().mkpath(Outside));
    Watch.SetDirectory(Root);
    QObject::connect(&Watch, &TDirectoryWatch::OnNotify,
                     [this](TDirectoryWatch*, int id, TWatchAction a, const QString& n) {
                       EXPECT_EQ(id, 7);
                       Seen.append(QString(QLatin1Char(kLetters[int(a)])) + QLatin1Char(' ') + n);
                     });
    QObject::connect(&Watch, &TDirectoryWatch::OnError,
                     [this](TDirectoryWatch*, int code, const QString& text) {
                       Errors.append({code, text});
                     });
  }

  static void Sh(const QByteArray& program, const QStringList& args) {
    QList<QByteArray> bytes;
    for (const QString& a : args) bytes.append(QFile::encodeName(a));
    const TChildResult r = RunChildProcess(program, bytes);
    ASSERT_TRUE(r.started && r.exitCode == 0)
        << program.constData() << ": " << r.output.constData();
  }
  QString At(const QString& rel) const { return Root + QLatin1Char('/') + rel; }

  // How the marker of Take is made: the change it makes must be one the watch reports.
  enum class TMarker { kNewFile, kNewFolder, kWrite, kChmod, kRename };

  // What the watch reported up to now: a marker made last arrives after everything
  // before it, since the kernel keeps the order of changes. kWrite, kChmod and
  // kRename act on the file ".marker" that the test made before the start.
  QStringList Take(TMarker kind = TMarker::kNewFile) {
    const QString next = QStringLiteral(".marker%1").arg(++m_markers);
    QString seenMarker = QStringLiteral("A ") + next;
    switch (kind) {
      case TMarker::kNewFile:
        Sh("touch", {At(next)});
        break;
      case TMarker::kNewFolder:
        Sh("mkdir", {At(next)});
        break;
      case TMarker::kWrite:
        Sh("sh", {"-c", "echo x >> \"$1\"", "sh", At(QStringLiteral(".marker"))});
        seenMarker = QStringLiteral("M .marker");
        break;
      case TMarker::kChmod:
        Sh("chmod", {m_markers % 2 ? "600" : "644", At(QStringLiteral(".marker"))});
        seenMarker = QStringLiteral("M .marker");
        break;
      case TMarker::kRename:
        Sh("mv", {At(m_renameMarker), At(next)});
        m_renameMarker = next;
        seenMarker = QStringLiteral("N ") + next;
        break;
    }
    QDeadlineTimer deadline(60000);
    while (!Seen.contains(seenMarker) && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(Seen.contains(seenMarker)) << "the watch did not report its marker";
    QStringList got;
    for (const QString& s : Seen)
      if (!s.contains(QStringLiteral(".marker"))) got.append(s);
    Seen.clear();
    return got;
  }
  // The same without order or repeats: a folder made at once may be seen both by
  // its new watch and by its scan.
  QSet<QString> TakeSet(TMarker kind = TMarker::kNewFile) {
    const QStringList got = Take(kind);
    return QSet<QString>(got.begin(), got.end());
  }

  TScratchDir m_scratch;
  int m_markers = 0;
  QString m_renameMarker = QStringLiteral(".marker");
  QString Root;
  QString Outside;
  TDirectoryWatch Watch{7};
  QStringList Seen;
  QList<QPair<int, QString>> Errors;
};

TEST_F(DirectoryWatch, ReportsChangesWithTheirSubfolderParts) {
  Watch.SetWatchOptions(
      {TWatchOption::woFileName, TWatchOption::woDirName, TWatchOption::woLastWrite});
  Watch.Start();
  Sh("mkdir", {"-p", At("a/b")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"A a", "A a/b"}));
  Sh("touch", {At("a/b/f.txt")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"A a/b/f.txt", "M a/b/f.txt"}));
  Sh("touch", {At("a/b/f.txt")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"M a/b/f.txt"}));
  Sh("mv", {At("a/b/f.txt"), At("a/g.txt")});
  EXPECT_EQ(Take(), (QStringList{"O a/b/f.txt", "N a/g.txt"}));
  // A renamed folder keeps its watches under its new name.
  Sh("mv", {At("a/b"), At("a/c")});
  EXPECT_EQ(Take(), (QStringList{"O a/b", "N a/c"}));
  Sh("touch", {At("a/c/h")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"A a/c/h", "M a/c/h"}));
  // Moved out of the tree: removed, and nothing more is heard from it.
  Sh("mv", {At("a/c"), Outside + QStringLiteral("/c")});
  EXPECT_EQ(Take(), (QStringList{"R a/c"}));
  Sh("touch", {Outside + QStringLiteral("/c/later")});
  EXPECT_TRUE(Take().isEmpty());
  // Moved in with what it holds.
  Sh("mv", {Outside + QStringLiteral("/c"), At("in")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"A in", "A in/h", "A in/later"}));
  Sh("rm", {"-r", At("a")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"R a/g.txt", "R a"}));
  EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(DirectoryWatch, ADeepTreeCreatedAtOnceIsReportedWhole) {
  Watch.SetWatchOptions({TWatchOption::woFileName, TWatchOption::woDirName});
  QString deep = Outside + QStringLiteral("/t");
  QSet<QString> expected{QStringLiteral("A t")};
  QString rel = QStringLiteral("t");
  for (int level = 0; level < 25; ++level) {
    ASSERT_TRUE(QDir().mkpath(deep));
    for (int f = 0; f < 3; ++f) {
      QFile file(deep + QStringLiteral("/f%1").arg(f));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      expected.insert(QStringLiteral("A ") + rel + QStringLiteral("/f%1").arg(f));
    }
    deep += QStringLiteral("/d");
    rel += QStringLiteral("/d");
    if (level < 24) expected.insert(QStringLiteral("A ") + rel);
  }
  Watch.Start();
  Sh("cp", {"-r", Outside + QStringLiteral("/t"), Root});
  EXPECT_EQ(TakeSet(), expected);
  Sh("mkdir", {"-p", At("x/y/z/w")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"A x", "A x/y", "A x/y/z", "A x/y/z/w"}));
  // The new folders are watched.
  Sh("touch", {At("x/y/z/w/leaf")});
  EXPECT_EQ(TakeSet(), (QSet<QString>{"A x/y/z/w/leaf"}));
}

TEST_F(DirectoryWatch, OptionsAndActionsFilterWhatIsReported) {
  using O = TWatchOption;
  using A = TWatchAction;
  struct TCase {
    const char* name;
    TWatchOptions options;
    TWatchActions actions;
    bool subTree;
    TMarker marker;
    QSet<QString> expected;
  } cases[] = {
      {"folders only",
       {O::woDirName},
       {A::waAdded, A::waModified},
       true,
       TMarker::kNewFolder,
       {"A d", "A d/e"}},
      {"file names only",
       {O::woFileName},
       {A::waAdded, A::waModified},
       true,
       TMarker::kNewFile,
       {"A f", "A d/e/g"}},
      {"writes without additions",
       {O::woFileName, O::woLastWrite},
       {A::waModified},
       true,
       TMarker::kWrite,
       {"M f", "M d/e/g", "M old"}},
      {"attributes",
       {O::woAttributes},
       {A::waModified},
       true,
       TMarker::kChmod,
       {"M f", "M d/e/g", "M old"}},
      {"only the new name of a rename",
       {O::woFileName},
       {A::waRenamedNew},
       true,
       TMarker::kRename,
       {"N new"}},
      {"without the subtree",
       {O::woFileName, O::woDirName},
       {A::waAdded},
       false,
       TMarker::kNewFile,
       {"A f", "A d"}},
  };
  for (const TCase& c : cases) {
    Watch.Stop();
    Sh("rm", {"-rf", Root});
    Sh("mkdir", {"-p", Root});
    Sh("touch", {At("old"), At("renamed"), At(".marker")});
    m_renameMarker = QStringLiteral(".marker");
    Watch.SetWatchOptions(c.options);
    Watch.SetWatchActions(c.actions);
    Watch.SetWatchSubTree(c.subTree);
    Seen.clear();
    Watch.Start();
    Sh("touch", {At("f")});
    Sh("mkdir", {"-p", At("d/e")});
    // The new folders are watched before a file is made in them: what happens to a file
    // made before its folder's watch exists can only be found by the folder's scan, as
    // an addition.
    QSet<QString> seen = TakeSet(c.marker);
    Sh("touch", {At("d/e/g")});
    Sh("sh", {"-c", "echo x >> \"$1\"", "sh", At("old")});
    Sh("chmod", {"600", At("old")});
    Sh("mv", {At("renamed"), At("new")});
    seen.unite(TakeSet(c.marker));
    EXPECT_EQ(seen, c.expected) << c.name;
  }
}

TEST_F(DirectoryWatch, AnOverflowOfTheKernelsQueueGivesOneErrorAndNoInventedNames) {
  QFile limitFile(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
  ASSERT_TRUE(limitFile.open(QIODevice::ReadOnly));
  const int limit = limitFile.readAll().trimmed().toInt();
  ASSERT_GT(limit, 0);
  Watch.SetWatchOptions({TWatchOption::woFileName});
  // The worker is held before its read until the queue has overflowed.
  std::mutex mutex;
  std::condition_variable released;
  bool hold = true;
  Watch.SetReadHookForTests([&] {
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return !hold; });
  });
  Watch.Start();
  QSet<QString> made;
  for (int i = 0; i < limit + 100; ++i) {
    const QString name = QStringLiteral("f%1").arg(i);
    const int fd =
        ::open(QFile::encodeName(At(name)).constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    made.insert(QStringLiteral("A ") + name);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    hold = false;
  }
  released.notify_all();
  // The marker is made only once the worker has read up to the overflow: made before,
  // it would find the queue still full and be dropped by the kernel as well.
  QDeadlineTimer deadline(60000);
  while (Errors.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const QSet<QString> got = TakeSet();
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0].first, 1022);
  EXPECT_FALSE(Errors[0].second.isEmpty());
  EXPECT_LT(got.size(), made.size());
  EXPECT_TRUE(made.contains(got)) << "a name that was never made was reported";
}

TEST_F(DirectoryWatch, StartAndStop) {
  // Stop ends a worker that waits for changes at once.
  Watch.Start();
  EXPECT_TRUE(Watch.Running());
  Watch.Start();  // a running watch stays as it is
  Watch.Stop();
  EXPECT_FALSE(Watch.Running());
  Sh("touch", {At("unseen")});
  QCoreApplication::processEvents();
  EXPECT_TRUE(Seen.isEmpty());

  TDirectoryWatch empty(1);
  try {
    empty.Start();
    ADD_FAILURE() << "an empty folder was watched";
  } catch (const EDirectoryWatchError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Please specify a directory to watch"));
  }
  empty.SetDirectory(Root + QStringLiteral("/missing"));
  try {
    empty.Start();
    ADD_FAILURE() << "a missing folder was watched";
  } catch (const EDirectoryWatchError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Error trying to create file handle for \"%1/missing\". Error code: 3")
                  .arg(Root));
  }
  EXPECT_FALSE(empty.Running());

  // A running watch moves to its new folder.
  Watch.Start();
  Sh("mkdir", {At("other")});
  Take();
  Watch.SetDirectory(At("other"));
  EXPECT_TRUE(Watch.Running());
  Sh("touch", {At("other/x")});
  Sh("touch", {At("other/.marker9")});
  QDeadlineTimer deadline(60000);
  while (!Seen.contains(QStringLiteral("A .marker9")) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  EXPECT_TRUE(Seen.contains(QStringLiteral("A x")));
  // A watched folder that goes away is an error of its worker.
  Sh("rm", {"-r", At("other")});
  deadline = QDeadlineTimer(60000);
  while (Errors.isEmpty() && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_EQ(Errors.size(), 1);
  EXPECT_EQ(Errors[0].first, 3);
  EXPECT_TRUE(Watch.Running());
}

}  // namespace
