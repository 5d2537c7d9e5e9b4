// The routes of the main window on a desktop that lead into the task editor's own
// windows: the log settings of a backup task, written back into its file, and the
// desktop shortcuts for one or several backup tasks.
#include "app/widgets/window_routes.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/command_line.h"
#include "app/main_window_start.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/testing/window_context.h"
#include "editor/widgets/backup_form.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/language_setup.h"
#include "foundation/mem_ini_file.h"
#include "foundation/process_execution.h"
#include "foundation/program_environment.h"
#include "foundation/shell_folders.h"
#include "foundation/translate.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "tools/widgets/restore_dialog.h"
#include "ui/widgets/progress_window.h"
#include "ui/widgets/testing/german_catalogues.h"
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

// "Set to default position" and "Set to default size" of the main window reach the
// windows it opens: the editor's placement kept for its next opening (or the open
// editor itself), the restore dialog made before, and the progress window's place in
// the settings file.
TEST_F(WindowRoutesTest, ResetWindowsPutsTheOtherWindowsBack) {
  const QByteArray stored =
      "[MainWindow]\nLeft=300\nTop=200\nMultLeft=310\nMultTop=210\nWidth=1000\nHeight=700\n"
      "AutoWidth=600\xe2\x80\xb0\n[StatusWindow]\nLeft=400\nTop=300\nLeft2=410\nTop2=310\n";
  ASSERT_TRUE(dir.Write("Korvane.ini", stored));
  settings.IniName = dir.Path("Korvane.ini");
  TZeigFortschritt progress;
  progress.LoadFromIni(settings.IniName);
  RestoreDialog().move(400, 300);

  routes.ResetWindows(1);
  {
    const TMemIniFile ini(settings.IniName);
    for (const char* key : {"Left", "Top", "MultLeft", "MultTop"})
      EXPECT_EQ(ini.ReadInteger("MainWindow", key, 0), 50) << key;
    EXPECT_EQ(ini.ReadInteger("MainWindow", "Width", 0), 1000);
    for (const char* key : {"Left", "Top", "Left2", "Top2"})
      EXPECT_EQ(ini.ReadInteger("StatusWindow", key, 0), 50) << key;
  }
  EXPECT_EQ(RestoreDialog().pos(), QPoint(50, 50));

  // No size is stored any more: the next opening takes the design size and proportions.
  routes.ResetWindows(2);
  {
    const TMemIniFile ini(settings.IniName);
    EXPECT_FALSE(ini.ValueExists("MainWindow", "Width"));
    EXPECT_EQ(ini.ReadString("MainWindow", "AutoWidth", QString()), QString::fromUtf8("0\u2030"));
    EXPECT_EQ(ini.ReadInteger("MainWindow", "Left", 0), 50);
  }

  // An open editor is moved itself and writes its placement when it closes.
  ASSERT_TRUE(dir.Write("Korvane.ini", stored));
  TBackupForm editor;
  editor.show();
  editor.move(300, 200);
  editor.resize(1000, 700);
  routes.ResetWindows(3);
  EXPECT_EQ(editor.pos(), QPoint(50, 50));
  EXPECT_EQ(editor.size(), QSize(TEditorSettings::kDefWidth, TEditorSettings::kDefHeight));
  EXPECT_EQ(TMemIniFile(settings.IniName).ReadInteger("MainWindow", "Left", 0), 300);
  FreeRestoreDialog();
}

// After a change of language the tool dialogs kept between uses are made anew in it
// (the routes let go of the old ones) at the place and size of the old ones, and the
// progress window's texts and its user line follow it.
TEST_F(WindowRoutesTest, ALanguageChangeReachesTheToolDialogsAndTheProgressWindow) {
  ProgramDir = dir.Path("program/");
  ASSERT_TRUE(BuildGermanCatalogues(ProgramDir));
  BindTextDomain(kv::kTextDomain, LocaleDir());
  TZeigFortschritt progress;
  TScript script;
  script.Answer([](QWidget& d) { d.close(); });
  routes.NewToolTask(TToolKind::kRestore, QString());
  ASSERT_TRUE(script.AllAnswered());
  EXPECT_TRUE(RestoreDialog().windowTitle().contains("Restore files from backup"));

  // The dialog made anew comes up where the user had put it, at the size he gave it.
  RestoreDialog().move(321, 123);
  RestoreDialog().resize(RestoreDialog().size() + QSize(40, 30));
  const QRect place = RestoreDialog().frameGeometry();

  UseLanguage(QStringLiteral("de"));
  routes.UpdateLanguage();
  QRect shownAt;
  QSize least;
  script.Answer([&](QWidget& d) {
    // The X server reports the shown window's geometry after the show: what the user
    // sees is the window once it is exposed and at least as large as its contents need.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_TRUE(QTest::qWaitFor(
        [&d] { return d.size() == d.size().expandedTo(d.minimumSizeHint()); }, 10000));
    shownAt = d.frameGeometry();
    least = d.minimumSizeHint();
    d.close();
  });
  ShowRestoreNew(QString());
  ASSERT_TRUE(script.AllAnswered());
  EXPECT_EQ(shownAt.topLeft(), place.topLeft());
  // Only where the German texts need more room is the dialog larger.
  EXPECT_EQ(shownAt.size(), place.size().expandedTo(least));
  EXPECT_TRUE(RestoreDialog().windowTitle().contains("Dateien aus der Sicherung wiederherstellen"))
      << RestoreDialog().windowTitle().toStdString();
  EXPECT_EQ(progress.findChild<QGroupBox*>("rgAction")->title(), "Anschließende Aktion");
  EXPECT_EQ(progress.findChild<QPushButton*>("ViewLog")->text(), "Pr&otokoll");
  EXPECT_TRUE(progress.findChild<QLabel*>("UserLabel")->text().startsWith("Benutzername: "));
  FreeRestoreDialog();
}

}  // namespace
