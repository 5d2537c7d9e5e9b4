#pragma once
// The task editor window on a task of the test's own files (sources src/a, src/b with a
// deeper folder, a destination dst, a task folder): the window, its session with a
// scripted user interface, and helpers to open a task and reach the controls by name.
// Test helper.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "editor/source_entries.h"
#include "editor/task_file_flows.h"
#include "editor/testing/recording_editor_host.h"
#include "editor/testing/recording_editor_ui.h"
#include "editor/widgets/backup_form.h"
#include "editor/widgets/source_list_model.h"
#include "platform/testing/scratch_dir.h"
#include "task/testing/fake_task_services.h"

// A task file's text: the destination and the sources, each enabled or not.
inline QByteArray TaskText(const QString& dest, const QList<std::pair<QString, bool>>& sources) {
  QString text =
      QStringLiteral("[Global]\nDestination=%1\nDirCount=%2\n").arg(dest).arg(sources.size());
  for (int i = 0; i < sources.size(); ++i)
    text += QStringLiteral("[Dir%1]\nEnabled=%2\nSource=%3\n")
                .arg(i, 3, 10, QLatin1Char('0'))
                .arg(sources[i].second ? 1 : 0)
                .arg(sources[i].first);
  return text.toUtf8();
}

class TBackupFormFixture : public testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(dir.Write("src/a/one.txt", "one"));
    ASSERT_TRUE(dir.Write("src/b/two.txt", "two"));
    ASSERT_TRUE(dir.Write("src/b/deep/three.txt", "three"));
    ASSERT_TRUE(dir.Write("tasks/.keep", ""));
    ASSERT_TRUE(dir.Write("dst/.keep", ""));
    services.KeepVolumeNames = false;
    flows.Sources = &sources;
    session.Env().DocumentsFolder = dir.path();
    form.Attach(flows, host, settings);
  }
  void TearDown() override {
    if (opened) form.EndSession();
  }
  // Opens the task file (or a new task) as the editor's entry does.
  void Open(const QString& task) {
    session.ActTaskName = task;
    session.InitTask();
    session.Shown = true;
    form.BeginSession(session);
    opened = true;
    form.show();
  }
  QString Path(const QString& rel) const { return dir.Path(rel); }
  QStringList Rows() const {
    QStringList rows;
    const auto* model = form.findChild<TSourceListModel*>();
    for (int r = 0; r < model->rowCount(); ++r)
      rows << model->index(r).data(Qt::UserRole).toString();
    return rows;
  }
  template <typename T>
  T* Child(const char* name) {
    T* child = form.findChild<T*>(QLatin1String(name));
    EXPECT_TRUE(child) << name;
    return child;
  }
  // The window's one part of class T.
  template <typename T>
  T* Part() {
    T* part = form.findChild<T*>();
    EXPECT_TRUE(part);
    return part;
  }
  void Click(const char* name) { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }

  TScratchDir dir;
  TFakeTaskServices services;
  TRecordingEditorUi ui;
  TBackupTask task{45000};
  TEditorSession session{task, ui, services};
  TRecordingEditorHost host{dir.path() + "/tasks/"};
  TTaskFileFlows flows{session, host};
  TSourceEntries sources{session};
  TEditorSettings settings;
  TBackupForm form;
  bool opened = false;
};
