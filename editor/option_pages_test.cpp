/*
 * Checks that option values survive the way from the task to a page and back. Most tests fill a
 * page from the fixture's task, change it, apply it through the session and then look at the task;
 * others read the control states that follow from the page. Dialogs are announced with ui.Expect
 * before the call that opens them. In the patterns given to StateIs, "-e" stands for disabled,
 * "-c" for unticked, "+v" and "-v" for visible and hidden, and "=" comes before the value.
 */
#include "editor/option_pages.h"

#include <gtest/gtest.h>

#include "editor/testing/editor_fixture.h"

namespace {

class OptionPagesTest : public TEditorFixture {
 protected:
  // Reads the task anew on each call, so a page fetched after an apply shows what was really
  // stored.
  TOptionPage Page(TOptionTopic topic) {
    return ShowOptionPage(task, session.Env(), static_cast<int>(topic));
  }
};

// Must equal the anchor used by the password messages and the password question.
const TUiAnchor kApply{"btnApply", TAnchorCorner::BottomRight};

}  // namespace

TEST_F(OptionPagesTest, TaskPasswords) {
  task.TaskPwd = "old";
  TOptionPage p = Page(TOptionTopic::otSecurity);
  EXPECT_EQ(p.TaskPwd, "old");
  p.TaskPwd = "new";
  p.ConfPwd = "neu";
  // Only the message is announced: two different entries are refused before the current password
  // is asked for.
  ui.Expect({"Message", "Passwords do not match!", kApply});
  EXPECT_FALSE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.TaskPwd, "old");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);

  p.ConfPwd = "new";
  const QString query =
      "Password protection of task file|Type the current password to confirm the change!";
  ui.Expect({"Password", query, kApply, true, "guess"});
  ui.Expect({"Message", "Unauthorized attempt to change the password!", kApply});
  EXPECT_FALSE(ApplyOptionPage(session, p));
  // Cancelling the question ends with the same refusal as a wrong guess.
  ui.Expect({"Password", query, kApply, false});
  ui.Expect({"Message", "Unauthorized attempt to change the password!", kApply});
  EXPECT_FALSE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.TaskPwd, "old");

  ui.Expect({"Password", query, kApply, true, "old"});
  EXPECT_TRUE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.TaskPwd, "new");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  EXPECT_TRUE(ApplyOptionPage(session, p));  // unchanged: no question
  // Neither the stored nor the typed password may turn up in the recorded dialog texts.
  for (const QString& line : ui.Transcript)
    EXPECT_FALSE(line.contains("new") || line.contains("old"));

  task.TaskPwd.clear();
  p.TaskPwd = p.ConfPwd = "first";
  EXPECT_TRUE(ApplyOptionPage(session, p));  // no password yet: nothing to confirm
  EXPECT_EQ(task.TaskPwd, "first");
}

TEST_F(OptionPagesTest, LogFileNames) {
  // This folder has six parts. The name under /home/u shares two of them and needs four steps up;
  // the one under /var shares none and needs six.
  session.Env().LogFolder = "/home/u/.local/share/korvane/logs";
  struct {
    QString name;
    bool delLog;
    QString stored;
  } cases[] = {
      {"daily", true, "daily.log"},
      {"daily.txt", false, "daily.txt.log"},
      {"/home/u/.local/share/korvane/logs/sub/daily.log", true, "sub/daily.log"},
      // Outside the log folder: parent steps up to the common folder.
      {"/home/u/logs/daily.log", false, "../../../../logs/daily.log"},
      {"/var/log/korvane/daily.log", false, "../../../../../../var/log/korvane/daily.log"},
      // Another drive keeps its absolute name.
      {":USB:/logs/daily.log", false, ":USB:/logs/daily.log"},
      // A name that a run expands to an absolute one shows no log folder.
      {"%dest%/daily.log", false, "%dest%/daily.log"},
  };
  // An absolute destination is needed for the last case, where "%dest%" has to expand to an
  // absolute path.
  task.Destination = "/mnt/backup";
  for (const auto& c : cases) {
    TOptionPage p = Page(TOptionTopic::otLogFile);
    // Without this call the page would still stand on the default log, and applying it would clear
    // the name.
    UseTaskLog(p);
    p.LogName = c.name;
    p.DelLog = c.delLog;
    ASSERT_TRUE(ApplyOptionPage(session, p));
    EXPECT_EQ(task.TaskLogName, c.stored);
    EXPECT_EQ((task.TaskProtMode & kLogDeletePrevious) != 0, c.delLog);
    const TOptionPage shown = Page(TOptionTopic::otLogFile);
    EXPECT_TRUE(shown.TaskLog);
    // Only the volume-label name and the "%dest%" name hide the folder; a name with ".." steps is
    // relative and still shows it.
    const bool absolute = c.stored.startsWith(':') || c.stored.startsWith('%');
    EXPECT_EQ(shown.LogDir, absolute ? QString() : session.Env().LogFolder) << c.name.toStdString();
  }
  TOptionPage p = Page(TOptionTopic::otLogFile);
  UseDefaultLog(p);
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "cbDelLog", "-e -c"));
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_TRUE(task.TaskLogName.isEmpty());
  EXPECT_EQ(task.TaskProtMode & kLogDeletePrevious, 0);
  // UseDefaultLog emptied the name on this page, so the default is filled in here.
  UseTaskLog(p);
  EXPECT_EQ(p.LogName, "%taskname%.log");
}

TEST_F(OptionPagesTest, ALogPlaceholderGoesInAtTheCursorFromThePageOfTheDestination) {
  // The six characters of "%date%" move the cursor from 5 to 11. The cursor 99 is first limited to
  // 9, the length of "daily.log", and ends at 15.
  const struct {
    bool ftp;
    const char* page;
    qsizetype cursor;
    const char* name;
    qsizetype after;
  } cases[] = {{false, "ptBuLog", 5, "daily%date%.log", 11},
               {true, "ptOtherLog", 99, "daily.log%date%", 15}};
  for (const auto& c : cases) {
    task.BuFtp = c.ftp;
    TOptionPage p = Page(TOptionTopic::otLogFile);
    p.LogName = "daily.log";
    ui.Expect({"Placeholder", c.page, {"btLogPh", TAnchorCorner::BottomRight}, true, "%date%"});
    EXPECT_EQ(InsertLogPlaceholder(session, p, c.cursor), c.after);
    EXPECT_EQ(p.LogName, c.name);
  }
  TOptionPage p = Page(TOptionTopic::otLogFile);
  p.LogName = "daily.log";
  // A cancelled choice gives -1 and leaves the name as it was.
  ui.Expect({"Placeholder", {}, {}, false});
  EXPECT_EQ(InsertLogPlaceholder(session, p, 0), -1);
  EXPECT_EQ(p.LogName, "daily.log");
}

TEST_F(OptionPagesTest, LogSettingsKeepTheOtherBits) {
  // 0x400 has no named constant, so it stands for bits this page must pass through. The mode goes
  // from 0x502 to 0x5c3.
  task.TaskProtMode = kLogDeletePrevious | 0x400 | 2;
  TOptionPage p = Page(TOptionTopic::otLogSettings);
  ChooseLogLevel(p, 3);
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "cbWarning", "-v"));
  p.Print = p.ErrSummary = true;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.TaskProtMode, kLogDeletePrevious | 0x400 | kLogPrint | kLogErrorSummary | 3);
  // Going down to level 1 also drops the summary tick set above, and the warnings box returns with
  // its other caption.
  ChooseLogLevel(p, 1);
  const TControlStates s = OptionPageControls(p, task);
  EXPECT_TRUE(StateIs(s, "cbWarning", "+v =Show warnings and detailed error messages"));
  EXPECT_TRUE(StateIs(s, "cbErrSummary", "-v"));
  // 0x84 holds the summary and warnings bits with level 0. The warnings tick survives because only
  // level 3 suppresses it.
  ShowLogOptions(p, 0x84);  // level 0: the options group is hidden, the summary off
  EXPECT_FALSE(p.ErrSummary);
  EXPECT_TRUE(p.Warning);
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "gbLogOptions", "-v"));
}

TEST_F(OptionPagesTest, ErrorListSwitchesTheSummaryOn) {
  TOptionPage p = Page(TOptionTopic::otDisplay);
  // Nothing here touches the summary itself; its bit has to follow from switching the error list
  // on.
  p.ErrorList = true;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_TRUE(task.ShowErrors);
  EXPECT_NE(task.TaskProtMode & kLogErrorSummary, 0);
}

TEST_F(OptionPagesTest, RangesAndMaps) {
  // 20000 KiB lies between the two limits: it is shown in full for a local destination and cut to
  // 16384 for FTP.
  task.TaskBufferSize = 20000 * 1024;
  EXPECT_EQ(Page(TOptionTopic::otBuffer).BufferKiB, 20000);
  task.BuFtp = true;
  TOptionPage p = Page(TOptionTopic::otBuffer);
  EXPECT_EQ(p.BufferKiB, 16384);
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "lblBuffer", "=Size of FTP buffer:"));
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "cbUseCache", "-v"));
  ResetBuffer(p, task, session.Env());
  // ResetBuffer caps the default as well, so this holds only while FtpBufferKiB is no more than
  // 16384.
  EXPECT_EQ(p.BufferKiB, session.Env().FtpBufferKiB);

  p = Page(TOptionTopic::otTimeout);
  p.Timeout = 0;
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "reTimeoutMax", "-e"));
  // Zero is valid for the timeout but not for the maximum, which is raised to 1.
  p.TimeoutMax = 0;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.CopyTimeout, 0);
  EXPECT_EQ(task.TimeOutMax, 1);

  // Indexed by list item. "Normal" comes first in the list although its value 3 lies in the
  // middle, so each item is checked in both directions.
  const int priorities[] = {3, 1, 2, 4, 5};  // normal, very low, low, high, very high
  for (int item = 0; item < 5; ++item) {
    p = Page(TOptionTopic::otPriority);
    p.PriorityItem = item;
    ASSERT_TRUE(ApplyOptionPage(session, p));
    EXPECT_EQ(task.TaskPriority, priorities[item]);
    EXPECT_EQ(Page(TOptionTopic::otPriority).PriorityItem, item);
  }
}

TEST_F(OptionPagesTest, ReplacementCharacterAndCase) {
  task.ReplChar = u'~';
  TOptionPage p = Page(TOptionTopic::otFilenames);
  p.Replace = true;
  p.ReplChar.clear();
  p.CaseMode = TTextChange::tcUpper;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.ReplChar, u'~');  // an empty field keeps the stored character
  EXPECT_EQ(task.ReplMode, TCharRepl::cpSimple);
  EXPECT_EQ(task.FnMode, TTextChange::tcUpper);
  p.ReplChar = "_x";
  // With an FTP destination the case mode goes to FtpPar, while FnMode keeps the upper case from
  // the first apply. Of "_x" only the underscore is stored.
  task.BuFtp = true;
  p.CaseMode = TTextChange::tcLower;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_EQ(task.ReplChar, u'_');
  EXPECT_EQ(task.FtpPar.CaseMode, TTextChange::tcLower);
  EXPECT_EQ(task.FnMode, TTextChange::tcUpper);
}

TEST_F(OptionPagesTest, Junctions) {
  // This mode does not allow following junctions, so the tick on the page is neither shown nor
  // stored.
  task.DestMode = 1;
  TOptionPage p = Page(TOptionTopic::otJunctions);
  p.IgnoreJunctions = false;
  p.UseJunctions = p.FollowJunctions = true;
  EXPECT_TRUE(StateIs(OptionPageControls(p, task), "cbFollowJunction", "-e -c"));
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_TRUE(task.UseJunctions);
  EXPECT_FALSE(task.FollowJunctions);
  // The same page is applied again. Its tick was never cleared, so the new mode alone lets it
  // through.
  task.DestMode = 0;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_TRUE(task.FollowJunctions);
  IgnoreJunctionsClicked(p);
  // Set by hand, since IgnoreJunctionsClicked clears only the two dependent ticks.
  p.IgnoreJunctions = true;
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_FALSE(task.UseJunctions || task.FollowJunctions);
}

TEST_F(OptionPagesTest, DescriptionReachesTheCaption) {
  session.ACaptType = TACaptionType::ctBuTask;
  TOptionPage p = ShowOptionPage(task, session.Env(), 99);  // any other index: the description
  EXPECT_EQ(p.Topic, TOptionTopic::otDescription);
  // The second line contains a comma and spaces, so it stays one line only if joining and
  // splitting the note respect quoting.
  p.DescLines = {"Weekly photos", "keep, do not delete"};
  ASSERT_TRUE(ApplyOptionPage(session, p));
  EXPECT_TRUE(session.TaskCaption().Hint.endsWith("\r\nWeekly photos\r\nkeep, do not delete"));
}
