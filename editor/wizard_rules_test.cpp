/*
 * Checks the wizard's rule functions with fixed paths and mode numbers, without opening a window
 * or writing a task. The method and schedule rules run through tables whose rows hold an input and
 * the expected result, and a failure prints the mode to help find its row. The destination rules
 * are checked with single calls, where neighbouring lines often differ in one input to show what
 * decides the answer.
 */
#include "editor/wizard_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(WizardRules, CheckMethodNamesTheRuleAndFallsBackOnItsPage) {
  // Both pairs end in docs and so break the unique-name rule alike; only twoDrives breaks the
  // one-drive rule too. Its rows for modes 3 and 5 therefore also pin the order of the checks: the
  // name message wins.
  const QStringList twoDrives = {"/home/u/docs", ":USB:/old/docs"};
  const QStringList oneDrive = {"/home/u/docs", "/srv/docs"};
  const struct {
    QStringList dirs;
    int mode;
    bool ok;
    int fallback;
    const char* starts;
  } cases[] = {
      {{"/a/docs"}, 3, true, -1, ""},  // one folder passes every layout
      {{"/a/docs"}, 1, true, -1, ""},
      {twoDrives, 3, false, 0, "The selected method \"Separated by root directory\" requires"},
      {twoDrives, 1, false, 0, "If a task contains more than one source drive"},
      {twoDrives, 0, true, -1, ""},
      {twoDrives, 6, true, -1, ""},
      {twoDrives, 4, false, 6, "If a task contains more than one source drive"},
      {twoDrives, 5, false, 6, "The selected method"},
      {oneDrive, 5, false, 6, "The selected method"},
      {oneDrive, 1, true, -1, ""},
      // Names differing in case are distinct folders here.
      {{"/a/Docs", "/b/docs"}, 3, true, -1, ""},
  };
  for (const auto& c : cases) {
    const TMethodCheck check = CheckMethod(c.dirs, c.mode);
    EXPECT_EQ(check.Ok, c.ok) << c.dirs.join(',').toStdString() << " mode " << c.mode;
    EXPECT_EQ(check.Fallback, c.fallback) << c.mode;
    const QString starts = QString::fromUtf8(c.starts);
    // Only the opening words are compared, enough to tell which of the two rules answered.
    EXPECT_EQ(check.Message.left(starts.size()), starts) << c.mode;
  }
}

TEST(WizardRules, DestinationsOnARootOrInsideASource) {
  const QStringList home = {"/home/u/docs"};
  EXPECT_TRUE(DestOnSourceRoot("/Backup", home, 1));
  EXPECT_TRUE(DestOnSourceRoot("/", home, 3));
  EXPECT_FALSE(DestOnSourceRoot("/Backup", home, 0));  // drives get folders of their own
  EXPECT_FALSE(DestOnSourceRoot("/Backup", home, 6));
  EXPECT_FALSE(DestOnSourceRoot("/Backup", home, 7));
  EXPECT_FALSE(DestOnSourceRoot("/media/usb/Backup", home, 1));
  // The destination sits at the root of the USB volume but the source is on another drive, so it
  // is not reported; the next line puts the source on that volume and the answer turns.
  EXPECT_FALSE(DestOnSourceRoot(":USB:/Backup", home, 1));
  EXPECT_TRUE(DestOnSourceRoot(":USB:/Backup", {":USB:/data"}, 2));

  const QStringList sources = {"/data", "/home/u"};
  EXPECT_TRUE(DestInsideSource("/data", sources));
  // A trailing slash must not make a source look like a different folder.
  EXPECT_TRUE(DestInsideSource("/data/", sources));
  EXPECT_TRUE(DestInsideSource("/home/u/backup", sources));
  EXPECT_FALSE(DestInsideSource("/data2/backup", sources));  // a prefix, not a parent
  EXPECT_FALSE(DestInsideSource("/Data/backup", sources));
  EXPECT_FALSE(DestInsideSource("/home", sources));  // the source lies in it: allowed
}

TEST(WizardRules, RootDestinationsAndTheProposedFolder) {
  // The FTP folder x has no say for a local destination, just as the local / has none for the FTP
  // destination further down.
  EXPECT_TRUE(IsRootDestination(false, "/", "x"));
  EXPECT_TRUE(IsRootDestination(false, ":USB:/", ""));
  EXPECT_FALSE(IsRootDestination(false, "/mnt/backup", ""));
  EXPECT_TRUE(IsRootDestination(true, "", ""));
  EXPECT_TRUE(IsRootDestination(true, "", "/"));
  EXPECT_FALSE(IsRootDestination(true, "/", "Backup"));
  EXPECT_EQ(ProposedTargetDir("/"), "/Backup");
  // The root already ends in a slash, and the result must not get a second one.
  EXPECT_EQ(ProposedTargetDir(":USB:/"), ":USB:/Backup");
  EXPECT_EQ(ProposedTargetDir("/mnt/x"), "/mnt/x");
}

TEST(WizardRules, EachStartModeShowsItsControls) {
  const struct {
    int mode;
    bool time, start, fixed, days, design;
    unsigned mask;
    bool resume;
  } cases[] = {
      {0, false, true, false, false, false, 0x01, false},
      {1, false, true, false, false, false, 0x01, false},
      {2, false, true, false, false, false, 0x01, false},
      {3, true, true, false, true, true, 0x7f, true},
      {4, true, false, true, false, false, 0x01, false},
      {5, false, true, false, true, false, 0x01, true},
      {6, false, true, false, true, false, 0x01, true},
      {7, false, true, false, true, false, 0x7f, false},
  };
  for (const auto& c : cases) {
    const TScheduleView v = ScheduleViewOf(c.mode);
    EXPECT_EQ(v.TimeVisible, c.time) << c.mode;
    EXPECT_EQ(v.TimeIsStart, c.start) << c.mode;
    EXPECT_EQ(v.FixedTime, c.fixed) << c.mode;
    EXPECT_EQ(v.DaysVisible, c.days) << c.mode;
    EXPECT_EQ(v.DaysAtDesign, c.design) << c.mode;
    // The mask matters only where the weekday list is shown, so the 0x01 in rows 0, 1, 2 and 4 is
    // not compared.
    if (c.days) {
      EXPECT_EQ(v.Days, c.mask) << c.mode;
    }
    EXPECT_EQ(v.ResumeVisible, c.resume) << c.mode;
  }
}

}  // namespace
