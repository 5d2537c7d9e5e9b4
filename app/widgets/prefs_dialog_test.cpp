// The preferences dialog driven as a user would: every preference changed on its page
// and the settings file read back, the log page's rules, the printer page without
// printers, the folder entry that the machine provides, and the menu of the main
// window that opens the dialog and applies the dark look at once.
#include "app/widgets/prefs_dialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>

#include "app/command_line.h"
#include "app/folder_context_entry.h"
#include "app/global_settings.h"
#include "app/main_window_routes.h"
#include "app/prefs_apply.h"
#include "app/start_actions.h"
#include "app/system_actions.h"
#include "app/widgets/main_form.h"
#include "app/widgets/testing/recorded_jobs.h"
#include "app/widgets/window_routes.h"
#include "foundation/path_utils.h"
#include "foundation/settings_folder.h"
#include "foundation/text_fields.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/file_choice.h"
#include "ui/widgets/style_utils.h"
#include "ui/widgets/testing/help_viewer_stub.h"
#include "ui/widgets/testing/run_script.h"

namespace {

// Searches the dialog's whole child tree by object name and widget type, so controls on pages that
// are not shown are found too. A miss is reported with the name, and the null pointer still goes
// back to the caller.
template <class W>
W* Get(QWidget& w, const char* name) {
  W* found = w.findChild<W*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// setChecked emits toggled but not clicked, so this sets a state without running what hangs on a
// real click. It also works on a disabled button, which the log mode test relies on.
void Tick(QWidget& w, const char* name, bool on) { Get<QAbstractButton>(w, name)->setChecked(on); }
// click() emits clicked as a user's press would, and does nothing on a disabled button. Use it
// where the dialog has to react, as when a folder or task is to be chosen.
void Click(QWidget& w, const char* name) { Get<QAbstractButton>(w, name)->click(); }
void Type(QWidget& w, const char* name, const QString& text) {
  Get<QLineEdit>(w, name)->setText(text);
}
// setValue clamps to the range of the spin box without complaint, so a test value must lie inside
// it: 17 fits the 1 to 20 of seAutoWait, while 25 would arrive as 20.
void Number(QWidget& w, const char* name, int value) { Get<QSpinBox>(w, name)->setValue(value); }

class PrefsDialogTest : public ::testing::Test {
 protected:
  // Lays out a settings folder, a registry and two application folders below one scratch folder.
  // The settings are loaded and saved once here, so each test starts from a file with the default
  // record.
  PrefsDialogTest() {
    const QString root = dir.path();
    // The folder has to exist before LoadFromIni and SaveToIni are given a file inside it. The
    // task and temporary folders are merely named here.
    QDir().mkpath(root + QStringLiteral("/settings"));
    settings.DefTaskDir = root + QStringLiteral("/tasks/");
    settings.ProgramTemp = root + QStringLiteral("/tmp/");
    settings.ConfigFileName = root + QStringLiteral("/settings/Korvane.cfg");
    SetDefaultSettings(state.ProgramSettings, settings.DefTaskDir);
    settings.LoadFromIni(root + QStringLiteral("/settings/Korvane.ini"));
    settings.SaveToIni();
    env.registry = TRegistryStandIn(root + QStringLiteral("/registry.ini"),
                                    root + QStringLiteral("/machine-registry.ini"));
    env.userApplications = root + QStringLiteral("/user-apps");
    env.machineApplications = root + QStringLiteral("/machine-apps");
    env.program = QStringLiteral("/opt/korvane/korvane");
    env.settingsFile = settings.IniName;
    env.defaultSettingsFolder = root + QStringLiteral("/settings/");
    env.defTaskDir = settings.DefTaskDir;
    env.taskFolder = state.TaskFolder;
    env.programTemp = settings.ProgramTemp;
    env.documents = root + u'/';
    // The order matters: the big test picks index 1 of the printer box and expects "Lab".
    env.printers = {QStringLiteral("Office"), QStringLiteral("Lab")};
    env.hybridSupported = true;
  }
  // The chooser a test installs captures that test's locals by reference, so it must be gone
  // before the next test could call it.
  ~PrefsDialogTest() override { SetFileChooserForTests({}); }

  // Runs the dialog on page with action, the user's doings; true when confirmed.
  bool Run(int page, const std::function<void(QWidget&)>& action) {
    // The answer is queued before the dialog opens because ShowPrefsDialog is modal and returns
    // only once the dialog is closed. The action therefore has to end by clicking OKBtn or
    // CancelBtn. AllAnswered then catches the case that the dialog never came up.
    TScript script;
    script.Answer([&](QWidget& w) { action(w); });
    const bool ok = ShowPrefsDialog(page, state.ProgramSettings, env);
    EXPECT_TRUE(script.AllAnswered());
    return ok;
  }

  // The settings as a fresh start reads them from iniName.
  TKvSettings Saved(const QString& iniName) {
    // A second state and settings object, sharing nothing with the fixture's record, so a value
    // that was changed in memory but not written shows up as a difference.
    TProgramState back;
    TGlobalSettings again(back);
    again.DefTaskDir = settings.DefTaskDir;
    again.ProgramTemp = settings.ProgramTemp;
    // The cfg file is looked for beside the ini file: moved/Korvane.ini gives moved/Korvane.cfg.
    // The name is set before the two loads below.
    again.ConfigFileName = ReplaceExt(iniName, QStringLiteral("cfg"));
    // The same defaults, with the same task folder, form the base of the expected record in the
    // big test, so the two can be compared as whole groups.
    SetDefaultSettings(back.ProgramSettings, settings.DefTaskDir);
    again.LoadUpdateSettings();
    again.LoadFromIni(iniName);
    return back.ProgramSettings;
  }

  // Members are built in this order and destroyed in reverse: state has to exist before settings
  // is constructed on it, and the scratch folder outlives the objects that use its paths.
  TScratchDir dir;
  TProgramState state;
  TGlobalSettings settings{state};
  TPrefsEnv env;
};

// Each page's controls changed away from the defaults; OK, then the settings file in
// the newly chosen settings folder holds every value.
TEST_F(PrefsDialogTest, EveryPreferenceReachesTheSettingsFile) {
  const QString root = dir.path();
  const QString taskDir = root + QStringLiteral("/my tasks/");
  const QString iniDir = root + QStringLiteral("/moved/");
  const QString defaultTask = taskDir + QStringLiteral("Daily.buj");
  QDir().mkpath(taskDir);
  QDir().mkpath(iniDir);
  // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
  // the statement. The task thus exists when the chooser hands it out.
  QFile(defaultTask).open(QIODevice::WriteOnly);
  QStringList asked;
  // Stands in for the file dialogs and logs their titles. A request for a file gets the task; a
  // folder request is told apart by its title, so "Select folder for ini and log files" yields
  // iniDir and "Select folder for backup tasks" yields taskDir.
  SetFileChooserForTests([&](const TFileChoice& choice) {
    asked << choice.title;
    if (!choice.chooseFolder) return QStringList{defaultTask};
    return QStringList{choice.title.contains(QLatin1String("ini")) ? iniDir : taskDir};
  });
  // The dialog opens on page 0, yet controls of all nine pages are set in one go, since they are
  // found by name wherever they sit. OKBtn comes last because it ends the dialog.
  ASSERT_TRUE(Run(0, [&](QWidget& d) {
    Tick(d, "rbSizeProgress", true);
    Tick(d, "cbStatusOnTop", true);
    Tick(d, "cbPlaySound", false);
    Tick(d, "cbShowToolTips", false);
    Tick(d, "cbDarkMode", true);
    Tick(d, "cbNotifications", false);
    Number(d, "seAutoWait", 17);
    Tick(d, "cbNoSplash", true);
    Number(d, "seStartDelay", 120);
    Tick(d, "cbFailNotify", false);
    Tick(d, "cbScanOnStart", false);
    Tick(d, "cbCheckUpdates", false);
    Tick(d, "cbUseProxy", true);
    Type(d, "edProxyServer", QStringLiteral("proxy.example"));
    Number(d, "seProxyPort", 3128);
    Type(d, "edProxyUser", QStringLiteral("anna"));
    Click(d, "rbRestart");
    Tick(d, "cbLockComputer", true);
    Number(d, "seShutdownDelay", 30);
    Get<QListWidget>(d, "lbNoCompress")->addItem(QStringLiteral("qcow2"));
    Number(d, "seBufferSize", 128);
    Number(d, "seFtpBuffer", 512);
    Click(d, "rbCompGz");
    Type(d, "edBakPrefix", QString());
    Type(d, "edBakSuffix", QStringLiteral("old"));
    Type(d, "edSyncPrefix", QStringLiteral("="));
    Type(d, "edSyncSuffix", QString());
    Get<QComboBox>(d, "cbLogLevel")->setCurrentIndex(3);
    // 2050 is no multiple of the box's step of 100. The step applies to the arrows alone, so the
    // value is kept as given.
    Number(d, "seLogSize", 2050);
    Click(d, "rbDecimal");
    Type(d, "edMailPrefix", QStringLiteral("BK"));
    Number(d, "seDelCount", 3);
    Get<QComboBox>(d, "cbDelUnit")->setCurrentIndex(2);
    Click(d, "rbDelAuto");
    Get<QComboBox>(d, "cbPrinter")->setCurrentIndex(1);
    Get<QDoubleSpinBox>(d, "seMarginLeft")->setValue(1.5);
    Click(d, "rbLandscape");
    Click(d, "rbSel0");  // no folder chosen before: the folder dialog opens
    Click(d, "btDir3");
    Number(d, "seMinPwd", 12);
    Tick(d, "cbUseWizard", false);
    Tick(d, "cbVssLog", true);
    Tick(d, "cbSmtpLog", true);
    Click(d, "cbContextMenu");  // without a default task one is chosen first
    Number(d, "seMaxWait", 9);
    Type(d, "edDriveId", QStringLiteral("Disk"));
    Click(d, "OKBtn");
  }));
  // Comparing the whole list checks the order as well as the number of requests: rbSel0, btDir3
  // and cbContextMenu each open one dialog, and no other control does.
  EXPECT_EQ(asked,
            QStringList({"Select folder for backup tasks", "Select folder for ini and log files",
                         "Select default backup task"}));
  EXPECT_EQ(env.newSettingsFile, iniDir + QStringLiteral("Korvane.ini"));
  // True because the update check was switched off and a proxy was entered.
  EXPECT_TRUE(env.updateChanged);
  // Takes the two results the dialog left in env. It must run before Saved below, which reads the
  // file in the new folder.
  ApplyPreferences(settings, env.newSettingsFile, env.updateChanged);

  // Built from the defaults, then changed by the same amounts as the controls above. The short
  // names v, s, l and o are references, so what is assigned through them lands in expected.
  TKvSettings expected;
  SetDefaultSettings(expected, settings.DefTaskDir);
  TKvViewSettings& v = expected.ViewSettings;
  v.SizeProgress = v.StatusOnTop = v.DarkMode = true;
  v.PlaySound = v.ShowToolTips = v.ShowNotifications = false;
  v.AutoWaitTime = 17;
  v.CustomCols = QStringLiteral("ColorA=a0ffff,ColorB=0000ff");  // the comment colours
  TKvStartSettings& s = expected.StartSettings;
  s.NoSplashScreen = true;
  s.StartupDelay = 120;
  s.FailNotification = s.ScanOnStart = s.CheckUpdates = false;
  s.ProxySettings = {true, QStringLiteral("proxy.example"), QStringLiteral("anna"), QString(),
                     3128};
  expected.ShutdownSettings = {TDownMode::dmRestart, true, 30};
  // The stored list is read back together with the default types.
  expected.CopySettings.NoCompress = SortCommaText(expected.CopySettings.NoCompress + ",qcow2");
  expected.CopySettings.BufferSize = 131072;
  expected.CopySettings.FTPBufferSize = 524288;
  expected.CopySettings.CompMode = 2;
  // The two fields that were emptied, edBakPrefix and edSyncSuffix, are expected as "~" and "sync"
  // rather than blank; the typed "=" and "old" come back as they are.
  expected.SecCopySettings = {QStringLiteral("~"), QStringLiteral("="), QStringLiteral("old"),
                              QStringLiteral("sync")};
  TKvLogSettings& l = expected.LogSettings;
  l.LogMode = 3 + 0x08 + 0x10 + 0x20;  // the defaults' bits at level "Verbose"
  l.LogSize = 2050;
  l.DecimalSizes = true;
  l.MailLogPrefix = QStringLiteral("BK");
  l.LogDelSettings.Count = 3;
  // The unit is stored counting from one: index 2 of the box, months, is expected as 3.
  l.LogDelSettings.Mode = 3;
  l.LogDelSettings.Auto = 2;
  expected.PrinterSettings.PrinterName = QStringLiteral("Lab");
  // Margins are entered in centimetres and kept as whole hundredths: 1.5 becomes 150.
  expected.PrinterSettings.Margins.setLeft(150);
  expected.PrinterSettings.Orientation = TPrinterOrientation::poLandscape;
  TKvOtherSettings& o = expected.OtherSettings;
  o.MinPwdLength = 12;
  o.UseWizard = false;
  o.VssLog = o.SMTPLog = o.ContextMenu = true;
  o.DefaultTask = defaultTask;
  o.MaxWaitTime = 9;
  // "Disk" was typed without the placeholder for the drive letter, and the record is expected to
  // have it appended.
  o.DefDriveId = QStringLiteral("Disk?");
  expected.Directories.TaskDir = taskDir;

  const TKvSettings saved = Saved(env.newSettingsFile);
  // Copied from the loaded record so that the comparison of the whole log group below does not
  // depend on it. As l refers into expected, this has to come before that comparison.
  l.LogDelSettings.Date = saved.LogSettings.LogDelSettings.Date;  // not on the page
  EXPECT_EQ(saved.ViewSettings, v);
  EXPECT_EQ(saved.StartSettings.ProxySettings, s.ProxySettings);
  EXPECT_EQ(saved.StartSettings.StartupDelay, 120);
  EXPECT_EQ(saved.StartSettings.CheckUpdates, false);
  EXPECT_EQ(saved.StartSettings.NoSplashScreen, true);
  EXPECT_EQ(saved.StartSettings.FailNotification, false);
  EXPECT_EQ(saved.ShutdownSettings, expected.ShutdownSettings);
  EXPECT_EQ(saved.CopySettings, expected.CopySettings);
  EXPECT_EQ(saved.SecCopySettings, expected.SecCopySettings);
  EXPECT_EQ(saved.LogSettings, expected.LogSettings);
  EXPECT_EQ(saved.PrinterSettings, expected.PrinterSettings);
  EXPECT_EQ(saved.OtherSettings.DefaultTask, o.DefaultTask);
  EXPECT_EQ(saved.OtherSettings.DefDriveId, o.DefDriveId);
  EXPECT_EQ(saved.OtherSettings.MinPwdLength, 12);
  EXPECT_EQ(saved.OtherSettings.MaxWaitTime, 9);
  EXPECT_EQ(saved.OtherSettings.UseWizard, false);
  EXPECT_EQ(saved.OtherSettings.VssLog, true);
  EXPECT_EQ(saved.OtherSettings.SMTPLog, true);
  EXPECT_EQ(saved.Directories.TaskDir, taskDir);
  EXPECT_EQ(state.TaskFolder, taskDir);  // in use at once
  // The choice of the settings folder is kept outside the settings file, so it is read from the
  // registry, and the menu entry below is looked for as a file.
  EXPECT_EQ(ChosenIniPath(env.registry), iniDir);
  EXPECT_TRUE(QFile::exists(FolderContextEntryName(env.userApplications)));
}

// The log page rebuilds the mode from what it shows; printing may be ticked only when
// the dialog opened with a level other than "Off".
// The copy page shows every file type whole, however long its name, and the dialog fits
// a screen of 1024 x 768.
TEST_F(PrefsDialogTest, TheCopyPageShowsEveryTypeWhole) {
  // The result of Run is not looked at, since the action leaves with CancelBtn and the dialog is
  // then not confirmed.
  Run(3, [](QWidget& d) {
    auto* list = Get<QListWidget>(d, "lbNoCompress");
    list->addItem(QStringLiteral("longername"));
    // Item views put off their layout until the event loop runs; forcing it here makes
    // visualItemRect include the item just added.
    list->doItemsLayout();
    // Makes sure the page was filled from the record, so that the loop measures several names and
    // not just the one added.
    ASSERT_GT(list->count(), 3);
    for (int i = 0; i < list->count(); ++i) {
      const QListWidgetItem* item = list->item(i);
      EXPECT_GE(list->visualItemRect(item).width(),
                list->fontMetrics().horizontalAdvance(item->text()))
          << item->text().toStdString();
    }
    EXPECT_LE(d.frameGeometry().width(), 1024);
    EXPECT_LE(d.frameGeometry().height(), 768);
    Click(d, "CancelBtn");
  });
}

TEST_F(PrefsDialogTest, LogModeFollowsTheLevelAtOpening) {
  // Both cases end with the same controls set and differ in the level the dialog opened with. The
  // expected sums are 854 and 790; the difference of 64 is the 0x40 for printing, which is missing
  // when the dialog opened with "Off".
  const struct {
    int opened;
    int mode;
  } cases[] = {{1, 2 + 4 + 0x10 + 0x40 + 0x100 + 0x200}, {0, 2 + 4 + 0x10 + 0x100 + 0x200}};
  for (const auto& c : cases) {
    state.ProgramSettings.LogSettings.LogMode = c.opened;
    ASSERT_TRUE(Run(5, [&](QWidget& d) {
      auto* level = Get<QComboBox>(d, "cbLogLevel");
      level->setCurrentIndex(2);
      // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user,
      // so the signal is sent by hand.
      Q_EMIT level->activated(2);
      // The ampersand marks the shortcut letter and is no part of the visible text, so it is taken
      // out before comparing.
      EXPECT_EQ(Get<QCheckBox>(d, "cbLogOption")->text().remove(u'&'),
                QStringLiteral("Show skipped files in log"));
      Tick(d, "cbLogOption", true);
      Click(d, "rbTaskLog");
      Tick(d, "cbDeleteOld", true);
      Tick(d, "cbLogRestore", true);
      Tick(d, "cbPrintLog", true);
      Click(d, "OKBtn");
    }));
    EXPECT_EQ(state.ProgramSettings.LogSettings.LogMode, c.mode) << c.opened;
  }
}

// Without printers the printer page says so and the page before comes back; a folder
// entry of the machine's leaves the user's choice disabled and untouched.
// F1 opens the preferences' page of the help.
TEST_F(PrefsDialogTest, HelpKeyOpensItsPage) {
  const THelpViewerStub viewer({"kv-prefs.html"});
  // Built directly and not through ShowPrefsDialog, because HelpOpenedBy needs the dialog object
  // itself. It is not run modally.
  TPrefsDialog dialog(state.ProgramSettings, env);
  EXPECT_EQ(viewer.HelpOpenedBy(dialog), viewer.AddressOf("kv-prefs.html"));
}

TEST_F(PrefsDialogTest, PagesThatCannotServeSaySo) {
  env.printers.clear();
  // The machine's entry has to be there before the dialog opens, as its check box is expected to
  // be disabled from the start.
  ASSERT_TRUE(SetContextMenu(true, env.machineApplications, env.program, QStringLiteral("x")));
  int shown = -1;
  QString message;
  TScript script;
  // The answers are used in the order given. Selecting row 6 opens the message inside
  // setCurrentRow, the second answer closes it, and only then does the next line read the page
  // index, which is back at 2.
  script.Answer([&](QWidget& d) {
    Get<QListWidget>(d, "lbPages")->setCurrentRow(6);  // the message opens meanwhile
    shown = Get<QStackedWidget>(d, "nbPages")->currentIndex();
    EXPECT_FALSE(Get<QCheckBox>(d, "cbContextMenu")->isEnabled());
    Click(d, "OKBtn");
  });
  script.Answer([&](QWidget& box) {
    // A message box holds more than one label, so the texts are joined and searched for the
    // expected phrase.
    for (const QLabel* label : box.findChildren<QLabel*>()) message += label->text();
    box.close();
  });
  ASSERT_TRUE(ShowPrefsDialog(2, state.ProgramSettings, env));
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(shown, 2);
  EXPECT_TRUE(message.contains(QLatin1String("No printers available"))) << message.toStdString();
  EXPECT_EQ(state.ProgramSettings.PrinterSettings.PrinterName, QString());
  // Confirming with OK must not write an entry of the user's when the machine already provides
  // one.
  EXPECT_FALSE(QFile::exists(FolderContextEntryName(env.userApplications)));
}

// The main window's menu item opens the dialog on its page; what is confirmed is in
// the settings file at once.
TEST_F(PrefsDialogTest, TheMainMenuOpensItsPageAndSaves) {
  // The dialog looks for the user's files below these.
  qputenv("XDG_CONFIG_HOME", (dir.path() + QStringLiteral("/config")).toUtf8());
  qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
  TCommandLine cmd;
  TRecordedJobs jobs;
  TQuietSystemActions system{stderr};
  TStartActions actions{cmd, state, settings, jobs, system};
  // The context and the routes are built on the locals above, so these are declared first and
  // outlive the form.
  TMainWindowContext context{cmd, state, settings, jobs, system, actions, false, QString(), {}};
  TMessageRoutes messages{[](const QString&) {}};
  TWindowRoutes routes(context, messages);
  TBuMainForm form(context, routes);
  QString caption;
  TScript script;
  // Queued before the menu item is triggered, because trigger() returns only after the modal
  // dialog has closed.
  script.Answer([&](QWidget& d) {
    caption = Get<QLabel>(d, "laPageCaption")->text();
    Type(d, "edBakSuffix", QStringLiteral("zz"));
    Click(d, "OKBtn");
  });
  form.findChild<QMenu*>(QStringLiteral("pmMain"))
      ->findChild<QAction*>(QStringLiteral("pmiPrefs4"))
      ->trigger();
  EXPECT_TRUE(script.AllAnswered());
  EXPECT_EQ(caption, QStringLiteral("Settings for security copies"));
  // No ApplyPreferences call stands in this test: the route behind the menu item has to apply and
  // save by itself.
  EXPECT_EQ(Saved(settings.IniName).SecCopySettings.BakSuffix, QStringLiteral("zz"));
  // Environment variables belong to the whole process, so they are removed again for the tests
  // that follow.
  qunsetenv("XDG_CONFIG_HOME");
  qunsetenv("XDG_DATA_HOME");
}

}  // namespace
