/*
 * Mounts a scratch folder as a vfat volume in a fake volume system, once flagged as a USB drive
 * and once not, and checks where FindRestoreFolders then puts the settings and the log.
 */
#include "restore-program/restore_start.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "foundation/program_environment.h"
#include "platform/testing/fake_volume_system.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// The settings travel with a program started from a USB drive; elsewhere they stay in
// the user's application-data folder.
TEST(RestoreStart, SettingsLieBesideAProgramOnAUsbDriveOnly) {
  TScratchDir stick;
  ASSERT_TRUE(stick.isValid());
  ProgramDir = stick.path() + u'/';
  for (const bool usb : {true, false}) {
    TFakeVolumeSystem volumes;
    volumes.Mount(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda1"))
        .Mount(stick.path(), QStringLiteral("vfat"), QStringLiteral("/dev/sdz1"));
    TDeviceFlags flags;
    flags.usb = usb;
    flags.removable = usb;
    volumes.Flags(QStringLiteral("sdz1"), flags);
    const TRestoreFolders folders = FindRestoreFolders(volumes);
    // With usb true the ini file is expected right in the stick's folder, otherwise in AppPath.
    const QString expected =
        (usb ? stick.path() + u'/' : folders.AppPath) + QStringLiteral("KvRestore.ini");
    EXPECT_EQ(QFileInfo(folders.IniName).absoluteFilePath(), QFileInfo(expected).absoluteFilePath())
        << usb;
    EXPECT_EQ(QFileInfo(folders.LogName).absolutePath(), QFileInfo(expected).absolutePath()) << usb;
    // AppPath keeps naming the application-data folder in both rounds, even when the settings lie
    // on the stick.
    EXPECT_FALSE(folders.AppPath.startsWith(stick.path()));
  }
}

}  // namespace
