/*
 * Checks how start parameters become settings, start flags and messages, mostly through tables of
 * parameter texts with the expected result. Single options go through a small helper straight to
 * the option parser. Option files need a scratch folder and a reader, and the pre-scan and the
 * full parse share one reader where the single report of a missing file is at stake. The later
 * tests cover the start flags, the time slot forms and the window title. Table loops use non-fatal
 * expectations that print the row's text, so one bad row does not hide the rest.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>

#include "app/start_flags.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Stands in as the random source wherever no random delay is expected. ADD_FAILURE marks the test
// as failed but lets it run on, so a value must still be returned.
int NoRandom(int) {
  ADD_FAILURE() << "random source used";
  return 0;
}

// Feeds the parameters in order into one structure, so a later one can override an earlier one. It
// calls ParseOption directly; "@name" parameters are expanded by ParseCommandLine and need a
// reader, so tests of option files cannot use this helper.
TCommandLine Parse(const QStringList& params, const TRandomRange& random = NoRandom) {
  TCommandLine cmd;
  for (const QString& p : params) ParseOption(cmd, p, random);
  return cmd;
}

// Writes the bytes unchanged, without text mode, so line ends and a byte order mark reach the
// reader as given. QFile closes and flushes when it goes out of scope, which makes the content
// complete before the caller reads it. A failed ASSERT_TRUE leaves this helper only; the calling
// test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// For Wt and Pm, -1 has to stay distinct from a given value: "-logmode:?" yields 0, which is not
// the same as no log mode at all.
TEST(CommandLineTest, DefaultsOfAStartWithoutOptions) {
  const TCommandLine cmd = Parse({});
  EXPECT_EQ(cmd.LogOffMode, TDownMode::dmNone);
  EXPECT_EQ(cmd.SuspendMode, TSuspendMode::smNone);
  EXPECT_EQ(cmd.BuThPr, TThreadPriority::tpNormal);
  EXPECT_EQ(cmd.Wt, -1);
  EXPECT_EQ(cmd.Pm, -1);
  EXPECT_EQ(cmd.InterActiveMode, TInteraction::iaNone);
  EXPECT_TRUE(cmd.AllowAction);
  EXPECT_TRUE(cmd.SoundOn);
  EXPECT_TRUE(cmd.UpdateCheck);
  EXPECT_TRUE(cmd.DelTemp);
  EXPECT_FALSE(cmd.ForceTask || cmd.StartTask || cmd.ProtTask || cmd.CleanTask || cmd.VerifyTask ||
               cmd.RestTask);
}

// One row per option of the table, with abbreviations and both option marks.
TEST(CommandLineTest, EveryOptionSetsItsField) {
  // The check is a generic lambda in each row; through the std::function signature its auto&
  // becomes a const TCommandLine&, so a row can read several fields but change none.
  struct Case {
    const char* param;
    std::function<bool(const TCommandLine&)> check;
  };
  // Many rows guard the borders between abbreviations: "/s" is the scheduler mark but "-sh" the
  // log display, "/re" still restores while "/ret" keeps temporary files, "-nos" turns the sound
  // off while "-nosc" stops scaling. Others fix the fallback for a value that is no number: 5 for
  // "-wait:abc", 0 for "-xinst:x". A change in the order of the option table shows up here first.
  const Case cases[] = {
      {"-portable",
       [](auto& c) {
         // One option fills four fields. The %progpath% marker is still in the text after parsing,
         // unlike the environment variable in ValuesExpandEnvironmentVariables.
         return c.IsPortable && c.IniName == "%progpath%/Korvane.ini" &&
                c.DirName == "%progpath%/tasks" && c.LDir == "%progpath%/logs";
       }},
      {"-end:", [](auto& c) { return c.LogOffMode == TDownMode::dmShutdown && !c.LockDown; }},
      {"-end:s", [](auto& c) { return c.LogOffMode == TDownMode::dmShutdown; }},
      {"-end:st",
       [](auto& c) {
         // One more letter selects another kind: "s" shuts down, "st" is standby. Standby is
         // stored in SuspendMode, so LogOffMode has to remain dmNone. The same holds for "h" and
         // "hi", and "lo" is still a locked shutdown while "log" logs off.
         return c.SuspendMode == TSuspendMode::smStandby && c.LogOffMode == TDownMode::dmNone;
       }},
      {"-end:h", [](auto& c) { return c.LogOffMode == TDownMode::dmHybrid; }},
      {"-end:hi", [](auto& c) { return c.SuspendMode == TSuspendMode::smHibernate; }},
      {"-end:l", [](auto& c) { return c.LogOffMode == TDownMode::dmShutdown && c.LockDown; }},
      {"-end:lo", [](auto& c) { return c.LogOffMode == TDownMode::dmShutdown && c.LockDown; }},
      {"-end:log", [](auto& c) { return c.LogOffMode == TDownMode::dmLogOff; }},
      {"-end:restart", [](auto& c) { return c.LogOffMode == TDownMode::dmRestart; }},
      {"-end:p", [](auto& c) { return c.LogOffMode == TDownMode::dmPowerOff; }},
      {"-end:i", [](auto& c) { return c.LogOffMode == TDownMode::dmIdleOff; }},
      {"-end:bogus",
       [](auto& c) {
         // An unknown value changes neither mode and is kept without its leading "-", the form
         // that UnknownOptionMessage takes.
         return c.LogOffMode == TDownMode::dmNone && c.SuspendMode == TSuspendMode::smNone &&
                c.UnknownOptions == QStringList{"end:bogus"};
       }},
      {"-suspend:h", [](auto& c) { return c.SuspendMode == TSuspendMode::smHibernate; }},
      {"-su:standby", [](auto& c) { return c.SuspendMode == TSuspendMode::smStandby; }},
      {"/s", [](auto& c) { return c.StartedBy == 1 && !c.ProtTask; }},
      {"-startapp:kvp", [](auto& c) { return c.StartedBy == 4; }},
      {"-startapp:kvm", [](auto& c) { return c.StartedBy == 5; }},
      {"-startapp:kvs", [](auto& c) { return c.StartedBy == 3; }},
      {"-speed:fast", [](auto& c) { return c.BuThPr == TThreadPriority::tpHigher; }},
      {"-speed:s", [](auto& c) { return c.BuThPr == TThreadPriority::tpLowest; }},
      {"-ini:/etc/k.ini", [](auto& c) { return c.IniName == "/etc/k.ini"; }},
      {"-zipname:z", [](auto& c) { return c.AltZip == "z"; }},
      {"-taskdir:/t", [](auto& c) { return c.DirName == "/t"; }},
      {"-backupdir:b", [](auto& c) { return c.SubDir == "b"; }},
      {"/dir:/home/me/docs", [](auto& c) { return c.SDir == "/home/me/docs" && c.ForceTask; }},
      {"-tempdir:/tmp/x", [](auto& c) { return c.TDir == "/tmp/x"; }},
      {"-delay:5M", [](auto& c) { return c.StartDelay == 300; }},
      {"-timeslot:D7", [](auto& c) { return c.TimeSlotGiven && c.TimeSlot == "D7"; }},
      {"-gap:U", [](auto& c) { return c.TimeSlotGiven && c.TimeSlot == "U"; }},
      {"-status:b", [](auto& c) { return c.StatusStyle == TStatusStyle::ssBehind; }},
      {"-status:o", [](auto& c) { return c.StatusStyle == TStatusStyle::ssOnTop; }},
      {"-status:n", [](auto& c) { return c.StatusStyle == TStatusStyle::ssNormal; }},
      {"-wait:abc", [](auto& c) { return c.Wt == 5; }},
      {"-wait:12", [](auto& c) { return c.Wt == 12; }},
      {"-xinst:3", [](auto& c) { return c.KvInstance == 3; }},
      {"-xinst:x", [](auto& c) { return c.KvInstance == 0; }},
      {"-mode:i", [](auto& c) { return c.BuM == 3; }},
      {"-mode:d", [](auto& c) { return c.BuM == 2; }},
      {"-mode:full", [](auto& c) { return c.BuM == 1; }},
      {"-lang:de", [](auto& c) { return c.Pm == -1 && c.LDir.isEmpty(); }},
      {"-logmode:13", [](auto& c) { return c.Pm == 13; }},
      {"-logmode:?", [](auto& c) { return c.Pm == 0; }},
      {"-logdir:/var/l", [](auto& c) { return c.LDir == "/var/l"; }},
      {"/n", [](auto& c) { return !c.AllowAction && c.SoundOn; }},
      {"-erractions:18", [](auto& c) { return c.NoActionOnError == 18; }},
      {"-e", [](auto& c) { return c.DoEdit; }},
      {"-prompt:", [](auto& c) { return c.InterActiveMode == TInteraction::iaPrompt; }},
      {"-prompt:q", [](auto& c) { return c.InterActiveMode == TInteraction::iaQuiet; }},
      {"-prompt:error", [](auto& c) { return c.InterActiveMode == TInteraction::iaErrorPrompt; }},
      {"-prompt:s", [](auto& c) { return c.InterActiveMode == TInteraction::iaQuietError; }},
      {"-prompt:delay", [](auto& c) { return c.InterActiveMode == TInteraction::iaDelay; }},
      {"-q", [](auto& c) { return c.InterActiveMode == TInteraction::iaQuiet; }},
      {"-hide", [](auto& c) { return c.NoSplash; }},
      {"-nos", [](auto& c) { return !c.SoundOn; }},
      {"-nou", [](auto& c) { return !c.UpdateCheck; }},
      {"/d", [](auto& c) { return c.UseDarkMode; }},
      {"-nosc", [](auto& c) { return c.NoScale; }},
      {"-stay", [](auto& c) { return c.StayRun; }},
      {"-dis", [](auto& c) { return c.NoAutoMenu; }},
      {"-par", [](auto& c) { return c.BuParallel; }},
      {"-user:me", [](auto& c) { return c.User == "me" && c.Pwd.isEmpty(); }},
      {"-user:me:pa:ss", [](auto& c) { return c.User == "me" && c.Pwd == "pa:ss"; }},
      {"/f", [](auto& c) { return c.ForceTask && !c.StartTask; }},
      {"/a", [](auto& c) { return c.StartTask && !c.ForceTask; }},
      {"-sh", [](auto& c) { return c.ProtTask; }},
      {"-c", [](auto& c) { return c.CleanTask; }},
      {"-v", [](auto& c) { return c.VerifyTask; }},
      {"/r", [](auto& c) { return c.RestTask; }},
      {"/re", [](auto& c) { return c.RestTask && c.DelTemp; }},
      {"/ret", [](auto& c) { return !c.DelTemp && !c.RestTask; }},
      {"-reset", [](auto& c) { return c.ResetForm; }},
      {"-repldrive:%HOME%", [](auto& c) { return c.ReplSDrv == "%HOME%"; }},
      {"/force:x", [](auto& c) { return !c.ForceTask && c.CmdTasks.isEmpty(); }},
      {"-unknown", [](auto& c) { return c.CmdTasks.isEmpty(); }},
  };
  // Every row starts from a fresh structure, so the start kind or mode set by one row cannot
  // satisfy the check of another.
  for (const Case& c : cases) {
    const TCommandLine cmd = Parse({QString::fromUtf8(c.param)}, [](int n) { return n; });
    EXPECT_TRUE(c.check(cmd)) << c.param;
  }
}

TEST(CommandLineTest, ValuesExpandEnvironmentVariables) {
  // The variable must exist before Parse, because the fields already hold the expanded text when
  // it returns. It belongs to the whole process, hence the removal at the end, which keeps it from
  // other tests.
  qputenv("KV_TEST_DIR", "/srv/kv");
  const TCommandLine cmd = Parse({"-ini:%KV_TEST_DIR%/k.ini", "-logdir:%KV_TEST_DIR%/logs"});
  EXPECT_EQ(cmd.IniName, "/srv/kv/k.ini");
  EXPECT_EQ(cmd.LDir, "/srv/kv/logs");
  qunsetenv("KV_TEST_DIR");
}

TEST(CommandLineTest, LastStartKindWins) {
  // Both fields are checked because setting the new kind is not enough: without clearing the
  // earlier one, two start kinds would be set at once.
  EXPECT_TRUE(Parse({"-force", "-auto"}).StartTask);
  EXPECT_FALSE(Parse({"-force", "-auto"}).ForceTask);
  // A directory option before a start kind loses its forced run.
  const TCommandLine cmd = Parse({"-directory:/x", "-verify"});
  EXPECT_FALSE(cmd.ForceTask);
  EXPECT_TRUE(cmd.VerifyTask);
}

TEST(CommandLineTest, SlashStartsAnOptionOnlyWhenItNamesOne) {
  // "/ini:/home/me/k.ini" is an option because slashes after the first colon do not count, while
  // "/force/x" has its second slash inside the word and is a path. "/tmp" and "/srv" have one
  // slash but begin no option word, and "/:x" has an empty word. With "-" even an empty or unknown
  // word counts as an option.
  struct Case {
    const char* param;
    bool option;
  } const cases[] = {
      {"/f", true},
      {"/force", true},
      {"/ini:/home/me/k.ini", true},
      {"/", false},
      {"/home/me/task.buj", false},
      {"/tmp", false},
      {"/:x", false},
      {"-", true},
      {"/srv", false},
      {"/etc/k.buj", false},
      {"-anything", true},
      {"task.buj", false},
      {"/elevate", true},
      {"/force/x", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsOptionParam(QString::fromUtf8(c.param)), c.option) << c.param;

  // "/force" is consumed as an option; the other three are kept as tasks in their order, joined by
  // commas and unquoted, since none holds a blank, comma or double quote.
  const TCommandLine cmd = Parse({"/force", "/home/me/a.buj", "/tmp", "/"});
  EXPECT_TRUE(cmd.ForceTask);
  EXPECT_EQ(cmd.CmdTasks, "/home/me/a.buj,/tmp,/");

  // An empty option word names no option.
  const TCommandLine empty = Parse({"-", "-:x"});
  // The empty word is a leading part of every option word, so a plain prefix match would pick the
  // first table entry, "portable". The checks also make sure that such a parameter does not end up
  // as a task.
  EXPECT_FALSE(empty.IsPortable);
  EXPECT_EQ(empty.LogOffMode, TDownMode::dmNone);
  EXPECT_TRUE(empty.CmdTasks.isEmpty());
}

TEST(CommandLineTest, TaskListQuotesNamesWithBlanksOrCommas) {
  const TCommandLine cmd = Parse({"/home/me/My Tasks/a.buj", "b,c.buj", "#3", "say\"hi.buj"});
  // Each reason for quoting has its entry: a blank, a comma and a double quote, the last one
  // doubled inside the quotes. "#3" needs none and stays bare.
  EXPECT_EQ(cmd.CmdTasks, "\"/home/me/My Tasks/a.buj\",\"b,c.buj\",#3,\"say\"\"hi.buj\"");
  // Splitting must undo the quoting exactly. A plain split at commas would cut "b,c.buj" in two
  // and give five entries instead of four.
  EXPECT_EQ(SplitTaskList(cmd.CmdTasks),
            (QStringList{"/home/me/My Tasks/a.buj", "b,c.buj", "#3", "say\"hi.buj"}));
}

TEST(CommandLineTest, DelayForms) {
  // Records the range the parser asks for; -1 means the source was not called. Returning n itself
  // makes the result predictable, as the longest possible delay.
  int asked = -1;
  const TRandomRange random = [&](int n) {
    asked = n;
    return n;
  };
  // Minutes are applied before the random choice: "2MR" is 2 * 60 = 120, then a value from 1 to
  // 120. "0R" asks for range 1, so the source is not called with 0. In "7xM" the M is the second
  // character after the digits and still counts, giving 420. Too many digits end at 2147483647,
  // the largest 32-bit int, instead of wrapping round.
  struct Case {
    const char* text;
    int seconds;
    int randomRange;  // -1: no random delay
  } const cases[] = {
      {"30", 30, -1},    {"5M", 300, -1},
      {"5m", 300, -1},   {"10R", 10, 10},
      {"2MR", 120, 120}, {"0R", 1, 1},
      {"", 0, -1},       {"x", 0, -1},
      {"7xM", 420, -1},  {"99999999999", 2147483647, -1},
  };
  for (const auto& c : cases) {
    // Without this reset, a row that expects no random delay would see the range left by the row
    // before it, as "" would after "0R".
    asked = -1;
    EXPECT_EQ(ParseDelay(QString::fromUtf8(c.text), random), c.seconds) << c.text;
    EXPECT_EQ(asked, c.randomRange) << c.text;
  }
}

TEST(CommandLineTest, OptionFilesAndComments) {
  TScratchDir dir;
  const QString file = dir.path() + "/opts.txt";
  // The content starts with a UTF-8 byte order mark, which must be dropped; left in place, the
  // first entry would no longer start with "/" and would be taken for a task. Lines end in both
  // "\r\n" and "\n", and the empty line and the line with just a comment must leave no entry.
  WriteFile(file,
            "\xEF\xBB\xBF/force ; run it\r\n\r\n  ; only a comment\r\nTask1\r\n-prompt:quiet\n");
  QStringList messages;
  TOptionFileReader reader(dir.path() + "/", [&](const QString& m) { messages << m; });
  EXPECT_EQ(reader.Read(file), "/force|Task1|-prompt:quiet");
  // A relative name is found in the program folder.
  EXPECT_EQ(reader.Read("opts.txt"), "/force|Task1|-prompt:quiet");

  TCommandLine cmd;
  // The options of the file take the place of the "@" parameter, which is why Task1 comes before
  // Task2 in the list.
  ASSERT_TRUE(ParseCommandLine(cmd, {"@" + file, "Task2"}, reader, NoRandom));
  EXPECT_TRUE(cmd.ForceTask);
  EXPECT_EQ(cmd.InterActiveMode, TInteraction::iaQuiet);
  EXPECT_EQ(cmd.CmdTasks, "Task1,Task2");
  EXPECT_TRUE(messages.isEmpty());
}

TEST(CommandLineTest, MissingOptionFileIsAnErrorReportedOnce) {
  TScratchDir dir;
  QStringList messages;
  TOptionFileReader reader(dir.path() + "/", [&](const QString& m) { messages << m; });
  QStringList params;
  // The pre-scan meets the missing file first and uses up the message. The full parse below gets
  // the same reader; a second reader would report the file again.
  ScanStartParams({"-force", "@gone.txt"}, reader, params);
  TCommandLine cmd;
  // "-force" stands before the missing file and would already have been parsed, yet cmd must show
  // no trace of it: a failed parse leaves no half-set start.
  EXPECT_FALSE(ParseCommandLine(cmd, {"-force", "@gone.txt", "a.buj"}, reader, NoRandom));
  EXPECT_FALSE(cmd.ForceTask);
  EXPECT_TRUE(cmd.CmdTasks.isEmpty());
  EXPECT_EQ(reader.MissingFile(), dir.path() + "/gone.txt");
  // Fatal on purpose, as the next line reads messages[0] and must not do so on an empty list.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], "Korvane\nFile\n\"" + dir.path() + "/gone.txt\"\nnot found!");
}

// A word that names no option, and a value that names none of its option's kinds, are
// kept (a value under the option's own keyword) and named with what is accepted.
TEST(CommandLineTest, UnknownOptionsAndValuesAreNamedWithTheAcceptedOnes) {
  // Abbreviated words come back under the full keyword: "-mo:incremntal" is kept as
  // "mode:incremntal" and "-su:x" as "suspend:x". The entries keep the order of the command line,
  // and the valid "-mode:inc" after the bad one still takes effect.
  const TCommandLine cmd =
      Parse({"-froce", "-mo:incremntal", "-mode:inc", "-end:bogus", "-su:x", "-startapp:x",
             "-speed:medium", "-status:top", "-prompt:other", "/home/me/t.buj"});
  EXPECT_EQ(cmd.UnknownOptions, (QStringList{"froce", "mode:incremntal", "end:bogus", "suspend:x",
                                             "startapp:x", "speed:medium", "status:top"}));
  EXPECT_EQ(cmd.BuM, 3);
  EXPECT_EQ(cmd.InterActiveMode, TInteraction::iaDelay);  // any other prompt kind is documented
  EXPECT_EQ(UnknownOptionMessage("mode:incremntal"),
            "unknown value \"incremntal\" of -mode; accepted: full, differential, incremental");
  EXPECT_EQ(UnknownOptionMessage("speed:medium"),
            "unknown value \"medium\" of -speed; accepted: fast, slow");
  const QString word = UnknownOptionMessage("froce");
  // Just the beginning and one run of the long list are compared, so the text follows the order of
  // the option table but a new option elsewhere in it does not break the test.
  EXPECT_TRUE(word.startsWith("unknown option: -froce; accepted: -portable -end: -suspend: "))
      << word.toStdString();
  EXPECT_TRUE(word.contains(" -force -clean -verify -restore ")) << word.toStdString();
}

// A task file handed to a start that does not run its kind names the start that does.
TEST(StartFlagsTest, TaskOfAnotherStartIsNamedWithItsStart) {
  // The kind of a task comes from its file extension in either letter case, as "/x/c.CUJ" shows,
  // and the message names the first task that does not fit, not the first task. Names without an
  // extension and "#2" tell no kind and pass, and "-showlog" accepts a restore task. An empty
  // message means there is nothing to object to.
  struct Case {
    QStringList params;
    const char* message;
  } const cases[] = {
      {{"-force", "t.rsj"}, "Restore task \"t.rsj\" is not run by -force; run it with -restore"},
      {{"-force", "a.buj", "/x/c.CUJ"},
       "Cleanup task \"/x/c.CUJ\" is not run by -force; run it with -clean"},
      {{"-restore", "t.buj"}, "Backup task \"t.buj\" is not run by -restore; run it with -force"},
      {{"-verify", "t.rsj"}, "Restore task \"t.rsj\" is not run by -verify; run it with -restore"},
      {{"-clean", "t.vfj"}, "Verify task \"t.vfj\" is not run by -clean; run it with -verify"},
      {{"-force", "a.buj", "b", "#2"}, ""},
      {{"-restore", "r.rsj", "r"}, ""},
      {{"-showlog", "t.rsj"}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrongStartMessage(Parse(c.params)), QString::fromUtf8(c.message))
        << c.params.join(' ').toStdString();
  }
}

TEST(StartFlagsTest, PreScanClassifiesEachParameter) {
  // "-ini" and "-end" set their flag only with a colon and value. "-dir:/x" counts as a batch
  // start because a source folder forces a run. A path that merely contains the word "force" sets
  // nothing.
  struct Case {
    const char* param;
    std::uint8_t flags;
  } const cases[] = {
      {"-force", kStartBatch},
      {"-c", kStartBatch},
      {"-restore", kStartBatch},
      {"-verify", kStartBatch},
      {"/s", kStartBatch},
      {"-showlog", kStartBatch},
      {"/", 0},
      {"-", 0},
      {"-:x", 0},
      {"-auto", kStartAuto},
      {"-e", kStartEdit},
      {"-ini:x", kStartIniNamed},
      {"-ini", 0},
      {"-portable", kStartIniNamed},
      {"-end:shutdown", kStartEnd},
      {"-end", 0},
      {"-dir:/x", kStartBatch},
      {"-elevate", kStartElevate},
      {"-el", kStartElevate},
      {"-hide", 0},
      {"task.buj", 0},
      {"/home/me/force.buj", 0},
  };
  for (const auto& c : cases) {
    // Starts at zero for each row, so bits from one parameter cannot show up in the next
    // comparison.
    std::uint8_t flags = 0;
    ScanStartParam(QString::fromUtf8(c.param), flags);
    EXPECT_EQ(flags, c.flags) << c.param;
  }
}

TEST(StartFlagsTest, ElevateIsLeftOutAndOptionFilesExpanded) {
  TScratchDir dir;
  WriteFile(dir.path() + "/o.txt", "-quiet\n-end:s\n");
  // No report function is passed; the file exists, so there is no message to deliver.
  TOptionFileReader reader(dir.path() + "/", {});
  QStringList params;
  const std::uint8_t flags =
      ScanStartParams({"-elevate", "@" + dir.path() + "/o.txt", "My Task.buj"}, reader, params);
  // The end flag comes from a line inside the option file, so the scan has to look into it. Exact
  // equality also shows that "-quiet" adds no flag.
  EXPECT_EQ(flags, kStartElevate | kStartEnd);
  // "-elevate" lives on in the flags alone, and the "@" parameter is replaced by its two options.
  // The task name stays unquoted, as this is a list of parameters and not a comma-separated task
  // list.
  EXPECT_EQ(params, (QStringList{"-quiet", "-end:s", "My Task.buj"}));
}

TEST(StartFlagsTest, FirstTaskParameter) {
  // The "@" parameter is passed over without being read, as the function gets no reader; tasks
  // named inside an option file are not found this way.
  EXPECT_EQ(GetFirstTaskParam({"-force", "@o.txt", "/home/me/t.buj", "u.buj"}), "/home/me/t.buj");
  EXPECT_EQ(GetFirstTaskParam({"-force", "/f"}), "");
}

}  // namespace

namespace {

TEST(TimeSpanTest, Forms) {
  // Dates are day numbers, so yesterday is today - 1, and January 31 is 45292 + 30 = 45322.
  const TDateTime today = 46370;  // 2026-12-14
  const TDateTime d20240101 = 45292, d20240131 = 45322;
  // Errors keep what was read before them: "C" alone already has trCreate, and "20240101-20240231"
  // keeps its first date while Dat2 stays at today, because February 31 does not exist. "Dx"
  // leaves 0 days, not the default 1. "+date" and "Tdate" fill Dat1, "-date" fills Dat2, and a
  // single date fills both.
  struct Case {
    const char* text;
    TTimeMode mode;
    TTimeRef ref;
    int days;
    TDateTime dat1, dat2;
  } const cases[] = {
      {"", TTimeMode::tmOff, TTimeRef::trModify, 1, today - 1, today},
      {"C20240101-20240131", TTimeMode::tmSpan, TTimeRef::trCreate, 1, d20240101, d20240131},
      {"20240101", TTimeMode::tmSpan, TTimeRef::trModify, 1, d20240101, d20240101},
      {"d7", TTimeMode::tmLastDays, TTimeRef::trModify, 7, today - 1, today},
      {"BO30", TTimeMode::tmPrevDays, TTimeRef::trBoth, 30, today - 1, today},
      {"+20240131", TTimeMode::tmNewer, TTimeRef::trModify, 1, d20240131, today},
      {"-20240101", TTimeMode::tmOlder, TTimeRef::trModify, 1, today - 1, d20240101},
      {"T20240101", TTimeMode::tmToday, TTimeRef::trModify, 1, d20240101, today},
      {"U", TTimeMode::tmUpdate, TTimeRef::trModify, 1, today - 1, today},
      {"?", TTimeMode::tmPrompt, TTimeRef::trModify, 1, today - 1, today},
      {"C", TTimeMode::tmError, TTimeRef::trCreate, 1, today - 1, today},
      {"20240101-20240231", TTimeMode::tmError, TTimeRef::trModify, 1, d20240101, today},
      {"+2024", TTimeMode::tmError, TTimeRef::trModify, 1, today - 1, today},
      {"Dx", TTimeMode::tmError, TTimeRef::trModify, 0, today - 1, today},
  };
  for (const auto& c : cases) {
    // Half a day is added to pass a current time of noon; the expected dates are whole days, so
    // the time of day must be cut off.
    const TTimePeriod tp = ParseTimeSpan(QString::fromUtf8(c.text), today + 0.5);
    EXPECT_EQ(tp.Mode, c.mode) << c.text;
    EXPECT_EQ(tp.TmRef, c.ref) << c.text;
    EXPECT_EQ(tp.Days, c.days) << c.text;
    EXPECT_EQ(tp.Dat1, c.dat1) << c.text;
    EXPECT_EQ(tp.Dat2, c.dat2) << c.text;
    // 06:00 is 6 / 24 = 0.25 of a day, a value that a double holds exactly, so a plain comparison
    // works.
    EXPECT_EQ(tp.DayTime, 0.25) << c.text;
  }
}

}  // namespace

TEST(StartFlagsTest, StartTitleCutsTheLastVersionPart) {
  EXPECT_EQ(StartTitleOf("Korvane", "6.4.2.17"), "Korvane 6.4.2");
  EXPECT_EQ(StartTitleOf("KvTest", "7.1"), "KvTest 7");
  // Without a name or a version block the built-in name and version stand.
  EXPECT_EQ(StartTitleOf(QString(), "6.4.2.17"), "Korvane 6.4.2");
  EXPECT_EQ(StartTitleOf(QString(), QString()), "Korvane 6.0.0");
  EXPECT_EQ(StartTitleOf("Korvane", QString()), "Korvane 6.0.0");
}
