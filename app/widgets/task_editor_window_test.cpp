#include "app/widgets/task_editor_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "editor/editor_settings.h"
#include "foundation/mem_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Runs work on the editor window once it is shown, then closes it with "Close".
void OnWindow(const std::function<void(QWidget&)>& work) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
    QWidget* form = QApplication::activeModalWidget();
    if (!form || form->objectName() != QLatin1String("BackupForm")) return;
    timer->stop();
    timer->deleteLater();
    work(*form);
    form->findChild<QPushButton*>(QStringLiteral("bbBack"))->click();
  });
  timer->start(20);
}

TEST(TaskEditorWindow, PlacementAndHistoriesSurviveARestart) {
  TScratchDir dir;
  ASSERT_TRUE(dir.Write("src/a/one.txt", "one"));
  const QString task = dir.Path("daily.buj");
  ASSERT_TRUE(dir.Write("daily.buj",
                        ("[Global]\nDestination=" + dir.Path("dst") +
                         "\nDirCount=1\n[Dir000]\nEnabled=1\nSource=" + dir.Path("src/a") + "\n")
                            .toUtf8()));
  const QString ini = dir.Path("Korvane.ini");
  TProgramState state;
  TGlobalSettings settings{state};
  settings.DefTaskDir = dir.path() + "/";

  OnWindow([](QWidget& form) { form.resize(930, 640); });
  EXPECT_EQ(OpenTaskEditor(task, 0, QString(), state, settings, ini), task);
  TEditorSettings stored;
  LoadEditorSettings(TMemIniFile(ini), stored);
  EXPECT_FALSE(stored.UForm.UseDefault);
  EXPECT_EQ(stored.Destinations, QStringList{dir.Path("dst")});
  ASSERT_FALSE(stored.RecentTasks.isEmpty());
  EXPECT_TRUE(task.endsWith(stored.RecentTasks.front()))
      << stored.RecentTasks.front().toStdString();

  // The next start opens at the size the last one ended with.
  QSize reopened;
  OnWindow([&reopened](QWidget& form) { reopened = form.size(); });
  OpenTaskEditor(task, 0, QString(), state, settings, ini);
  EXPECT_EQ(reopened, QSize(930, 640));
}

}  // namespace
