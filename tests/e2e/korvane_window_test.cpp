// korvane on a desktop: a private X server (Xvfb) that only korvane's environment
// names, the progress window and the main window found by their titles and driven by
// keys typed with xdotool. Without a display, or with one that names no server, the
// same start runs quiet.
#include <QDirIterator>
#include <QRegularExpression>

#include "tests/e2e/korvane_desktop.h"

namespace {

class KorvaneWindow : public KorvaneDesktop {
 protected:
  void SetUp() override {
    KorvaneDesktop::SetUp();
    WriteFile(Path("src/a.txt"), QByteArray(300000, 'a'));
    WriteFile(Path("src/b.txt"), "bee\n");
  }
};

TEST_F(KorvaneWindow, StandbyChosenInTheProgressWindowReachesTheSessionManager) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")});
  QProcess korvane;
  StartKorvane(korvane, Desktop(display), {"-force", "-prompt:wait", task});
  const QString window = FindWindow(korvane, display, "=> .*task.buj");
  ASSERT_FALSE(window.isEmpty()) << m_output.toStdString();
  Focus(korvane, display, window);
  // "Standby" by its accelerator, then Enter, which the final state takes as "Done".
  // An accelerator works only once the toolkit has made the focused window the active
  // one, which follows the focus after a while, later on a loaded machine: it is typed
  // for some rounds first (it picks a choice, so typing it again changes nothing).
  for (int round = 0; round < 40 && korvane.state() == QProcess::Running; ++round) {
    XdoTool(display, {"key", "alt+t"});
    korvane.waitForFinished(200);
  }
  while (korvane.state() == QProcess::Running) {
    XdoTool(display, {"key", "Return"});
    korvane.waitForFinished(200);
  }
  EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();
  EXPECT_TRUE(ReadFile(Path("power.log")).contains("Suspend"))
      << ReadFile(Path("power.log")).toStdString();
  EXPECT_NE(Log().find("standby"), std::string::npos) << Log();
}

TEST_F(KorvaneWindow, WithoutAServerTheSameStartRunsQuiet) {
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")});
  for (const QString& display : {QString(), QStringLiteral(":97")}) {
    QProcess korvane;
    StartKorvane(korvane, Desktop(display), {"-force", "-prompt:wait", task});
    EXPECT_EQ(Finish(korvane), 0) << display.toStdString()
                                  << korvane.readAllStandardError().toStdString();
    EXPECT_NE(Log().find("Status: OK"), std::string::npos) << Log();
  }
}

TEST_F(KorvaneWindow, ShowLogOpensTheViewerWithADisplayAndPrintsWithout) {
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")});
  QProcess run;
  StartKorvane(run, Desktop(QString()), {"-force", "-prompt:quiet", task});
  ASSERT_EQ(Finish(run), 0);

  QProcess print;
  StartKorvane(print, Desktop(QString()), {"-showlog", task});
  ASSERT_EQ(Finish(print), 0);
  EXPECT_TRUE(print.readAllStandardOutput().contains("Status: OK"));

  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  QProcess show;
  StartKorvane(show, Desktop(display), {"-showlog", task});
  const QString window = FindWindow(show, display, "Show log file");
  ASSERT_FALSE(window.isEmpty());
  EXPECT_TRUE(show.readAllStandardOutput().isEmpty());  // shown, not printed
  Focus(show, display, window);
  while (show.state() == QProcess::Running) {
    XdoTool(display, {"key", "Escape"});
    show.waitForFinished(200);
  }
  EXPECT_EQ(Finish(show), 0);
}

TEST_F(KorvaneWindow, APlainStartOpensTheMainWindowAndALaterStartHandsItsTaskOver) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString listed = Task({"Destination=" + Path("dest")}, {Path("src")}, "listed.buj");
  const QString handed = Task({"Destination=" + Path("dest")}, {Path("src")}, "handed.buj");
  // A settings file with one listed task: no first-start question, no empty list.
  const QString ini = Path("config/Korvane6/Korvane.ini");
  WriteFile(ini, ("[MyBackup]\nCount=1\nTask0=" + listed + "\n").toUtf8());

  QProcess first;
  StartKorvane(first, Desktop(display), {});
  const QString main = FindWindow(first, display, "Control Panel");
  ASSERT_FALSE(main.isEmpty()) << first.readAllStandardError().toStdString();

  // The later start asks what to do with its task; "Control Panel" hands it over.
  QProcess second;
  StartKorvane(second, Desktop(display), {handed});
  QString question;
  while (question.isEmpty() && second.state() == QProcess::Running) {
    const QString pid = QString::number(second.processId());
    question =
        XdoTool(display, {"search", "--all", "--onlyvisible", "--pid", pid, "--name", "Korvane"})
            .section('\n', 0, 0);
    second.waitForFinished(100);
  }
  ASSERT_FALSE(question.isEmpty()) << second.readAllStandardError().toStdString();
  Focus(second, display, question);
  while (second.state() == QProcess::Running) {
    XdoTool(display, {"key", "alt+p"});
    second.waitForFinished(200);
  }
  EXPECT_EQ(Finish(second), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  // "Start backup" runs the handed task in the progress window, whose final state
  // Enter closes.
  Focus(first, display, main);
  const QStringList findProgress = {"search", "--onlyvisible", "--name", "=> .*handed.buj"};
  QString progress;
  for (int round = 0; round < 50 && progress.isEmpty() && first.state() == QProcess::Running;
       ++round) {
    XdoTool(display, {"key", "alt+s"});
    progress = XdoTool(display, findProgress).section('\n', 0, 0);
    first.waitForFinished(200);
  }
  ASSERT_FALSE(progress.isEmpty());
  Focus(first, display, progress);
  while (!XdoTool(display, findProgress).isEmpty()) {
    XdoTool(display, {"key", "Return"});
    first.waitForFinished(200);
  }
  EXPECT_TRUE(QFile::exists(Path("dest/Drv") + Path("src/a.txt")));

  // Esc closes the first window, which saves its list with the handed task on top.
  Focus(first, display, main);
  while (first.state() == QProcess::Running) {
    XdoTool(display, {"key", "Escape"});
    first.waitForFinished(200);
  }
  EXPECT_EQ(Finish(first), 0) << first.readAllStandardError().toStdString();
  const QByteArray bytes = ReadFile(ini);
  // The settings file is written in the encoding it was read in, or as UTF-16LE.
  const auto* utf16 = reinterpret_cast<const char16_t*>(bytes.constData() + 2);
  const QString saved = bytes.startsWith("\xff\xfe")
                            ? QString::fromUtf16(utf16, (bytes.size() - 2) / 2)
                            : QString::fromUtf8(bytes);
  const QRegularExpression order("Task0=" + QRegularExpression::escape(handed) +
                                 "\r?\nTask1=" + QRegularExpression::escape(listed));
  EXPECT_TRUE(saved.contains(order)) << saved.toStdString();
  EXPECT_TRUE(saved.contains("LastFile=" + handed)) << saved.toStdString();
}

// What the X server reports of the top-level windows of its display, from the start of
// the listener on: "create <id> <width>x<height>", "map <id>", "unmap <id>" (ids in hex).
class TWindowEvents {
 public:
  // Listens on display; false when the listener does not start.
  bool Start(const QString& display) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    m_xev.setProcessEnvironment(env);
    m_xev.start("xev", {"-root", "-event", "substructure"});
    if (!m_xev.waitForStarted()) return false;
    // The listener is ready once it reports a window made and dropped after its start.
    for (int tries = 0; tries < 60 && m_text.isEmpty(); ++tries) {
      QProcess probe;
      probe.setProcessEnvironment(env);
      probe.start("xev", {"-geometry", "1x1+0+0"});
      if (!probe.waitForStarted()) return false;
      probe.waitForFinished(300);
      probe.kill();  // by its process id
      probe.waitForFinished();
      m_xev.waitForReadyRead(500);
      m_text += QString::fromUtf8(m_xev.readAllStandardOutput());
    }
    const bool ready = !m_text.isEmpty();
    m_text.clear();
    return ready;
  }
  ~TWindowEvents() {
    m_xev.kill();
    m_xev.waitForFinished();
  }
  QStringList Lines() {
    // Read while the listener writes: its output is read only when asked for.
    while (m_xev.waitForReadyRead(100)) m_text += QString::fromUtf8(m_xev.readAllStandardOutput());
    static const QRegularExpression kEvent(
        R"((CreateNotify|MapNotify|UnmapNotify) event[^\n]*\n\s*(?:(?:parent|event) 0x[0-9a-f]+, )?)"
        R"(window (0x[0-9a-f]+)(?:, \([-0-9]+,[-0-9]+\), width (\d+), height (\d+))?)");
    QStringList lines;
    for (auto it = kEvent.globalMatch(m_text); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      const QString kind = m.captured(1) == "CreateNotify" ? "create"
                           : m.captured(1) == "MapNotify"  ? "map"
                                                           : "unmap";
      lines << kind + ' ' + m.captured(2) +
                   (kind == "create" ? ' ' + m.captured(3) + 'x' + m.captured(4) : QString());
    }
    return lines;
  }

 private:
  QProcess m_xev;
  QString m_text;
};

// A plain start shows the start screen (417 by 304 pixels) first and the main window when
// the screen closes; "-hide" leaves the screen out.
TEST_F(KorvaneWindow, TheStartScreenShowsBeforeTheMainWindowUnlessHidden) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")}, "listed.buj");
  WriteFile(Path("config/Korvane6/Korvane.ini"),
            ("[MyBackup]\nCount=1\nTask0=" + task + "\n").toUtf8());
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    TWindowEvents events;
    ASSERT_TRUE(events.Start(display));
    QProcess korvane;
    StartKorvane(korvane, Desktop(display), hide ? QStringList{"-hide"} : QStringList{});
    const QString main = FindWindow(korvane, display, "Control Panel");
    ASSERT_FALSE(main.isEmpty()) << korvane.readAllStandardError().toStdString();
    const QString mapMain = "map 0x" + QString::number(main.toULongLong(), 16);
    // The start screen: a window of its size, shown; gone once it is no longer shown.
    QString screen;
    for (const QString& line : events.Lines())
      if (line.endsWith(" 417x304")) screen = line.section(' ', 1, 1);
    for (int round = 0;
         round < 300 && !screen.isEmpty() && !events.Lines().contains("unmap " + screen) &&
         korvane.state() == QProcess::Running;
         ++round)
      korvane.waitForFinished(100);
    const QStringList seen = events.Lines();
    if (hide) {
      EXPECT_TRUE(screen.isEmpty()) << seen.join('\n').toStdString();
    } else {
      ASSERT_FALSE(screen.isEmpty()) << seen.join('\n').toStdString();
      EXPECT_GE(seen.indexOf(mapMain), 0) << seen.join('\n').toStdString();
      // The main window comes when the screen goes.
      EXPECT_LT(seen.indexOf("map " + screen), seen.indexOf("unmap " + screen))
          << seen.join('\n').toStdString();
      EXPECT_LT(seen.indexOf("unmap " + screen), seen.indexOf(mapMain))
          << seen.join('\n').toStdString();
    }
    Focus(korvane, display, main);
    while (korvane.state() == QProcess::Running) {
      XdoTool(display, {"key", "Escape"});
      korvane.waitForFinished(200);
    }
    EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();
  }
}

// Closing the main window while its run goes on asks first; "Yes" lets the run finish
// and then ends the program by itself.
TEST_F(KorvaneWindow, ClosingTheMainWindowDuringARunAsksFirstAndEndsAfterTheRun) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  const QString task = Task({"Destination=" + Path("dest")}, {Path("src")}, "listed.buj");
  WriteFile(Path("config/Korvane6/Korvane.ini"),
            ("[MyBackup]\nCount=1\nTask0=" + task + "\n").toUtf8());
  QProcess korvane;
  // Its lines say what became of the question, should it not end.
  StartKorvane(korvane, Desktop(display), {"-verbose"});
  const QString main = FindWindow(korvane, display, "Control Panel");
  ASSERT_FALSE(main.isEmpty()) << korvane.readAllStandardError().toStdString();
  const QString pid = QString::number(korvane.processId());
  const auto shown = [&](const QString& title) {
    return XdoTool(display, {"search", "--all", "--onlyvisible", "--pid", pid, "--name", title})
        .section('\n', 0, 0);
  };

  // The run stays in its final state until Enter there.
  Focus(korvane, display, main);
  QString progress;
  for (int round = 0; round < 50 && progress.isEmpty() && korvane.state() == QProcess::Running;
       ++round) {
    XdoTool(display, {"key", "alt+s"});
    korvane.waitForFinished(200);
    progress = shown("=> .*listed.buj");
  }
  ASSERT_FALSE(progress.isEmpty());

  // Esc on the main window asks. It is typed again only while the main window still has
  // the keyboard and no question came for a while: an Esc that reaches the question
  // answers it "No", and one typed into the progress window would cancel the run.
  Focus(korvane, display, main);
  QString question;
  for (int round = 0; round < 10 && question.isEmpty() && korvane.state() == QProcess::Running;
       ++round) {
    if (XdoTool(display, {"getwindowfocus"}) == main) XdoTool(display, {"key", "Escape"});
    for (int wait = 0; wait < 50 && question.isEmpty() && korvane.state() == QProcess::Running;
         ++wait) {
      korvane.waitForFinished(200);
      question = shown("^Confirm$");
    }
  }
  ASSERT_FALSE(question.isEmpty());
  // "Yes", the default, typed while the question has the keyboard; again only when it
  // stays for a while (a second Enter that reached the main window would act there).
  for (int round = 0; round < 10 && !shown("^Confirm$").isEmpty(); ++round) {
    Focus(korvane, display, question);
    if (XdoTool(display, {"getwindowfocus"}) == question) XdoTool(display, {"key", "Return"});
    for (int wait = 0; wait < 25 && !shown("^Confirm$").isEmpty(); ++wait)
      korvane.waitForFinished(200);
  }
  ASSERT_TRUE(shown("^Confirm$").isEmpty()) << korvane.readAllStandardError().toStdString();
  // Asked, not closed: the window and the run are still there.
  EXPECT_EQ(korvane.state(), QProcess::Running);
  EXPECT_FALSE(shown("Control Panel").isEmpty());

  // Enter ends the final state; Enter typed while the run still copies does nothing.
  Focus(korvane, display, progress);
  for (int round = 0; round < 100 && korvane.state() == QProcess::Running; ++round) {
    XdoTool(display, {"key", "Return"});
    korvane.waitForFinished(200);
  }
  EXPECT_EQ(Finish(korvane), 0) << korvane.readAllStandardError().toStdString();
  EXPECT_TRUE(QFile::exists(Path("dest/Drv") + Path("src/a.txt")));
}

// The background korvane started at log-on has the main window too: a plain start
// from the desktop's menu while it waits shows that window and ends at once.
TEST_F(KorvaneWindow, APlainStartShowsTheMainWindowOfTheBackgroundKorvane) {
  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  WriteFile(Path("config/Korvane6/Korvane.ini"), "[Config]\nStartup=1\n");
  QProcess background;
  StartKorvane(background, Desktop(display), {"-auto", "-stay", "-noupdate"});
  ASSERT_TRUE(WaitForLock(background)) << background.readAllStandardError().toStdString();
  const QString pid = QString::number(background.processId());
  const QStringList findMain = {"search", "--all",  "--onlyvisible", "--pid",
                                pid,      "--name", "Control Panel"};
  EXPECT_TRUE(XdoTool(display, findMain).isEmpty());

  QProcess plain;
  StartKorvane(plain, Desktop(display), {});
  EXPECT_EQ(Finish(plain), 0) << plain.readAllStandardError().toStdString();
  const QString main = FindWindow(background, display, "Control Panel");
  ASSERT_FALSE(main.isEmpty()) << background.readAllStandardError().toStdString();
  EXPECT_EQ(XdoTool(display, findMain).section('\n', 0, 0), main);
  background.terminate();  // by its process id, as the session's end would
  EXPECT_EQ(Finish(background), 0) << background.readAllStandardError().toStdString();
}

TEST_F(KorvaneWindow, EditOnADesktopMakesARunnableTaskOfAnEmptyFileAndWithoutOneSaysSo) {
  WriteFile(Path("t.buj"), "");
  QDir().mkpath(Path("dest"));
  // The folder last added from stays in the settings; the folder field starts there.
  WriteFile(Path("config/Korvane6/Korvane.ini"),
            "[Backup]\nLastDir=" + Path("src").toUtf8() + "\n");

  QProcess quiet;
  StartKorvane(quiet, Desktop(QString()), {"-edit", Path("t.buj")});
  EXPECT_EQ(Finish(quiet), 1);
  const QStringList lines =
      QString::fromUtf8(quiet.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines[0].contains("needs a display"));

  const QString display = StartServer();
  if (display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  QProcess edit;
  StartKorvane(edit, Desktop(display), {"-edit", Path("t.buj")});
  const QString window = FindWindow(edit, display, "Configure backup task");
  ASSERT_FALSE(window.isEmpty()) << edit.readAllStandardError().toStdString();
  Focus(edit, display, window);
  // The navigation menu (F12) leads to the destination field.
  for (const char* key : {"F12", "Down", "Right", "Right", "Down", "Down", "Return"}) {
    XdoTool(display, {"key", key});
    edit.waitForFinished(200);  // the menus open in their own time
  }
  XdoTool(display, {"type", "--delay", "5", Path("dest")});
  // "Add directory to task" takes the folder field; "Save" writes the task file.
  for (const char* key : {"alt+a", "alt+s", "Escape"}) {
    XdoTool(display, {"key", key});
    edit.waitForFinished(300);
  }
  EXPECT_EQ(Finish(edit), 0) << edit.readAllStandardError().toStdString();

  QProcess run;
  StartKorvane(run, Desktop(QString()), {"-force", Path("t.buj")});
  EXPECT_EQ(Finish(run), 0) << run.readAllStandardError().toStdString();
  QStringList copied;
  QString backup;  // the folder that holds the copies of src
  QDirIterator it(Path("dest"), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    copied << file.section('/', -1);
    backup = QFileInfo(file).path();
  }
  copied.sort();
  ASSERT_EQ(copied, (QStringList{"a.txt", "b.txt"}));

  // What the task backed up comes back, byte for byte, as the sources are.
  ASSERT_EQ(RunRestoreTask({"Source=" + backup, "DestDir=" + Path("out")}, Desktop(QString())), 0)
      << m_output.toStdString() << RestoreLog();
  QProcess diff;
  diff.start("diff", {"-r", Path("src"), Path("out")});
  ASSERT_TRUE(diff.waitForFinished());
  EXPECT_EQ(diff.exitCode(), 0) << diff.readAllStandardOutput().toStdString();
}

}  // namespace
