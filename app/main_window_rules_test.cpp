// The rules behind the main window: its task lists, what the backup page and the tools
// page show of a task file, and how the sibling programs are started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>

#include "app/backup_task_info.h"
#include "app/main_window_activation.h"
#include "app/printer_start.h"
#include "app/sibling_programs.h"
#include "app/task_list_rules.h"
#include "app/tool_task_info.h"
#include "foundation/mem_ini_file.h"
#include "platform/testing/scratch_dir.h"

namespace {

// A list from "a b #c d": "#" marks a comment line.
TTaskList ListOf(const QString& text) {
  TTaskList list;
  // The "#" is cut off and kept as the mark, so "#x" becomes the name "x" with marked set.
  // Skipping empty parts makes the empty text an empty list and not a list with one nameless
  // entry.
  for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
    list.append(word.startsWith(u'#') ? TTaskListEntry{word.mid(1), true}
                                      : TTaskListEntry{word, false});
  return list;
}

// Writes a list back in the form ListOf reads, so a whole list, marks included, can be compared as
// one string. Names in these tests must hold no blanks.
QString TextOf(const TTaskList& list) {
  QStringList words;
  for (const TTaskListEntry& e : list)
    words << (e.marked ? QStringLiteral("#") : QString()) + e.name;
  return words.join(u' ');
}

// One row has all four inputs true and gets the hint; other rows turn one of them off. A hidden
// window gives neither raise nor hint, while a missing mouse or the same screen costs only the
// hint. With running off the text changes to the finished one.
TEST(MainWindowActivationTest, TheProgressWindowComesForwardAndSaysWhereItIsOnAnotherScreen) {
  struct Case {
    bool visible, running, mouseInside, otherScreen;
    bool raise;
    const char* hint;
  } const cases[] = {
      {false, true, true, true, false, ""},
      {true, true, false, true, true, ""},
      {true, true, true, false, true, ""},
      {true, true, true, true, true, "Korvane\r\nDaily is currently running!"},
      {true, false, true, true, true,
       "Korvane\r\nDaily has finished!\r\nPlease close the status window!"},
      {true, false, false, false, true, ""},
  };
  for (const Case& c : cases) {
    TActivationView view;
    view.progressVisible = c.visible;
    view.progressRunning = c.running;
    view.mouseInside = c.mouseInside;
    view.otherScreen = c.otherScreen;
    view.title = QStringLiteral("Korvane");
    view.description = QStringLiteral("Daily");
    const TActivationAnswer answer = MainWindowActivated(view);
    SCOPED_TRACE(testing::Message() << c.visible << c.running << c.mouseInside << c.otherScreen);
    EXPECT_EQ(answer.raiseProgress, c.raise);
    EXPECT_EQ(answer.hint, QString::fromLatin1(c.hint));
  }
}

// The result is the row where the name stands afterwards. An index of -1 means the top, and 9 in a
// list of three ends up behind the last entry, at row 3. A name already listed moves only for -1;
// with an index of 0 or more the list is unchanged and its present row comes back.
TEST(TaskListRulesTest, AddPutsNewNamesAtIndexAndMovesListedOnesOnlyToTheTop) {
  struct Case {
    const char* list;
    const char* name;
    int index;
    const char* after;
    int row;
  } const cases[] = {
      {"a b c", "x", 1, "a x b c", 1},
      {"a b c", "x", -1, "x a b c", 0},
      {"a b c", "x", 9, "a b c x", 3},
      {"a b c", "c", -1, "c a b", 0},               // listed: to the top
      {"a b c", "c", 0, "a b c", 2},                // listed, index given: stays
      {"a b c", "C", -1, "C a b c", 0},             // another file than "c": listed too
      {"a.kvt b", "A.kvt", 1, "a.kvt A.kvt b", 1},  // the same
      {"a #c", "c", 0, "c a #c", 0},                // a comment line does not list a task
  };
  for (const Case& c : cases) {
    TTaskList list = ListOf(c.list);
    EXPECT_EQ(AddTaskToList(list, c.name, c.index), c.row) << c.list << " + " << c.name;
    EXPECT_EQ(TextOf(list), c.after) << c.list << " + " << c.name;
  }
}

// The returned rows are where the entries now stand, in the order they were moved. Moving down
// starts at the bottom, so rows 1 and 3 come back as 4 and 2. A block already at the edge keeps
// its rows and its inner order.
TEST(TaskListRulesTest, SelectedEntriesMoveAsABlockAndStopAtTheEdge) {
  struct Case {
    QList<int> rows;
    bool up;
    const char* after;
    QList<int> moved;
  } const cases[] = {
      {{0, 1}, true, "a b c d e", {0, 1}},  {{1, 3}, false, "a c b e d", {4, 2}},
      {{3, 4}, false, "a b c d e", {4, 3}}, {{2, 4}, true, "a c b e d", {1, 3}},
      {{}, true, "a b c d e", {}},
  };
  // The functions change the list in place, so each case needs a fresh one.
  for (const Case& c : cases) {
    TTaskList list = ListOf("a b c d e");
    EXPECT_EQ(MoveTaskEntries(list, c.rows, c.up), c.moved);
    EXPECT_EQ(TextOf(list), c.after);
  }
}

// The marked lines split the list into blocks that are sorted one by one: "b A" becomes "A b" and
// "d c" becomes "c d", while "#x" stays at row 2 and "#y" at row 5. No task crosses a marked line.
TEST(TaskListRulesTest, SortKeepsCommentLinesInPlace) {
  TTaskList list = ListOf("b A #x d c #y");
  SortTaskBlocks(list);
  EXPECT_EQ(TextOf(list), "A b #x c d #y");
}

// The expected row is the lowest removed row, or the last remaining row if that is smaller.
// Removing 3 and 4 of five leaves three entries, so 2 is expected and not 3. The rows may come in
// any order, as {4, 0} shows, and an emptied list gives -1.
TEST(TaskListRulesTest, RemovalNamesTheEntryThatTakesThePlace) {
  struct Case {
    QList<int> rows;
    const char* after;
    int next;
  } const cases[] = {
      {{3, 4}, "a b c", 2},  // the last two: the new last one
      {{1}, "a c d e", 1},
      {{4, 0}, "b c d", 0},
      {{0, 1, 2, 3, 4}, "", -1},
  };
  for (const Case& c : cases) {
    TTaskList list = ListOf("a b c d e");
    EXPECT_EQ(RemoveTaskEntries(list, c.rows), c.next);
    EXPECT_EQ(TextOf(list), c.after);
  }
}

// The result tells whether anything was cut, so a list that is already in order, or empty, must
// give false. Of repeated names the first one stays, and names that differ only in case are not
// repeats.
TEST(TaskListRulesTest, AToolListKeepsItsFirstTasksWithoutCommentsOrRepeats) {
  struct Case {
    const char* list;
    const char* after;
    bool changed;
  } const cases[] = {
      {"a b c", "a b c", false},
      {"", "", false},
      {"#x a #y b", "a b", true},
      {"a b a A", "a b A", true},  // the later "a" goes; "A" is another file
  };
  for (const Case& c : cases) {
    TTaskList list = ListOf(c.list);
    EXPECT_EQ(CutToolTaskList(list), c.changed) << c.list;
    EXPECT_EQ(TextOf(list), c.after) << c.list;
  }
  // Thirty tasks with a comment line among the first ones: the first 25 tasks stay.
  TTaskList thirty;
  QStringList first;
  for (int i = 0; i < 30; ++i) {
    // The marked line stands before t3, among the entries to be kept. If it used up a place, the
    // last expected task, t24, would be missing from the result.
    if (i == 3) thirty.append({QStringLiteral("==> group"), true});
    thirty.append({QStringLiteral("t%1.rsj").arg(i), false});
    if (i < kToolHistoryLength) first << QStringLiteral("t%1.rsj").arg(i);
  }
  EXPECT_TRUE(CutToolTaskList(thirty));
  EXPECT_EQ(TextOf(thirty), first.join(u' '));
}

TEST(TaskListRulesTest, ListNamesAndProblemsOfTaskFiles) {
  TScratchDir dir;
  const QString folder = dir.path() + "/";
  // A file below the folder is listed by its path relative to it, any other by its full path. The
  // folder is passed with its closing slash.
  EXPECT_EQ(TaskListName(folder + "sub/a.buj", folder), "sub/a.buj");
  EXPECT_EQ(TaskListName("/elsewhere/a.buj", folder), "/elsewhere/a.buj");
  const TTaskList list = ListOf("#sub/a.buj b.buj sub/a.buj");
  // Row 0 holds the same name but is a comment line, so the search has to go on to row 2.
  // FirstTaskRow passes over it in the same way and gives 1.
  EXPECT_EQ(RowOfTask(list, folder + "sub/a.buj", folder), 2);
  EXPECT_EQ(RowOfTask(list, folder + "SUB/a.buj", folder), -1);  // another file
  EXPECT_EQ(FirstTaskRow(list), 1);

  ASSERT_TRUE(dir.Write("ok.buj", "[Global]\n"));
  ASSERT_TRUE(dir.Write("locked.buj", "[Global]\n"));
  ::chmod(dir.Path("locked.buj").toLocal8Bit().constData(), 0);
  EXPECT_EQ(TaskFileProblem(dir.Path("ok.buj")), "");
  EXPECT_EQ(TaskFileProblem(dir.Path("gone.buj")), "Task file not found");
  // Root can read a file whatever its mode, so the check with mode 0 means something only for an
  // ordinary user.
  if (::geteuid() != 0) {
    EXPECT_EQ(TaskFileProblem(dir.Path("locked.buj")), "Task file cannot be read");
  }
}

TEST(TaskListRulesTest, OnlyBackupTasksThatASchedulesNamesAreHeldBack) {
  std::vector<TAutoTask> slots;
  slots.emplace_back(QStringLiteral("/t/Daily.buj"));
  slots.emplace_back(QStringLiteral("/t/r.rsj"));
  const QStringList chosen = {"/t/daily.BUJ", "/t/Other.buj", "/t/r.rsj", "/t/Daily.buj",
                              "/t/Daily.buj"};
  // Four things show in this result: the slot's name matches in spite of different case, r.rsj is
  // left out although a slot names it, the order of the chosen files is kept, and the repeated
  // Daily.buj appears once. The two spellings of Daily stay as separate entries.
  EXPECT_EQ(ScheduledBackupTasks(chosen, slots), (QStringList{"/t/daily.BUJ", "/t/Daily.buj"}));
  EXPECT_TRUE(ScheduledBackupTasks(chosen, {}).isEmpty());
}

TEST(BackupTaskInfoTest, PanelOfATaskFile) {
  TScratchDir dir;
  ASSERT_TRUE(
      dir.Write("Daily.buj",
                "[Global]\nNote=first,\"second, with comma\",say #hi#\nCompress=1\nEncrypt=1\n"
                "DestMode=4\nDestination=/media/usb/bk\nSendMail=1\nBakFiles=1\nLogFile=2\n"
                "LastBackup=2026-03-14 18:05\nLogName=%dest%/x.log\n[User]\nUsername=anna\n"));
  const QString path = dir.Path("Daily.buj");
  std::vector<TAutoTask> slots(16, TAutoTask(QString()));
  for (int n : {2, 6}) {
    slots[n].TaskName = "Daily";
    slots[n].TaskPath = path;
    slots[n].BuProcess = TAutoStart::asLogon;
  }
  const TBackupTaskInfo info = ReadBackupTaskInfo(path, slots);
  EXPECT_EQ(info.state, TBackupTaskInfo::TState::kShown);
  EXPECT_EQ(info.name, "Daily");
  // The quotes keep the comma inside the second line from splitting it, and each "#" in the file
  // comes back as a quotation mark.
  EXPECT_EQ(info.noteLines, QStringList({"first", "second, with comma", "say \"hi\""}));
  EXPECT_EQ(info.modeHint, "Encrypt and compress files");
  EXPECT_TRUE(info.mail && info.securityCopies && info.account);
  EXPECT_FALSE(info.externalPrograms || info.ftp);
  EXPECT_EQ(info.destKind, 1);
  // The task file sets no zip name, so the name comes from the program. Only its start and its
  // ending are compared; what stands between them is left open.
  EXPECT_TRUE(info.destination.startsWith("/media/usb/bk/KV-Zip-"))
      << info.destination.toStdString();
  EXPECT_TRUE(info.destination.endsWith(".zip"));
  EXPECT_EQ(info.logMode, 2);
  EXPECT_TRUE(info.lastBackup.startsWith("Last backed up: ")) << info.lastBackup.toStdString();
  // The time of the last run in the form of the window's language.
  const QLocale saved;
  // The default locale belongs to the whole process. It was copied into saved beforehand and has
  // to be put back, or later tests would format their dates in German. The file gives no seconds,
  // and the expected text shows them as 00.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(ReadBackupTaskInfo(path, slots).lastBackup, "Last backed up: 14.03.2026 18:05:00");
  QLocale::setDefault(saved);
  EXPECT_EQ(info.schedules, QStringList({"1: Always on logon (3)", "2: Always on logon (7)"}));

  // A path to a file that is not there and an empty path are two different states: a task that is
  // missing, and no task at all.
  EXPECT_EQ(ReadBackupTaskInfo(dir.Path("gone.buj"), slots).state,
            TBackupTaskInfo::TState::kMissing);
  EXPECT_EQ(ReadBackupTaskInfo(QString(), slots).state, TBackupTaskInfo::TState::kNone);
}

// The hint of "Show log": a log below a destination that is not there cannot be shown;
// any other log is named by the file the viewer opens.
TEST(BackupTaskInfoTest, ShowLogHintSaysWhenTheLogIsOnAMissingDestination) {
  // The placeholder counts only at the start of the log name, in either case of letters. In
  // "/logs/%dest%.log" it stands further on, so the missing destination does not matter and the
  // viewer's file is named, just as for an empty log name.
  const struct {
    bool available;
    const char* logName;
    const char* hint;
  } cases[] = {{false, "%dest%/x.log", "Log not available:\r\n%dest%/x.log"},
               {false, "%DEST%/x.log", "Log not available:\r\n%DEST%/x.log"},
               {true, "%dest%/x.log", "Show log file:\r\n/logs/t.log"},
               {false, "/logs/%dest%.log", "Show log file:\r\n/logs/t.log"},
               {false, "", "Show log file:\r\n/logs/t.log"}};
  for (const auto& c : cases)
    EXPECT_EQ(ShowLogHint(c.available, c.logName, "/logs/t.log"), c.hint) << c.logName;
}

// "New" on the backup page: a task on a server gives the new task its server; a folder,
// or a current task that is not on a server, gives none.
TEST(BackupTaskInfoTest, ANewTaskTakesTheServerOfTheCurrentTask) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("ftp.buj",
                        "[Global]\nFtpBackup=1\n[Ftp]\nHost=backup.example\n"
                        "Port=2121\nUsername=anna\nSubDir=bk\n"));
  ASSERT_TRUE(dir.Write("local.buj", "[Global]\nDestination=/media/usb/bk\n"));
  const struct {
    const char* folder;
    const char* current;
    bool server;
  } cases[] = {{"", "ftp.buj", true},
               {"/media/usb/bk", "ftp.buj", false},
               {"", "local.buj", false},
               {"", "gone.buj", false}};
  for (const auto& c : cases) {
    // A new object for each case keeps the values read from ftp.buj from showing up in the later
    // ones. Its fields are compared only where a server is expected.
    TFtpParams ftp;
    EXPECT_EQ(NewTaskOnServer(c.folder, dir.Path(c.current), ftp), c.server) << c.current;
    if (!c.server) continue;
    EXPECT_EQ(ftp.Host, "backup.example");
    EXPECT_EQ(ftp.Port, 2121);
    EXPECT_EQ(ftp.Username, "anna");
    EXPECT_EQ(ftp.Directory, "bk");
  }
}

TEST(ToolTaskInfoTest, SummaryLinesOfEachKind) {
  TScratchDir dir;
  // A fixed day is passed in, so the summaries do not depend on when the test runs.
  const QDate today(2026, 5, 10);
  struct Case {
    TToolKind kind;
    const char* file;
    const char* from;
    const char* sourceKind;
    const char* info;
  } const cases[] = {
      {TToolKind::kRestore,
       "[Restore]\nSource=/bk/a.zip\nRestoreMode=2\nMode=3\nTimeCount=1\nOverwrite=1\n",
       "/bk/a.zip",
       "Restore from single zip archive:", "All files older than 1 day\r\noverwrite older files"},
      {TToolKind::kRestore,
       "[Restore]\nSource=/bk\nRestoreMode=2\nMode=8\nTimeCount=3\nFilterMode=1\n"
       "Filter=*.txt\nOverwrite=3\n",
       "/bk", "Restore separated files from:",
       "All files not older than 3 months\r\nmatching to \"*.txt\"\r\noverwrite all files"},
      {TToolKind::kVerify,
       "[Verify]\nSource=/bk/v.ZIP\nVerifyMode=1\nMode=0\nFilterMode=2\nFilter=x\nRegular=1\n",
       "/bk/v.ZIP",
       "Verify zip archives per directory:", "All files \r\nnot matching to \"x\" (RE)"},
      {TToolKind::kCleanup,
       "[Cleanup]\nDirectory=/bk\nSubject=0\nFilterMode=2\nFilter=*.bak\nRegular=1\n"
       "Mode=1\nTimeCount=1\nTypes=1\nTypeList=zip\nSync=1\n",
       "/bk", "",
       "Only files not matching to \"*.bak\" (RE)\r\nolder than 1 day\r\nonly these file types: "
       "\"zip\"\r\n"
       "Synchronize with source directory"},
  };
  // Each case writes a file named t with the extension of its kind, which is why the name is "t"
  // throughout; the second restore case writes to the same path as the first. The rows cover the
  // singular "1 day" beside "3 months", a filter that includes or excludes, and "(RE)" where
  // Regular is set.
  for (const Case& c : cases) {
    const QString name = QStringLiteral("t.") + ToolTaskExtension(c.kind);
    ASSERT_TRUE(dir.Write(name, c.file));
    const TToolTaskInfo info = ReadToolTaskInfo(c.kind, dir.Path(name), today);
    EXPECT_TRUE(info.exists);
    EXPECT_EQ(info.name, "t");
    EXPECT_EQ(info.from, c.from);
    EXPECT_EQ(info.sourceKind, c.sourceKind);
    EXPECT_EQ(info.info, c.info) << c.file;
  }
  // A missing file still gets a source line, the one for separated files, so the page has a text
  // to show.
  const TToolTaskInfo missing = ReadToolTaskInfo(TToolKind::kRestore, dir.Path("gone.rsj"), today);
  EXPECT_FALSE(missing.exists);
  EXPECT_EQ(missing.sourceKind, "Restore separated files from:");
}

TEST(ToolTaskInfoTest, AMissingDateStandsForAYearAgo) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("t.rsj", "[Restore]\nSource=/bk\n"));
  const QDate today(2026, 5, 10);
  // The file names no date, so twelve months before the fixed day are expected: 10 May 2026 gives
  // 10 May 2025. The date is written in the system's short form, so the expected text has to be
  // built here and cannot be a constant.
  const QString expected = "All files since " +
                           QLocale::system().toString(today.addMonths(-12), QLocale::ShortFormat) +
                           "\r\noverwrite no files";
  EXPECT_EQ(ReadToolTaskInfo(TToolKind::kRestore, dir.Path("t.rsj"), today).info, expected);
}

// A destination with a placeholder is cut before it, so "/bk/%date%/x" is passed as "/bk/", a
// folder that does not change from run to run. A server destination gives no path argument. For a
// zip restore the archive's name, if there is one, stands between "-zip" and the path.
TEST(SiblingProgramsTest, ProgramsAndArguments) {
  struct Case {
    TSibling sibling;
    const char* destination;
    bool ftp;
    const char* zip;
    const char* program;
    QStringList args;
  } const cases[] = {
      {TSibling::kPlaner, "/bk", false, "", "/opt/kv/kvplaner", {}},
      {TSibling::kMonitor, "/bk", false, "", "/opt/kv/kvmon", {}},
      {TSibling::kRestoreFiles, "/bk/%date%/x", false, "", "/opt/kv/kvrestore", {"-path:/bk/"}},
      {TSibling::kRestoreFiles, "ftp://host/bk", true, "", "/opt/kv/kvrestore", {}},
      {TSibling::kRestoreZip, "/bk", false, "", "/opt/kv/kvrestore", {"-zip", "-path:/bk"}},
      {TSibling::kRestoreZip,
       "/bk",
       false,
       "a.zip",
       "/opt/kv/kvrestore",
       {"-zip", "a.zip", "-path:/bk"}},
  };
  for (const Case& c : cases) {
    const TSiblingStart start = SiblingStart(c.sibling, "/opt/kv/", c.destination, c.ftp, c.zip);
    EXPECT_EQ(start.program, c.program);
    EXPECT_EQ(start.args, c.args) << c.destination;
  }
  TScratchDir dir;
  ASSERT_TRUE(
      dir.Write("z.buj", "[Global]\nDestMode=5\nZipName=KV-%date%\nDestination=/bk/%date%\n"));
  ASSERT_TRUE(dir.Write("y.buj", "[Global]\nDestMode=4\nZipName=week\nDestination=/bk\n"));
  QString folder;
  // A zip name with a placeholder stands for no single archive, so the empty name is expected, and
  // the folder is cut before its placeholder. Both calls write to the same folder variable, so it
  // has to be compared after each one.
  EXPECT_EQ(RestoreZipOfTask(dir.Path("z.buj"), folder), "");
  EXPECT_EQ(folder, "/bk/");
  EXPECT_EQ(RestoreZipOfTask(dir.Path("y.buj"), folder), "week");
  EXPECT_EQ(folder, "/bk");
}

// The printer at start: the stored one while the system has it, else the default; none
// without printers; the first one, to be confirmed, when neither is there.
TEST(PrinterStartTest, StoredElseDefaultElseTheFirstToBeChosen) {
  // The default is the second printer on purpose: a result of "Ink" can then come only from the
  // default and not from taking the first. The case without a default gives "Laser" and asks for a
  // choice; with no printers the name is empty and nothing is asked, although one is stored.
  const TPrinterList two{{"Laser", "Ink"}, "Ink"};
  const struct {
    TPrinterList printers;
    const char* stored;
    const char* name;
    bool choose;
  } cases[] = {{two, "Laser", "Laser", false},
               {two, "Gone", "Ink", false},
               {two, "", "Ink", false},
               {{{"Laser", "Ink"}, ""}, "Gone", "Laser", true},
               {{{}, ""}, "Laser", "", false}};
  for (const auto& c : cases) {
    const TPrinterStart start = PrinterAtStart(c.printers, c.stored);
    EXPECT_EQ(start.name, c.name) << c.stored;
    EXPECT_EQ(start.choose, c.choose) << c.stored;
  }
}

}  // namespace
