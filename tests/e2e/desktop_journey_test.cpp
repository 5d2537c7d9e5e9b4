// A desktop user's day with korvane and kvrestore, on a desktop of the test's own: a
// private X server with a window manager and a notification area, a home and settings
// folders of the user's own, every step done by keys typed into the programs' windows.
// The user makes a task with the wizard at the first start, runs it from the task list
// with a pause on the way, reads its log, edits it (a folder left out, a type excluded,
// the preview read, a desktop shortcut made and run), schedules it, restores the backup
// with kvrestore, verifies and cleans up from the tools page, plans steps with kvplaner
// and watches a folder with kvmon, exports the settings and tasks and imports them into
// an empty home. Each step leaves a
// picture in the gallery folder; every program's exit code and log are checked, and the
// temporary folder the programs were given is empty at the end.
#include <signal.h>

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/testing/python_runner.h"
#include "tests/e2e/korvane_desktop.h"

namespace {

constexpr char kPassword[] = "Journey-67-pw";
constexpr int kPictures = 320;  // files of the larger folder: the run lasts long enough to pause

class DesktopJourney : public KorvaneDesktop {
 protected:
  void SetUp() override {
    KorvaneDesktop::SetUp();
    ASSERT_TRUE(QDir().mkpath(Path("tmp")));
    ASSERT_TRUE(QDir().mkpath(GALLERY_DIR));
  }

  // The environment of the programs of user (a folder of the scratch folder holding the
  // user's home, settings, data, cache and runtime folders) on the test's display.
  QProcessEnvironment Session(const QString& user) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = Path(user);
    env.insert("HOME", root + "/home");
    env.insert("XDG_CONFIG_HOME", root + "/config");
    env.insert("XDG_DATA_HOME", root + "/data");
    env.insert("XDG_CACHE_HOME", root + "/cache");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("TMPDIR", Path("tmp"));
    env.insert("KORVANE_EVENT_LOG", Path("events.log"));
    env.insert("KORVANE_POWER_DRYRUN", Path("power.log"));
    // Nothing answers there: the update check stays on this machine.
    env.insert("KORVANE_UPDATE_URL", "http://127.0.0.1:9/");
    env.insert("LC_ALL", "C.UTF-8");
    env.remove("INVOCATION_ID");  // not a start by the service manager
    return OnDisplay(env, m_display);
  }
  void MakeUser(const QString& user) const {
    for (const char* dir : {"home", "config", "data", "cache", "runtime"})
      ASSERT_TRUE(QDir().mkpath(Path(user) + "/" + dir));
    QFile::setPermissions(Path(user) + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  void Start(QProcess& p, const QString& program, const QString& user,
             const QStringList& args = {}) {
    p.setProcessEnvironment(Session(user));
    p.start(program, args);
    ASSERT_TRUE(p.waitForStarted());
  }

  // The visible windows of p.
  QStringList Windows(QProcess& p) const {
    return XdoTool(m_display, {"search", "--onlyvisible", "--pid", QString::number(p.processId())})
        .split('\n', Qt::SkipEmptyParts);
  }
  // How long a window is waited for: the waits are bounded by time, not by a number of
  // looks, since each look (an xdotool) takes long on a full machine; a window that
  // comes only after a long job (a restore) is given longer.
  static constexpr std::chrono::minutes kWindowWait{5};
  static constexpr std::chrono::minutes kJobWait{15};
  // The first visible window of p whose title matches pattern and that is not one of
  // known; empty when p ends first or none shows within wait.
  QString Await(QProcess& p, const QString& pattern, const QStringList& known = {},
                std::chrono::milliseconds wait = kWindowWait) const {
    for (const QDeadlineTimer deadline(wait);
         p.state() == QProcess::Running && !deadline.hasExpired();) {
      for (const QString& id :
           XdoTool(m_display, {"search", "--all", "--onlyvisible", "--pid",
                               QString::number(p.processId()), "--name", pattern})
               .split('\n', Qt::SkipEmptyParts))
        if (!known.contains(id)) return id;
      p.waitForFinished(100);  // returns early when the program ends
    }
    return QString();
  }
  // A visible window of p that is not one of known (a menu that opened); empty when
  // none shows within wait.
  QString AwaitOther(QProcess& p, const QStringList& known,
                     std::chrono::milliseconds wait = kWindowWait) const {
    for (const QDeadlineTimer deadline(wait);
         p.state() == QProcess::Running && !deadline.hasExpired();) {
      for (const QString& id : Windows(p))
        if (!known.contains(id)) return id;
      p.waitForFinished(100);
    }
    return QString();
  }
  // True when X reports window closed (see XDesktop::Closed): asked of the window
  // itself, since a window missing from a listing of p may only have been missed.
  bool Gone(const QString& window) const { return Closed(m_display, window); }
  // Waits until window of p is gone; false when it is still there in the end.
  bool AwaitGone(QProcess& p, const QString& window) const {
    for (const QDeadlineTimer deadline(kWindowWait);
         p.state() == QProcess::Running && !deadline.hasExpired();) {
      if (Gone(window)) return true;
      p.waitForFinished(100);
    }
    return p.state() != QProcess::Running;
  }
  QString Title(const QString& window) const {
    return XdoTool(m_display, {"getwindowname", window});
  }

  // True when X reports window as the active window and as the one with the keyboard
  // focus.
  bool HasFocus(const QString& window) const {
    return XdoTool(m_display, {"getactivewindow"}) == window &&
           XdoTool(m_display, {"getwindowfocus"}) == window;
  }
  // Makes window the active one through the window manager, as a click on it would,
  // and waits until it has the keyboard focus: keys typed from then on reach it, since
  // the program learns of the focus before it reads them. A program slowed down by a
  // full machine takes the focus it is offered late, so the wait is bounded by time, not
  // by a number of tries, and the offer is renewed now and then in case it came before
  // the window manager had the window. False when the window is gone or still lacks the
  // focus after three minutes.
  bool Activate(QProcess& p, const QString& window) const {
    const QDeadlineTimer deadline(std::chrono::minutes(3));
    QDeadlineTimer offer;  // expired: the first offer is made at once
    while (p.state() == QProcess::Running && !deadline.hasExpired()) {
      if (HasFocus(window)) return true;
      if (Gone(window)) return false;
      if (offer.hasExpired()) {
        XdoTool(m_display, {"windowactivate", window});
        offer.setRemainingTime(std::chrono::milliseconds(500));
      }
      p.waitForFinished(50);  // returns early when the program ends
    }
    return false;
  }
  // What X reports of the desktop of p: the active and the focused window and the shown
  // windows of p with their titles, to tell why a window did not do as expected.
  std::string DesktopState(QProcess& p) const {
    QStringList shown;
    for (const QString& id : Windows(p)) shown << id + " \"" + Title(id) + "\"";
    return ("active " + XdoTool(m_display, {"getactivewindow"}) + ", focus " +
            XdoTool(m_display, {"getwindowfocus"}) + ", shown " + shown.join(", "))
        .toStdString();
  }
  // Activates window and presses each key in it; false (a failure) when it cannot be
  // activated.
  bool Press(QProcess& p, const QString& window, const QStringList& keys) const {
    if (!Activate(p, window)) {
      ADD_FAILURE() << "window " << Title(window).toStdString() << " " << window.toStdString()
                    << " cannot be activated; " << DesktopState(p);
      return false;
    }
    for (const QString& key : keys) XdoTool(m_display, {"key", "--clearmodifiers", key});
    return true;
  }
  // Presses key in window until the window closes; false when it stays. The key is pressed
  // again only after half a minute: a window that closes late on a busy machine must not
  // pass a second key on to the window below it.
  bool Dismiss(QProcess& p, const QString& window, const QString& key) const {
    for (int round = 0; round < 8 && p.state() == QProcess::Running; ++round) {
      if (Gone(window) || !Activate(p, window)) break;
      XdoTool(m_display, {"key", "--clearmodifiers", key});
      for (const QDeadlineTimer wait(std::chrono::seconds(30));
           !wait.hasExpired() && !Gone(window);)
        p.waitForFinished(100);
    }
    const bool gone = Gone(window);
    if (!gone)
      ADD_FAILURE() << Title(window).toStdString() << " " << window.toStdString() << " stays; "
                    << DesktopState(p);
    return gone;
  }
  // Activates window and types text into it; false (a failure) when it cannot be
  // activated.
  bool Type(QProcess& p, const QString& window, const QString& text) const {
    if (!Press(p, window, {})) return false;
    XdoTool(m_display, {"type", "--clearmodifiers", "--delay", "5", text});
    return true;
  }
  // Presses keys in window to open the dialog of p titled title; the dialog, empty when
  // it does not show. Keys that reach a program still busy with what came before (its
  // last dialog just closed, the page they are meant for not yet shown) may be taken by
  // another page and lost: they are pressed again when no dialog shows for a while and
  // window still has the focus, since a dialog that opened would have taken it. A key
  // that comes after all while the dialog opens is not taken by the window it blocks.
  QString Open(QProcess& p, const QString& window, const QStringList& keys,
               const QString& title) const {
    for (int tries = 0; tries < 5; ++tries) {
      if (tries > 0 && !HasFocus(window)) break;
      Press(p, window, keys);
      const QString dialog = Await(p, title, {}, std::chrono::seconds(30));
      if (!dialog.isEmpty()) return dialog;
    }
    return Await(p, title);
  }
  // Types path into the folder field of the folder dialog of p (alt+d) and confirms it;
  // false when the dialog does not show or does not close. The dialog is the one shown
  // already, or the one that keys in window open.
  bool ChooseFolder(QProcess& p, const QString& title, const QString& path,
                    const QString& window = {}, const QStringList& keys = {}) {
    const QString dialog = keys.isEmpty() ? Await(p, title) : Open(p, window, keys, title);
    if (dialog.isEmpty()) {
      Picture("failed-" + title);
      ADD_FAILURE() << "no window \"" << title.toStdString() << "\"; " << DesktopState(p);
      return false;
    }
    Press(p, dialog, {"alt+d", "ctrl+a"});
    Type(p, dialog, path);
    return Dismiss(p, dialog, "Return");
  }

  // The number of finished runs the log file has recorded so far: the status line of
  // a whole run (a folder's own status line is indented further).
  static int RunsLogged(const QString& log) {
    return static_cast<int>(QString::fromUtf8(ReadFile(log))
                                .count(QRegularExpression(QStringLiteral("^  Status: "),
                                                          QRegularExpression::MultilineOption)));
  }
  // What the log file holds beyond its first size bytes (all of it when it was
  // written anew).
  static QString LoggedSince(const QString& log, qsizetype size) {
    const QByteArray all = ReadFile(log);
    return QString::fromUtf8(all.size() > size ? all.mid(size) : all);
  }
  // The files below folder with their size and modification time, to tell later which
  // of them a run wrote.
  static QMap<QString, QString> Stamps(const QString& folder) {
    QMap<QString, QString> stamps;
    for (const QString& file : FilesBelow(folder)) {
      const QFileInfo info(folder + "/" + file);
      stamps[file] = QString::number(info.size()) + "@" +
                     QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return stamps;
  }
  // The files of after that are new or differ from before.
  static QStringList Written(const QMap<QString, QString>& before,
                             const QMap<QString, QString>& after) {
    QStringList written;
    for (auto it = after.begin(); it != after.end(); ++it)
      if (before.value(it.key()) != it.value()) written << it.key();
    return written;
  }
  // Opens the menu of window by F10 and picks the item of key once the menu shows.
  void MenuItem(QProcess& p, const QString& window, const QString& key) const {
    const QStringList shown = Windows(p);
    Press(p, window, {"F10"});
    ASSERT_FALSE(AwaitOther(p, shown).isEmpty()) << "no menu";
    XdoTool(m_display, {"key", key});
  }
  // Searches text in the file preview with its buttons, from its search field, where the
  // focus is then again; true when it is listed. "Find" finds a listed file and "Find
  // next" nothing after it; "Find" finds no file that is not listed. Either way the
  // message that comes only after a search that finds nothing ends it.
  bool Listed(QProcess& p, const QString& preview, const QString& text, bool expected) {
    Press(p, preview, {"ctrl+a"});
    Type(p, preview, text);
    Press(p, preview,
          expected ? QStringList{"Tab", "space", "Tab", "space"} : QStringList{"Tab", "space"});
    const QString none = Await(p, "^Information$", {preview});
    if (none.isEmpty()) return !expected;
    EXPECT_TRUE(Dismiss(p, none, "Return"));
    Press(p, preview, expected ? QStringList{"shift+Tab", "shift+Tab"} : QStringList{"shift+Tab"});
    return expected;
  }
  // Runs until the log file has one run more than before: the progress window is
  // then closed (its final state takes Return as "Done"); the program's exit code.
  int RunToItsEnd(QProcess& p, const QString& title, const QString& log, int before) {
    const QString progress = Await(p, title);
    EXPECT_FALSE(progress.isEmpty()) << p.readAllStandardError().data();
    for (const QDeadlineTimer deadline(kJobWait);
         RunsLogged(log) == before && p.state() == QProcess::Running && !deadline.hasExpired();)
      p.waitForFinished(200);
    EXPECT_GT(RunsLogged(log), before) << ReadFile(log).data();
    return CloseBy(p, progress, "Return");
  }

  // 3. The task opened from the task list in the editor: a subfolder of the second
  // folder untagged in its tree, a type left out by the type filter, the files to be
  // backed up previewed, the task saved; a desktop shortcut made by the task list and
  // its command run: the run copies what the preview listed, and nothing it left out.
  void EditTheTask(const QString& home, const QString& dest) {
    const QString task = home + "/Documents/Korvane/journey.buj";
    const QString log = Path("anna/config/Korvane6/Korvane.log");
    // Two files changed since the last run, and two new ones that the task is to leave
    // out: one in the folder that is untagged, one of the type that is excluded.
    WriteFile(home + "/Pictures/holiday/img000.raw", RandomBytes(512 * 1024));
    WriteFile(home + "/Music/a song.txt", "la la la la\n");
    WriteFile(home + "/Music/Lieder/neu.txt", "neu\n");
    WriteFile(home + "/Music/cover.tmp", "tmp\n");
    QProcess korvane;
    Start(korvane, QStringLiteral(KORVANE_EXE), "anna");
    const QString main = Await(korvane, "Control Panel");
    ASSERT_FALSE(main.isEmpty()) << korvane.readAllStandardError().data();
    // "Edit" of the task list: the task of the list is the one selected.
    Press(korvane, main, {"alt+e"});
    const QString editor = Await(korvane, "Configure backup task");
    ASSERT_FALSE(editor.isEmpty());
    // The second folder in the list of folders; its type filter: "All not matching" (two
    // choices on), then its field, the type TMP.
    Press(korvane, editor, {"ctrl+b", "End", "ctrl+shift+y"});
    const QString filter = Await(korvane, "^Filter for file extensions$", {editor});
    ASSERT_FALSE(filter.isEmpty());
    Press(korvane, filter, {"Right", "Right", "Tab", "ctrl+a"});
    Type(korvane, filter, "TMP");
    Picture("03-type-filter");
    ASSERT_TRUE(Dismiss(korvane, filter, "Return"));
    // Its subfolder tree, read meanwhile (the widget before the choice "All except
    // tagged"), and the tree's last row, the subfolder, tagged.
    Press(korvane, editor, {"ctrl+u", "shift+Tab", "End", "space"});
    Picture("03-editor-subfolder");
    // The task's files to be backed up now: the two changed files and nothing else. A
    // file's line holds "|" after its name: each type the folders hold (raw, txt, tmp)
    // matches at most one line, the changed file's, and neither file left out is listed.
    MenuItem(korvane, editor, "f");
    const QString preview = Await(korvane, "^Preview of files to be backed up$", {editor});
    ASSERT_FALSE(preview.isEmpty());
    Picture("03-preview");
    for (const auto& [text, expected] :
         {std::pair{"img000", true}, std::pair{"raw|", true}, std::pair{"a song", true},
          std::pair{"txt|", true}, std::pair{"tmp|", false}, std::pair{"neu.txt", false}})
      EXPECT_EQ(Listed(korvane, preview, text, expected), expected) << text;
    ASSERT_TRUE(Dismiss(korvane, preview, "Escape"));
    // Saved from the menu; the task file read back holds the tag and the filter.
    const QDateTime saved = QFileInfo(task).lastModified();
    MenuItem(korvane, editor, "s");
    for (int round = 0; round < 600 && QFileInfo(task).lastModified() == saved; ++round)
      korvane.waitForFinished(100);
    const QStringList keys = IniKeys(task);
    for (const QString& key :
         {"Dir001.Source=" + home + "/Music/", QStringLiteral("Dir001.SubDir000=Lieder"),
          QStringLiteral("Dir001.ExtFilterMode=2"), QStringLiteral("Dir001.ExtFilter=TMP"),
          QStringLiteral("Dir000.ExtFilterMode=0")})
      EXPECT_TRUE(keys.contains(key)) << key.toStdString() << "\n" << keys.join('\n').toStdString();
    ASSERT_TRUE(Dismiss(korvane, editor, "Escape"));

    // The task list's "Shortcut": the dialog's proposals taken as they are.
    Press(korvane, main, {"alt+u"});
    const QString shortcut = Await(korvane, "^Create Desktop shortcut to start backups$");
    ASSERT_FALSE(shortcut.isEmpty());
    Picture("03-shortcut");
    ASSERT_TRUE(Dismiss(korvane, shortcut, "Return"));
    EXPECT_EQ(CloseBy(korvane, main, "Escape"), 0);
    const QString entry = home + "/Desktop/Kv-Bu-journey.desktop";
    ASSERT_TRUE(QFileInfo(entry).isExecutable()) << FilesBelow(home).join(' ').toStdString();
    // The shortcut's command as a desktop starts it: its Exec line split by the rules
    // of desktop entries, in its working folder.
    const TPythonResult exec = RunPython(
        "import configparser, shlex, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1], encoding='utf-8')\n"
        "e = c['Desktop Entry']\n"
        "value = e['Exec'].replace('\\\\s', ' ').replace('\\\\\\\\', '\\\\')\n"
        "args = [a.replace('%%', '%') for a in shlex.split(value)]\n"
        "print('\\n'.join([e.get('Path', '')] + args))\n",
        {entry});
    ASSERT_TRUE(exec.ok()) << exec.err.toStdString();
    const QStringList command = QString::fromUtf8(exec.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(command.size(), 4) << ReadFile(entry).data();
    EXPECT_EQ(command.mid(1, 3),
              QStringList({QStringLiteral(KORVANE_EXE), task, QStringLiteral("-force")}))
        << ReadFile(entry).data();
    const QMap<QString, QString> before = Stamps(dest);
    const int runs = RunsLogged(log);
    const qsizetype logged = ReadFile(log).size();
    QProcess launched;
    launched.setWorkingDirectory(command[0]);
    Start(launched, command[1], "anna", command.mid(2));
    EXPECT_EQ(RunToItsEnd(launched, "=> Backup task: journey.buj", log, runs), 0);
    Picture("03-shortcut-run");
    const QString ran = LoggedSince(log, logged);
    EXPECT_TRUE(ran.contains(QStringLiteral("Status: OK"))) << ran.toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("Backup: 2 of %1 files copied").arg(kPictures + 1)))
        << ran.toStdString();
    const QString drive = "Drv" + home;
    EXPECT_EQ(
        Written(before, Stamps(dest)),
        QStringList({drive + "/Music/a song.txt.gze", drive + "/Pictures/holiday/img000.raw.gze"}));
    // The files the task leaves out go again, so that the backup holds the whole home.
    ASSERT_TRUE(QFile::remove(home + "/Music/cover.tmp"));
    ASSERT_TRUE(QDir(home + "/Music/Lieder").remove("neu.txt"));
  }

  // Sets the keys of section in the settings file of user (UTF-16 with its byte-order
  // mark, as the program writes it), adding those it lacks.
  void SetSettings(const QString& user, const QString& section,
                   const QList<QPair<QString, QString>>& keys) const {
    const QString file = Path(user + "/config/Korvane6/Korvane.ini");
    const QByteArray raw = ReadFile(file);
    ASSERT_TRUE(raw.startsWith("\xFF\xFE")) << file.toStdString();
    QStringList lines = QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2),
                                           (raw.size() - 2) / 2)
                            .split(QStringLiteral("\r\n"));
    qsizetype at = lines.indexOf("[" + section + "]");
    ASSERT_GE(at, 0) << section.toStdString();
    for (const auto& [key, value] : keys) {
      qsizetype line = at + 1;
      while (line < lines.size() && !lines[line].startsWith('[') &&
             !lines[line].startsWith(key + "="))
        ++line;
      if (line < lines.size() && lines[line].startsWith(key + "="))
        lines[line] = key + "=" + value;
      else
        lines.insert(at + 1, key + "=" + value);
    }
    const QString text = lines.join(QStringLiteral("\r\n"));
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WriteFile(file, bytes);
  }

  // 4. The task made a scheduled task on the page of scheduled tasks: its definition
  // and its units in the user's folders (the service manager a stand-in that records
  // its calls, none running here); then the task's automatic slot made "Daily at
  // selected time" with its time a few seconds ahead, which korvane -auto, staying in
  // the notification area, runs when it comes.
  void ScheduleTheTask(const QString& home, const QString& dest) {
    const QString task = home + "/Documents/Korvane/journey.buj";
    const QString log = Path("anna/config/Korvane6/Korvane.log");
    WriteFile(Path("bin/systemctl"),
              "#!/bin/sh\n"
              "echo \"$*\" >> \"$(dirname \"$0\")/calls.log\"\n"
              "if [ \"$2\" = is-system-running ]; then echo running; fi\n"
              "exit 0\n");
    QFile::setPermissions(Path("bin/systemctl"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcess korvane;
    QProcessEnvironment env = Session("anna");
    env.insert("PATH", Path("bin") + ":" + env.value("PATH"));
    korvane.setProcessEnvironment(env);
    korvane.start(QStringLiteral(KORVANE_EXE), QStringList());
    ASSERT_TRUE(korvane.waitForStarted());
    const QString main = Await(korvane, "Control Panel");
    ASSERT_FALSE(main.isEmpty()) << korvane.readAllStandardError().data();
    // The task list's "Task Scheduler" for its task: the name proposed, then the wizard's
    // proposals as they are, "Next" on every page and "Done".
    Press(korvane, main, {"alt+k"});
    const QString name = Await(korvane, "^Backup$");
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(Dismiss(korvane, name, "Return"));
    const QString wizard = Await(korvane, "Scheduled Task Wizard");
    ASSERT_FALSE(wizard.isEmpty());
    Picture("04-scheduled-task-wizard");
    for (const QDeadlineTimer deadline(kWindowWait); !deadline.hasExpired() && !Gone(wizard);) {
      if (Activate(korvane, wizard)) XdoTool(m_display, {"key", "--clearmodifiers", "Return"});
      korvane.waitForFinished(300);
    }
    ASSERT_TRUE(Gone(wizard));
    // The timer is started last: then the definition and the units are complete.
    for (int round = 0; round < 600 && !ReadFile(Path("bin/calls.log")).contains("enable --now") &&
                        korvane.state() == QProcess::Running;
         ++round)
      korvane.waitForFinished(200);
    // The page "Task Scheduler" lists it.
    Press(korvane, main, {"alt+h"});
    Picture("04-scheduler-page");
    EXPECT_EQ(CloseBy(korvane, main, "Escape"), 0);
    const QString units = Path("anna/config/systemd/user");
    const QStringList timers = QDir(units).entryList({"korvane-task@*.timer"}, QDir::Files);
    ASSERT_EQ(timers.size(), 1) << FilesBelow(Path("anna/config")).join(' ').toStdString();
    EXPECT_TRUE(
        ReadFile(Path("bin/calls.log")).contains("--user enable --now " + timers[0].toUtf8()))
        << ReadFile(Path("bin/calls.log")).data();
    EXPECT_TRUE(ReadFile(units + "/" + timers[0]).contains("OnCalendar="));
    const QByteArray service = ReadFile(units + "/korvane-task@.service");
    EXPECT_TRUE(service.contains("ExecStart=")) << service.data();
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty()) {
      std::printf("systemd-analyze is not installed: the units are not verified\n");
    } else {
      // The instance of the template that the timer starts, beside it, as the service
      // manager finds them in the user's unit folder.
      QProcess verify;
      verify.setProcessEnvironment(Session("anna"));
      verify.setWorkingDirectory(units);
      verify.start("systemd-analyze", {"verify", "--user", units + "/" + timers[0]});
      ASSERT_TRUE(verify.waitForFinished(120000));
      EXPECT_EQ(verify.exitCode(), 0)
          << verify.readAllStandardOutput().data() << verify.readAllStandardError().data();
    }

    // The automatic slot that the wizard of the first start made, now due a few seconds
    // from now; a picture changed for it to copy.
    // A start that comes after that time (a slow start on a busy machine) runs the missed
    // slot at once (every weekday, with "run if missed").
    const QDateTime due = QDateTime::currentDateTime().addSecs(30);
    SetSettings("anna", "AutoTask0",
                {{"Mode", "3"},
                 {"WeekDay", QString::number(127 | 256 | 512)},
                 {"BackupDate", QString::number(QDate(1899, 12, 30).daysTo(due.date()) + 693594)},
                 {"BackupTime", QString::number(due.time().msecsSinceStartOfDay())}});
    if (HasFatalFailure()) return;
    WriteFile(home + "/Pictures/holiday/img001.raw", RandomBytes(512 * 1024));
    const QMap<QString, QString> before = Stamps(dest);
    const int runs = RunsLogged(log);
    const qsizetype logged = ReadFile(log).size();
    QProcess background;
    Start(background, QStringLiteral(KORVANE_EXE), "anna", {"-auto"});
    EXPECT_FALSE(TrayIcon(background, m_display).isEmpty()) << "no icon in the notification area";
    Picture("04-waiting-in-tray");
    for (const QDeadlineTimer deadline(kJobWait); RunsLogged(log) == runs &&
                                                  background.state() == QProcess::Running &&
                                                  !deadline.hasExpired();)
      background.waitForFinished(200);
    ASSERT_EQ(background.state(), QProcess::Running) << background.readAllStandardError().data();
    ::kill(static_cast<pid_t>(background.processId()), SIGTERM);
    EXPECT_EQ(Finish(background), 0) << background.readAllStandardError().data();
    m_errors += background.readAllStandardError();
    const QString ran = LoggedSince(log, logged);
    EXPECT_EQ(RunsLogged(log), runs + 1) << ran.toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("Status: OK"))) << ran.toStdString();
    EXPECT_TRUE(ran.contains(QStringLiteral("Backup: 1 of %1 files copied").arg(kPictures + 1)))
        << ran.toStdString();
    EXPECT_EQ(Written(before, Stamps(dest)),
              QStringList({"Drv" + home + "/Pictures/holiday/img001.raw.gze"}));
    // The slot starts at log-on again, as the first start made it: no later start of
    // the day finds it due.
    SetSettings("anna", "AutoTask0", {{"Mode", "1"}});
  }

  // A picture of the whole screen in the gallery folder.
  void Picture(const QString& name) const {
    QProcess shot;
    shot.setProcessEnvironment(OnDisplay(QProcessEnvironment::systemEnvironment(), m_display));
    shot.start(QStringLiteral(SCREENSHOT_EXE), {QStringLiteral(GALLERY_DIR "/") + name + ".png"});
    EXPECT_TRUE(shot.waitForFinished(60000));
    EXPECT_EQ(shot.exitCode(), 0) << name.toStdString() << shot.readAllStandardError().data();
  }

  // Ends p by its own window's keys: presses key in window until p ends; its exit code.
  // A run that is still ending when the key comes (its log written, the window's run not
  // yet over) has the program ask whether to close after it: the answer is its default,
  // yes.
  int CloseBy(QProcess& p, const QString& window, const QString& key, int expected = 0) const {
    for (int round = 0; round < 100 && p.state() == QProcess::Running; ++round) {
      const QStringList asks =
          XdoTool(m_display, {"search", "--all", "--onlyvisible", "--pid",
                              QString::number(p.processId()), "--name", "^Confirm$"})
              .split('\n', Qt::SkipEmptyParts);
      if (!asks.isEmpty())
        Dismiss(p, asks.first(), "Return");
      else if (Activate(p, window))
        XdoTool(m_display, {"key", "--clearmodifiers", key});
      p.waitForFinished(300);
    }
    const int code = Finish(p);
    const QByteArray errors = p.readAllStandardError();
    if (code != expected)
      ADD_FAILURE() << p.program().toStdString() << " ended with " << code << ": " << errors.data();
    m_errors += errors;
    return code;
  }

  // The files below folder, as paths relative to it.
  static QStringList FilesBelow(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next().mid(folder.size() + 1);
    files.sort();
    return files;
  }
  static QByteArray RandomBytes(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
  }
  // diff -r of two folders: its output, empty when they hold the same files.
  static QString Diff(const QString& a, const QString& b) {
    QProcess diff;
    diff.start("diff", {"-r", a, b});
    EXPECT_TRUE(diff.waitForFinished(120000));
    return QString::fromUtf8(diff.readAllStandardOutput() + diff.readAllStandardError()) +
           (diff.exitCode() == 0 ? QString()
                                 : QStringLiteral("(diff exit code %1)").arg(diff.exitCode()));
  }
  // The settings of a UTF-16 settings file as "Section.Key=value" lines.
  static QStringList IniKeys(const QString& file) {
    const TPythonResult r = RunPython(
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.optionxform = str\n"
        "c.read_string(open(sys.argv[1], 'rb').read().decode('utf-16').lstrip('\\ufeff'))\n"
        "print('\\n'.join(s + '.' + k + '=' + v for s in c.sections() for k, v in c[s].items()))\n",
        {file});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
  }

  // The task "letters" of anna, as written by the test: the folder Letters of her home
  // copied as single files into the folder letters-backup, each copy that a run replaces
  // kept beside the new one as a security copy.
  QString LettersTask() {
    const QString task = Path("anna/home/Documents/Korvane/letters.buj");
    WriteFile(task, ("[Global]\nDestination=" + Path("letters-backup") +
                     "/\nDestMode=2\nCompress=0\nBakFiles=1\nBakSuffix=bak-#3\nDirCount=1\n"
                     "[Dir000]\nEnabled=1\nBackupMode=1\nSource=" +
                     Path("anna/home/Letters") + "/\n")
                        .toUtf8());
    return task;
  }
  // The number of times text stands in the program's log.
  int InLog(const QString& text) const {
    return QString::fromUtf8(ReadFile(Path("anna/config/Korvane6/Korvane.log"))).count(text);
  }
  // Waits for the final state of progress, the progress window of p: its "Log" (alt+o),
  // shown only then, opens the log viewer. The picture named picture shows the run's
  // result and its log; then the viewer is closed, and the window by its "Done".
  void FinishRun(QProcess& p, const QString& progress, const QString& picture) {
    QString viewer;
    const QDeadlineTimer deadline(kJobWait);
    for (int round = 0;
         viewer.isEmpty() && p.state() == QProcess::Running && !deadline.hasExpired(); ++round) {
      if (round % 5 == 0 && !Gone(progress)) Press(p, progress, {"alt+o"});
      p.waitForFinished(200);
      viewer = XdoTool(m_display, {"search", "--onlyvisible", "--name", "Show log file"});
    }
    ASSERT_FALSE(viewer.isEmpty()) << picture.toStdString();
    Picture(picture);
    ASSERT_TRUE(Dismiss(p, viewer, "Escape"));
    ASSERT_TRUE(Dismiss(p, progress, "Return"));
  }
  // Presses key in window (a button of it that may still be disabled) until the window
  // closes; false when it stays.
  bool PressUntilGone(QProcess& p, const QString& window, const QString& key) const {
    for (int round = 0; round < 600 && p.state() == QProcess::Running; ++round) {
      if (Gone(window)) return true;
      if (Activate(p, window)) XdoTool(m_display, {"key", "--clearmodifiers", key});
      p.waitForFinished(200);
    }
    return Gone(window);
  }

  // Runs task as a double-click on its file does: korvane asks in its start dialog, whose
  // "Start backup" runs it without the main window; the icon in the notification area
  // tells what runs in a balloon, and the progress window ends with "Done".
  void RunFromStartDialog(const QString& task) {
    QProcess korvane;
    QProcessEnvironment env = Session("anna");
    // korvane tells its balloons on standard error too.
    env.insert("QT_LOGGING_RULES", "korvane.ui.tray.info=true");
    korvane.setProcessEnvironment(env);
    korvane.start(QStringLiteral(KORVANE_EXE), {task});
    ASSERT_TRUE(korvane.waitForStarted());
    const QString ask = Await(korvane, "^Korvane [0-9]");
    ASSERT_FALSE(ask.isEmpty()) << korvane.readAllStandardError().data();
    Picture("06-start-dialog");
    const int runs = InLog("Status: OK");
    ASSERT_TRUE(Dismiss(korvane, ask, "Return"));
    const QString progress = Await(korvane, "=> Backup task: letters.buj");
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_FALSE(TrayIcon(korvane, m_display).isEmpty()) << "no icon in the notification area";
    Picture("06-balloon");
    FinishRun(korvane, progress, "06-start-dialog-run");
    EXPECT_EQ(Finish(korvane), 0);
    EXPECT_EQ(InLog("Status: OK"), runs + 1);
    // One balloon, titled "Korvane", naming the kind of run and its task below the
    // program's title.
    const QStringList balloons =
        QString::fromUtf8(korvane.readAllStandardError()).split('\n').filter("balloon ");
    ASSERT_EQ(balloons.size(), 1) << balloons.join('\n').toStdString();
    EXPECT_TRUE(balloons[0].contains("balloon Korvane: Korvane")) << balloons[0].toStdString();
    EXPECT_TRUE(balloons[0].endsWith("Backup task: - " + task)) << balloons[0].toStdString();
  }
  // Runs task from the command line (-force) on the desktop, its progress window closing
  // by itself; korvane's exit code.
  int RunForced(const QString& task) {
    QProcess korvane;
    Start(korvane, QStringLiteral(KORVANE_EXE), "anna", {"-force", task});
    const int code = Finish(korvane);
    m_errors += korvane.readAllStandardError();
    return code;
  }
  // The dialog of a new task of the tools page's sub-page of key, opened by its "New"
  // in the main window panel: the dialog's window, whose title ends in caption. The tools
  // page's letter shows the page only a moment later, and keys that come before it are
  // taken by the task list's page, whose "New" opens the backup wizard. Whatever other
  // window opens (that wizard, another sub-page's dialog) is closed and the keys are
  // pressed again, as they are when none opened after a while. The windows are modal:
  // keys pressed again while one was still coming are not taken.
  QString NewToolTask(QProcess& korvane, const QString& panel, const QString& key,
                      const QString& caption) {
    for (int tries = 0; tries < 10 && korvane.state() == QProcess::Running; ++tries) {
      const QStringList shown = Windows(korvane) << panel;
      Press(korvane, panel, {key, "alt+n"});
      const QString dialog = AwaitOther(korvane, shown, std::chrono::seconds(30));
      if (dialog.isEmpty()) continue;
      if (Title(dialog).startsWith("Korvane - ") && Title(dialog).endsWith(caption)) return dialog;
      EXPECT_TRUE(Dismiss(korvane, dialog, "Escape"));
    }
    return QString();
  }
  // Types path into the name field of the file dialog of p titled title that keys in
  // window open, where the focus is when it opens, and confirms it; false when the dialog
  // does not show or stays.
  bool ChooseFile(QProcess& p, const QString& title, const QString& path, const QString& window,
                  const QStringList& keys) {
    const QString dialog = Open(p, window, keys, title);
    if (dialog.isEmpty()) return false;
    Press(p, dialog, {"ctrl+a"});
    Type(p, dialog, path);
    return Dismiss(p, dialog, "Return");
  }
  // The security-copy settings of dialog, a tool dialog of p, in the dialog titled title
  // that its group's "Settings" (alt+g) opens: keys pressed first (from its first
  // control, which has the focus), then the names taken from the backup task task by
  // "Import settings from backup task", and OK. The picture named picture shows them.
  void ImportSecurityCopies(QProcess& p, const QString& dialog, const QString& title,
                            const QStringList& keys, const QString& task, const QString& picture) {
    Press(p, dialog, {"alt+g"});
    const QString copies = Await(p, title, {dialog});
    ASSERT_FALSE(copies.isEmpty());
    Press(p, copies, keys);
    ASSERT_TRUE(ChooseFile(p, "^Import settings from backup task$", task, copies, {"alt+i"}));
    Picture(picture);
    ASSERT_TRUE(Dismiss(p, copies, "Return"));
  }
  // Saves the task of dialog, a tool dialog of p, through its "Save as" (alt+a) and the
  // file dialog titled title as file; false when the file is not written.
  bool SaveToolTask(QProcess& p, const QString& dialog, const QString& title, const QString& file) {
    if (!ChooseFile(p, title, file, dialog, {"alt+a"})) return false;
    for (int round = 0; round < 600 && !QFile::exists(file); ++round) p.waitForFinished(100);
    return QFile::exists(file);
  }

  // 6. The backup of the letters checked against the letters on the tools page, with a
  // byte changed in one copy, and its old security copies deleted there: each task made
  // in its dialog by keys, saved and started there.
  void VerifyAndCleanUp() {
    const QString letters = Path("anna/home/Letters");
    const QString backup = Path("letters-backup");
    WriteFile(letters + "/to-bank.txt", "Dear Sirs,\n");
    WriteFile(letters + "/family/to-mum.txt", "Dear Mum,\n");
    WriteFile(letters + "/family/to-tom.txt", "Hi Tom,\n");
    const QString task = LettersTask();
    // The first run from the start dialog, then two more with changed letters, each
    // keeping the copies it replaces.
    RunFromStartDialog(task);
    // Each change is dated well after the copy it replaces: the run compares times, and a
    // letter rewritten within the same second as its copy counts as unchanged.
    int round = 0;
    for (const char* text : {"Dear Mum, how are you?\n", "Dear Mum, how are you? Anna\n"}) {
      const QDateTime later = QDateTime::currentDateTime().addSecs(60 * ++round);
      for (const QString& name :
           {QStringLiteral("/family/to-mum.txt"), QStringLiteral("/to-bank.txt")}) {
        const QByteArray bytes =
            name.endsWith(u"to-mum.txt") ? QByteArray(text) : QByteArray("Dear Sirs, ") + text;
        WriteFile(letters + name, bytes);
        QFile file(letters + name);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(later, QFileDevice::FileModificationTime));
      }
      EXPECT_EQ(RunForced(task), 0);
    }
    const QStringList before = FilesBelow(backup);
    QStringList copies;  // what the runs replaced: the security copies
    for (const QString& file : before)
      if (!QFile::exists(letters + "/" + file)) copies << file;
    EXPECT_EQ(copies.size(), 4) << before.join(' ').toStdString();

    // One byte changed in a copy: the verify finds it, and only it.
    QByteArray tom = ReadFile(backup + "/family/to-tom.txt");
    ASSERT_FALSE(tom.isEmpty()) << before.join(' ').toStdString();
    tom[0] = 'h';
    WriteFile(backup + "/family/to-tom.txt", tom);
    QProcess korvane;
    Start(korvane, QStringLiteral(KORVANE_EXE), "anna");
    const QString panel = Await(korvane, "Control Panel");
    ASSERT_FALSE(panel.isEmpty()) << korvane.readAllStandardError().data();
    Press(korvane, panel, {"alt+t"});
    const QString verify = NewToolTask(korvane, panel, "alt+v", "Verify backed-up files");
    ASSERT_FALSE(verify.isEmpty());
    // The backup typed into the field after "Local or network directory", compared with
    // the letters typed into the field after "Selected directory"; the security copies
    // named as the letters task names them.
    Press(korvane, verify, {"alt+l", "Tab", "ctrl+a"});
    Type(korvane, verify, backup);
    // The choice's letter clicks it only a moment later (an animated click), and the
    // choice shows the field: Space clicks it at once, before Tab goes on to the field.
    Press(korvane, verify, {"alt+r", "space", "Tab", "ctrl+a"});
    Type(korvane, verify, letters);
    ASSERT_NO_FATAL_FAILURE(ImportSecurityCopies(korvane, verify,
                                                 "^Exclude security copies from verification$", {},
                                                 task, "06-verify-security-copies"));
    Picture("06-verify-dialog");
    const QString verifyTask = Path("anna/home/Documents/Korvane/letters.vfj");
    ASSERT_TRUE(SaveToolTask(korvane, verify, "^Save verify task$", verifyTask));
    const QStringList verifyKeys = IniKeys(verifyTask);
    for (const QString& key :
         {"Verify.Source=" + backup, "Verify.DestDir=" + letters, QStringLiteral("Verify.Origin=0"),
          QStringLiteral("Verify.VerifyMode=0"), QStringLiteral("Verify.BakSuffix=bak-#")})
      EXPECT_TRUE(verifyKeys.contains(key)) << key.toStdString() << "\n"
                                            << verifyKeys.join('\n').toStdString();
    // Return starts it: the start is the dialog's default button.
    const qsizetype logged = ReadFile(Path("anna/config/Korvane6/Korvane.log")).size();
    Press(korvane, verify, {"Return"});
    const QString verifying = Await(korvane, "=> Verify");
    ASSERT_FALSE(verifying.isEmpty());
    FinishRun(korvane, verifying, "06-verified");
    const QString verified = LoggedSince(Path("anna/config/Korvane6/Korvane.log"), logged);
    EXPECT_TRUE(verified.contains("Status: 1 error during verification")) << verified.toStdString();
    EXPECT_TRUE(verified.contains("to-tom.txt\" (D)")) << verified.toStdString();
    ASSERT_TRUE(Dismiss(korvane, verify, "Escape"));
    Picture("06-verify-page");

    // The security copies of the backup, shown in the confirmation list and deleted.
    const QString cleanup = NewToolTask(korvane, panel, "alt+p", "Clean up backup directory");
    ASSERT_FALSE(cleanup.isEmpty());
    // The backup picked with the button after the folder field; only the security
    // copies, of every age (the first kind of the age, after the choice); those of
    // backups are named as the letters task names them.
    ASSERT_TRUE(ChooseFolder(korvane, "^Select backup directory$", backup, cleanup,
                             {"alt+l", "Tab", "Tab", "space"}));
    // The choice's letter clicks it only a moment later, and the click retitles the
    // security-copy settings to the ones to delete: Space clicks it at once, so that a
    // busy program does not open those settings before it has taken the click.
    Press(korvane, cleanup, {"alt+b", "space", "Tab", "Home"});
    // Those are files: "Include" chosen in the kind of files, the field after the
    // folders' kind and their prefix.
    ASSERT_NO_FATAL_FAILURE(ImportSecurityCopies(korvane, cleanup, "^Delete security copies$",
                                                 {"Tab", "Tab", "Down"}, task,
                                                 "06-cleanup-security-copies"));
    Picture("06-cleanup-dialog");
    const QString cleanupTask = Path("anna/home/Documents/Korvane/letters.cuj");
    ASSERT_TRUE(SaveToolTask(korvane, cleanup, "^Save cleanup task$", cleanupTask));
    const QStringList cleanupKeys = IniKeys(cleanupTask);
    for (const QString& key :
         {"Cleanup.Directory=" + backup + "/", QStringLiteral("Cleanup.Subject=2"),
          QStringLiteral("Cleanup.Mode=0"), QStringLiteral("Cleanup.BakFiles=1"),
          QStringLiteral("Cleanup.BakSuffix=bak-#")})
      EXPECT_TRUE(cleanupKeys.contains(key)) << key.toStdString() << "\n"
                                             << cleanupKeys.join('\n').toStdString();
    Press(korvane, cleanup, {"Return"});
    const QString list = Await(korvane, "^Delete files");
    ASSERT_FALSE(list.isEmpty());
    Picture("06-cleanup-list");
    // Yes is pressed once the list is complete (until then it is not enabled).
    ASSERT_TRUE(PressUntilGone(korvane, list, "alt+y"));
    const QString cleaning = Await(korvane, "=> ");
    ASSERT_FALSE(cleaning.isEmpty());
    FinishRun(korvane, cleaning, "06-cleaned");
    ASSERT_TRUE(Dismiss(korvane, cleanup, "Escape"));
    Picture("06-cleanup-page");
    // The verify's difference stays the program's exit code after the clean-up.
    EXPECT_EQ(CloseBy(korvane, panel, "Escape", 4), 4);
    EXPECT_EQ(InLog("Status: OK (4 files deleted)"), 1);
    QStringList left = before;
    for (const QString& copy : copies) left.removeAll(copy);
    EXPECT_EQ(FilesBelow(backup), left);
  }

  // Waits until no korvane with marker among its arguments runs (the companion programs
  // start korvane and do not wait for it); false when one still runs after two minutes.
  static bool AwaitKorvanesGone(const QByteArray& marker) {
    for (int round = 0; round < 1200; ++round) {
      bool running = false;
      for (const QString& pid : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray args = ReadFile("/proc/" + pid + "/cmdline");
        running = running || (args.startsWith(KORVANE_EXE) && args.contains(marker));
      }
      if (!running) return true;
      QThread::msleep(100);
    }
    return false;
  }
  // Types text into the field of window that key (its label's accelerator) goes to.
  void Fill(QProcess& p, const QString& window, const QString& key, const QString& text) {
    Press(p, window, {key, "ctrl+a"});
    Type(p, window, text);
  }

  // 7. A schedule of the letters made in kvplaner's window, whose first step a start of
  // kvplaner by the schedule's name runs: a full backup into the step's folder. Then kvmon
  // watches the letters and backs up a letter written there after its interval.
  void PlanAndWatch() {
    const QString task = LettersTask();
    const QString letters = Path("anna/home/Letters");
    const QString backup = Path("letters-backup");
    QProcess planer;
    Start(planer, QStringLiteral(KVPLANER_EXE), "anna");
    const QString plans = Await(planer, "^Configure backup schedules");
    ASSERT_FALSE(plans.isEmpty()) << planer.readAllStandardError().data();
    Fill(planer, plans, "alt+n", "Letters");
    Fill(planer, plans, "alt+b", task);
    Fill(planer, plans, "alt+s", "5");
    Press(planer, plans, {"alt+a"});
    Picture("07-kvplaner");
    EXPECT_EQ(CloseBy(planer, plans, "Escape"), 0);
    const QStringList planned = IniKeys(Path("anna/config/Korvane6/kvplaner.ini"));
    for (const QString& key : {QStringLiteral("Sched00.Name=Letters"), "Sched00.Task=" + task,
                               QStringLiteral("Sched00.Steps=5")})
      EXPECT_TRUE(planned.contains(key)) << key.toStdString() << planned.join('\n').toStdString();
    // Started by the schedule's name, kvplaner has korvane run the first step: a full
    // backup into the step's own folder.
    const int runs = InLog("Status: OK");
    QProcess byName;
    Start(byName, QStringLiteral(KVPLANER_EXE), "anna", {"Letters"});
    EXPECT_EQ(Finish(byName), 0) << byName.readAllStandardError().data();
    ASSERT_TRUE(AwaitKorvanesGone("-startapp:kvplaner"));
    EXPECT_EQ(InLog("Status: OK"), runs + 1);
    EXPECT_EQ(Diff(letters, backup + "/Bu01F"), QString());

    // kvmon watches the letters with the task, at an interval of 5 seconds.
    QProcess mon;
    Start(mon, QStringLiteral(KVMON_EXE), "anna");
    const QString watch = Await(mon, "^File change monitor for Korvane \\(");
    ASSERT_FALSE(watch.isEmpty()) << mon.readAllStandardError().data();
    ASSERT_TRUE(ChooseFolder(mon, "^Select directory to be watched", letters, watch, {"alt+a"}));
    Fill(mon, watch, "alt+b", task);
    Fill(mon, watch, "alt+v", "5");
    Picture("07-kvmon");
    Press(mon, watch, {"alt+s"});
    // A letter written there is backed up when the interval ends (a letter written
    // before the watch is set up waits for the next).
    const QByteArray note = "Dear Tom, see you on Sunday.\n";
    bool copied = false;
    for (int i = 0; i < 60 && !copied && mon.state() == QProcess::Running; ++i) {
      const QString name = QStringLiteral("/note%1.txt").arg(i);
      WriteFile(letters + name, note);
      for (int wait = 0; wait < 20 && !copied; ++wait) {
        copied = ReadFile(backup + name) == note;
        mon.waitForFinished(100);
      }
    }
    EXPECT_TRUE(copied) << mon.readAllStandardError().data();
    Picture("07-kvmon-backed-up");
    Press(mon, watch, {"alt+p", "alt+q"});
    EXPECT_EQ(Finish(mon), 0) << mon.readAllStandardError().data();
    EXPECT_TRUE(AwaitKorvanesGone("-startapp:kvmon"));
  }

  QString m_display;
  mutable QByteArray m_errors;  // the standard error of the programs that ended
};

TEST_F(DesktopJourney, ADayWithTheSuiteOnADesktop) {
  m_display = StartServer();
  if (m_display.isEmpty()) GTEST_SKIP() << "Xvfb cannot start here";
  ASSERT_TRUE(StartWindowManager(m_display)) << "no window manager (openbox) here";
  ASSERT_TRUE(StartTrayArea(m_display)) << "no notification area (trayer) here";
  MakeUser("anna");
  const QString home = Path("anna/home");
  // Two user folders: a larger one of pictures in a subfolder, and a small one with
  // names that need care.
  for (int i = 0; i < kPictures; ++i)
    WriteFile(home + QStringLiteral("/Pictures/holiday/img%1.raw").arg(i, 3, 10, QChar(u'0')),
              RandomBytes(512 * 1024));
  WriteFile(home + "/Music/a song.txt", "la la la\n");
  WriteFile(home + QStringLiteral("/Music/Lieder/Grüße.txt"), QByteArray(70000, 'g'));
  const QString dest = Path("backups");
  ASSERT_TRUE(QDir().mkpath(dest));

  // 1. The first start: the start screen, the first-start question over the main
  // window, then the wizard for the empty task list.
  QProcess korvane;
  Start(korvane, QStringLiteral(KORVANE_EXE), "anna");
  // The start screen bears the program's name (as the notification-area icon, which
  // comes later).
  const QString screen = Await(korvane, "^korvane$");
  ASSERT_FALSE(screen.isEmpty()) << korvane.readAllStandardError().data();
  Picture("01-start");
  const QString first = Await(korvane, "^Korvane$");
  ASSERT_FALSE(first.isEmpty()) << korvane.readAllStandardError().data();
  Picture("01-first-start");
  // "Default" keeps the preferences' defaults; the box ticked at first then opens them.
  ASSERT_TRUE(Dismiss(korvane, first, "Return"));
  const QString prefs = Await(korvane, "^Program preferences$", {first});
  ASSERT_FALSE(prefs.isEmpty());
  Picture("01-preferences");
  ASSERT_TRUE(Dismiss(korvane, prefs, "Escape"));
  const QString main = Await(korvane, "Control Panel");
  ASSERT_FALSE(main.isEmpty());
  const QString wizard = Await(korvane, "^Backup wizard$");
  ASSERT_FALSE(wizard.isEmpty());
  Picture("01-wizard");
  // The destination: the folder dialog opens by itself for the empty field.
  ASSERT_TRUE(ChooseFolder(korvane, "Select destination directory", dest, wizard, {"alt+s"}));
  Picture("01-wizard-destination");
  // Return clicks the default button ("Next") at once, while a button's mnemonic clicks
  // it a moment later: keys that belong to the next page follow Return only.
  Press(korvane, wizard, {"Return"});
  // The two folders, each picked in the folder dialog.
  for (const char* folder : {"/Pictures", "/Music"})
    ASSERT_TRUE(ChooseFolder(korvane, "Select directory to be backed up", home + folder, wizard,
                             {"alt+a"}));
  Picture("01-wizard-sources");
  // Compressed as gz and encrypted, the password typed twice.
  Press(korvane, wizard, {"Return"});
  Picture("01-wizard-method-page");
  Press(korvane, wizard, {"alt+g", "alt+e"});
  Picture("01-wizard-method");
  Press(korvane, wizard, {"alt+n"});
  const QString password = Await(korvane, "^File encryption$");
  ASSERT_FALSE(password.isEmpty());
  ASSERT_TRUE(Type(korvane, password, kPassword));
  Press(korvane, password, {"Tab"});
  Type(korvane, password, kPassword);
  Picture("01-wizard-password");
  ASSERT_TRUE(Dismiss(korvane, password, "Return"));
  // Started at every logon: the schedule's start mode two above "Daily at selected time".
  // The radio button's mnemonic gives it the focus and clicks it a moment later; Space
  // clicks it at once, so that the start mode is enabled for the keys after it.
  Press(korvane, wizard, {"alt+u", "space", "alt+s", "Up", "Up"});
  Picture("01-wizard-schedule");
  Press(korvane, wizard, {"alt+d"});
  const QString save = Await(korvane, "^Save current task$");
  ASSERT_FALSE(save.isEmpty());
  ASSERT_TRUE(Type(korvane, save, "journey"));
  ASSERT_TRUE(Dismiss(korvane, save, "Return"));
  ASSERT_TRUE(AwaitGone(korvane, wizard));
  // The new task opens in the editor; closing it leaves the task as the wizard made it.
  const QString editor = Await(korvane, "Configure backup task");
  ASSERT_FALSE(editor.isEmpty());
  Picture("01-editor");
  ASSERT_TRUE(Dismiss(korvane, editor, "Escape"));
  const QString task = home + "/Documents/Korvane/journey.buj";
  const QStringList made = IniKeys(task);
  for (const QString& key :
       {"Global.Destination=" + dest + "/", QStringLiteral("Global.Compress=1"),
        QStringLiteral("Global.CompressAsZip=0"), QStringLiteral("Global.Encrypt=1"),
        QStringLiteral("Global.FixPassword=1"), "Dir000.Source=" + home + "/Pictures/",
        "Dir001.Source=" + home + "/Music/"})
    EXPECT_TRUE(made.contains(key)) << key.toStdString() << "\n" << made.join('\n').toStdString();

  // 2. The run from the task list, in the progress window: paused, resumed, and its
  // log opened from the final state.
  Picture("02-task-list");
  EXPECT_FALSE(TrayIcon(korvane, m_display).isEmpty()) << "no icon in the notification area";
  Press(korvane, main, {"alt+s"});
  const QString progress = Await(korvane, "=> Backup task: journey.buj");
  ASSERT_FALSE(progress.isEmpty());
  // Shift+Tab from Cancel, which has the focus, wraps round to the pause button, the last
  // control of the window.
  Press(korvane, progress, {"shift+Tab", "space"});
  // A paused run writes no further file: the count stays over two seconds of looking
  // (the file in hand when the pause came may still complete in the first).
  korvane.waitForFinished(1000);
  const int paused = FilesBelow(dest).size();
  korvane.waitForFinished(1000);
  Picture("02-paused");
  EXPECT_EQ(FilesBelow(dest).size(), paused);
  EXPECT_LT(paused, kPictures + 2) << "the run ended before its pause";
  Press(korvane, progress, {"space"});
  // The final state shows the "Log" button; alt+o opens the log viewer.
  // Until then the key does nothing there (the button is hidden, nothing else has it).
  QString viewer;
  const QDeadlineTimer ended(kJobWait);
  for (int round = 0;
       viewer.isEmpty() && korvane.state() == QProcess::Running && !ended.hasExpired(); ++round) {
    if (round % 5 == 0 && !Gone(progress)) Press(korvane, progress, {"alt+o"});
    korvane.waitForFinished(200);
    viewer = XdoTool(m_display, {"search", "--onlyvisible", "--name", "Show log file"});
  }
  ASSERT_FALSE(viewer.isEmpty()) << FilesBelow(dest).join('\n').toStdString();
  Picture("02-log");
  const QString runLog = QString::fromUtf8(ReadFile(Path("anna/config/Korvane6/Korvane.log")));
  EXPECT_TRUE(runLog.contains(QStringLiteral("Status: OK"))) << runLog.toStdString();
  EXPECT_TRUE(runLog.contains(QStringLiteral("%1 of %1 files copied").arg(kPictures + 2)))
      << runLog.toStdString();
  // Each copy compressed and encrypted, as the wizard was told.
  for (const QString& file : FilesBelow(dest))
    EXPECT_TRUE(file.endsWith(".gze")) << file.toStdString();
  ASSERT_TRUE(Dismiss(korvane, viewer, "Escape"));
  // Closing the window ends the program and leaves the entry that starts it at logon.
  EXPECT_EQ(CloseBy(korvane, main, "Escape"), 0);
  const QString autostart =
      QString::fromUtf8(ReadFile(Path("anna/config/autostart/korvane.desktop")));
  EXPECT_TRUE(autostart.contains(QStringLiteral("Exec=" KORVANE_EXE " -auto")))
      << autostart.toStdString() << FilesBelow(Path("anna/config")).join(' ').toStdString();

  ASSERT_NO_FATAL_FAILURE(EditTheTask(home, dest));
  ASSERT_NO_FATAL_FAILURE(ScheduleTheTask(home, dest));

  // 5. kvrestore restores the whole backup folder into a new folder.
  QProcess kvrestore;
  Start(kvrestore, QStringLiteral(KVRESTORE_EXE), "anna");
  const QString restore = Await(kvrestore, "^Restore files from backup");
  ASSERT_FALSE(restore.isEmpty()) << kvrestore.readAllStandardError().data();
  // "whole directory" (clicked at once by Space), then the folder field by its label's
  // letter: the steps of Tab from the choice depended on the page shown by then.
  Press(kvrestore, restore, {"alt+d", "space", "alt+o", "ctrl+a"});
  Type(kvrestore, restore, dest + "/Drv" + home);
  Press(kvrestore, restore, {"Return", "alt+g", "alt+t", "ctrl+a"});
  Type(kvrestore, restore, Path("restored"));
  Picture("05-kvrestore");
  Press(kvrestore, restore, {"alt+r"});
  // The new folder is made after a question; the password is asked once.
  const QString create = Await(kvrestore, "Restore files from", {restore});
  ASSERT_FALSE(create.isEmpty());
  ASSERT_TRUE(Dismiss(kvrestore, create, "Return"));
  const QString ask = Await(kvrestore, "Restore files from", {restore});
  ASSERT_FALSE(ask.isEmpty());
  ASSERT_TRUE(Type(kvrestore, ask, kPassword));
  ASSERT_TRUE(Dismiss(kvrestore, ask, "Return"));
  const QString summary = Await(kvrestore, "Restore files from", {restore}, kJobWait);
  ASSERT_FALSE(summary.isEmpty());
  Picture("05-restored");
  ASSERT_TRUE(Dismiss(kvrestore, summary, "Return"));
  EXPECT_EQ(Diff(home + "/Pictures", Path("restored/Pictures")), QString());
  EXPECT_EQ(Diff(home + "/Music", Path("restored/Music")), QString());
  EXPECT_EQ(CloseBy(kvrestore, restore, "alt+q"), 0);
  const QString restoreLog =
      QString::fromUtf8(ReadFile(Path("anna/config/Korvane6/KvRestore.log")));
  EXPECT_TRUE(restoreLog.contains(QStringLiteral("%1 of %1 files restored").arg(kPictures + 2)))
      << restoreLog.toStdString();

  VerifyAndCleanUp();
  PlanAndWatch();

  // 8. The settings and tasks exported to a stick and imported into an empty home.
  QProcess exporter;
  Start(exporter, QStringLiteral(KORVANE_EXE), "anna");
  const QString panel = Await(exporter, "Control Panel");
  ASSERT_FALSE(panel.isEmpty()) << exporter.readAllStandardError().data();
  // Menu > Tasks and preferences > Export, each key once its menu is open.
  QStringList shown = Windows(exporter);
  Press(exporter, panel, {"alt+m"});
  const QString menu = AwaitOther(exporter, shown);
  ASSERT_FALSE(menu.isEmpty());
  shown << menu;
  XdoTool(m_display, {"key", "t"});
  ASSERT_FALSE(AwaitOther(exporter, shown).isEmpty());
  Picture("08-menu");
  XdoTool(m_display, {"key", "e"});
  const QString offer = Await(exporter, "^Export program preferences and task files$");
  ASSERT_FALSE(offer.isEmpty());
  Picture("08-export");
  ASSERT_TRUE(Dismiss(exporter, offer, "Return"));
  const QString stick = Path("stick");
  ASSERT_TRUE(QDir().mkpath(stick));
  ASSERT_TRUE(ChooseFolder(exporter, "^Select folder to which", stick));
  const QString exported = Await(exporter, "^Information$");
  ASSERT_FALSE(exported.isEmpty());
  Picture("08-exported");
  // The archive holds the settings file and the task folder, as an independent reader
  // takes them out; the settings as the program had saved them before.
  QProcess unzip;
  unzip.start("unzip", {"-q", stick + "/KvSave.zip", "-d", Path("unpacked")});
  ASSERT_TRUE(unzip.waitForFinished(60000));
  EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().data();
  EXPECT_EQ(ReadFile(Path("unpacked/Korvane.ini")),
            ReadFile(Path("anna/config/Korvane6/Korvane.ini")));
  EXPECT_EQ(Diff(home + "/Documents/Korvane", Path("unpacked/Tasks")), QString());
  ASSERT_TRUE(Dismiss(exporter, exported, "Return"));
  EXPECT_EQ(CloseBy(exporter, panel, "Escape"), 0);

  MakeUser("new");
  QProcess importer;
  Start(importer, QStringLiteral(KORVANE_EXE), "new");
  const QString welcome = Await(importer, "^Korvane$");
  ASSERT_FALSE(welcome.isEmpty()) << importer.readAllStandardError().data();
  // "Import", the button after "Default".
  Press(importer, welcome, {"Tab", "space"});
  const QString chooser = Await(importer, "^Open$");
  ASSERT_FALSE(chooser.isEmpty());
  ASSERT_TRUE(Press(importer, chooser, {"ctrl+a"}));
  Type(importer, chooser, stick + "/KvSave.zip");
  Picture("08-import");
  ASSERT_TRUE(Dismiss(importer, chooser, "Return"));
  const QString imported = Await(importer, "^Information$");
  ASSERT_FALSE(imported.isEmpty());
  Picture("08-imported");
  EXPECT_EQ(Diff(home + "/Documents/Korvane", Path("new/home/Documents/Korvane")), QString());
  EXPECT_EQ(ReadFile(Path("new/config/Korvane6/Korvane.ini")),
            ReadFile(Path("unpacked/Korvane.ini")));
  // The message, then the preferences the first start offers over the window.
  ASSERT_TRUE(Dismiss(importer, imported, "Return"));
  const QString importedPrefs = Await(importer, "^Program preferences$");
  ASSERT_FALSE(importedPrefs.isEmpty());
  ASSERT_TRUE(Dismiss(importer, importedPrefs, "Escape"));
  const QString importerMain = Await(importer, "Control Panel");
  ASSERT_FALSE(importerMain.isEmpty());
  EXPECT_EQ(CloseBy(importer, importerMain, "Escape"), 0);

  // Nothing left in the temporary folder or the runtime folders, and no program said
  // anything alarming on its way out.
  EXPECT_EQ(FilesBelow(Path("tmp")), QStringList());
  EXPECT_EQ(FilesBelow(Path("anna/runtime")), QStringList());
  EXPECT_EQ(FilesBelow(Path("new/runtime")), QStringList());
  EXPECT_FALSE(m_errors.contains("ERROR")) << m_errors.data();
  // No after-run action was asked for: the runs only kept the computer awake.
  for (const QByteArray& line : ReadFile(Path("power.log")).split('\n'))
    EXPECT_TRUE(line.isEmpty() || line.startsWith("Inhibit sleep") || line.startsWith("Release"))
        << line.data();
}

}  // namespace
