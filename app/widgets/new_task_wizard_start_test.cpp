// The main window's "New task" with the preference "Use wizard" on: the wizard opens
// before the editor, offers the desktop's user folders of the test's private home, and
// its schedule lands in the first free slot of the settings file.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

#include "app/widgets/task_editor_window.h"
#include "foundation/mem_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Answers the windows on top one step per tick: the wizard's steps as a user goes
// through them (Documents and Music added, a schedule chosen), the save dialog with
// taskFile, and the editor, which it closes. Other windows (messages) are recorded and
// closed.
class TWizardUser final {
 public:
  explicit TWizardUser(QString taskFile) : m_taskFile(std::move(taskFile)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_timer.start(20);
  }
  QStringList others;
  bool wizardSeen = false;

 private:
  void Later(const std::function<void()>& work) {
    QMetaObject::invokeMethod(&m_timer, work, Qt::QueuedConnection);
  }
  static void Press(QWidget* window, const char* name) {
    if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(name))) button->click();
  }
  void Tick() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top || !top->isVisible() || top == m_busy) return;
    m_busy = top;
    // A window may be gone when its answer runs.
    const QPointer<QWidget> window(top);
    if (qobject_cast<QFileDialog*>(top)) {
      Later([this, window] {
        auto* files = qobject_cast<QFileDialog*>(window.data());
        if (!files) return;
        // The name is typed, as a user does.
        files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_taskFile);
        static_cast<QDialog*>(files)->done(QDialog::Accepted);
      });
    } else if (top->objectName() == QLatin1String("WizardDialog")) {
      wizardSeen = true;
      Later([window] {
        if (window) Step(window);
      });
    } else if (top->objectName() == QLatin1String("BackupForm")) {
      m_timer.stop();
      Later([window] {
        if (window) Press(window, "bbBack");
      });
    } else {
      others << top->windowTitle();
      Later([window] {
        if (window) window->close();
      });
    }
    // The next tick looks again once this answer ran.
    Later([this] { m_busy = nullptr; });
  }
  static void Step(QWidget* wizard) {
    switch (wizard->findChild<QStackedWidget*>(QStringLiteral("pcSteps"))->currentIndex()) {
      case 0:
        return Press(wizard, "btStart");
      case 2:
        if (wizard->findChild<QListWidget*>(QStringLiteral("lbDirs"))->count() == 0) {
          for (const int i : {1, 3, 4})
            wizard->findChild<QCheckBox*>(QStringLiteral("cbFolder%1").arg(i))->setChecked(false);
          return Press(wizard, "btUserDirs");
        }
        return Press(wizard, "btNext");
      case 4:
        if (!wizard->findChild<QAbstractButton*>(QStringLiteral("rbSchedule"))->isChecked())
          return Press(wizard, "rbSchedule");
        return Press(wizard, "btNext");
      default:
        return Press(wizard, "btNext");
    }
  }

  QString m_taskFile;
  QTimer m_timer;
  QWidget* m_busy = nullptr;
};

TEST(NewTaskWizardStart, TheWizardsTaskTakesTheUserFoldersAndTheFirstFreeSchedule) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("config/user-dirs.dirs",
                        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_MUSIC_DIR=\"$HOME/Musik\"\n"));
  ASSERT_TRUE(dir.Write("Dokumente/a.txt", "a"));
  ASSERT_TRUE(dir.Write("Musik/b.txt", "b"));
  ASSERT_TRUE(dir.Write("tasks/.keep", ""));
  TScopedEnv home("HOME", dir.bytes());
  TScopedEnv config("XDG_CONFIG_HOME", dir.bytes() + "/config");

  TProgramState state;
  state.ProgramSettings.OtherSettings.UseWizard = true;
  TGlobalSettings settings{state};
  settings.DefTaskDir = dir.Path("tasks/");
  settings.IniName = dir.Path("Korvane.ini");
  settings.AutoTasks.emplace_back(dir.Path("tasks/old.buj"), settings.Clock);
  for (int i = 1; i < 16; ++i) settings.AutoTasks.emplace_back(QString(), settings.Clock);
  const QString task = dir.Path("tasks/new.buj");

  TWizardUser user(task);
  const QString opened =
      OpenTaskEditor(QString(), 0, dir.Path("dst"), state, settings, settings.IniName);
  EXPECT_EQ(opened.toStdString(), task.toStdString());
  EXPECT_TRUE(user.wizardSeen);
  EXPECT_TRUE(user.others.isEmpty()) << user.others.join('\n').toStdString();

  const TMemIniFile written(task);
  EXPECT_EQ(written.ReadString("Global", "Destination", ""), dir.Path("dst"));
  EXPECT_EQ(written.ReadString("Dir000", "Source", ""), dir.Path("Dokumente"));
  EXPECT_EQ(written.ReadString("Dir001", "Source", ""), dir.Path("Musik"));
  const TMemIniFile stored(settings.IniName);
  EXPECT_EQ(stored.ReadString("AutoTask1", "Name", ""), task);
  EXPECT_EQ(stored.ReadInteger("AutoTask1", "Mode", -1), 3);
}

}  // namespace
