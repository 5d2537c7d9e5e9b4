/*
 * Checks destination tests against a fake mount table, so that the outcomes do not depend on the
 * disks of the machine, except for one test that asks the running system. Each fake mount carries
 * its type, source and statfs figures; std::nullopt stands for a medium that is mounted but
 * unreadable. The destination checks run in a fixture whose prompts and share layer write every
 * call to a log. The tests compare these logs whole, so they also prove the order of calls and
 * that nothing else was asked or connected. Logs build up within a test and are cleared between
 * steps.
 */
#include "foundation/destinations.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"

namespace {

// Only the magic matters to the file-system cases; the other figures are fillers, here 100 bytes
// free of 200.
TFsStats Magic(std::uint64_t magic) { return TFsStats{magic, 100, 200, 1, 255}; }

TEST(Destinations, FileSystemOfAPathByItsMagic) {
  TFakeVolumeSystem v;
  // The two FUSE mounts share one magic on purpose: type and source must tell them apart.
  // "fuse.sshfs" is remote, while "fuseblk" on /dev/sdf1 is a local disk and ends as fsLtfs.
  v.Mount("/", "ext4", "/dev/sda2", Magic(0xEF53))
      .Mount("/srv", "btrfs", "/dev/sda3", Magic(0x9123683E))
      .Mount("/data", "xfs", "/dev/sda4", Magic(0x58465342))
      .Mount("/tmp", "tmpfs", "tmpfs", Magic(0x01021994))
      .Mount("/win", "ntfs3", "/dev/sdb1", Magic(0x7366746E))
      .Mount("/media/FAT", "vfat", "/dev/sdc1", Magic(0x4D44))
      .Mount("/media/EXFAT", "exfat", "/dev/sdd1", Magic(0x2011BAB0))
      .Mount("/media/CARD", "vfat", "/dev/sde1", std::nullopt)
      .Mount("/mnt/nas", "nfs", "nas:/export", Magic(0x6969))
      .Mount("/mnt/ssh", "fuse.sshfs", "me@host:", Magic(0x65735546))
      .Mount("/mnt/local-fuse", "fuseblk", "/dev/sdf1", Magic(0x65735546))
      .Label("STICK", "sdc1");
  struct TCase {
    const char* path;
    TFileSystem expected;
  };
  // ":stick:/backup" finds the label STICK in spite of its case, goes through sdc1 to /media/FAT
  // and so yields fsFat. /media/CARD/x has a mount but no figures, which counts as not available.
  const TCase cases[] = {
      {"/home/me", TFileSystem::fsExt4},
      {"/srv/x", TFileSystem::fsBTRFS},
      {"/data", TFileSystem::fsLtfs},  // a Linux file system without a name of its own
      {"/tmp/x", TFileSystem::fsLtfs},
      {"/mnt/local-fuse", TFileSystem::fsLtfs},
      {"/win/x", TFileSystem::fsNtfs},
      {"/media/FAT/x", TFileSystem::fsFat},
      {"/media/EXFAT", TFileSystem::fsExtFat},
      {":stick:/backup", TFileSystem::fsFat},
      {":GONE:/backup", TFileSystem::fsNotAvail},
      {"/media/CARD/x", TFileSystem::fsNotAvail},
      {"/mnt/nas/x", TFileSystem::fsRemote},
      {"/mnt/ssh", TFileSystem::fsRemote},
      {"//server/share/x", TFileSystem::fsRemote},
      {"", TFileSystem::fsNotAvail},
      {"relative", TFileSystem::fsNotAvail},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFileSystemType(QString::fromUtf8(c.path), v), c.expected) << c.path;
}

TEST(Destinations, FileSystemOfTheRunningSystemIsNeverFatForItsTemporaryFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // This call asks the real system. The temporary folder may lie on tmpfs, ext4 or something else,
  // so only the two answers that would be wrong everywhere are ruled out.
  const TFileSystem fs = GetFileSystemType(dir.path());
  EXPECT_NE(fs, TFileSystem::fsNotAvail);
  EXPECT_NE(fs, TFileSystem::fsFat);
}

TEST(Destinations, Names) {
  // The order must follow the numeric values of TFileSystem from 0 to 9, because the loop casts
  // the index to the enum.
  const char* const names[] = {"n/a",  "NTFS",  "exFAT",         "LTFS", "Remote",
                               "ReFS", "BTRFS", "CryptomatorFS", "Ext4", "FAT/FAT32"};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(FileSystemTypeName(static_cast<TFileSystem>(i)), QString::fromUtf8(names[i]));
  EXPECT_EQ(FileSystemTypeName(static_cast<TFileSystem>(42)), "FAT/FAT32");

  EXPECT_TRUE(IsSkippedFile(true, "$timestamp.KVU"));
  EXPECT_TRUE(IsSkippedFile(true, "VssBackupDoc.xml"));
  EXPECT_FALSE(IsSkippedFile(false, "$TimeStamp.kvu"));
  // The whole name has to match, not just the extension.
  EXPECT_FALSE(IsSkippedFile(true, "notes.kvu"));

  EXPECT_TRUE(IsLinkMarker("docs.KVLINK"));
  // A name without a dot has no extension, and in the next case only the last extension, "txt",
  // counts.
  EXPECT_FALSE(IsLinkMarker("kvlink"));
  EXPECT_FALSE(IsLinkMarker("docs.kvlink.txt"));

  EXPECT_EQ(CryptModeFromPassword(""), 0);
  // 15 and 16 bytes are the two sides of the boundary between modes 1 and 3.
  EXPECT_EQ(CryptModeFromPassword(QByteArray(15, 'x')), 1);
  EXPECT_EQ(CryptModeFromPassword(QByteArray(16, 'x')), 3);
}

TEST(Destinations, RemovableOrNoRoot) {
  TFakeVolumeSystem v;
  v.Mount("/", "ext4", "/dev/sda2")
      .Mount("/media/STICK", "vfat", "/dev/sdb1")
      .Mount("/media/CARD", "vfat", "/dev/sdc1", std::nullopt)
      .Flags("sdb1", {true, false, false});
  EXPECT_FALSE(IsRemovableOrNoRoot("/home", v));
  EXPECT_TRUE(IsRemovableOrNoRoot("/media/STICK/x", v));
  // sdc1 has no flags set here, so the answer comes from the unreadable volume and not from a
  // removable device.
  EXPECT_TRUE(IsRemovableOrNoRoot("/media/CARD", v));
}

}  // namespace

namespace {

// Stands in for the user: it logs each question and answers at once. A retry is always declined,
// so a caller that asks again after Retry stops after one question.
class TScriptedPrompts final : public IDrivePrompts {
 public:
  bool ConfirmRetry(const QString& text) override {
    log << "retry? " + text;
    return false;
  }
  void ShowError(const QString& text) override { log << "error " + text; }
  bool QueryPassword(const QString& title, const QString& prompt, QString& password) override {
    log << "password? " + title + " / " + prompt;
    password = answer;
    // An empty answer plays the part of Cancel; a test sets answer to play a user who confirms.
    return !answer.isEmpty();
  }
  QString answer;
  QStringList log;
};

// Logs the calls to the share layer in order. Connecting returns result, which a test can change,
// while reconnecting always fails, so a destination that was unavailable stays so.
class TRecordingShares final : public IShareConnector {
 public:
  int ReconnectNetPath(const QString& path) override {
    log << "reconnect " + path;
    return kErrorNotConnected;
  }
  int ConnectToNetPath(const QString& path, const QString& user, bool skipWriteTest,
                       bool prompt) override {
    // The two strings are filled in by one call, so a "%" in the path is not taken for a later
    // placeholder. The flags print as 1 or 0.
    log << QStringLiteral("connect %1 as %2 skip=%3 prompt=%4")
               .arg(path, user)
               .arg(skipWriteTest)
               .arg(prompt);
    return result;
  }
  void SetNetAccount(const QString& user, const QString& password) override {
    log << "account " + user + " " + password;
  }
  int result = 0;
  QStringList log;
};

class DestinationCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The second and third figures are the free and total bytes that the status texts show: 2048
    // and 4096 become 2.00 KiB and 4.00 KiB. CARD is removable like STICK but has no readable
    // medium.
    m_volumes.Mount("/", "ext4", "/dev/sda2", TFsStats{0xEF53, 2048, 4096, 1, 255})
        .Mount("/media/me/STICK", "vfat", "/dev/sdb1", TFsStats{0x4D44, 512, 1024, 2, 255})
        .Mount("/media/me/CARD", "vfat", "/dev/sdc1", std::nullopt)
        .Mount("/mnt/nas", "nfs4", "nas:/export")
        .Label("STICK", "sdb1")
        .Flags("sdb1", {true, false, false})
        .Flags("sdc1", {true, false, false});
    m_state.LoginName = "me";
    // The services only point at the fixture's members, so each test gets fresh logs, and none of
    // the default services is used.
    m_services.volumes = &m_volumes;
    m_services.prompts = &m_prompts;
    m_services.shares = &m_shares;
    m_services.state = &m_state;
  }

  TFakeVolumeSystem m_volumes;
  TScriptedPrompts m_prompts;
  TRecordingShares m_shares;
  TProgramState m_state;
  TDestinationServices m_services;
};

TEST_F(DestinationCheckTest, StatusTexts) {
  struct TCase {
    const char* path;
    int code;
    const char* text;
  };
  const TCase cases[] = {
      {"/home/me/backup", 0, "Backup destination on local drive (2.00 KiB free of 4.00 KiB)"},
      {":stick:/backup", 0,
       "Backup destination on local drive /media/me/STICK/backup (512 B free of 1.00 KiB)"},
      {":GONE:/backup", 2, "Backup destination not available"},
      {"/media/me/CARD/x", 2, "Backup destination not available"},
      {"/mnt/nas/x", 1, "Backup destination on server"},
      {"//server/share", 1, "Backup destination on server"},
  };
  for (const auto& c : cases) {
    // Starting from -1, which is no valid code, shows up a status that leaves the code unset.
    int code = -1;
    EXPECT_EQ(DestinationStatus(QString::fromUtf8(c.path), code, m_services),
              QString::fromUtf8(c.text))
        << c.path;
    EXPECT_EQ(code, c.code) << c.path;
  }
  // One reconnect for all six cases: only the unreadable card has a local path worth retrying. The
  // unknown label never became a path, and server paths are reported without being tried.
  EXPECT_EQ(m_shares.log, QStringList{"reconnect /media/me/CARD/x"});
  EXPECT_TRUE(m_prompts.log.isEmpty());
  EXPECT_EQ(DestinationStatusText("/mnt/nas", m_services), "Backup destination on server");
}

TEST_F(DestinationCheckTest, LocalAndRemovableDestinations) {
  QString path = ":STICK:/backup";
  EXPECT_TRUE(CheckDestinationPath("Task", path, false, m_services));
  // The path is an in-out argument: on success it holds the resolved folder, which later calls can
  // use directly.
  EXPECT_EQ(path, "/media/me/STICK/backup");

  path = "/home/me/backup";
  EXPECT_TRUE(CheckDestinationPath("Task", path, true, m_services));
  path = "/media/me/CARD/x";  // card reader without card
  EXPECT_FALSE(CheckDestinationPath("Task", path, false, m_services));

  path = ":GONE:/x";
  EXPECT_FALSE(CheckDestinationPath("Task", path, true, m_services));
  // This also covers the card above, which was checked without quiet: a mounted but unreadable
  // medium fails without a question.
  EXPECT_TRUE(m_prompts.log.isEmpty());  // quiet: the medium is not asked for
  EXPECT_FALSE(CheckDestinationPath("Task", path, false, m_services));
  EXPECT_EQ(m_prompts.log,
            QStringList{"retry? Volume \"GONE\" not found!\r\nPlease insert medium!"});
  // A failed search leaves the label path as it was, so it can be tried again once the medium is
  // inserted.
  EXPECT_EQ(path, ":GONE:/x");
}

TEST_F(DestinationCheckTest, NetworkDestinations) {
  QString path = "/mnt/nas/x";
  EXPECT_TRUE(CheckDestination("Task", "", "", path, false, m_services));
  // Without a user name the login name from the program state is used; prompt=1 because the check
  // is not quiet.
  EXPECT_EQ(m_shares.log, QStringList{"connect /mnt/nas/x as me skip=1 prompt=1"});

  m_shares.log.clear();
  m_shares.result = kErrorNotConnected;
  EXPECT_FALSE(CheckDestination("Task", "bob", "secret", path, true, m_services));
  // The connection still runs under the login name "me" although "bob" was given, and quiet turns
  // into prompt=0.
  EXPECT_EQ(m_shares.log, QStringList{"connect /mnt/nas/x as me skip=1 prompt=0"});
  EXPECT_TRUE(m_prompts.log.isEmpty());

  // A user without password is asked for one, and the answer becomes the account.
  m_shares.log.clear();
  m_shares.result = 0;
  m_prompts.answer = "pw";
  EXPECT_TRUE(CheckDestination("Task", "bob", "", path, false, m_services));
  EXPECT_EQ(m_prompts.log,
            QStringList{"password? Task / Network connection to \"/mnt/nas/x\" for user \"bob\" "
                        "requires a password!"});
  // The account has to be stored before the connection is tried, or the connection could not use
  // it.
  EXPECT_EQ(m_shares.log,
            QStringList({"account bob pw", "connect /mnt/nas/x as me skip=1 prompt=1"}));

  // Cancelled, or quiet: no connection is tried.
  m_shares.log.clear();
  m_prompts.log.clear();
  m_prompts.answer.clear();
  EXPECT_FALSE(CheckDestination("Task", "bob", "", path, false, m_services));
  EXPECT_EQ(m_prompts.log.size(), 1);
  m_prompts.log.clear();
  EXPECT_FALSE(CheckDestination("Task", "bob", "", path, true, m_services));
  EXPECT_TRUE(m_prompts.log.isEmpty());
  // The share log was not cleared between the last two checks, so this proves for both that no
  // connection was tried.
  EXPECT_TRUE(m_shares.log.isEmpty());
}

TEST(MountedShareConnector, ServesSharesThatAreMounted) {
  TFakeVolumeSystem v;
  // The source is written "//Server/Docs" and asked for as "//server/docs", so the match must
  // ignore case. The second share is mounted but unreadable.
  v.Mount("/", "ext4", "/dev/sda2")
      .Mount("/mnt/docs", "cifs", "//Server/Docs")
      .Mount("/mnt/gone", "cifs", "//server/gone", std::nullopt);
  TMountedShareConnector connector(v);
  EXPECT_EQ(connector.MountedPath("//server/docs/a/b"), "/mnt/docs/a/b");
  // The share itself maps to the bare mount point, without a trailing slash.
  EXPECT_EQ(connector.MountedPath("//server/docs"), "/mnt/docs");
  EXPECT_EQ(connector.MountedPath("//server/other/a"), "");
  EXPECT_EQ(connector.ConnectToNetPath("//server/docs/a", "me", true, false), 0);
  // Being listed in the mount table is not enough: the share must also be readable to count as
  // connected.
  EXPECT_EQ(connector.ReconnectNetPath("//server/gone/a"), kErrorNotConnected);
  EXPECT_EQ(connector.ReconnectNetPath("/mnt/docs/x"), 0);
}

}  // namespace
