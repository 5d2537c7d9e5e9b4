/*
 * Tests the share layer against a fake mount table and a mounter with scripted answers, while
 * folders are created for real in a scratch directory. A successful fake mount adds the share to
 * the same table that TNetShares reads, so connecting, finding and cancelling can be followed
 * without a server. The write check works on real files, the volume thread needs the Qt event loop
 * to deliver its callback, and the last test runs the real mounter with a shell script as its
 * helper.
 */
#include "foundation/network_shares.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "platform/win_error.h"

namespace {

// Records mount requests and answers with scripted codes; mounts "succeed" by
// adding the share to the fake mount table.
class TFakeMounter final : public IShareMounter {
 public:
  explicit TFakeMounter(TFakeVolumeSystem& volumes) : m_volumes(volumes) {}
  bool CanMount() const override { return canMount; }
  // The request is recorded before the answer is chosen, so failed tries count too. Once the
  // scripted answers are used up, each further mount succeeds.
  std::uint32_t Mount(const TShareMountRequest& request) override {
    requests.append(request);
    const std::uint32_t code = answers.isEmpty() ? kErrorSuccess : answers.takeFirst();
    // Only code 0 changes the table; a scripted kErrorAlreadyAssigned leaves it as it was.
    if (code == kErrorSuccess)
      m_volumes.Mount(request.mountPoint, QStringLiteral("cifs"), request.share);
    return code;
  }
  // Only records the call. The share stays in the fake table, so a test that needs it gone must
  // replace the table itself.
  std::uint32_t Unmount(const QString& mountPoint) override {
    unmounted.append(mountPoint);
    return kErrorSuccess;
  }

  bool canMount = true;
  QList<std::uint32_t> answers;
  QList<TShareMountRequest> requests;
  QStringList unmounted;

 private:
  // A reference, so that the mounter and the TNetShares under test work on one table.
  TFakeVolumeSystem& m_volumes;
};

// Inside this namespace the fixture's name hides the function NetShares(); the tests build their
// own TNetShares objects instead. These members outlive the test body, which matters because the
// destructor of TNetShares may still call the mounter.
class NetShares : public ::testing::Test {
 protected:
  NetShares() : mounter(volumes) { volumes.Mount("/", "ext4", "/dev/vda"); }
  TScratchDir scratch;
  TFakeVolumeSystem volumes;
  TFakeMounter mounter;
};

TEST_F(NetShares, MountedShareIsConnectedWithoutUsingTheAccount) {
  volumes.Mount("/mnt/data", "cifs", "//server/data");
  TNetShares shares(mounter, volumes, scratch.path() + "/mounts");
  EXPECT_EQ(shares.ConnectToShare("//server/data/backup", "", {"bob", "secret"}, true, false), 0u);
  EXPECT_EQ(shares.GetConnectedShare(), "//server/data");
  QString user;
  // No user is remembered although an account was passed, because the share was found in the mount
  // table.
  EXPECT_FALSE(shares.GetConnectedUser(user));
  EXPECT_TRUE(mounter.requests.isEmpty());
  // A local path on the network mount names the mount's share.
  EXPECT_EQ(shares.ConnectToShare("/mnt/data/x", "", {}, true, false), 0u);
  EXPECT_EQ(shares.GetConnectedShare(), "//server/data");
}

TEST_F(NetShares, AccountConnectionIsMountedAndCancelledExactlyOnce) {
  TNetShares shares(mounter, volumes, scratch.path() + "/mounts");
  // The trailing "/dir" is not part of the share, so the request below names "//server/safe" only.
  ASSERT_EQ(shares.ConnectToShare("//server/safe/dir", "", {"bob", "secret"}, true, false), 0u);
  ASSERT_EQ(mounter.requests.size(), 1);
  EXPECT_EQ(mounter.requests[0].share, "//server/safe");
  EXPECT_EQ(mounter.requests[0].user, "bob");
  EXPECT_EQ(mounter.requests[0].password, "secret");
  EXPECT_TRUE(mounter.requests[0].mountPoint.startsWith(scratch.path() + "/mounts/"));
  EXPECT_TRUE(QFileInfo(mounter.requests[0].mountPoint).isDir());

  QString share, user;
  EXPECT_EQ(shares.CancelNetConnection(share, user), 0);
  EXPECT_EQ(share, "//server/safe");
  EXPECT_EQ(user, "bob");
  EXPECT_EQ(mounter.unmounted, QStringList{mounter.requests[0].mountPoint});
  // The first call cleared both names, so the second finds nothing to cancel and overwrites the
  // two outputs with empty strings.
  EXPECT_EQ(shares.CancelNetConnection(share, user), -1);
  EXPECT_TRUE(share.isEmpty() && user.isEmpty());
}

TEST_F(NetShares, GlobalAccountIsForgottenAfterCancel) {
  TNetShares shares(mounter, volumes, scratch.path() + "/mounts");
  shares.SetNetAccount("alice", "pw");
  ASSERT_EQ(shares.ConnectToNetPath("//server/a", "", true, false), 0);
  shares.CloseNetConnection();
  // Assigned in place, so the references held by mounter and shares stay valid and see the new
  // table.
  volumes = TFakeVolumeSystem();  // the share is gone from the mount table
  volumes.Mount("/", "ext4", "/dev/vda");
  // The scripted answer equals the code expected below, so that code alone cannot tell a refused
  // mount from one never tried. The request count, still 1 from the first connection, can.
  mounter.answers = {kErrorLogonFailure};
  EXPECT_EQ(shares.ConnectToNetPath("//server/a", "", true, false),
            static_cast<int>(kErrorLogonFailure));  // no user any more: nothing mounted
  EXPECT_EQ(mounter.requests.size(), 1);
}

TEST_F(NetShares, ConnectionResults) {
  struct TCase {
    const char* name;
    bool canMount;
    QList<std::uint32_t> answers;
    QString userName;
    TUserAccount account;
    std::uint32_t expected;
    int attempts;
  };
  // The last column counts mount requests. With answers 64 and 0 the loop runs twice and ends in
  // success; with three times 64 it stops after the third and returns 64; a refusal is not
  // repeated.
  const TCase cases[] = {
      {"not connected, no user", true, {}, "", {}, kErrorLogonFailure, 0},
      {"user name without password", true, {}, "guest", {}, kErrorSuccess, 1},
      {"not root", false, {}, "", {"bob", "pw"}, kErrorNotSupported, 0},
      {"name deleted three times", true, {64, 64, 64}, "", {"bob", "pw"}, 64, 3},
      {"name deleted once", true, {64, 0}, "", {"bob", "pw"}, kErrorSuccess, 2},
      {"already assigned", true, {kErrorAlreadyAssigned}, "", {"bob", "pw"}, kErrorSuccess, 1},
      {"refused", true, {kErrorLogonFailure}, "", {"bob", "pw"}, kErrorLogonFailure, 1},
  };
  for (const TCase& c : cases) {
    // Each case needs a fresh table: a share mounted by one case would be found by the next, which
    // would then make no request.
    TFakeVolumeSystem vols;
    vols.Mount("/", "ext4", "/dev/vda");
    TFakeMounter m(vols);
    m.canMount = c.canMount;
    m.answers = c.answers;
    // Declared after the mounter and the table, so it is destroyed first and can still unmount
    // through them.
    TNetShares shares(m, vols, scratch.path() + "/mounts");
    EXPECT_EQ(shares.ConnectToShare("//server/s/x", c.userName, c.account, true, false), c.expected)
        << c.name;
    EXPECT_EQ(m.requests.size(), c.attempts) << c.name;
    QString user;
    EXPECT_EQ(shares.GetConnectedUser(user), c.expected == kErrorSuccess) << c.name;
  }
}

TEST_F(NetShares, LocalPaths) {
  TNetShares shares(mounter, volumes, scratch.path() + "/mounts");
  // The scratch folder lies on the ext4 root of the fake table, so it is no network mount and only
  // its existence counts.
  EXPECT_EQ(shares.ConnectToShare(scratch.path(), "", {}, true, false), 0u);
  EXPECT_EQ(shares.ConnectToShare(scratch.path() + "/missing", "", {}, true, false),
            kErrorPathNotFound);
  EXPECT_TRUE(shares.GetConnectedShare().isEmpty());
  EXPECT_TRUE(mounter.requests.isEmpty());
}

TEST_F(NetShares, AvailabilityOfSharePaths) {
  volumes.Mount("/mnt/data", "cifs", "//server/data");
  TNetShares shares(mounter, volumes, scratch.path() + "/mounts");
  // The server is spelled in capitals here but not in the table, so the lookup must ignore case.
  EXPECT_TRUE(shares.IsPathAvailable("//SERVER/data/x"));
  EXPECT_TRUE(shares.CanReconnectNetPath("//server/data"));
  EXPECT_TRUE(shares.CanGetDiskFreeSpace("//server/data/x"));
  // Not mounted, so the look after the reconnect attempt fails like the first one.
  EXPECT_FALSE(shares.IsPathAvailable("//server/other/x"));
  EXPECT_FALSE(shares.CanGetDiskFreeSpace("//server/other"));
}

TEST(CheckWriteAccess, CreatesAndRemovesAMissingFolder) {
  TScratchDir scratch;
  const QString folder = scratch.path() + "/a/b/c";
  // Uses the default volume system and real folders. Three levels are missing, so "a", "b" and "c"
  // are created and then removed from the inside out.
  EXPECT_TRUE(CheckWriteAccess(folder));
  EXPECT_FALSE(QFileInfo::exists(scratch.path() + "/a"));
  EXPECT_TRUE(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(CheckWriteAccess, NeverTouchesFilesItDidNotCreate) {
  TScratchDir scratch;
  // Every name the test could pick is taken: the check fails and deletes nothing.
  for (int i = 0; i < 1000; ++i) {
    // "%03d" over 0 to 999 yields the same names as the "%.3u" in CheckWriteAccess, so each of its
    // 20 tries meets a taken name.
    QFile f(scratch.path() + QString::asprintf("/test-%03d.tmp", i));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
  }
  EXPECT_FALSE(CheckWriteAccess(scratch.path()));
  EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files).size(), 1000);
}

TEST(NetGetVolThread, ReportsSpaceOnTheMainThread) {
  TFakeVolumeSystem volumes;
  // As the checks below show, 111 is the available space and 999 the total.
  volumes.Mount("/mnt/data", "cifs", "//server/data", TFsStats{0, 111, 999, 1, 255});
  bool done = false;
  // The callback is only queued by the worker, so the loop after this must process events until
  // done is set. Both run on the main thread, and done needs no lock.
  TNetGetVolThread thread(
      "//server/data/x",
      [&](TNetGetVolThread& t) {
        done = true;
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        EXPECT_TRUE(t.Success());
        EXPECT_EQ(t.FreeSpace(), 111u);
        EXPECT_EQ(t.TotalSpace(), 999u);
      },
      volumes);
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(NetGetVolThread, DeletedOwnerIsNotCalledBack) {
  TFakeVolumeSystem volumes;
  bool called = false;
  {
    // Leaving the block joins the worker, so the callback is already queued when the context
    // object is destroyed.
    TNetGetVolThread thread(
        "//server/none", [&](TNetGetVolThread&) { called = true; }, volumes);
  }
  // Gives a call left in the queue its chance to run; without this the check below would prove
  // nothing.
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

// The real mounter, with a stand-in mount.cifs on PATH that records its arguments and
// the credentials file it was handed.
TEST(CifsShareMounter, PassesThePasswordOnlyInAPrivateCredentialsFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may mount shares";
  TScratchDir scratch;
  const QString bin = scratch.path() + "/bin";
  ASSERT_TRUE(QDir().mkpath(bin));
  const QString record = scratch.path() + "/record";
  QFile script(bin + "/mount.cifs");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // Writes one argument per line, then strips "credentials=" from the fourth to get at the file,
  // whose mode and content it saves. For "//server/refuse" it prints mount error 13 and exits with
  // 32.
  script.write(QString("#!/bin/sh\n"
                       "printf '%s\\n' \"$@\" > '" +
                       record +
                       ".args'\n"
                       "cred=${4#credentials=}\n"
                       "stat -c %a \"$cred\" > '" +
                       record +
                       ".mode'\n"
                       "cat \"$cred\" > '" +
                       record +
                       ".cred'\n"
                       "[ \"$1\" = //server/refuse ] && { echo 'mount error(13): Permission "
                       "denied' >&2; exit 32; }\n"
                       "exit 0\n")
                   .toUtf8());
  script.close();
  ::chmod(QFile::encodeName(script.fileName()).constData(), 0755);
  TScopedEnv path("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toUtf8());
  TScopedEnv runtime("XDG_RUNTIME_DIR", (scratch.path() + "/run").toUtf8());
  ::mkdir(QFile::encodeName(scratch.path() + "/run").constData(), 0700);

  TCifsShareMounter mounter;
  // The backslash separates domain and user, which appear as separate lines in the credentials
  // file. The space, semicolon and dollar sign in the password must arrive unchanged.
  EXPECT_EQ(mounter.Mount({"//server/share", "/mnt/x", "DOM\\bob", "p w;$x"}), 0u);
  // A record that is missing reads as empty, so the comparisons fail instead of the read.
  auto read = [&](const char* ext) {
    QFile f(record + ext);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const QByteArray args = read(".args");
  EXPECT_FALSE(args.contains("p w;$x"));
  EXPECT_TRUE(args.startsWith("//server/share\n/mnt/x\n-o\ncredentials="));
  // Mode 600 lets only the owner read and write the file.
  EXPECT_EQ(read(".mode").trimmed(), "600");
  EXPECT_EQ(read(".cred"), "username=bob\npassword=p w;$x\ndomain=DOM\n");
  // The credentials file is gone once the mount helper has read it.
  const QString credPath = QString::fromUtf8(args.split('\n')[3].mid(12));
  // The path is the fourth recorded line without its first 12 characters, the length of
  // "credentials=".
  EXPECT_FALSE(QFileInfo::exists(credPath));

  EXPECT_EQ(mounter.Mount({"//server/refuse", "/mnt/x", "bob", "pw"}), kErrorLogonFailure);
  // The credentials file holds one setting per line, so a password with a line break cannot be
  // written into it and is refused.
  EXPECT_EQ(mounter.Mount({"//server/share", "/mnt/x", "bob", "line\nbreak"}),
            kErrorInvalidParameter);
}

}  // namespace
