/*
 * Drives the real editor window from timers, because opening it blocks the test until it closes.
 * OnWindow must therefore be called before the editor is opened; its work runs inside the editor's
 * event loop. One test checks what the settings file keeps between two openings, the other starts
 * a simulated and a real backup from the window and compares the files, with TYesToAll answering
 * whatever dialogs come up.
 */
#include "app/widgets/task_editor_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <map>

#include "app/program_start.h"
#include "editor/editor_settings.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/window_editor_ui.h"
#include "foundation/mem_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"

namespace {

// Runs work on the editor window once it is shown, then closes it with "Close".
void OnWindow(const std::function<void(QWidget&)>& work) {
  // Polls every 20 ms until the editor is the active modal window. What work captures by reference
  // must live until the window has closed.
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, work] {
    QWidget* form = QApplication::activeModalWidget();
    if (!form || form->objectName() != QLatin1String("BackupForm")) return;
    // Stopped before work runs: work may open dialogs with event loops of their own, in which the
    // timer would fire again and run work twice.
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

  // Resizing by hand is what should turn UseDefault off in the stored placement.
  OnWindow([](QWidget& form) { form.resize(930, 640); });
  EXPECT_EQ(OpenTaskEditor(task, 0, QString(), state, settings, ini), task);
  TEditorSettings stored;
  LoadEditorSettings(TMemIniFile(ini), stored);
  EXPECT_FALSE(stored.UForm.UseDefault);
  EXPECT_EQ(stored.Destinations, QStringList{dir.Path("dst")});
  ASSERT_FALSE(stored.RecentTasks.isEmpty());
  // Comparing the end accepts an entry stored with its full path as well as one shortened by its
  // leading folder.
  EXPECT_TRUE(task.endsWith(stored.RecentTasks.front()))
      << stored.RecentTasks.front().toStdString();

  // The next start opens at the size the last one ended with.
  QSize reopened;
  // The size can be read into a local, since OpenTaskEditor returns after the window has closed.
  OnWindow([&reopened](QWidget& form) { reopened = form.size(); });
  OpenTaskEditor(task, 0, QString(), state, settings, ini);
  EXPECT_EQ(reopened, QSize(930, 640));
}

// Answers every question that opens over the editor with "Yes" (or "OK"), recording
// its texts, so that a start from the editor goes through its checks.
class TYesToAll final {
 public:
  TYesToAll() {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start(5);
  }
  QStringList texts;

 private:
  // Handles each dialog once: m_last remembers the one already seen. It is cleared when the editor
  // is active again or nothing is modal, so a later dialog that happens to get the same address is
  // not skipped.
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal->objectName() == QLatin1String("BackupForm")) m_last = nullptr;
    if (!modal || !modal->isVisible() || modal == m_last ||
        modal->objectName() == QLatin1String("BackupForm"))
      return;
    m_last = modal;
    QString text;
    // One entry for each dialog, its labels joined: "A" and "B" become "A|B".
    for (const QLabel* label : modal->findChildren<QLabel*>())
      if (!label->text().isEmpty()) text += (text.isEmpty() ? "" : "|") + label->text();
    texts << text;
    // Queued so that Look returns first; the click may run on into further dialogs, which the
    // timer has to find.
    QMetaObject::invokeMethod(
        &m_timer,
        [modal] {
          // "Yes" is looked for before "OK", with the shortcut mark removed, so "&Yes" matches. A
          // dialog with neither is closed, or the test would hang on it.
          for (const char* answer : {"Yes", "OK"})
            for (QPushButton* b : modal->findChildren<QPushButton*>())
              if (b->text().remove(u'&') == QLatin1String(answer)) {
                b->click();
                return;
              }
          modal->close();
        },
        Qt::QueuedConnection);
  }
  QTimer m_timer;
  QWidget* m_last = nullptr;
};

// korvane -edit on the test's own settings: a private home, settings and runtime folder.
class EditorStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before being replaced; qgetenv gives a null array for a variable that is not set.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "KORVANE_EVENT_LOG"})
      m_saved[name] = qgetenv(name);
    qputenv("HOME", dir.bytes());
    qputenv("XDG_CONFIG_HOME", dir.bytes() + "/config");
    qputenv("XDG_RUNTIME_DIR", dir.bytes() + "/run");
    qputenv("KORVANE_EVENT_LOG", dir.bytes() + "/events.log");
    QDir().mkpath(dir.Path("run"));
    // The XDG rules demand a runtime folder that its owner alone can access.
    QFile(dir.Path("run")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  void TearDown() override {
    // Null means unset before, so the variable is removed again; one that was set but empty gets
    // its empty value back.
    for (const auto& [name, value] : m_saved)
      value.isNull() ? qunsetenv(name.c_str()) : qputenv(name.c_str(), value);
  }

  // The files below folder by their names, each name with its path.
  std::map<QString, QString> FilesBelow(const QString& folder) {
    // Keyed by the bare name, so of two files with the same name in different folders one would be
    // lost; the test's names differ. A missing folder gives an empty map.
    std::map<QString, QString> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      files[it.fileName()] = path;
    }
    return files;
  }

  TScratchDir dir;

 private:
  std::map<std::string, QByteArray> m_saved;
};

TEST_F(EditorStartTest, StartBackupCopiesTheTaskAndSimulateWritesNothing) {
  QByteArray binary;
  // The bytes step by 7 and wrap at 256: i = 37 gives 259, stored as 3. All byte values occur,
  // zero and line ends included.
  for (int i = 0; i < 70000; ++i) binary.append(static_cast<char>(i * 7));
  ASSERT_TRUE(dir.Write("src/a/one.txt", "one"));
  ASSERT_TRUE(dir.Write("src/a/sub/two.bin", binary));
  const QString task = dir.Path("daily.buj");
  ASSERT_TRUE(dir.Write("daily.buj",
                        ("[Global]\nDestination=" + dir.Path("dst") +
                         "\nDestMode=1\nCompress=0\nDirCount=1\n[Dir000]\nEnabled=1\nBackupMode=1"
                         "\nSource=" +
                         dir.Path("src/a") + "\n")
                            .toUtf8()));
  TWindowEditorUi ui;
  TBackupForm form;
  TStartInterfaces interfaces;
  interfaces.editorWindow = &form;
  interfaces.editorUi = &ui;
  TYesToAll answers;
  std::map<QString, QString> simulated, copied;
  // The simulation comes first, while the destination is still empty. Each listing is taken right
  // after its action, so the run must have finished when trigger or keyClick returns.
  OnWindow([&](QWidget&) {
    form.findChild<QAction*>(QStringLiteral("itmSimBackup"))->trigger();
    simulated = FilesBelow(dir.Path("dst"));
    form.findChild<QWidget*>(QStringLiteral("StartBtn"))->setFocus();
    QTest::keyClick(form.findChild<QWidget*>(QStringLiteral("StartBtn")), Qt::Key_Space);
    copied = FilesBelow(dir.Path("dst"));
  });
  std::FILE* out = std::tmpfile();
  EXPECT_EQ(RunKorvane({"-edit", task}, out, interfaces), 0);
  std::fclose(out);

  // A task without options that delete data starts without a question.
  EXPECT_TRUE(answers.texts.isEmpty()) << answers.texts.join('\n').toStdString();
  // The message is built only when the check fails, so begin() is read only from a map that has an
  // entry.
  EXPECT_TRUE(simulated.empty()) << simulated.begin()->second.toStdString();
  // Checked before the loop, where copied[name] would otherwise insert an empty path for a missing
  // file.
  ASSERT_EQ(copied.count("one.txt"), 1u);
  ASSERT_EQ(copied.count("two.bin"), 1u);
  // cmp exits with 0 only for files equal byte by byte.
  for (const auto& [name, source] : {std::pair{"one.txt", dir.Path("src/a/one.txt")},
                                     {"two.bin", dir.Path("src/a/sub/two.bin")}})
    EXPECT_EQ(QProcess::execute("cmp", {source, copied[name]}), 0) << name;
}

}  // namespace
