#include "editor/editor_dump.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

// The dump program on each task of the golden folder gives the JSON stored beside it.
// KV_UPDATE_GOLDEN=1 writes the files anew (for a deliberate change of the editor).
TEST(EditorDumpTest, GoldenFiles) {
  const QDir golden(QStringLiteral(KV_SOURCE_DIR "/editor/testing/golden"));
  const QStringList tasks = golden.entryList({"*.buj"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(tasks.isEmpty());
  for (const QString& task : tasks) {
    SCOPED_TRACE(task.toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    // From the golden folder, so that the captions name the task as it is found there.
    p.setWorkingDirectory(golden.path());
    p.start(QStringLiteral(KV_EDITOR_DUMP), {task, QStringLiteral("Ext4")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray json = p.readAllStandardOutput();
    QFile expected(golden.filePath(QString(task).replace(".buj", ".json")));
    if (qEnvironmentVariableIntValue("KV_UPDATE_GOLDEN") == 1) {
      ASSERT_TRUE(expected.open(QIODevice::WriteOnly | QIODevice::Truncate));
      expected.write(json);
      continue;
    }
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly))
        << "no golden file; run with KV_UPDATE_GOLDEN=1";
    EXPECT_EQ(json.toStdString(), expected.readAll().toStdString());
  }
}

TEST(EditorDumpTest, MissingTaskIsAnError) {
  for (const QStringList& args :
       {QStringList{"/nonexistent/task.buj"}, QStringList{}, QStringList{"task.buj", "NoSuchFs"}}) {
    QProcess p;
    p.start(QStringLiteral(KV_EDITOR_DUMP), args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), args.size() == 1 ? 1 : 2) << args.join(' ').toStdString();
  }
}
