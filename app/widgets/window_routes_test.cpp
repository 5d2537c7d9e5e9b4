// The routes of the main window on a desktop that lead into the task editor's own
// windows: the log settings of a backup task, written back into its file, and the
// desktop shortcuts for one or several backup tasks.
#include "app/widgets/window_routes.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/testing/window_context.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/mem_ini_file.h"
#include "foundation/process_execution.h"
#include "foundation/shell_folders.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/run_script.h"

namespace {

class WindowRoutesTest : public ::testing::Test, protected TTestWindowContext {
 protected:
  WindowRoutesTest() { SetDefaultSettings(state.ProgramSettings, dir.Path("tasks/")); }
  QString Task(const char* name, const QByteArray& global) {
    EXPECT_TRUE(dir.Write(QStringLiteral("tasks/") + name, "[Global]\n" + global));
    return dir.Path(QStringLiteral("tasks/") + name);
  }

  TScratchDir dir;
  TMessageRoutes messages{[this](const QString& text) { informed << text; }};
  TWindowRoutes routes{context, messages};
  QStringList informed;
};

TEST_F(WindowRoutesTest, LogSettingsAreWrittenIntoTheTaskFileOnOk) {
  const QString task = Task("a.buj", "LogFile=1\nFtpBackup=1\n");
  struct Case {
    const char* button;
    bool changed;
  } const cases[] = {{"btnCancel", false}, {"btnOk", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    TScript script;
    script.Answer([&c](QWidget& d) {
      d.findChild<QRadioButton*>(QStringLiteral("rbMode2"))->click();
      d.findChild<QRadioButton*>(QStringLiteral("rbTaskLog"))->click();
      d.findChild<QLineEdit*>(QStringLiteral("edLogname"))->setText(QStringLiteral("own.log"));
      d.findChild<QPushButton*>(QString::fromLatin1(c.button))->click();
    });
    EXPECT_EQ(routes.EditLogSettings(task), c.changed);
    EXPECT_TRUE(script.AllAnswered());
    const TMemIniFile written(task);
    EXPECT_EQ(written.ReadInteger("Global", "LogFile", -9), c.changed ? 2 : 1);
    EXPECT_EQ(written.ReadString("Global", "LogName", QString()).endsWith("own.log"), c.changed);
  }
  EXPECT_TRUE(informed.isEmpty());

  // A task that keeps no log offers no settings.
  const QString none = Task("none.buj", "LogFile=-1\n");
  TScript script;
  script.Answer([](QWidget& d) { d.close(); });
  EXPECT_FALSE(routes.EditLogSettings(none));
  EXPECT_FALSE(script.AllAnswered());
}

// One task gets its own shortcut; several get one named after the current task that
// starts them all, described by their names.
TEST_F(WindowRoutesTest, ShortcutsForOneOrSeveralBackupTasks) {
  const QString a = Task("a.buj", "");
  const QString b = Task("b b.buj", "");
  const QString desktop = GetShellFolder(CSIDL_DESKTOPDIRECTORY);
  struct Case {
    QStringList tasks;
    QString current;
    const char* link;
    const char* description;
    QStringList starts;
  } const cases[] = {
      {{a}, a, "Kv-Bu-a", "Backup: a", {a, "-force"}},
      {{a, b}, b, "Kv-Bu-b b", "Backup: a, b b", {a, b, "-f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    TScript script;
    script.Answer([](QWidget& d) { d.findChild<QPushButton*>(QStringLiteral("btOk"))->click(); });
    routes.CreateShortcut(c.tasks, c.current);
    EXPECT_TRUE(script.AllAnswered());
    QString target, args, description, workDir;
    ASSERT_TRUE(
        ReadShortcut(desktop + u'/' + c.link + ".desktop", target, args, description, workDir));
    EXPECT_EQ(description, QString::fromLatin1(c.description));
    EXPECT_EQ(SplitCommandLine(args).mid(0, c.starts.size()), c.starts);
  }
  EXPECT_TRUE(informed.isEmpty());
}

}  // namespace
