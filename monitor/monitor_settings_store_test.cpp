/*
 * Plays two programs sharing one settings file: once the second has saved, the first must ask
 * before it writes, and the answer decides whose interval stays. The results are read back through
 * fresh stores, so the checks see what is in the file.
 */
#include "monitor/monitor_settings_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

TEST(MonitorSettingsStoreTest, AnotherInstancesChangeIsReplacedOnlyWhenTheUserAgrees) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(QStringLiteral("KvMon.ini"));
  const auto yes = [](const QString&) { return true; };
  QString error;
  TMonTasks rows;
  rows.push_back(std::make_unique<TMonTask>());
  rows.back()->Dir = QStringLiteral("/home/anna/Documents");
  TMonitorSettingsStore mine(ini, QStringLiteral("/jobs/"));
  TMonTasks none;
  // The file does not exist yet; the load still matters, because it takes the snapshot that Save
  // compares with.
  mine.Load(none, error);
  TMonitorSettings settings;
  settings.Interval = 60;
  // Nothing changed meanwhile: written without a question.
  int asked = 0;
  ASSERT_TRUE(mine.Save(
      settings, rows, nullptr, [&](const QString&) { return ++asked, true; }, error));
  EXPECT_EQ(asked, 0);

  TMonitorSettingsStore other(ini, QStringLiteral("/jobs/"));
  TMonTasks theirs;
  TMonitorSettings otherSettings = other.Load(theirs, error);
  ASSERT_EQ(theirs.size(), 1u);
  otherSettings.Interval = 120;
  ASSERT_TRUE(other.Save(otherSettings, theirs, nullptr, yes, error));

  settings.Interval = 90;
  // Declined: the file keeps the other store's 120, and the snapshot stays old, so the next Save
  // asks again.
  EXPECT_FALSE(mine.Save(
      settings, rows, nullptr, [](const QString&) { return false; }, error));
  TMonTasks back;
  EXPECT_EQ(TMonitorSettingsStore(ini, QString()).Load(back, error).Interval, 120u);
  ASSERT_TRUE(mine.Save(
      settings, rows,
      [](TMemIniFile& f) {
        f.WriteString(QStringLiteral("BackupTasks"), QStringLiteral("0"),
                      QStringLiteral("/t/a.buj"));
      },
      yes, error));
  back.clear();
  EXPECT_EQ(TMonitorSettingsStore(ini, QString()).Load(back, error).Interval, 90u);
}

}  // namespace
