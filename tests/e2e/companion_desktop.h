#pragma once
// A companion program (kvplaner, kvmon) on a desktop of the test's own
// (tests/e2e/x_desktop.h), in the home the test main gives each test
// (tests/support/test_home.h): a copy of the program with its windows module in a folder
// of its own, beside a stand-in korvane that records each start's arguments; its
// settings read back by Python's configparser.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/testing/python_runner.h"
#include "platform/testing/scratch_dir.h"
#include "tests/e2e/x_desktop.h"

class CompanionDesktop : public ::testing::Test, protected XDesktop {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_scratch.isValid());
    ASSERT_TRUE(QDir().mkpath(Path("bin")));
  }

  QString Path(const QString& rel) const { return m_scratch.Path(rel); }

  static void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  static QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // Copies program and "<name>-windows.so" beside it to bin/ with a stand-in korvane
  // there; the copy's path.
  QString PlaceProgram(const QString& program) {
    const QString name = QFileInfo(program).fileName();
    const QString module = name + QStringLiteral("-windows.so");
    EXPECT_TRUE(QFile::copy(program, Path("bin/" + name)));
    EXPECT_TRUE(QFile::copy(QFileInfo(program).dir().filePath(module), Path("bin/" + module)));
    WriteFile(Path("bin/korvane"),
              ("#!/bin/sh\nline=run\nfor a in \"$@\"; do line=\"$line\t$a\"; done\n"
               "printf '%s\\n' \"$line\" >> '" +
               Path("korvane-runs.txt") + "'\n")
                  .toUtf8());
    QFile::setPermissions(Path("bin/korvane"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return Path("bin/" + name);
  }

  // The arguments of each start of the stand-in korvane so far.
  QList<QStringList> Runs() const {
    QList<QStringList> runs;
    for (const QByteArray& line : ReadFile(Path("korvane-runs.txt")).split('\n'))
      if (!line.isEmpty()) runs.append(QString::fromUtf8(line).split(QLatin1Char('\t')).mid(1));
    return runs;
  }

  // The keys of a settings file (UTF-16 with its byte-order mark, or UTF-8) as
  // configparser reads them: "Section.Key=value" per line, sorted.
  static QStringList Settings(const QString& file) {
    const TPythonResult r = RunPython(
        "import configparser, sys\n"
        "raw = open(sys.argv[1], 'rb').read()\n"
        "text = raw.decode('utf-16') if raw[:2] in (b'\\xff\\xfe', b'\\xfe\\xff') else "
        "raw.decode()\n"
        "c = configparser.ConfigParser(interpolation=None, strict=False)\n"
        "c.optionxform = str\n"
        "c.read_string(text.lstrip('\\ufeff'))\n"
        "print('\\n'.join(sorted(s + '.' + k + '=' + v for s in c.sections() "
        "for k, v in c[s].items())))\n",
        {file});
    EXPECT_TRUE(r.ok()) << r.err.toStdString();
    return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // Each of keys is a line of settings (as Settings gives them).
  static void ExpectKeys(const QStringList& settings, const QStringList& keys) {
    for (const QString& key : keys)
      EXPECT_TRUE(settings.contains(key)) << key.toStdString() << "\n"
                                          << settings.join('\n').toStdString();
  }

  static void Type(QProcess& program, const QString& display, const QString& text) {
    XdoTool(display, {"type", "--delay", "5", text});
    program.waitForFinished(250);
  }

  // The settings file name in the settings folder of the test's home.
  static QString SettingsFile(const QString& name) {
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Korvane6/") + name;
  }

  // Starts program on display (none: without a desktop) in the test's home.
  static void StartOn(QProcess& p, const QString& program, const QString& display,
                      const QStringList& args = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    env.remove("INVOCATION_ID");  // not a start by the service manager
    p.setProcessEnvironment(OnDisplay(env, display));
    p.start(program, args);
    ASSERT_TRUE(p.waitForStarted());
  }

  TScratchDir m_scratch;
};
