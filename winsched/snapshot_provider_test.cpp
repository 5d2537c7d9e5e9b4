/*
 * Writes small sample lists of file systems to a scratch file and checks what VssApiAvailable
 * answers for them, and for a path where no file exists.
 */
#include "winsched/snapshot_provider.h"

#include <gtest/gtest.h>

#include <QFile>

#include "platform/testing/scratch_dir.h"

namespace {

TEST(VssApiAvailable, OnlyWhenTheKernelKnowsBtrfs) {
  TScratchDir dir;
  const QString path = dir.path() + QStringLiteral("/filesystems");
  const auto check = [&](const QByteArray& text) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    return VssApiAvailable(path);
  };
  EXPECT_TRUE(check("nodev\tsysfs\n\text4\n\tbtrfs\nnodev\ttmpfs\n"));
  // A longer name that merely starts with btrfs must not count.
  EXPECT_FALSE(check("nodev\tsysfs\n\text4\n\tbtrfsx\nnodev\ttmpfs\n"));
  EXPECT_FALSE(VssApiAvailable(dir.path() + QStringLiteral("/missing")));
}

}  // namespace
