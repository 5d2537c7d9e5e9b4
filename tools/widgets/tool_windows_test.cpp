// Real restore, verify and clean-up runs through the windows of a desktop, driven as a
// user would: the confirmation list answered, files and folders unticked, passwords
// typed (a wrong one first), skipped and refused, and the final state closed.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>

#include "engine/copy_thread.h"
#include "engine/encryption.h"
#include "engine/zip_write.h"
#include "foundation/testing/german_texts.h"
#include "runkit/task_log.h"
#include "tools/cleanup_run.h"
#include "tools/restore_run.h"
#include "tools/verify_run.h"
#include "tools/widgets/confirm_files.h"
#include "tools/widgets/confirm_list_model.h"
#include "tools/widgets/confirm_tree_model.h"
#include "tools/widgets/row_hint.h"
#include "tools/widgets/window_tool_run_ui.h"
#include "ui/widgets/testing/run_script.h"
#include "ui/widgets/tool_tip_switch.h"
#include "ui/widgets/window_run_ui.h"
#include "ui/widgets/window_task_services.h"

namespace {

// WriteEncrypted appends the backup's own name to this text, so each file it makes differs and a
// restore that mixed two of them up would fail the comparison.
const QByteArray kText = "The quick brown fox jumps over the lazy dog.\n";

// The texts of a dialog's labels, joined by "|".
QString LabelTexts(QWidget& dialog) {
  QStringList texts;
  for (const QLabel* label : dialog.findChildren<QLabel*>())
    if (!label->text().isEmpty()) texts << label->text();
  return texts.join(u'|');
}

// Runs the event loop until done answers true; false when it never does.
bool Eventually(const std::function<bool()>& done) {
  // Up to 3000 rounds of 10 ms give a condition about 30 seconds. The wait runs the event loop, so
  // windows and timers go on meanwhile, and the condition is asked once more after the last wait.
  for (int round = 0; round < 3000; ++round) {
    if (done()) return true;
    QTest::qWait(10);
  }
  return done();
}

// Types password into the password dialog and confirms it.
TDialogAction TypePassword(const QString& password, QStringList* prompts = nullptr) {
  // The password is captured by value because the action runs long after this function has
  // returned. The list behind prompts is only pointed to, so it must live until the run is over.
  return [password, prompts](QWidget& d) {
    if (prompts) *prompts << LabelTexts(d);
    d.findChild<QLineEdit*>()->setText(password);
    QTest::keyClick(&d, Qt::Key_Return);
  };
}

// The questions of a password typed wrong once: the first with its own text, the
// second saying that the password was refused.
void ExpectAskedAgain(const QStringList& prompts, const char* first) {
  // The fatal check ends only this helper; it keeps the two index accesses below from reaching
  // past a shorter list.
  ASSERT_EQ(prompts.size(), 2);
  EXPECT_TRUE(prompts[0].contains(QString::fromUtf8(first))) << prompts[0].toStdString();
  EXPECT_TRUE(prompts[1].contains("is invalid! Please try again!")) << prompts[1].toStdString();
}

// Gives each test a temporary folder tree, a program state pointing into it, and the real windows
// behind the services. A test writes its backup and task file, queues the answers in a script,
// starts the run, and then checks the result, the files and the log.
class ToolWindows : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_root = m_dir.path();
    // "bk" holds the backups, "out" takes what is restored, and "plain" keeps the unencrypted
    // originals that results are compared with.
    for (const char* d : {"settings", "logs", "bk", "out", "plain"})
      ASSERT_TRUE(QDir().mkpath(m_root + "/" + d));
    m_state.SettingsFolder = m_root + "/settings/";
    m_state.TempFolder = m_root + "/settings/";
    m_state.DefaultTempFolder = m_state.TempFolder;
    m_state.ProgramLogName = m_root + "/logs/Korvane.log";
    m_state.ProgramSettings.ViewSettings.AutoWaitTime = 0;
    m_host = std::make_unique<TQuietTaskLogHost>(m_root + "/logs/", false);
  }
  // Runs after a failed test body too, so no progress window stays open while the members are
  // destroyed.
  void TearDown() override { m_ui.Window().CloseProgress(); }

  // The services hold plain pointers to members of the fixture, so a run made from them must end
  // before the fixture does; the tests keep their runs as local variables. The two inhibit
  // functions are replaced by ones that do nothing, with -1 as the answer.
  TRestoreServices Services() {
    TRestoreServices services;
    services.state = &m_state;
    services.ui = &m_ui;
    services.toolUi = &m_toolUi;
    services.logHost = m_host.get();
    services.inhibit = [](bool) { return -1; };
    services.releaseInhibit = [](int) {};
    return services;
  }
  QString Path(const QString& rel) const { return m_root + "/" + rel; }
  // Makes missing parent folders first, so "bk/sub/b.txt" needs no preparation. An existing file
  // is replaced, and the file is closed on return, so a run started next reads all of the data.
  void Write(const QString& rel, const QByteArray& data) {
    QDir().mkpath(QFileInfo(Path(rel)).absolutePath());
    QFile f(Path(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  // The backup of plain/<name> as rel: ".enc" a copy, ".gze" gzip, each encrypted.
  void WriteEncrypted(const QString& rel, const QByteArray& password) {
    // Only the last suffix is dropped: "bk/a.txt.enc" gives "a.txt", so the original is
    // plain/a.txt. Two backups that differ only in their last suffix would share one original, and
    // the later one would overwrite it.
    const QString plain = Path("plain/" + QFileInfo(rel).completeBaseName());
    Write("plain/" + QFileInfo(rel).completeBaseName(), kText + rel.toUtf8());
    TEncryption crypt(password, 3, 4096);
    const TCopyOptions options =
        rel.endsWith(".gze") ? TCopyOptions{TCopyOption::coCompress} : TCopyOptions{};
    // The copy works with a pointer to crypt. Declared after crypt, it is destroyed before it, and
    // it is waited for before its error code is read.
    TWinCopyThread copy(plain, Path(rel), &crypt, options, 4096);
    copy.Start();
    ASSERT_TRUE(copy.WaitFor(600000));
    ASSERT_EQ(copy.ErrorCode(), 0u);
  }
  // The log is named after the whole task name: "r.rsj" logs to logs/r.rsj.log, which is the file
  // LogOf("r.rsj") reads. The extra lines follow in the same section, so they must be plain
  // key=value lines.
  QString WriteTask(const QString& name, const QString& section, const QStringList& lines) {
    QString text = "[" + section + "]\nLogFile=3\nLogName=" + Path("logs/" + name + ".log") + "\n";
    for (const QString& line : lines) text += line + "\n";
    Write(name, text.toUtf8());
    return Path(name);
  }
  // A restore task of the backup folder bk into out, with extra lines.
  QString RestoreTask(const QString& name, const QStringList& more = {}) {
    return WriteTask(
        name, "Restore",
        QStringList{"Source=" + Path("bk"), "DestDir=" + Path("out"), "Origin=0", "Overwrite=0"} +
            more);
  }
  // A log that can't be opened reads as empty, so a test looking for a line in it fails at that
  // check.
  QString LogOf(const QString& name) const {
    QFile f(Path("logs/" + name + ".log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The final state closes as soon as it shows.
  void CloseFinalState(TScript& script) {
    // The button is looked up anew each time and clicked only while it is visible and reads
    // "Done", so it is left alone while it shows another text. This takes the script's onRound; a
    // test that sets its own hook has to close the final state itself.
    script.onRound = [this] {
      auto* button = m_ui.Window().findChild<QPushButton*>(QStringLiteral("Button"));
      if (button && button->isVisible() && button->text() == QStringLiteral("Done"))
        button->click();
    };
  }
  void ExpectSame(const QString& plain, const QString& restored) {
    // cmp ends with 0 only for identical files; a difference, a missing file or a cmp that could
    // not be started gives another number and fails here too.
    EXPECT_EQ(QProcess::execute("/usr/bin/cmp", {"-s", Path(plain), Path(restored)}), 0)
        << restored.toStdString();
  }

  // The order of the members matters. The folder comes first and so is removed last, after the
  // windows and the log host are gone.
  QTemporaryDir m_dir;
  QString m_root;
  TProgramState m_state;
  std::unique_ptr<TQuietTaskLogHost> m_host;
  // The windows take the state while it is still empty; SetUp fills it afterwards. m_toolUi is
  // built from m_services and the window of m_ui, so both must stand before it.
  TWindowRunUi m_ui{m_state};
  TWindowTaskServices m_services{m_state};
  TWindowToolRunUi m_toolUi{m_services, &m_ui.Window()};
};

TEST_F(ToolWindows, RestoreOfEncryptedFilesAsksRefusesAWrongPasswordAndRestoresThem) {
  // Both files carry the same password. ExpectAskedAgain demands exactly two questions, one
  // refused and one accepted, so the accepted password must also serve the second file.
  WriteEncrypted("bk/a.txt.enc", "secret");
  WriteEncrypted("bk/b.txt.gze", "secret");
  const QString task = RestoreTask("r.rsj");
  TRestoreRun run(Services());
  TScript script;
  QStringList prompts;
  QString confirmTitle;
  QString hint;
  script.Answer([&](QWidget& d) {
    confirmTitle = d.windowTitle();
    // The rows come as the scan finds them.
    const QAbstractItemModel* rows = d.findChild<QTreeView*>(QStringLiteral("lvFiles"))->model();
    // Inside the answer a fatal check leaves only the lambda. Waiting for the first row matters
    // because reading the hint of row 0 from an empty list would give an empty text.
    ASSERT_TRUE(Eventually([rows] { return rows->rowCount() > 0; }));
    hint = rows->index(0, 0).data(kRowHintRole).toString();
    Press(d, "Yes");
  });
  script.Answer(TypePassword("wrong", &prompts));
  script.Answer(TypePassword("secret", &prompts));
  CloseFinalState(script);
  // The answers must be queued in the order the dialogs come, and before this call, because the
  // dialogs appear while it is running.
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(confirmTitle, "Restore files [" + task + " ]");
  // The hint names the target without the backup's suffix: bk/a.txt.enc goes to out/a.txt.
  EXPECT_EQ(hint, "Restore to: " + Path("out/a.txt"));
  ExpectAskedAgain(prompts, "requires a password!");
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  ExpectSame("plain/a.txt", "out/a.txt");
  ExpectSame("plain/b.txt", "out/b.txt");
}

TEST_F(ToolWindows, AnArchiveWithEncryptedNamesAsksForThePasswordOfItsDirectory) {
  Write("plain/one.txt", kText + "one");
  Write("plain/sub/two.txt", kText + "two");
  {
    // The writer lives in a block of its own, so it is gone before the restore opens the archive.
    // Encrypting the names is switched on before the first file is added, and the directory is
    // written after the last.
    TZipWrite zip(Path("bk/set.zip"), Path("plain"), "zip-pass", 3, 0);
    zip.SetEncryptNames(true);
    zip.AddFile(Path("plain/one.txt"), "one.txt", true);
    zip.AddFile(Path("plain/sub/two.txt"), "sub/two.txt", true);
    zip.WriteDirectory();
  }
  const QString task = WriteTask("z.rsj", "Restore",
                                 {"Source=" + Path("bk/set.zip"), "DestDir=" + Path("out"),
                                  "Origin=0", "Overwrite=0", "RestoreMode=2"});
  TRestoreRun run(Services());
  TScript script;
  QStringList prompts;
  // Here the password comes before the list, the other way round than with single encrypted files:
  // the names to be listed are themselves encrypted.
  script.Answer(TypePassword("nope", &prompts));
  script.Answer(TypePassword("zip-pass", &prompts));
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  CloseFinalState(script);
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_TRUE(script.AllAnswered());
  ExpectAskedAgain(prompts, "has encrypted filenames");
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  ExpectSame("plain/one.txt", "out/one.txt");
  ExpectSame("plain/sub/two.txt", "out/sub/two.txt");
}

TEST_F(ToolWindows, SkipLeavesOneFileOutAndStopEndsTheRun) {
  WriteEncrypted("bk/a.txt.enc", "secret");
  WriteEncrypted("bk/b.txt.enc", "secret");
  const QString task = RestoreTask("s.rsj");
  TRestoreRun run(Services());
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  // After "Yes" in the list each of the two files asks for its password: the first question is
  // answered with "Skip", the second with "Cancel".
  script.Answer([](QWidget& d) { Press(d, "Skip"); });
  script.Answer([](QWidget& d) { Press(d, "Cancel"); });
  QString message;
  script.Answer([&message](QWidget& d) {  // the cancelled run's message
    message = LabelTexts(d);
    d.close();
  });
  CloseFinalState(script);
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_TRUE(script.AllAnswered());
  // Cancelling at a password ends the run with 5, while "No" in the list, as in the tests further
  // down, ends it with 0.
  EXPECT_EQ(run.ExitCode(), 5);
  EXPECT_EQ(run.StatusText, "Canceled by user");
  EXPECT_EQ(message, "Canceled by user");
  // Both files count as skipped, the one passed over with "Skip" and the one whose question was
  // cancelled.
  EXPECT_EQ(run.Counters.Skipped, 2);
  EXPECT_TRUE(QDir(Path("out")).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(LogOf("s.rsj").contains("Status: Canceled by user")) << LogOf("s.rsj").toStdString();
}

// The synchronisation after a restore asks with its own list while the run's progress
// window is open: the progress window makes way for the list and is back afterwards.
TEST_F(ToolWindows, TheProgressWindowMakesWayForTheSynchronisationList) {
  // a.txt is not encrypted, so no password question comes between the two lists. extra.txt has no
  // counterpart in the backup, which makes it the file the second list offers for deletion.
  Write("bk/a.txt", "a");
  Write("out/extra.txt", "not in the backup");
  const QString task = RestoreTask("y.rsj", {"SyncMode=1"});
  TRestoreRun run(Services());
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "Yes"); });
  // Starts as true, and progressBack below as false, so that the test fails if the second list or
  // the final state never comes.
  bool progressShownUnderList = true;
  QString syncTitle;
  script.Answer([&](QWidget& d) {
    syncTitle = d.windowTitle();
    progressShownUnderList = m_ui.Window().isVisible();
    Press(d, "Yes");
  });
  bool progressBack = false;
  // Used in place of CloseFinalState because the window's visibility has to be recorded, and that
  // before the click closes it.
  script.onRound = [&] {
    auto* button = m_ui.Window().findChild<QPushButton*>(QStringLiteral("Button"));
    if (!button || !button->isVisible() || button->text() != QStringLiteral("Done")) return;
    progressBack = m_ui.Window().isVisible();
    button->click();
  };
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(syncTitle, "Delete files [" + task + " ]");
  EXPECT_FALSE(progressShownUnderList);
  EXPECT_TRUE(progressBack);
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  EXPECT_TRUE(QFile::exists(Path("out/a.txt")));
  EXPECT_FALSE(QFile::exists(Path("out/extra.txt")));
}

TEST_F(ToolWindows, VerifyAsksForThePasswordWithItsRetry) {
  WriteEncrypted("bk/a.txt.gze", "secret");
  // WriteEncrypted left the original in plain, so the task compares bk/a.txt.gze with plain/a.txt.
  // No list is answered here; the password questions are the only ones.
  const QString task = WriteTask("v.vfj", "Verify",
                                 {"Source=" + Path("bk"), "Origin=0", "DestDir=" + Path("plain")});
  TVerifyRun run(Services());
  TScript script;
  QStringList prompts;
  script.Answer(TypePassword("wrong", &prompts));
  script.Answer(TypePassword("secret", &prompts));
  CloseFinalState(script);
  StartVerifyJob(run, task, 0, 0, 0, TInteraction::iaPrompt);
  EXPECT_TRUE(script.AllAnswered());
  ExpectAskedAgain(prompts, "requires a password!");
  EXPECT_EQ(run.ExitCode(), 0) << run.StatusText.toStdString();
  EXPECT_EQ(run.Counters.Verified, 1);
}

// Puts three files in two folders below bk and runs a clean-up over them. A test queues its answer
// to the list and then calls Clean, which adds the closing of the final state.
class CleanupWindows : public ToolWindows {
 protected:
  void SetUp() override {
    ToolWindows::SetUp();
    Write("bk/a.txt", "a");
    Write("bk/sub/b.txt", "b");
    Write("bk/sub/c.txt", "c");
  }
  TBuResult Clean(TScript& script) {
    const QString task =
        WriteTask("c.cuj", "Cleanup", {"Directory=" + Path("bk"), "Mode=0", "TimeCount=1"});
    TCleanupRun run(Services());
    CloseFinalState(script);
    const TBuResult result = StartCleanupJob(run, task, 0, 0, TInteraction::iaPrompt);
    // The run ends with this function, so its exit code is copied out for the test. m_exitCode
    // begins at -1, which can't be mistaken for the expected 0.
    m_exitCode = run.ExitCode();
    return result;
  }
  int m_exitCode = -1;
};

TEST_F(CleanupWindows, AnUntickedFolderKeepsItsFiles) {
  TScript script;
  QString count;
  script.Answer([&count](QWidget& d) {
    // Neither cast is checked: the first dialog must be the confirmation list, and the tree must
    // show its model directly, without a proxy in between.
    auto& window = static_cast<TConfirmFiles&>(d);
    auto* model = static_cast<TConfirmTreeModel*>(
        window.findChild<QTreeView*>(QStringLiteral("tvFiles"))->model());
    const QModelIndex root = model->index(0, 0);
    QModelIndex sub;
    // A folder's row carries its file count after the name, as in "sub (2)", so only the beginning
    // of the text is compared.
    for (int i = 0; i < model->rowCount(root); ++i)
      if (model->data(model->index(i, 0, root), Qt::DisplayRole).toString().startsWith("sub"))
        sub = model->index(i, 0, root);
    ASSERT_TRUE(sub.isValid());
    // Unticking the folder through the model takes its files with it: of three files the two in
    // sub go, which leaves "1 file selected". The count is read before "Yes" closes the window.
    model->setData(sub, Qt::Unchecked, Qt::CheckStateRole);
    count = window.findChild<QLabel*>(QStringLiteral("lbCount"))->text();
    Press(d, "Yes");
  });
  Clean(script);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(count, "1 file selected");
  EXPECT_EQ(m_exitCode, 0);
  EXPECT_FALSE(QFile::exists(Path("bk/a.txt")));
  EXPECT_TRUE(QFile::exists(Path("bk/sub/b.txt")));
  EXPECT_TRUE(QFile::exists(Path("bk/sub/c.txt")));
}

TEST_F(CleanupWindows, NoDeletesNothing) {
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "No"); });
  // Declining the list is not a failure: the result is brOK and the exit code 0, and only the log
  // tells that the user cancelled.
  EXPECT_EQ(Clean(script), TBuResult::brOK);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(m_exitCode, 0);
  for (const char* f : {"bk/a.txt", "bk/sub/b.txt", "bk/sub/c.txt"})
    EXPECT_TRUE(QFile::exists(Path(f))) << f;
  EXPECT_TRUE(LogOf("c.cuj").contains("==> Canceled by user")) << LogOf("c.cuj").toStdString();
}

TEST_F(ToolWindows, NoWhileARestoreScansRestoresNothing) {
  Write("bk/a.txt", "a");
  Write("bk/sub/b.txt", "b");
  const QString task = RestoreTask("n.rsj");
  TRestoreRun run(Services());
  TScript script;
  script.Answer([](QWidget& d) { Press(d, "No"); });
  // No hook for a final state is set here, unlike in the restore tests above, so after "No" the
  // run has to return without one to close.
  StartRestoreJob(run, task, 0, 0, TInteraction::iaPrompt);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(run.ExitCode(), 0);
  // Folders are listed as well as files, so even an empty "sub" made in out would be noticed.
  EXPECT_TRUE(QDir(Path("out")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
  EXPECT_TRUE(LogOf("n.rsj").contains("==> Canceled by user")) << LogOf("n.rsj").toStdString();
}

// A scan for the window: the root folder with a.txt, then, once the test says go,
// "sub" with b.txt and c.txt. Asked to stop while it waits, it ends there.
class TGatedScan final {
 public:
  // Filled by the scan and read by the window, so entries are added under the feed's lock. The
  // tests read it directly only after the scan has ended.
  TFileTransferList list;
  std::atomic<bool> stopSeen{false};

  TListScanFeed::TScan Scan() {
    return [this](TListScanFeed& feed) {
      Add(feed, "/b/", {"a.txt"});
      {
        std::unique_lock<std::mutex> wait(m_mutex);
        // The window's stop comes without a notice: it is looked for now and then.
        while (!m_go && !feed.StopRequested()) m_cv.wait_for(wait, std::chrono::milliseconds(5));
      }
      // The stop is looked at before the second folder is added, so it wins even when Go was
      // called as well.
      if (feed.StopRequested()) {
        stopSeen = true;
        return;
      }
      Add(feed, "/b/sub", {"b.txt", "c.txt"});
    };
  }
  void Go() {
    {
      // The flag changes under the mutex, so the change can't fall between the scan's test of it
      // and its wait. The notice goes out after the unlock, so the woken scan need not wait for
      // the mutex again.
      const std::lock_guard<std::mutex> guard(m_mutex);
      m_go = true;
    }
    m_cv.notify_all();
  }

 private:
  // The first call finds the list empty and adds the root, "./" and a.txt, three entries. The
  // second adds "./sub", since "/b/sub" without its first three characters is "sub", and two
  // files, which makes six.
  void Add(TListScanFeed& feed, const QString& folder, const QStringList& files) {
    {
      const std::lock_guard<std::mutex> guard(feed.Lock());
      // Must be read before the root is added, because the count is no longer 0 afterwards and the
      // folder would get the wrong name.
      const bool root = list.Count() == 0;
      if (root) list.AddItem("/b", TFileType::ftRoot, folder, "/t/", 0, 0);
      list.AddAndSelectItem(root ? QStringLiteral("./") : "./" + folder.mid(3), TFileType::ftDir,
                            folder, "/t", 0, 0);
      for (const QString& name : files)
        list.AddItem(name, TFileType::ftFile, folder + "/" + name, "/t/" + name, 0, 0, 0, 1, 1,
                     false, false, false, true);
    }
    // Called once the guard's block has ended, so the lock is not held while the window is told.
    feed.Publish();
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_go = false;
};

// The list shows what the scan has found while it runs: what would act on the whole
// list waits, a tick given meanwhile stays, and "Yes" is carried out at the scan's end.
TEST(ConfirmFilesWindow, TheListGrowsWhileTheScanRunsAndYesWaitsForItsEnd) {
  TGatedScan scan;
  TConfirmFiles window;
  TConfirmRequest request;
  window.PrepareScan(request, scan.list, scan.Scan());
  window.show();
  auto* rows = window.findChild<QTreeView*>(QStringLiteral("lvFiles"))->model();
  auto* folders = window.findChild<QTreeView*>(QStringLiteral("tvFiles"))->model();
  auto* status = window.findChild<QLabel*>(QStringLiteral("lblScan"));
  // With one row there the scan stands at its gate, so nothing changes under the checks that
  // follow until Go.
  ASSERT_TRUE(Eventually([rows] { return rows->rowCount() == 1; }));
  EXPECT_TRUE(window.Scanning());
  EXPECT_TRUE(status->isVisible());
  EXPECT_TRUE(status->text().contains("Found: 1 file")) << status->text().toStdString();
  // The value says whether a button works during the scan. Selecting all and searching need the
  // complete list and are off; folding the tree, the settings and both answers work at once.
  const std::map<QString, bool> whileScanning = {
      {"btSelectAll", false}, {"btDeselectAll", false}, {"btFind", false},
      {"btFindNext", false},  {"btExpand", true},       {"btCollapse", true},
      {"btSettings", true},   {"OKBtn", true},          {"CancelBtn", true}};
  for (const auto& [name, enabled] : whileScanning)
    EXPECT_EQ(window.findChild<QPushButton*>(name)->isEnabled(), enabled) << name.toStdString();

  // Given before "sub" arrives; the checks at the end show that the later entries did not undo it.
  rows->setData(rows->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
  Press(window, "Yes");
  // The early "Yes" is only noted: the window stays, the button goes off so it can't be given
  // twice, and the status text says what is being waited for.
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("OKBtn"))->isEnabled());
  EXPECT_TRUE(status->text().contains("when the scan has ended")) << status->text().toStdString();

  scan.Go();
  ASSERT_TRUE(Eventually([&window] { return !window.isVisible(); }));
  EXPECT_EQ(window.result(), QDialog::Accepted);
  EXPECT_FALSE(window.Scanning());
  for (const auto& [name, enabled] : whileScanning)
    EXPECT_TRUE(window.findChild<QPushButton*>(name)->isEnabled()) << name.toStdString();
  const QModelIndex root = folders->index(0, 0);
  // The root's own "./" makes no row beneath it, so "sub" is the only one.
  ASSERT_EQ(folders->rowCount(root), 1);
  EXPECT_EQ(folders->index(0, 0, root).data().toString(), "sub (2)");
  for (int i = 0; i < scan.list.Count(); ++i) {
    if (!IsFileEntry(scan.list.GetFileType(i))) continue;
    // Both sides are false for a.txt and true for b.txt and c.txt. Root and folder entries are
    // passed over above, since only files are compared.
    EXPECT_EQ(scan.list.GetSelected(i), scan.list.Text(i) != "a.txt") << i;
  }
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lbCount"))->text(), "2 files selected");
}

// Each button beside the list shows its whole text with room to spare at the window's
// size, in English and in German, in the restore's window and in the narrower folder one.
TEST(ConfirmFilesWindow, TheButtonsBesideTheListShowTheirWholeTexts) {
  for (const bool inGerman : {false, true}) {
    // Empty in the English round. In the German round it is made before the windows and lives
    // until both are gone, so they are built with the German texts.
    std::optional<TGermanTexts> german;
    if (inGerman) {
      ASSERT_TRUE(german.emplace().Built());
    }
    for (const TConfMode mode : {TConfMode::cmRestore, TConfMode::cmCleanUpDirs}) {
      TConfirmFiles window;
      TFileTransferList list;
      TConfirmRequest request;
      request.Mode = mode;
      window.Prepare(request, list);
      window.show();
      // The layout gives the buttons their final sizes only once the window is shown, so measuring
      // waits for that and for the events still pending.
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
      QCoreApplication::processEvents();
      const QWidget* panel = window.findChild<QWidget*>(QStringLiteral("pnButtons"));
      ASSERT_NE(panel, nullptr);
      for (const QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (!button->isVisible()) continue;
        // The "&" marks the shortcut letter and is not drawn, so counting it would make the text
        // seem too wide.
        const QString text = QString(button->text()).remove(u'&');
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // A margin is asked for on both sides: a text 80 pixels wide with a margin of 6 needs a
        // button of at least 92.
        EXPECT_LE(button->fontMetrics().horizontalAdvance(text) + 2 * margin, button->width())
            << text.toStdString() << " in a window " << window.width() << " wide";
        // The button's place is converted to window coordinates, so one that is wide enough but
        // cut off by the window's edge fails too.
        const QRect shown(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(shown)) << text.toStdString();
      }
    }
  }
}

// "No" stops the scan before the window answers; a scan that finds nothing closes the
// list by itself, with nobody asked.
TEST(ConfirmFilesWindow, NoStopsTheScanAndAScanWithoutFilesAsksNothing) {
  TGatedScan scan;
  TConfirmFiles window;
  TScript script;
  // Go is never called in this test, so the scan can leave its gate only through the stop that
  // "No" requests.
  script.Answer([](QWidget& d) {
    auto* rows = d.findChild<QTreeView*>(QStringLiteral("lvFiles"))->model();
    ASSERT_TRUE(Eventually([rows] { return rows->rowCount() == 1; }));
    Press(d, "No");
  });
  EXPECT_EQ(window.ExecuteWhileScanning(TConfirmRequest(), scan.list, scan.Scan()),
            TConfirmAnswer::caCancelled);
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_TRUE(scan.stopSeen);
  EXPECT_EQ(scan.list.Count(), 3);  // nothing listed after the stop

  TFileTransferList empty;
  // Adds a root and an empty folder entry but no file, then returns. The script has no answer
  // left, and the result must be caNoAnswer, which sets this case apart from a "No".
  const auto nothing = [&empty](TListScanFeed& feed) {
    const std::lock_guard<std::mutex> guard(feed.Lock());
    empty.AddItem("/b", TFileType::ftRoot, "/b/", "/t/", 0, 0);
    empty.AddItem("./", TFileType::ftEmpty, "/b/", "/t/", 0, 0);
  };
  EXPECT_EQ(window.ExecuteWhileScanning(TConfirmRequest(), empty, nothing),
            TConfirmAnswer::caNoAnswer);
}

TEST(ConfirmFilesWindow, SearchFindsANameInAHundredThousandEntries) {
  TFileTransferList list;
  list.AddItem("/b", TFileType::ftRoot, "/b/", "/t/", 0, 0);
  for (int f = 0; f < 100; ++f) {
    const QString folder = QStringLiteral("/b/d%1").arg(f);
    list.AddAndSelectItem(QStringLiteral("./d%1").arg(f), TFileType::ftDir, folder, folder, 0, 0);
    for (int i = 0; i < 1000; ++i) {
      // The one different name stands deep in the list: after the root, 73 folders of 1001 entries
      // each, its own folder's entry and 512 files, it has index 73587.
      const QString name =
          f == 73 && i == 512 ? QStringLiteral("Needle.txt") : QStringLiteral("f%1.txt").arg(i);
      list.AddItem(name, TFileType::ftFile, folder + "/" + name, folder + "/" + name, 0, 0, 0, 1, 1,
                   false, false, false, true);
    }
  }
  TConfirmFiles window;
  TConfirmRequest request;
  request.Mode = TConfMode::cmCleanupFiles;
  // The count is given by the caller, here 100 folders of 1000 files, and the label must show the
  // same number at the end.
  request.Count = 100000;
  window.Prepare(request, list);
  // Typed in lower case while the entry is "Needle.txt", so the search has to ignore case.
  window.findChild<QLineEdit*>(QStringLiteral("edSearch"))->setText(QStringLiteral("needle"));
  window.findChild<QPushButton*>(QStringLiteral("btFind"))->click();
  const QModelIndex found = window.findChild<QTreeView*>(QStringLiteral("lvFiles"))->currentIndex();
  ASSERT_TRUE(found.isValid());
  EXPECT_EQ(found.data().toString(), "Needle.txt");
  // The tree must move along to the folder of the file found; the bracket after the name begins
  // its file count.
  EXPECT_TRUE(window.findChild<QTreeView*>(QStringLiteral("tvFiles"))
                  ->currentIndex()
                  .data()
                  .toString()
                  .startsWith("d73 ("));
  EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("lbCount"))->text(), "100000 files selected");
}

// Over a file of a restore the list tells at once where it goes, also with the
// program's tool tips switched off, and the hint follows the mouse; over a folder
// row, off the list, or in a clean-up there is none.
TEST(ConfirmFilesWindow, TheRestoreHintFollowsTheMouseOverFileRows) {
  // The switch holds for the whole program. It answers false here, so tool tips are off and the
  // hint has to show without them; the last line of the test takes the switch out again.
  InstallToolTipSwitch([] { return false; });
  TFileTransferList list;
  list.AddItem("/b", TFileType::ftRoot, "/b/", "/t/", 0, 0);
  list.AddAndSelectItem("./", TFileType::ftDir, "/b", "/t", 0, 0);
  list.AddItem("a.txt", TFileType::ftFile, "/b/a.txt", "/t/a.txt", 0, 0, 0, 1, 1, false, false,
               false, true);
  list.AddItem("b.txt", TFileType::ftFile, "/b/b.txt", "/t/b.txt", 0, 0, 0, 1, 1, false, false,
               false, true);
  for (const TConfMode mode : {TConfMode::cmRestore, TConfMode::cmCleanupFiles}) {
    TConfirmFiles window;
    TConfirmRequest request;
    request.Mode = mode;
    request.Count = 2;
    window.Prepare(request, list);
    window.show();
    QWidget* viewport = window.findChild<QTreeView*>(QStringLiteral("lvFiles"))->viewport();
    auto* hint = window.findChild<QLabel*>(QStringLiteral("RowHint"));
    ASSERT_NE(hint, nullptr);
    // Sends the move straight to the list, so the real pointer stays where it is and the effect
    // can be checked at once. Returns where the hint should appear: 10 pixels right of and below
    // that point, in screen coordinates.
    const auto moveTo = [&](int row) {
      const QPoint at =
          window.findChild<QTreeView*>(QStringLiteral("lvFiles"))
              ->visualRect(
                  window.findChild<QTreeView*>(QStringLiteral("lvFiles"))->model()->index(row, 0))
              .center();
      QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
      QApplication::sendEvent(viewport, &move);
      return viewport->mapToGlobal(at) + QPoint(10, 10);
    };
    const QPoint second = moveTo(1);
    // The clean-up window gets the same list and the same move over a file row, so only its mode
    // can be what keeps the hint away.
    if (mode == TConfMode::cmCleanupFiles) {
      EXPECT_FALSE(hint->isVisible());
      continue;
    }
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), "Restore to: /t/b.txt");
    EXPECT_EQ(hint->pos(), second);
    // Moving straight from one file row to the other must change the text without the mouse
    // leaving the list first.
    moveTo(0);
    EXPECT_EQ(hint->text(), "Restore to: /t/a.txt");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(hint->isVisible());
  }
  InstallToolTipSwitch({});
}

}  // namespace
