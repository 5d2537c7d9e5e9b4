#pragma once
// A run of the korvane program on a task file made by the test, in a home of its own
// (settings, cache and events in a scratch folder), quiet, with its log in a known
// file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/testing/scratch_dir.h"
#include "task/protected_text.h"

// A form in which a copy is written as one file: the folder a test gives it, the task
// keys that choose it (with a stored password for the encrypted forms) and the ending
// of its files.
struct TSingleFileForm {
  const char* folder;
  QStringList keys;
  const char* ext;
};

inline QList<TSingleFileForm> SingleFileForms(const QString& password) {
  const QString stored = "Password=" + ProtectPassword(password);
  return {
      {"plain", {"Compress=0"}, ""},
      {"gz", {"Compress=1"}, ".gz"},
      {"zip", {"Compress=1", "CompressAsZip=1"}, ".zip"},
      {"enc", {"Compress=0", "Encrypt=1", "FixPassword=1", stored}, ".enc"},
      {"gze", {"Compress=1", "Encrypt=1", "FixPassword=1", stored}, ".gze"},
  };
}

class KorvaneRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    m_root = m_scratch.path();
    for (const char* dir : {"home", "config", "cache", "runtime", "src", "dest"})
      ASSERT_TRUE(QDir().mkpath(m_root + "/" + dir));
    QFile::setPermissions(m_root + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  QString Path(const QString& rel) const { return m_root + "/" + rel; }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  // Fills the files (inodes) of the volume that holds folder with empty files in the
  // new folder folder/pad, all but leave of them; the number of files made.
  static int FillInodes(const QString& folder, int leave) {
    if (!QDir().mkpath(folder + "/pad")) return 0;
    int pads = 0;
    for (;; ++pads) {
      QFile f(folder + "/pad/" + QString::number(pads));
      if (!f.open(QIODevice::WriteOnly)) break;
    }
    for (int i = 1; i <= leave && pads > 0; ++i, --pads)
      QFile::remove(folder + "/pad/" + QString::number(pads - 1));
    return pads;
  }

  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // A task file with the [Global] lines given and one [DirNNN] section per source;
  // its log goes to log.txt in the scratch folder.
  QString Task(const QStringList& global, const QStringList& sources,
               const QString& name = QStringLiteral("task.buj")) {
    QString text = QStringLiteral("[Global]\nLogFile=3\nLogName=%1\nDirCount=%2\n")
                       .arg(Path("log.txt"))
                       .arg(sources.size());
    for (const QString& line : global) text += line + "\n";
    for (qsizetype i = 0; i < sources.size(); ++i)
      text += QStringLiteral("[Dir%1]\nEnabled=1\nBackupMode=1\nSource=%2\n")
                  .arg(i, 3, 10, QChar(u'0'))
                  .arg(sources[i]);
    WriteFile(Path(name), text.toUtf8());
    return Path(name);
  }

  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", Path("home"));
    env.insert("XDG_CONFIG_HOME", Path("config"));
    env.insert("XDG_CACHE_HOME", Path("cache"));
    env.insert("XDG_RUNTIME_DIR", Path("runtime"));
    env.insert("KORVANE_EVENT_LOG", Path("events.log"));
    env.insert("KORVANE_POWER_DRYRUN", Path("power.log"));
    env.insert("LC_ALL", "C.UTF-8");
    return env;
  }

  // Starts korvane -force quietly on the task, as the unprivileged user 65534 when
  // AsNobody is set (the scratch folder is then opened to everybody).
  void Start(QProcess& p, const QString& task, const QStringList& extra = {}) {
    p.setProcessEnvironment(Environment());
    const QStringList args = QStringList{"-force", "-prompt:quiet"} + extra + QStringList{task};
    if (AsNobody)
      p.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                     QStringLiteral(KORVANE_EXE)} +
                             args);
    else
      p.start(QStringLiteral(KORVANE_EXE), args);
  }

  // Runs korvane -force quietly on the task; its exit code.
  int Korvane(const QString& task, const QStringList& extra = {}) {
    QProcess p;
    Start(p, task, extra);
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }

  // Waits until the korvane of p holds the instance lock, which names its process; false
  // when p ends first or does not take it within half a minute.
  bool WaitForLock(QProcess& p) const {
    const QByteArray pid = QByteArray::number(p.processId());
    for (int i = 0; i < 600 && p.state() == QProcess::Running; ++i) {
      if (ReadFile(Path("runtime/korvane/instance.lock")) == pid) return true;
      p.waitForFinished(50);
    }
    return false;
  }

  bool AsNobody = false;

  std::string Log() const { return QString::fromUtf8(ReadFile(Path("log.txt"))).toStdString(); }

  // Runs korvane -restore quietly in env on a restore task of the [Restore] lines given,
  // with its log in rlog.txt (RestoreLog); its exit code.
  int RunRestoreTask(const QStringList& lines, const QProcessEnvironment& env,
                     const QStringList& extra = {}) {
    QString text = "[Restore]\nLogFile=3\nLogName=" + Path("rlog.txt") + "\n";
    for (const QString& line : lines) text += line + "\n";
    WriteFile(Path("r.rsj"), text.toUtf8());
    QFile::remove(Path("rlog.txt"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANE_EXE),
            QStringList{"-restore", "-prompt:quiet"} + extra + QStringList{Path("r.rsj")});
    EXPECT_TRUE(p.waitForFinished(300000));
    m_output = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  }
  std::string RestoreLog() const {
    return QString::fromUtf8(ReadFile(Path("rlog.txt"))).toStdString();
  }

  TScratchDir m_scratch;
  QString m_root;
  QByteArray m_output;
};
