// kvplaner started as a scheduled start would start it (no desktop): the korvane it
// starts (a stub beside a copy of kvplaner that records its arguments), the counters
// it writes, the events it leaves and its exit codes.
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "platform/testing/python_runner.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Each test gets its own scratch tree and works in one order: place the stub and the settings,
// call Run, then read what kvplaner left behind. Run hands Env to the program and keeps its
// standard error in Err. StubRuns reads the starts, Events the event log and Counters the settings
// file. Tests change Env before Run, since each start takes the copy it finds then.
class KvPlanerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    for (const char* dir : {"bin", "home", "config/Korvane6", "runtime", "tasks"})
      ASSERT_TRUE(QDir().mkpath(Path(dir)));
    // A copy, so that the test decides whether a korvane lies beside it: the stub, or none for the
    // missing korvane case.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KVPLANER_EXE), Path("bin/kvplaner")));
    Env = QProcessEnvironment::systemEnvironment();
    Env.insert("HOME", Path("home"));
    Env.insert("XDG_CONFIG_HOME", Path("config"));
    Env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    Env.insert("KORVANE_EVENT_LOG", Path("events.log"));
    Env.insert("KV_STUB_LOG", Path("korvane-runs.txt"));
    // A test run from a desktop session would otherwise pass its display on, and the cases without
    // a desktop would not be tested. systemd sets INVOCATION_ID for what it starts, so that must
    // not leak in either.
    Env.remove("DISPLAY");
    Env.remove("WAYLAND_DISPLAY");
    Env.remove("INVOCATION_ID");
  }

  QString Path(const char* rel) const { return m_scratch.path() + "/" + QString::fromUtf8(rel); }

  // The ASSERT needs a void function and leaves only this one; a caller goes on after a failed
  // open.
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // A korvane that appends one line per start: its arguments separated by tabs.
  void PlaceStubKorvane() {
    // The leading word "run" keeps a start without arguments from leaving an empty line, which
    // StubRuns would skip; StubRuns drops that word again.
    Write(Path("bin/korvane"),
          "#!/bin/sh\nline=run\nfor a in \"$@\"; do line=\"$line\t$a\"; done\n"
          "printf '%s\\n' \"$line\" >> \"$KV_STUB_LOG\"\n");
    QFile::setPermissions(Path("bin/korvane"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // The settings file in UTF-16LE with its byte-order mark, as the suite writes it.
  void WriteSettings(const QString& schedules, int count) {
    const QString text = QStringLiteral("[Config]\r\nCount=%1\r\n").arg(count) + schedules;
    // The length is given for the two mark bytes; the text follows as two bytes per QChar, so "[C"
    // becomes 5B 00 43 00.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    Write(Path("config/Korvane6/kvplaner.ini"), bytes);
  }

  // Returns the exit code, or -1 after a crash so that it can't pass for the expected 1. Err holds
  // the output of the latest call only.
  int Run(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(Env);
    p.setWorkingDirectory(Path("home"));
    p.start(Path("bin/kvplaner"), args);
    EXPECT_TRUE(p.waitForFinished(120000));
    Err = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // The starts the stub recorded, once there are `count` of them (korvane is not
  // waited for, so its line may come after kvplaner has ended).
  QList<QStringList> StubRuns(int count) {
    QElapsedTimer timer;
    timer.start();
    QList<QStringList> runs;
    while (true) {
      QFile f(Path("korvane-runs.txt"));
      runs.clear();
      if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
          if (!line.isEmpty()) runs.append(QString::fromUtf8(line).split(QLatin1Char('\t')).mid(1));
      if (runs.size() >= count || timer.elapsed() > 60000) return runs;
      QThread::msleep(20);
    }
  }

  QStringList Events() const {
    QFile f(m_scratch.path() + "/events.log");
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // NextCycle, LastFull and LastDay of a section, read by Python from the UTF-16LE file.
  QString Counters(const char* section) {
    // Decoding as utf-16-le keeps the byte-order mark, and configparser would reject it ahead of
    // the first section, so it is stripped. A key that is absent prints as None, so "None None
    // None" means that no counter was written.
    const TPythonResult r = RunPython(
        "import configparser, sys\n"
        "c = configparser.ConfigParser()\n"
        "c.optionxform = str\n"
        "c.read_string(open(sys.argv[1], 'rb').read().decode('utf-16-le').lstrip('\\ufeff'))\n"
        "s = c[sys.argv[2]]\n"
        "print(s.get('NextCycle'), s.get('LastFull'), s.get('LastDay'))\n",
        {Path("config/Korvane6/kvplaner.ini"), QString::fromLatin1(section)});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return QString::fromUtf8(r.out).trimmed();
  }

  // Days since 30 December 1899, the form LastDay is compared in: 1 January 1900 gives 2.
  static QString Today() {
    return QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
  }

  // The index is padded to two digits, so 1 gives [Sched01]. The extra text is appended after the
  // substitution and must end its lines itself, as another section may follow.
  QString Schedule(int index, const QString& name, const QString& extra = QString()) {
    return QStringLiteral(
               "[Sched%1]\r\nName=%2\r\nTask=%3\r\nSteps=3\r\nCycles=2\r\nFirstDay=0\r\n")
               .arg(index, 2, 10, QLatin1Char('0'))
               .arg(name, Path("tasks/docs.buj")) +
           extra;
  }

  TScratchDir m_scratch;
  QProcessEnvironment Env;
  QString Err;
};

TEST_F(KvPlanerRun, RunsTheStepByNameRecordsItAndRefusesASecondRunThatDay) {
  PlaceStubKorvane();
  // The wanted schedule comes second and is asked for in other letter case, so taking the first
  // section or comparing exactly would fail. Its name holds a semicolon, an option-like word and
  // $(x), which must all stay plain text.
  WriteSettings(Schedule(0, "Other") + Schedule(1, "Docs; -end $(x)", "Silent=1\r\n"), 2);
  ASSERT_EQ(Run({"docs; -END $(x)"}), 0) << Err.toStdString();
  const QList<QStringList> runs = StubRuns(1);
  ASSERT_EQ(runs.size(), 1);
  // The last two arguments belong to Silent=1; without that key the next test's list goes from
  // -force straight to the handed-on options.
  EXPECT_EQ(runs[0], (QStringList{Path("tasks/docs.buj"), "-startapp:kvplaner", "-mode:full",
                                  "-backupdir:Bu01F", "-force", "-hide", "-logmode:1"}));
  EXPECT_EQ(Counters("Sched01"), QStringLiteral("2 0 ") + Today());
  EXPECT_EQ(Counters("Sched00"), QStringLiteral("None None None"));
  EXPECT_EQ(Events(), QStringList{QStringLiteral("Korvane: 40000017 Docs; -end $(x) ") +
                                  Path("tasks/docs.buj") + QStringLiteral(" Full 1")});

  // The refusal still exits with 0 and shows only as a second event and unchanged counters.
  ASSERT_EQ(Run({"Docs; -end $(x)"}), 0);
  EXPECT_TRUE(Events().value(1).startsWith(QStringLiteral("Korvane: 40000018 Docs; -end $(x) ")));
  EXPECT_EQ(Counters("Sched01"), QStringLiteral("2 0 ") + Today());
}

TEST_F(KvPlanerRun, HandsOnItsUnknownOptionsEachAsOneArgument) {
  PlaceStubKorvane();
  WriteSettings(Schedule(0, "Docs"), 1);
  ASSERT_EQ(Run({"-logdir:/x y", "/quiet", "Docs", "-delay:3"}), 0) << Err.toStdString();
  const QList<QStringList> runs = StubRuns(1);
  ASSERT_EQ(runs.size(), 1);
  // Skips the task, -startapp, -mode and -backupdir. The option with a space stays whole, and
  // -delay:3 is expected not to reach korvane.
  EXPECT_EQ(runs[0].mid(4), (QStringList{"-force", "-logdir:/x y", "/quiet"}));
}

// Without a desktop nobody sees a message: each error goes to the event log and to
// standard error, and the start fails.
TEST_F(KvPlanerRun, WithoutWhatItNeedsLeavesItsEventSaysWhyAndFails) {
  struct TCase {
    const char* name;
    bool stub;
    bool settings;
    QStringList args;
    QStringList eventIds;
    const char* line;  // a line of standard error
  } cases[] = {
      {"missing korvane",
       false,
       true,
       {"Docs"},
       {"C0000016", "C0000015"},
       "on starting \"korvane\"!"},
      {"unknown schedule", true, true, {"Nope"}, {"C000001A"}, "Schedule \"Nope\" not found!"},
      {"missing settings", true, false, {"Docs"}, {"C000001A"}, "kvplaner.ini\""},
      {"no schedule name", true, true, {}, {"C000001A"}, "No schedule named"},
  };
  for (const TCase& c : cases) {
    // The cases share one scratch tree, so each clears what the last one left. The stub's log
    // stays, which lets the final check cover all cases.
    QFile::remove(Path("events.log"));
    QFile::remove(Path("bin/korvane"));
    QFile::remove(Path("config/Korvane6/kvplaner.ini"));
    if (c.stub) PlaceStubKorvane();
    if (c.settings) WriteSettings(Schedule(0, "Docs"), 1);
    EXPECT_EQ(Run(c.args), 1) << c.name;
    EXPECT_TRUE(Err.contains(QLatin1String(c.line))) << c.name << ": " << Err.toStdString();
    EXPECT_TRUE(Err.startsWith("kvplaner: ")) << c.name << ": " << Err.toStdString();
    QStringList ids;
    // The second word of an event is its id: "Korvane: C000001A ..." gives C000001A.
    for (const QString& line : Events()) ids.append(line.section(QLatin1Char(' '), 1, 1));
    EXPECT_EQ(ids, c.eventIds) << c.name;
    // A failed start must not advance the schedule. Without a settings file there is nothing for
    // Counters to read.
    if (c.settings) {
      EXPECT_EQ(Counters("Sched00"), QStringLiteral("None None None")) << c.name;
    }
  }
  EXPECT_TRUE(StubRuns(0).isEmpty());
}

TEST_F(KvPlanerRun, OnADesktopWithoutScheduleNameItsWindowIsNotAvailable) {
  PlaceStubKorvane();
  WriteSettings(Schedule(0, "Docs"), 1);
  // Only the variable is set; the test starts no display server. The same empty argument list left
  // event C000001A in the case above, but here it must leave none.
  Env.insert("DISPLAY", ":97");
  EXPECT_EQ(Run({}), 1);
  EXPECT_EQ(Err.count(QLatin1Char('\n')), 1) << Err.toStdString();
  EXPECT_TRUE(Err.contains("window")) << Err.toStdString();
  EXPECT_TRUE(Events().isEmpty());
  // A schedule that is not there is named as missing: no window would help.
  EXPECT_EQ(Run({"Weekly"}), 1);
  EXPECT_TRUE(Err.startsWith("kvplaner: Schedule \"Weekly\" not found!")) << Err.toStdString();
  EXPECT_FALSE(Err.contains("window")) << Err.toStdString();
  EXPECT_TRUE(StubRuns(0).isEmpty());
}

}  // namespace
