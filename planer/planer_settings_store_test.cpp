/*
 * Checks what a save does when the settings file was changed after the load: counters of a run are
 * merged without a question, changed schedules are replaced only after consent. Both tests start
 * from a file with schedules a and b, work on it through separate stores, and reread it with a
 * fresh store to see what was written.
 */
#include "planer/planer_settings_store.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "foundation/unicode_ini_file.h"

namespace {

TSchedTask Schedule(const QString& name) {
  TSchedTask t;
  t.SName = name;
  t.Task = QStringLiteral("/t/") + name + QStringLiteral(".buj");
  return t;
}

class PlanerSettingsStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TPlanerSettingsStore first(m_ini, QStringLiteral("/jobs/"));
    QString error;
    TPlanerSettings settings = first.Load(error);
    settings.Schedules = {Schedule(QStringLiteral("a")), Schedule(QStringLiteral("b"))};
    ASSERT_TRUE(first.Save(
        settings, [](const QString&) { return true; }, error))
        << error.toStdString();
  }
  TPlanerSettings Reread() {
    QString error;
    return TPlanerSettingsStore(m_ini, QStringLiteral("/jobs/")).Load(error);
  }
  QTemporaryDir m_dir;
  QString m_ini = m_dir.filePath(QStringLiteral("KvPlaner.ini"));
};

TEST_F(PlanerSettingsStoreTest, ARunStoredWhileTheWindowWasOpenIsKept) {
  TPlanerSettingsStore window(m_ini, QStringLiteral("/jobs/"));
  QString error;
  TPlanerSettings shown = window.Load(error);
  TSchedTask ran = shown.Schedules[1];
  ran.NextCyc = 2;
  ran.LastDay = 46007;
  WriteScheduleCounters(m_ini, 1, ran);  // "kvplaner b" meanwhile
  // The window adds c, so the save has to combine its own change with the stored counters: three
  // schedules, and b with NextCycle 2.
  shown.Schedules.append(Schedule(QStringLiteral("c")));
  int asked = 0;
  ASSERT_TRUE(window.Save(
      shown, [&](const QString&) { return ++asked, true; }, error));
  EXPECT_EQ(asked, 0);
  const TPlanerSettings back = Reread();
  ASSERT_EQ(back.Schedules.size(), 3);
  EXPECT_EQ(back.Schedules[1].NextCyc, 2);
  EXPECT_EQ(back.Schedules[1].LastDay, 46007);
}

TEST_F(PlanerSettingsStoreTest, AnotherWindowsSchedulesAreReplacedOnlyWhenTheUserAgrees) {
  TPlanerSettingsStore mine(m_ini, QStringLiteral("/jobs/"));
  TPlanerSettingsStore other(m_ini, QStringLiteral("/jobs/"));
  QString error;
  TPlanerSettings shown = mine.Load(error);
  TPlanerSettings theirs = other.Load(error);
  // Removing a leaves one schedule in the file, a difference that counters alone cannot explain,
  // so mine has to ask.
  theirs.Schedules.removeFirst();
  ASSERT_TRUE(other.Save(
      theirs, [](const QString&) { return true; }, error));
  shown.Schedules[0].Cycles = 9;
  QString question;
  EXPECT_FALSE(mine.Save(
      shown, [&](const QString& q) { return question = q, false; }, error));
  EXPECT_TRUE(question.contains(QStringLiteral("changed by another program")));
  EXPECT_EQ(Reread().Schedules.size(), 1);  // theirs stays
  // The declined save renewed neither the snapshot nor the loaded schedules, so this one meets the
  // same conflict; now the answer is yes and both schedules come back.
  EXPECT_TRUE(mine.Save(
      shown, [](const QString&) { return true; }, error));
  const TPlanerSettings back = Reread();
  ASSERT_EQ(back.Schedules.size(), 2);
  EXPECT_EQ(back.Schedules[0].Cycles, 9);
}

}  // namespace
