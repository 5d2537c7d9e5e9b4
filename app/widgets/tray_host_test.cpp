// korvane's icon in the notification area beside its main window: the icon shown in a
// notification area started by the test (trayer on the test's own X server), its menu
// driven entry by entry against a settings file and a recorded runner, a run's
// animation and its balloons. Without a notification area the menu and its actions
// are still tested; only the icon's own checks are skipped.
#include "app/widgets/tray_host.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include "app/autostart_entry.h"
#include "app/command_line.h"
#include "app/main_window_routes.h"
#include "app/start_actions.h"
#include "app/widgets/main_form.h"
#include "app/widgets/testing/tray_area.h"
#include "app/widgets/testing/window_context.h"
#include "app/widgets/tray_menu.h"
#include "foundation/desktop_shortcut.h"
#include "foundation/language_setup.h"
#include "foundation/program_environment.h"
#include "foundation/shell_folders.h"
#include "foundation/testing/fake_logon_sessions.h"
#include "foundation/translate.h"
#include "platform/child_process.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/german_catalogues.h"
#include "ui/widgets/testing/run_script.h"
#include "ui/widgets/tray_indicator.h"
#include "ui/widgets/ui_language.h"

namespace {

class TrayHostTest : public ::testing::Test, protected TTestWindowContext {
 protected:
  TrayHostTest() {
    LoadSettingsIn(dir.path());
    for (int i = 0; i < 3; ++i) {
      settings.AutoTasks[static_cast<std::size_t>(i)] =
          TAutoTask(dir.path() + QStringLiteral("/t%1.buj").arg(i + 1));
      settings.AutoTasks[static_cast<std::size_t>(i)].BuProcess = TAutoStart::asByRequest;
    }
    settings.AutoActive = true;
    settings.AppList = {{QStringLiteral("Disk check"), QStringLiteral("/bin/true")}};
    settings.SaveToIni();
    form = std::make_unique<TBuMainForm>(context, routes);
    host = std::make_unique<TTrayHost>(context, *form, tray, duties);
    duties.OnEndProgram = [this] { ++ends; };
  }
  // Triggers a "Start backups" entry and answers its start-immediately dialog with the
  // button named answer.
  void StartFromMenu(const char* item, const char* answer) {
    TAnswerWhen ask("StartImmDialog",
                    [answer](QWidget& dialog) { Child<QPushButton>(dialog, answer)->click(); });
    Item(item)->trigger();
    EXPECT_TRUE(ask.answered) << item;
  }
  QAction* Item(const char* name) {
    QAction* item = host->Menu().findChild<QAction*>(QString::fromLatin1(name));
    // The utilities menu is the main window's, shown here too.
    for (QAction* shown : host->Menu().actions())
      if (!item && shown->objectName() == QLatin1String(name)) item = shown;
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
  // The settings as a fresh start reads them.
  TGlobalSettings Saved() {
    TGlobalSettings again(other);
    again.DefTaskDir = settings.DefTaskDir;
    again.LoadFromIni(settings.IniName);
    return again;
  }

  TScratchDir dir;
  TProgramState other;
  TFakeLogonSessions noSession;
  TResidentDuties duties{state, settings, jobs, system, actions.Runs(), noSession};
  int ends = 0;          // the program's wait ended
  QStringList informed;  // what the routes would have opened
  TMessageRoutes routes{[this](const QString& text) { informed << text; }};
  bool notifications = true;
  TTrayIndicator tray{[this] { return notifications; }};
  std::unique_ptr<TBuMainForm> form;
  std::unique_ptr<TTrayHost> host;
};

// Every entry of the menu reaches what it names: slots start, the icon's colour is
// stored at once, the power entries end the program with the mode they name.
TEST_F(TrayHostTest, MenuEntriesDoWhatTheySay) {
  const QStringList starts = [&] {
    QStringList texts;
    for (QAction* a : Item("itStartBackup")->menu()->actions()) texts << a->text();
    return texts;
  }();
  EXPECT_EQ(starts, QStringList({"All \"By request\"", "1 - t1", "2 - t2", "3 - t3"}));
  StartFromMenu("itmAuto2", "btnBackup");
  EXPECT_EQ(jobs.calls, QStringList{"backup 2 1 " + dir.path() + "/t2.buj"});
  jobs.calls.clear();
  StartFromMenu("itmAll", "btnBackup");
  EXPECT_EQ(jobs.calls.size(), 3) << jobs.calls.join('\n').toStdString();

  Item("itRedIcon")->trigger();
  EXPECT_TRUE(Item("itRedIcon")->isChecked());
  EXPECT_EQ(tray.NotifyIconNameForTests(), QStringLiteral("BICA"));
  EXPECT_EQ(Saved().OldIcon, 1);
  Item("itOldIcon")->trigger();
  EXPECT_EQ(Saved().OldIcon, 2);
  EXPECT_FALSE(Item("itRedIcon")->isChecked());

  // "Utilities" holds the main window's fixed entries and the user's programs.
  QMenu* utilities = Item("itUtilities")->menu();
  EXPECT_NE(utilities->findChild<QAction*>(QStringLiteral("pmiKvMon")), nullptr);
  QAction* own = utilities->findChild<QAction*>(QStringLiteral("miApp00"));
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->text(), QStringLiteral("Disk check"));

  form->hide();
  Item("itKorvane")->trigger();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->CurrentPage(), TBuMainForm::kBackup);
  Item("itOpenTool1")->trigger();
  EXPECT_EQ(form->CurrentPage(), TBuMainForm::kTools);

  struct Case {
    const char* item;
    bool downTask;
    TDownMode mode;
  } const cases[] = {
      {"itShutdownOnly", true, TDownMode::dmPowerOff},
      {"itHybridOnly", true, TDownMode::dmHybrid},
      {"itRestartOnly", true, TDownMode::dmRestart},
      {"itLogoffOnly", true, TDownMode::dmLogOff},
      {"itShutdownBackup", true, TDownMode::dmShutdown},
      {"itQuit", false, TDownMode::dmNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    host->SessionEnd().DownTask = false;
    host->SessionEnd().LogOffMode = TDownMode::dmNone;
    ends = 0;
    Item(c.item)->trigger();
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(host->SessionEnd().DownTask, c.downTask);
    EXPECT_EQ(host->SessionEnd().LogOffMode, c.mode);
  }
}

// A start from the menu asks first: the backup alone, then standby or hibernation, or
// nothing at all; the dialog names the slot's task or "all".
TEST_F(TrayHostTest, MenuStartAsksWhetherTheComputerSleepsAfterwards) {
  const QString power = dir.path() + QStringLiteral("/power.log");
  const TScopedEnv dryRun("KORVANE_POWER_DRYRUN", QFile::encodeName(power));
  const struct {
    const char* item;
    const char* answer;
    int runs;
    const char* title;
    const char* powerLine;
  } cases[] = {
      {"itmAuto1", "btnBackup", 1, "Backup task: t1", ""},
      {"itmAll", "btnStandby", 3, "Backup task: all", "Suspend"},
      {"itmAuto3", "btnHibernate", 1, "Backup task: t3", "Hibernate"},
      {"itmAuto2", "btnCancel", 0, "Backup task: t2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    jobs.calls.clear();
    QFile::remove(power);
    QString title;
    TAnswerWhen ask("StartImmDialog", [&](QWidget& dialog) {
      title = dialog.windowTitle();
      Child<QPushButton>(dialog, c.answer)->click();
    });
    Item(c.item)->trigger();
    EXPECT_TRUE(ask.answered);
    EXPECT_EQ(title, QString::fromUtf8(c.title));
    EXPECT_EQ(jobs.calls.size(), c.runs) << jobs.calls.join('\n').toStdString();
    QFile log(power);
    const QByteArray lines = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    if (*c.powerLine)
      EXPECT_TRUE(lines.contains(c.powerLine)) << lines.constData();
    else
      EXPECT_TRUE(lines.isEmpty()) << lines.constData();
  }
}

// "Reset program" puts the window at its place and writes the autostart entry that a
// log-on needs for the automatic slots.
TEST_F(TrayHostTest, ResetProgramPlacesTheWindowAndWritesTheAutostartEntry) {
  form->show();
  form->ResetWindows(2);
  const QSize designed = form->size();
  form->move(400, 300);
  form->resize(designed + QSize(200, 100));
  // The hidden window comes back at its default place and size.
  form->hide();
  Item("itResetProgram")->trigger();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->pos(), QPoint(50, 50));
  EXPECT_EQ(form->size(), designed);
  // The remembered place, on one monitor and on several, and the size are the defaults.
  const TFormPos place = Saved().FormPos;
  EXPECT_EQ(QList<int>({place.xprim, place.xmult, place.yprim, place.ymult}),
            QList<int>({50, 50, 50, 50}));
  EXPECT_EQ(QSize(place.w, place.h), designed);
  QString target, args, description, workDir;
  ASSERT_TRUE(ReadShortcut(AutostartEntryName(GetShellFolder(CSIDL_STARTUP)), target, args,
                           description, workDir));
  EXPECT_EQ(target, QCoreApplication::applicationFilePath());
  EXPECT_EQ(args, QStringLiteral("-auto"));
  // Nothing automatic and nothing to keep: the entry goes when the window closes.
  settings.AutoActive = false;
  settings.SysTray = false;
  EXPECT_FALSE(host->WindowClosed());
  EXPECT_FALSE(QFile::exists(AutostartEntryName(GetShellFolder(CSIDL_STARTUP))));
}

// A language chosen in the main window reaches the icon's menu, which keeps the main
// window's utilities (made anew in the new language) as its own.
TEST_F(TrayHostTest, TheMenuFollowsALanguageChosenInTheMainWindow) {
  ProgramDir = dir.path() + QStringLiteral("/program/");
  ASSERT_TRUE(BuildGermanCatalogues(ProgramDir));
  ASSERT_TRUE(dir.Write("program/Language.cfg", "de=Deutsch\nen=English\n"));
  BindTextDomain(kv::kTextDomain, LocaleDir());
  // The window reads the list of languages when it is made.
  host.reset();
  form = std::make_unique<TBuMainForm>(context, routes);
  host = std::make_unique<TTrayHost>(context, *form, tray, duties);
  EXPECT_EQ(Item("itResetProgram")->text(), "Reset pro&gram");

  QAction* german = nullptr;
  for (QAction* action : form->findChildren<QAction*>())
    if (action->text() == QLatin1String("Deutsch")) german = action;
  ASSERT_NE(german, nullptr);
  german->trigger();
  EXPECT_EQ(Item("itResetProgram")->text(), QString::fromUtf8("Programm zurücksetze&n"));
  QAction* utilities = Item("itUtilities");
  ASSERT_NE(utilities, nullptr);
  EXPECT_EQ(utilities->menu(), &form->UtilitiesMenu());
  EXPECT_EQ(utilities->text(), "Hilfs&programme");
  UseDialogLanguage(QStringLiteral("en"), LocaleDir());
}

// The schedules shown from the icon: the information window beside the panel with
// "Close" and "Control Panel"; only "Control Panel" brings up the hidden main window.
TEST_F(TrayHostTest, TheScheduleInformationOpensTheMainWindowOnlyFromItsSecondButton) {
  form->hide();
  for (const char* button : {"Close", "Control Panel"}) {
    QString text;
    bool second = false;
    TAnswerWhen info("ShowInfoDialog", [&](QWidget& dialog) {
      text = Child<QLabel>(dialog, "laInfo")->text();
      second = Child<QPushButton>(dialog, "btOpen")->isVisible();
      Press(dialog, QString::fromLatin1(button));
    });
    host->Carry(TTrayClick::kShowInfo);
    ASSERT_TRUE(info.answered) << button;
    EXPECT_TRUE(second);
    EXPECT_TRUE(text.contains("Schedule 1, backup task: t1")) << text.toStdString();
    EXPECT_EQ(form->isVisible(), QByteArray(button) == "Control Panel") << button;
  }
}

// The tool entries list the tools page's tasks after "Open dialog ..." (no comment
// lines, at most 25, "&" shown as itself); a task opens in its dialog, and one whose
// file is gone is reported and leaves the menu and the page's list.
TEST_F(TrayHostTest, ToolMenusListThePagesTasksAndDropThoseThatAreGone) {
  const QString kept = state.TaskFolder + QStringLiteral("weekly.rsj");
  QFile file(kept);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  settings.RestoreList = {{"weekly.rsj", false}, {"Comment", true}, {"gone & lost.rsj", false}};
  for (int i = 0; i < 30; ++i)
    settings.VerifyList.append({QStringLiteral("v%1.vfj").arg(i), false});
  Q_EMIT host->Menu().aboutToShow();
  const auto texts = [&](const char* item) {
    QStringList shown;
    for (QAction* a : Item(item)->menu()->actions())
      if (!a->isSeparator()) shown << a->text();
    return shown;
  };
  const QString open = QStringLiteral("&Open dialog ...");
  EXPECT_EQ(texts("itRestore"), QStringList({open, "1 weekly.rsj", "2 gone && lost.rsj"}));
  const QStringList verify = texts("itVerify");
  ASSERT_EQ(verify.size(), 26);
  EXPECT_EQ(verify.last(), QStringLiteral("19 v24.vfj"));
  EXPECT_EQ(texts("itCleanup"), QStringList{open});

  const auto choose = [&](const QString& text) {
    for (QAction* a : Item("itRestore")->menu()->actions())
      if (a->text() == text) return a->trigger();
    ADD_FAILURE() << text.toStdString();
  };
  choose("1 weekly.rsj");
  ASSERT_EQ(informed.size(), 1);
  EXPECT_TRUE(informed[0].contains("\"" + kept + "\"")) << informed[0].toStdString();
  QString error;
  TAnswerWhen missing("ShowMsgDialog", [&](QWidget& dialog) {
    error = Child<QLabel>(dialog, "stInfo")->text();
    Child<QPushButton>(dialog, "btClose")->click();
  });
  choose("2 gone && lost.rsj");
  EXPECT_TRUE(missing.answered);
  EXPECT_EQ(error, "File\n\"" + state.TaskFolder + "gone & lost.rsj\"\nnot found!");
  // The sub-page shown again after the removal keeps no comment line.
  EXPECT_EQ(settings.RestoreList, TTaskList({{"weekly.rsj", false}}));
  EXPECT_EQ(Saved().RestoreList, settings.RestoreList);
  EXPECT_EQ(texts("itRestore"), QStringList({open, "1 weekly.rsj"}));
  EXPECT_EQ(informed.size(), 1);
}

// The icon in a real notification area: shown with the chosen colour, animated by a
// run with its progress in the tip, and balloons only while notifications are on.
TEST_F(TrayHostTest, IconAnimatesAndShowsBalloons) {
  TTrayArea area;
  if (!area.Available()) GTEST_SKIP() << "no notification area on this display (trayer on Xvfb)";
  ASSERT_TRUE(host->Show());
  ASSERT_TRUE(tray.InTaskBar());
  EXPECT_EQ(tray.IconNameForTests(), QStringLiteral("BIC"));
  tray.StartIconAnimate(u'R');
  EXPECT_TRUE(tray.AnimatingForTests());
  EXPECT_EQ(tray.IconNameForTests(), QStringLiteral("RM1"));
  tray.SetProgressInfo(QString(), QStringLiteral("Docs"), 40);
  tray.Tick();
  EXPECT_EQ(tray.IconNameForTests(), QStringLiteral("RM2"));
  EXPECT_TRUE(tray.Icon()->toolTip().endsWith(QStringLiteral("\r\nDocs - 40%")))
      << tray.Icon()->toolTip().toStdString();
  tray.StopIconAnimate();
  EXPECT_FALSE(tray.AnimatingForTests());
  EXPECT_EQ(tray.IconNameForTests(), QStringLiteral("RIC"));

  QSignalSpy balloons(&tray, &TTrayIndicator::balloonShown);
  settings.SysTray = true;
  EXPECT_TRUE(host->WindowClosed());  // stays in the background and says so
  notifications = false;
  tray.ShowTrayMessage(QStringLiteral("tip"), QStringLiteral("quiet"), QStringLiteral("Korvane"));
  ASSERT_EQ(balloons.count(), 1);
  EXPECT_EQ(balloons[0][1].toString(),
            QStringLiteral("will remain active to perform scheduled backups!"));
}

}  // namespace
