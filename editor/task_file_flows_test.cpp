/*
 * Runs the editor's task commands against a scripted user interface and a recording host, and
 * judges them by the task files they leave on disk. A test usually writes a real task file,
 * changes the task in memory, queues the dialogs with their answers in the order they must appear,
 * and then calls a command. The outcome is read back through a second task object or through
 * external tools, so the edited task cannot vouch for itself. The session's edit status and file
 * name and the host's history and schedule slots are checked beside it, since the commands must
 * keep them in step with the file.
 */
#include "editor/task_file_flows.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "editor/source_entries.h"
#include "editor/testing/editor_fixture.h"
#include "editor/testing/recording_editor_host.h"
#include "platform/testing/forked_child.h"
#include "platform/testing/python_runner.h"

namespace {

const TUiAnchor kProcess{"gbProcess", TAnchorCorner::TopLeft};
const QString kSaveQ = "Do you really want to save this task?";
// Expected in two situations: when the current file is read-only, and when the user picks such a
// file in the save dialog.
const QString kReadOnly = "The loaded task file is read only, save task using another name!";

// The member order matters: flows is built from host, so host must be declared first, and both
// rely on the directory and session of the base class.
class TaskFileFlowsTest : public TEditorFixture {
 protected:
  TaskFileFlowsTest() {
    QDir().mkpath(Path("tasks"));
    QDir().mkpath(Path("dest"));
    task.Destination = Path("dest");
    AddSources(task, 2);
    // Set in the body because sources is declared after flows; until then the pointer is null.
    flows.Sources = &sources;
  }

  QString Path(const QString& rel) const { return dir.filePath(rel); }

  // A task file written with the note given; the session edits it, changed.
  QString NamedTask(const QString& note, const QString& name = "tasks/daily.buj") {
    // The note tells which state reached the disk. The file is written with the given note and the
    // task then gets "new", so reading "old" later means the file was left alone and "new" means
    // the command wrote it.
    task.TaskNote = note;
    const QString file = Path(name);
    EXPECT_TRUE(TTaskFile(task, services).SaveTask(file));
    // Session and task both carry the file name, so both are set as if the file had been opened.
    session.ActTaskName = task.ActTaskName = file;
    session.ACaptType = TACaptionType::ctBuTask;
    task.TaskNote = "new";
    // Marks the difference between memory and disk as unsaved; tests that want no save question
    // set esSaved afterwards.
    session.SetEditStatus(TEditStatus::esChanged);
    return file;
  }

  // The note of a task file as read back; "" when it cannot be read.
  QString NoteOf(const QString& file) {
    // Loads into a separate task, which leaves the edited one and its unsaved note untouched.
    TBackupTask back(45000);
    if (!TTaskFile(back, services).LoadTask(file, true, TInteraction::iaNone)) return {};
    return back.TaskNote;
  }

  // Keys of [Global] of a task file, read by Python after iconv.
  std::string GlobalKeys(const QString& file, const QString& keys) {
    // Reads the file without TTaskFile, so a mistake made alike in its writing and reading would
    // still show. The conversion can leave a byte order mark at the start, which the script strips
    // before parsing.
    const TToolResult utf8 = RunTool("iconv", {"-f", "UTF-16LE", "-t", "UTF-8", file});
    EXPECT_TRUE(utf8.ok()) << utf8.err.toStdString();
    // Key names keep their case and percent signs stay literal. A missing key prints "-", so
    // "TaskPwd=" means the key is present with an empty value, while "TaskPwd=-" means it is
    // absent.
    const TPythonResult py = RunPython(
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None,strict=False)\nc.optionxform=str\n"
        "c.read_string(sys.stdin.read().lstrip('\\ufeff'))\n"
        "print(' '.join(k+'='+c['Global'].get(k,'-') for k in sys.argv[1].split(',')))\n",
        {keys}, utf8.out);
    EXPECT_TRUE(py.ok()) << py.err.toStdString();
    return py.out.trimmed().toStdString();
  }

  // The task folder is passed with a trailing slash, as the expected dialog folders show it.
  // History names are relative to it: tasks/sub/other.buj becomes sub/other.buj.
  TRecordingEditorHost host{dir.filePath("tasks") + "/"};
  TTaskFileFlows flows{session, host};
  TSourceEntries sources{session};
};

// The question before changes are discarded: status x name x answer x check result.
TEST_F(TaskFileFlowsTest, SaveQuestionGoesOnOnlyWhenTheTaskWasWritten) {
  // One case: the starting state, the dialogs with their answers, and the expected return value,
  // file content and edit status.
  struct Row {
    const char* name;
    TEditStatus status;
    bool named;
    bool readOnly;
    bool noSources;
    std::vector<TUiStep> script;
    int result;
    bool written;
    TEditStatus after;
  };
  const QString changedQ = "Save changed task to \"daily.buj\"?";
  // The last number of a YesNoCancel step is the button: 0 yes, 1 no, 2 cancel. After "yes" the
  // result is 0 only if the file was written; a failed check, a read-only file or a cancelled
  // dialog gives 2 and stays esChanged. The last row answers the dialog with "tasks/new" and
  // expects tasks/new.buj, so the extension is added on the way.
  const std::vector<Row> rows = {
      {"saved: nothing asked",
       TEditStatus::esSaved,
       true,
       false,
       false,
       {},
       0,
       false,
       TEditStatus::esSaved},
      {"cancel",
       TEditStatus::esChanged,
       true,
       false,
       false,
       {{"YesNoCancel", changedQ, kProcess, true, {}, 2}},
       2,
       false,
       TEditStatus::esChanged},
      {"no, named",
       TEditStatus::esChanged,
       true,
       false,
       false,
       {{"YesNoCancel", changedQ, kProcess, true, {}, 1}},
       0,
       false,
       TEditStatus::esSaved},
      {"no, new",
       TEditStatus::esChanged,
       false,
       false,
       false,
       {{"YesNoCancel", "Save new backup task?", kProcess, true, {}, 1}},
       1,
       false,
       TEditStatus::esChanged},
      {"yes, named",
       TEditStatus::esChanged,
       true,
       false,
       false,
       {{"YesNoCancel", changedQ, kProcess, true, {}, 0}},
       0,
       true,
       TEditStatus::esSaved},
      {"yes, check fails",
       TEditStatus::esChanged,
       true,
       false,
       true,
       {{"YesNoCancel", changedQ, kProcess, true, {}, 0},
        {"Message", "You must select at least one directory for backup!", kProcess}},
       2,
       false,
       TEditStatus::esChanged},
      {"yes, read-only file",
       TEditStatus::esChanged,
       true,
       true,
       false,
       {{"YesNoCancel", changedQ, kProcess, true, {}, 0}, {"Message", kReadOnly}},
       2,
       false,
       TEditStatus::esChanged},
      {"yes, new, dialog cancelled",
       TEditStatus::esChanged,
       false,
       false,
       false,
       {{"YesNoCancel", "Save new backup task?", kProcess, true, {}, 0},
        {"SaveFile", {}, {}, false}},
       2,
       false,
       TEditStatus::esChanged},
      {"yes, new, saved",
       TEditStatus::esChanged,
       false,
       false,
       false,
       {{"YesNoCancel", "Save new backup task?", kProcess, true, {}, 0},
        {"SaveFile", "Save current task|" + Path("tasks") + "/|", {}, true, Path("tasks/new")}},
       0,
       true,
       TEditStatus::esSaved},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The rows share one fixture, so a file left by an earlier row, perhaps a read-only one, would
    // distort the next result.
    QDir(Path("tasks")).removeRecursively();
    QDir().mkpath(Path("tasks"));
    task.ClearDirList();
    AddSources(task, 2);
    // An earlier named row leaves its file name behind; a row for a new task needs it empty.
    session.ActTaskName.clear();
    const QString file = row.named ? NamedTask("old") : Path("tasks/new.buj");
    // Emptied only after NamedTask wrote the file, so the file on disk is complete and just the
    // edited task fails the check.
    if (row.noSources) task.ClearDirList();
    if (!row.named) task.TaskNote = "new";
    if (row.readOnly) QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    // Must come after NamedTask, which sets esChanged; otherwise the "saved" row would be asked
    // the question too.
    session.SetEditStatus(row.status);
    for (const TUiStep& step : row.script) ui.Expect(step);
    EXPECT_EQ(flows.QuerySaveChanges(), row.result);
    EXPECT_TRUE(ui.Exhausted());
    // An unnamed task that was not saved has no file, for which NoteOf returns an empty string.
    EXPECT_EQ(NoteOf(file), row.written ? "new" : row.named ? "old" : "");
    EXPECT_EQ(session.EditStatus(), row.after);
  }
}

TEST_F(TaskFileFlowsTest, WrongTaskPasswordWritesNothingAndKeepsTheChange) {
  task.TaskPwd = "Secret";
  const QString file = NamedTask("old");
  // Keeps the whole content, not just the note, to show that a refused save changes no byte. The
  // lambda closes the file before the command runs.
  const QByteArray before = [&] {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // The answer differs from the password "Secret" only in the case of its first letter, so this
  // also shows that the comparison is exact.
  ui.Expect(
      {"Password",
       "Save current task|To overwrite the task file:\r\n" + file + "\r\nrequires a password!",
       {},
       true,
       "secret"});
  ui.Expect({"Message", "Unauthorized attempt to overwrite the taskfile!"});
  EXPECT_FALSE(flows.SaveTaskItemClick());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);

  // The refused attempt left the task changed, so the same command can be repeated and succeeds
  // with the right password.
  ui.Expect({"Password", {}, {}, true, "Secret"});
  EXPECT_TRUE(flows.SaveTaskItemClick());
  EXPECT_EQ(NoteOf(file), "new");
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
}

TEST_F(TaskFileFlowsTest, ReadOnlyTaskIsSavedUnderAnotherNameOnlyAndRefusedWhenChosenAgain) {
  const QString file = NamedTask("old");
  ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
  const QString other = Path("tasks/other.buj");
  // The refusal leads to the save dialog with the old name suggested. Picking the same file is
  // refused again and reopens the dialog, and only the second name ends the loop.
  ui.Expect({"Message", kReadOnly});
  ui.Expect({"SaveFile", "Save current task|" + Path("tasks") + "/|daily.buj", {}, true, file});
  ui.Expect({"Message", kReadOnly});
  ui.Expect({"SaveFile", {}, {}, true, other});
  EXPECT_TRUE(flows.SaveTaskItemClick());
  EXPECT_EQ(NoteOf(file), "old");
  EXPECT_EQ(NoteOf(other), "new");
  EXPECT_EQ(session.ActTaskName, other);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esSaved);
  // The host is told the full path, while the history keeps the name relative to the task folder.
  EXPECT_EQ(host.Added, QStringList{other});
  EXPECT_EQ(host.History.value(0), "other.buj");
  EXPECT_TRUE(ui.Filters.contains("Backup tasks|*.buj|all|*.*"));
}

// As an unprivileged user a task file of another user, and any file in a folder the
// user may not write, are refused; root is refused only a file without the owner's
// write bit.
TEST_F(TaskFileFlowsTest, WritableTargetsAsAnUnprivilegedUser) {
  // Only root can create files owned by root and then switch to another user, so the test is
  // skipped for anyone else.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
  QDir().mkpath(Path("open"));
  QDir().mkpath(Path("closed"));
  // These are Qt permission flags, not an octal mode: one hex digit each for owner, user, group
  // and others, and 7 grants read, write and execute.
  QFile::setPermissions(Path("open"), QFile::Permissions(0x7777));
  ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
  ::chmod(QFile::encodeName(Path("closed")).constData(), 0555);
  // The temporary object closes the file at the end of the statement and leaves an empty file
  // owned by root.
  QFile(Path("open/rootfile.buj")).open(QIODevice::WriteOnly);
  QFile(Path("closed/task.buj")).open(QIODevice::WriteOnly);
  ::chmod(QFile::encodeName(Path("closed/task.buj")).constData(), 0666);
  QFile(Path("open/readonly.buj")).open(QIODevice::WriteOnly);
  ::chmod(QFile::encodeName(Path("open/readonly.buj")).constData(), 0444);
  // Root may write despite the folder's mode 0555, so this passes. The next file is refused to
  // root as well, because mode 0444 lacks the owner's write bit.
  EXPECT_TRUE(IsWritableTaskTarget(Path("closed/task.buj")));
  EXPECT_FALSE(IsWritableTaskTarget(Path("open/readonly.buj")));
  // The first file has mode 0666 and is refused for its folder alone, which shows that a writable
  // file is not enough. The second does not exist, so only the folder can decide.
  const QStringList refused = {Path("closed/task.buj"), Path("closed/new.buj"),
                               Path("open/rootfile.buj"), Path("open/readonly.buj")};
  // Giving up root cannot be undone within a process, so the check runs in a child and the test
  // itself stays root.
  TForkedChild nobody([&] {
    // The group must change first: after setuid the process no longer has the right to change it.
    if (setgid(65534) != 0 || setuid(65534) != 0) return false;
    for (const QString& file : refused)
      if (IsWritableTaskTarget(file)) return false;
    // The file does not exist, so the writable folder is sufficient.
    return IsWritableTaskTarget(Path("open/new.buj"));
  });
  EXPECT_TRUE(nobody.succeeded());
}

TEST_F(TaskFileFlowsTest, SaveAsNewNameMovesTheSchedulesOnlyWhenAsked) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes);
    task.TaskPwd = "guard";
    task.BackupCount = 17;
    const QString file = NamedTask("old");
    // Slots count from 0 and the message counts from 1, so slots 1 and 4 appear as "2,5".
    host.Slots.assign(16, QString());
    host.Slots[1] = host.Slots[4] = file;
    // A name that merely begins with the task's file name must not be taken for it, neither in the
    // question nor in the replacement.
    host.Slots[2] = file + "x";
    const QString copy = Path("tasks/copy.buj");
    ui.Expect({"SaveFile", {}, {}, true, copy});
    ui.Expect({"Ask",
               "The task \"daily.buj\" is used for automatic backup 2,5.\r\nDo you want to replace "
               "it by the new task \"copy.buj\"?",
               {},
               yes});
    EXPECT_TRUE(flows.SaveTaskAsItemClick());
    EXPECT_EQ(host.Slots[1], yes ? copy : file);
    EXPECT_EQ(host.Slots[4], yes ? copy : file);
    EXPECT_EQ(host.Slots[2], file + "x");
    // The task had the password "guard" and a count of 17; the new file starts with an empty
    // password and count 1.
    EXPECT_EQ(GlobalKeys(copy, "TaskPwd,BackupCount,Note"), "TaskPwd= BackupCount=1 Note=new");
    EXPECT_EQ(NoteOf(file), "old");
    EXPECT_EQ(session.ActTaskName, copy);
  }
}

TEST_F(TaskFileFlowsTest, ChecksRunOncePerCommandAndNamesCompareExactly) {
  // A new task with a critical option: "Save" asks its question once, not again on the
  // way through the save dialog.
  task.DeleteFile = true;
  ui.Expect({"Ask",
             "You selected the option \"Delete source files after backup\"!\r\nAfter a successful "
             "backup, the files will be deleted at source!\r\n" +
                 kSaveQ,
             kProcess, true});
  ui.Expect({"SaveFile", {}, {}, true, Path("tasks/daily.buj")});
  EXPECT_TRUE(flows.SaveTaskItemClick());
  EXPECT_TRUE(ui.Exhausted());

  // Another case of letters is another file: written as a new task, the old one kept.
  task.DeleteFile = false;
  task.TaskPwd = "guard";
  const QString file = NamedTask("old");
  // No password step is queued although the task has one: Daily.buj counts as a new file, whereas
  // overwriting daily.buj would ask.
  ui.Expect({"SaveFile", {}, {}, true, Path("tasks/Daily.buj")});
  EXPECT_TRUE(flows.SaveTaskAsItemClick());
  EXPECT_EQ(NoteOf(file), "old");
  EXPECT_EQ(NoteOf(Path("tasks/Daily.buj")), "new");
}

TEST_F(TaskFileFlowsTest, SaveAsTheSameNameAsksForTheTaskPassword) {
  task.TaskPwd = "guard";
  const QString file = NamedTask("old");
  ui.Expect({"SaveFile", {}, {}, true, file});
  ui.Expect({"Password", {}, {}, true, "guard"});
  EXPECT_TRUE(flows.SaveTaskAsItemClick());
  EXPECT_EQ(NoteOf(file), "new");
  // Overwriting the task's own file keeps its password, unlike saving under a new name, which
  // empties it.
  EXPECT_NE(GlobalKeys(file, "TaskPwd"), "TaskPwd=");
}

TEST_F(TaskFileFlowsTest, FixedPasswordChoicesOnSaveAs) {
  struct Row {
    int choice;  // the button, -1 Cancel
    bool written;
    const char* password;
    bool fixed;
  };
  // Retain keeps password and flag, edit replaces the password, clear removes both, and cancel
  // writes nothing and leaves both as they were.
  for (const Row& row : {Row{0, true, "fixed-pw", true}, Row{1, true, "new-password", true},
                         Row{2, true, "", false}, Row{-1, false, "fixed-pw", true}}) {
    SCOPED_TRACE(row.choice);
    task.FixPassword = true;
    task.CryptPwd = "fixed-pw";
    NamedTask("old");
    // Gives each row its own file, copy0 for cancel up to copy3 for clear, so the existence check
    // is not met by an earlier row's file.
    const QString copy = Path(QString("tasks/copy%1.buj").arg(row.choice + 1));
    ui.Expect({"Choose",
               "Backup task: daily.buj|This task is using a fixed password for encryption!\r\nHow "
               "should the password be processed?|Retain,Edit,Clear",
               {"sbSaveTaskAs", TAnchorCorner::BottomRight},
               row.choice >= 0,
               {},
               row.choice});
    // Cancel ends the command before the save dialog, and the new password is asked for only after
    // a file has been chosen.
    if (row.written) ui.Expect({"SaveFile", {}, {}, true, copy});
    if (row.choice == 1) ui.Expect({"NewPassword", "File encryption|0", {}, true, "new-password"});
    EXPECT_EQ(flows.SaveTaskAsItemClick(), row.written);
    EXPECT_EQ(task.CryptPwd, row.password);
    EXPECT_EQ(task.FixPassword, row.fixed);
    EXPECT_EQ(QFile::exists(copy), row.written);
  }
}

TEST_F(TaskFileFlowsTest, ExportWritesTheTickedEntriesAndLeavesTheTaskAsItWas) {
  task.Encrypt = true;
  task.FixPassword = true;
  task.CryptPwd = "fixed-pw";
  const QString file = NamedTask("old");
  const QString out = Path("tasks/export.buj");
  const TUiAnchor start{"StartBtn", TAnchorCorner::BottomLeft};
  // Confirming the list with nothing ticked gives the message and ends the command without a save
  // dialog.
  ui.Expect({"SelectList",
             "Select directories to be exported|A new backup task containing all selected "
             "directories will be created|/src/a;/src/b|checked",
             start, true, ""});
  ui.Expect({"Message", "No directories selected!"});
  flows.ExportItemClick();
  EXPECT_FALSE(QFile::exists(out));

  // Remembered because writing the export must not leave its file name in the edited task.
  const QString loaded = task.LoadedTaskName;
  // The answer holds the ticked index counted from 0, so "1" selects /src/b.
  ui.Expect({"SelectList", {}, start, true, "1"});
  ui.Expect({"Choose", {}, {}, false});  // Cancel keeps the fixed password
  ui.Expect({"SaveFile",
             "Save as new task for selected directories|" + Path("tasks") + "/|",
             {},
             true,
             out});
  flows.ExportItemClick();
  TBackupTask back(45000);
  ASSERT_TRUE(TTaskFile(back, services).LoadTask(out, true, TInteraction::iaNone));
  ASSERT_EQ(back.Dirs.size(), 1u);
  EXPECT_EQ(back.Dirs[0]->VPath, "/src/b");
  EXPECT_EQ(back.CryptPwd, "fixed-pw");
  // The export is a side product: the session stays on its own file, its unsaved change remains,
  // and the history gets no entry.
  EXPECT_EQ(session.ActTaskName, file);
  EXPECT_EQ(task.LoadedTaskName, loaded);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  EXPECT_TRUE(host.History.isEmpty());
}

TEST_F(TaskFileFlowsTest, ImportResetCountAndHistory) {
  task.ClearDirList();
  AddSources(task, 1);
  QDir().mkpath(Path("tasks/sub"));
  const QString other = NamedTask("other", "tasks/sub/other.buj");
  // The imported file holds one source, so emptying the task makes the expected size of 1 come
  // from the import alone. Without a file name the dialog opens in the task folder.
  task.ClearDirList();
  session.ActTaskName.clear();
  session.SetEditStatus(TEditStatus::esSaved);
  ui.Expect(
      {"OpenFile", "Import directories from other task|" + Path("tasks") + "/|", {}, true, other});
  flows.ImportItemClick();
  EXPECT_EQ(task.Dirs.size(), 1u);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);
  EXPECT_EQ(host.History, QStringList{"sub/other.buj"});

  task.BackupCount = 9;
  ui.Expect({"Ask", "Reset backup version count?", {}, false});
  flows.ResetCountItemClick();
  EXPECT_EQ(task.BackupCount, 9);
  ui.Expect({"Ask", "Reset backup version count?", {}, true});
  flows.ResetCountItemClick();
  EXPECT_EQ(task.BackupCount, 1);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esChanged);

  // A relative entry without extension lies in the task folder; a missing one goes.
  session.SetEditStatus(TEditStatus::esSaved);
  // Resolves to tasks/sub/other.buj, with folder and extension added. The status was set to
  // esSaved first, so no save question comes up.
  flows.LoadFromListClick("sub/other");
  EXPECT_EQ(session.ActTaskName, other);
  EXPECT_EQ(session.ACaptType, TACaptionType::ctBuTask);
  host.History << "gone.buj";
  ui.Expect({"Message", "File\r\n\"" + Path("tasks/gone.buj") + "\"\r\nnot found!"});
  // The entry is clicked without its extension but must be removed as "gone.buj", the completed
  // name.
  flows.LoadFromListClick("gone");
  EXPECT_FALSE(host.History.contains("gone.buj"));
}

TEST_F(TaskFileFlowsTest, NewTasksWithAndWithoutTheWizard) {
  const QString file = NamedTask("old");
  session.SetEditStatus(TEditStatus::esSaved);
  // No wizard result has been set on the host yet, so this takes the path that leaves an empty,
  // unnamed task in the editor.
  EXPECT_EQ(flows.StartNewTask(Path("dest"), false, {}), TWizardResult::mrNo);
  EXPECT_TRUE(task.Dirs.empty());
  EXPECT_TRUE(session.ActTaskName.isEmpty());
  EXPECT_EQ(session.ACaptType, TACaptionType::ctNew);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esNew);

  QDir().mkpath(Path("src/a"));
  TNewTaskAnswers answers;
  answers.TargetMode = 1;
  answers.DirList = "\"" + Path("src/a") + "\"";
  answers.NewTaskName = Path("tasks/wizard.buj");
  answers.AutoNr = 3;
  answers.Verify = true;
  // The same answers are used with both results, so only the result decides whether the task file
  // is written.
  host.Wizard = {answers, TWizardResult::mrCancel};
  EXPECT_EQ(flows.StartNewTask(Path("dest"), false, {}), TWizardResult::mrCancel);
  EXPECT_FALSE(QFile::exists(answers.NewTaskName));

  host.Wizard = {answers, TWizardResult::mrYes};
  EXPECT_EQ(flows.StartNewTask(Path("dest"), false, {}), TWizardResult::mrYes);
  EXPECT_EQ(host.Slots[3], answers.NewTaskName);
  EXPECT_EQ(session.EditStatus(), TEditStatus::esNew);
  TBackupTask back(45000);
  ASSERT_TRUE(TTaskFile(back, services).LoadTask(answers.NewTaskName, true, TInteraction::iaNone));
  ASSERT_EQ(back.Dirs.size(), 1u);
  EXPECT_EQ(back.Dirs[0]->SPath, Path("src/a"));
  // The destination comes from the folder passed to StartNewTask, since the answers set none; the
  // target mode 1 comes from the answers.
  EXPECT_EQ(back.Destination, Path("dest"));
  EXPECT_EQ(back.DestMode, 1);
  EXPECT_TRUE(back.Verify);
  EXPECT_EQ(NoteOf(file), "old");
}

TEST_F(TaskFileFlowsTest, ThunderbirdTaskStartsInTheProfileFolder) {
  session.Env().HomeFolder = Path("home");
  session.Env().DocumentsFolder = Path("docs/");
  // With no destination set, the second folder dialog is expected to start in the documents
  // folder.
  task.Destination.clear();
  const QString file = Path("tasks/mail.buj");
  ui.Expect(
      {"Folder",
       "Select Thunderbird profile folder to be backed up|" + Path("home") + "/.thunderbird/|",
       {},
       true,
       Path("home/.thunderbird/abc.default")});
  ui.Expect(
      {"Folder", "Select destination directory|" + Path("docs/") + "|", {}, true, Path("dest")});
  ui.Expect({"SaveFile", {}, {}, true, file});
  flows.TbTaskItemClick();
  EXPECT_EQ(session.ActTaskName, file);
  EXPECT_EQ(task.Destination, Path("dest"));
  ASSERT_FALSE(task.Dirs.empty());
  EXPECT_TRUE(task.Dirs[0]->VPath.startsWith(Path("home/.thunderbird/abc.default")));
}

}  // namespace
