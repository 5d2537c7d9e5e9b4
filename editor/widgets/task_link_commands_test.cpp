/*
 * Runs the link commands through the real editor window by their command names and checks what
 * comes out at the far end. Calls meant for the main program end in TRecordingCommands, questions
 * and file choices are answered by scripted steps, and the shortcut dialog is confirmed by a
 * watcher set up beforehand. Shortcuts are really written to the desktop folder and read back from
 * there, which needs the desktop-file-validate tool and a Python script.
 */
#include "editor/widgets/task_link_commands.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include "editor/editor_commands.h"
#include "editor/widgets/testing/backup_form_fixture.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/process_execution.h"
#include "foundation/shell_folders.h"
#include "platform/testing/peer_tool.h"
#include "platform/testing/python_runner.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

// The main program's side, recording what the editor asked of it.
class TRecordingCommands final : public IEditorCommands {
 public:
  // Fills only the schedule list of the shortcut dialog. Whether a task has a schedule already is
  // asked of the host, so tests set host.Slots for that.
  std::vector<TAutoTask> AutoTasks() const override { return slots; }
  bool AddSchedule(const QPoint&, const QString& taskFile, bool noPrompt) override {
    // One entry per call, such as "add /tasks/Daily.buj ask"; "quiet" stands for noPrompt.
    // Returning true lets the editor close with OK.
    calls << QStringLiteral("add %1 %2").arg(taskFile, noPrompt ? "quiet" : "ask");
    return true;
  }
  void ShowAutoBackups(int slot) override { calls << QStringLiteral("show %1").arg(slot); }
  void NewScheduledTask(const QString& taskFile) override { calls << "scheduled " + taskFile; }
  void EditScheduledTask(const QString& folder, const QString& task) override {
    calls << "edit " + folder + " " + task;
  }
  void Verify(const TVerifyRequest& request) override { verified.push_back(request); }
  QStringList calls;
  std::vector<TVerifyRequest> verified;
  std::vector<TAutoTask> slots;
};

class TaskLinkTest : public TBackupFormFixture {
 public:
  void SetUp() override {
    // The base goes first: it attaches the flows, host and settings to the form before the
    // commands join them.
    TBackupFormFixture::SetUp();
    form.AttachCommands(commands);
  }
  // Writes a task with the destination dst and one enabled source, src/a, and returns its full
  // path. It does not open the task.
  QString WriteTask(const QString& name) {
    const QString file = Path("tasks/" + name);
    EXPECT_TRUE(dir.Write("tasks/" + name, TaskText(Path("dst"), {{Path("src/a"), true}})));
    return file;
  }
  // Runs an item that opens the shortcut dialog and confirms the dialog as it stands.
  void ConfirmShortcut(const char* command) {
    // The watcher must exist before the command runs, because the modal dialog holds RunCommand
    // until it is closed. ::Child searches the given dialog; the fixture's own Child would search
    // the editor window.
    const TAnswerWhen answer("DesktopIconDialog",
                             [](QWidget& d) { ::Child<QPushButton>(d, "btOk")->click(); });
    form.RunCommand(QString::fromLatin1(command));
    EXPECT_TRUE(answer.answered) << command;
  }
  // The link's Exec line split by the desktop entry rules, after the file passed the
  // validator.
  static QStringList ExecArguments(const QString& link) {
    const TToolResult valid = RunTool(QStringLiteral("desktop-file-validate"), {link});
    // Output counts as a failure even when the tool reports success, so warnings fail the test
    // too.
    EXPECT_TRUE(valid.ok() && valid.out.trimmed().isEmpty())
        << valid.out.constData() << valid.err.constData();
    const TPythonResult exec = RunPythonFile(
        QStringLiteral(KV_SOURCE_DIR "/planer/widgets/testing/exec_split.py"), {link});
    EXPECT_TRUE(exec.ok()) << exec.err.constData();
    // The script's output is taken as one argument per line, so a task name with a line break
    // could not be checked this way.
    return QString::fromUtf8(exec.out.trimmed()).split(u'\n');
  }
  TRecordingCommands commands;
};

TEST_F(TaskLinkTest, ShortcutsStartTheirTasksWithTheExactArguments) {
  // $(week) and the backticks are what a shell would expand; they have to reach the program
  // unchanged.
  const QString task = WriteTask("Daily $(week) files.buj");
  const QString other = WriteTask("second `task`.buj");
  Open(task);
  const QString desktop = GetShellFolder(CSIDL_DESKTOPDIRECTORY);
  ConfirmShortcut("DesktopItem");
  const QString link = desktop + "/Kv-Bu-Daily $(week) files.desktop";
  const QStringList args = ExecArguments(link);
  // Checked before comparing; only the first three fields are compared, so further options may
  // follow them.
  ASSERT_GE(args.size(), 3);
  EXPECT_EQ(args.mid(0, 3), QStringList({QCoreApplication::applicationFilePath(), task, "-force"}));
  QString target, arguments, description, workDir;
  ASSERT_TRUE(ReadShortcut(link, target, arguments, description, workDir));
  EXPECT_EQ(description, "Backup: Daily $(week) files");

  // An existing shortcut is replaced only after a Yes.
  {
    // The link's content is replaced by a marker, so that a write after a No would show.
    QFile kept(link);
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly | QIODevice::Truncate));
    kept.write("kept");
  }
  // Steps are queued before the command that raises the question. The final false is the answer
  // No.
  ui.Expect(TUiStep("Ask", "Replace existing desktop shortcut \"Kv-Bu-Daily $(week) files\"?", {},
                    false));
  ConfirmShortcut("bbShortcut");
  {
    QFile kept(link);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
  }
  ui.Expect(
      TUiStep("Ask", "Replace existing desktop shortcut \"Kv-Bu-Daily $(week) files\"?", {}, true));
  ConfirmShortcut("bbShortcut");
  EXPECT_EQ(ExecArguments(link).mid(0, 3), args.mid(0, 3));

  // Several tasks: each stays one argument, then "-f"; the name is the first task's.
  ui.Expect(TUiStep("OpenFiles", {}, {}, true, task + "\n" + other));
  // The proposed name comes from the first file chosen, which is the same task as before, so the
  // link exists and the replace question comes again.
  ui.Expect(
      TUiStep("Ask", "Replace existing desktop shortcut \"Kv-Bu-Daily $(week) files\"?", {}, true));
  ConfirmShortcut("itmSeveralTasks");
  const QStringList several = ExecArguments(link);
  // A link for several tasks ends its list with -f, where the link for one task has -force.
  ASSERT_GE(several.size(), 4);
  EXPECT_EQ(several.mid(0, 4),
            QStringList({QCoreApplication::applicationFilePath(), task, other, "-f"}));
}

// A double quote in a task's name stays part of its one argument, for one task and for
// several; the shortcut takes a name without it.
TEST_F(TaskLinkTest, AQuoteInATaskNameStaysInItsArgument) {
  // WriteShortcut refuses a double quote in a shortcut's name, so the proposed name cannot be used
  // and both dialogs below get another one.
  const QString task = WriteTask("Say \"hi\" now.buj");
  const QString other = WriteTask("plain.buj");
  Open(task);
  const QString link = GetShellFolder(CSIDL_DESKTOPDIRECTORY) + "/Kv-Bu-Say hi.desktop";
  const auto renamed = [](QWidget& d) {
    ::Child<QLineEdit>(d, "edName")->setText("Kv-Bu-Say hi");
    ::Child<QPushButton>(d, "btOk")->click();
  };
  {
    const TAnswerWhen answer("DesktopIconDialog", renamed);
    form.RunCommand(QStringLiteral("DesktopItem"));
    ASSERT_TRUE(answer.answered);
  }
  EXPECT_EQ(ExecArguments(link).mid(0, 3),
            QStringList({QCoreApplication::applicationFilePath(), task, "-force"}));
  QString target, arguments, description, workDir;
  ASSERT_TRUE(ReadShortcut(link, target, arguments, description, workDir));
  // Read back, the arguments split into the same fields.
  EXPECT_EQ(SplitCommandLine(arguments).mid(0, 2), QStringList({task, "-force"}))
      << arguments.toStdString();

  // The task with the quotes now comes second, which shows that it neither joins the argument
  // before it nor swallows the -f after it. Both dialogs give the same name, hence the replace
  // question.
  ui.Expect(TUiStep("OpenFiles", {}, {}, true, other + "\n" + task));
  ui.Expect(TUiStep("Ask", "Replace existing desktop shortcut \"Kv-Bu-Say hi\"?", {}, true));
  {
    const TAnswerWhen answer("DesktopIconDialog", renamed);
    form.RunCommand(QStringLiteral("itmSeveralTasks"));
    ASSERT_TRUE(answer.answered);
  }
  EXPECT_EQ(ExecArguments(link).mid(0, 4),
            QStringList({QCoreApplication::applicationFilePath(), other, task, "-f"}));
}

TEST_F(TaskLinkTest, SchedulesNeedTheSavedTask) {
  // A new task that was never saved gets no schedule.
  Open(QString());
  // With no file name the status is neither saved nor changed, so both commands stop before they
  // reach the main program.
  form.RunCommand("sbAuto");
  form.RunCommand("sbScheduler");
  EXPECT_TRUE(commands.calls.isEmpty()) << commands.calls.join('|').toStdString();
  // The session has to be ended and the form attached anew before another task is opened in the
  // same window.
  form.EndSession();
  form.Attach(flows, host, settings);

  const QString task = WriteTask("Daily.buj");
  Open(task);
  // A changed task would bring up the save question, for which no step is queued.
  ASSERT_EQ(session.EditStatus(), TEditStatus::esSaved);
  form.RunCommand("sbScheduler");
  form.RunCommand("itmEditSched");
  form.RunCommand("sbAuto");
  // No slot holds the task yet, so the schedule is added with "ask" and without the add-or-edit
  // question.
  EXPECT_EQ(commands.calls,
            QStringList({"scheduled " + task, "edit " + host.TaskFolder() + " Daily.buj",
                         "add " + task + " ask"}));
  EXPECT_EQ(form.result(), QDialog::Accepted);

  // A task with a schedule: "Edit" shows that schedule, "Add" adds one without asking.
  form.EndSession();
  form.Attach(flows, host, settings);
  // Puts the task into slot 3, the index that "show 3" below must carry.
  host.Slots[3] = task;
  commands.calls.clear();
  Open(task);
  const QString question =
      "Backup task: Daily.buj|This task has already a time schedule!\r\nAdd new or "
      "edit existing time schedule?|&Add,&Edit";
  // The last value is the index of the chosen button: 1 is Edit and gives "show 3", and 0 in the
  // next step is Add and gives "quiet".
  ui.Expect(TUiStep("Choose", question, {"sbAuto"}, true, {}, 1));
  form.RunCommand("sbAuto");
  ui.Expect(TUiStep("Choose", question, {"sbAuto"}, true, {}, 0));
  form.RunCommand("sbAuto");
  EXPECT_EQ(commands.calls, QStringList({"show 3", "add " + task + " quiet"}));
}

TEST_F(TaskLinkTest, VerifyOpensOnTheTasksOwnBackup) {
  const QString task = WriteTask("Daily.buj");
  Open(task);
  const QString first = session.Draft().Dirs.front()->SPath;
  // With the same task file and the same destination, the mode alone decides the source: the first
  // source itself for 2, its parent folder src for 3, and the root for 1.
  const struct {
    int mode;
    QString backup;
    QString source;
  } cases[] = {
      {2, Path("dst"), first},
      {3, Path("dst"), Path("src")},
      {1, Path("dst"), "/"},
  };
  for (const auto& c : cases) {
    // Only the draft changes, not the file, so the request must be built from the draft.
    session.Draft().DestMode = c.mode;
    form.RunCommand("itmVerifyBackup");
    ASSERT_FALSE(commands.verified.empty());
    // The list is not cleared between the rounds; the last entry is the request of this round.
    const TVerifyRequest& r = commands.verified.back();
    EXPECT_EQ(r.taskFile, task);
    EXPECT_FALSE(r.ftp);
    EXPECT_EQ(r.destMode, c.mode);
    EXPECT_EQ(r.backup, c.backup) << c.mode;
    EXPECT_EQ(r.source, c.source) << c.mode;
  }
}

}  // namespace
