// Which shared libraries the programs map as they start, read from the dynamic
// loader's own report (LD_DEBUG=files): a start without a window to show maps no
// window library, and korvane maps its windows module only when a window may open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/e2e/korvane_run.h"

namespace {

using testing::HasSubstr;
using testing::Not;

struct TStart {
  int code = -1;
  std::string err;  // the program's lines and the loader's
};

class ProgramLibraries : public KorvaneRun {
 protected:
  TStart Start(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    QProcessEnvironment withReport = env;
    withReport.insert("LD_DEBUG", "files");
    p.setProcessEnvironment(withReport);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardError().toStdString()};
  }

  QProcessEnvironment WithoutDisplay() const {
    QProcessEnvironment env = Environment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    return env;
  }

  // A display that is named but cannot be opened: nothing listens on :97.
  QProcessEnvironment WithDeadDisplay() const {
    QProcessEnvironment env = WithoutDisplay();
    env.insert("DISPLAY", ":97");
    env.remove("QT_QPA_PLATFORM");
    return env;
  }

  static void ExpectNoWindowLibraries(const std::string& err, const char* what) {
    for (const char* library : {"libQt6Gui.so", "libQt6Widgets.so", "libQt6PrintSupport.so",
                                "libX11.so", "libxcb.so", "korvane-windows.so"})
      EXPECT_THAT(err, Not(HasSubstr(library))) << what;
  }
};

TEST_F(ProgramLibraries, BatchStartsMapNoWindowLibrary) {
  const struct {
    const char* program;
    QStringList args;
  } cases[] = {
      {KORVANE_EXE, {"-force", Path("missing.buj")}},
      {KVRESTORE_EXE, {"-dir", Path("src")}},
      {KVPLANER_EXE, {}},
      {KVMON_EXE, {"-hide"}},
  };
  for (const auto& c : cases) {
    const TStart start = Start(QString::fromUtf8(c.program), c.args, WithoutDisplay());
    ASSERT_NE(start.code, -1) << c.program;
    // The report is there: a start that mapped nothing would prove nothing.
    EXPECT_THAT(start.err, HasSubstr("libQt6Core.so")) << c.program;
    ExpectNoWindowLibraries(start.err, c.program);
  }
  // Offscreen chosen by the user shows no window either.
  QProcessEnvironment offscreen = WithDeadDisplay();
  offscreen.insert("QT_QPA_PLATFORM", "offscreen");
  ExpectNoWindowLibraries(Start(KORVANE_EXE, {"-force", Path("missing.buj")}, offscreen).err,
                          "offscreen");
}

TEST_F(ProgramLibraries, KorvaneLoadsItsWindowsOnlyWhereOneMayOpenAndRunsOnWithout) {
  const QStringList args = {"-force", Path("missing.buj")};
  const TStart batch = Start(KORVANE_EXE, args, WithoutDisplay());
  const TStart desktop = Start(KORVANE_EXE, args, WithDeadDisplay());
  // The module beside the program is loaded; the display it names cannot be opened,
  // so the run goes on without windows and ends as the batch start does.
  EXPECT_THAT(desktop.err, HasSubstr(std::string(QFileInfo(KORVANE_EXE).absolutePath().toUtf8()) +
                                     "/korvane-windows.so"));
  EXPECT_THAT(desktop.err, HasSubstr("libQt6Gui.so"));
  EXPECT_NE(batch.code, 0);
  EXPECT_EQ(desktop.code, batch.code) << desktop.err;
  EXPECT_THAT(desktop.err, HasSubstr("missing.buj"));

  // A copy of the program without its module says so and runs on without windows.
  ASSERT_TRUE(QDir().mkpath(Path("bin")));
  ASSERT_TRUE(QFile::copy(KORVANE_EXE, Path("bin/korvane")));
  const TStart alone = Start(Path("bin/korvane"), args, WithDeadDisplay());
  EXPECT_THAT(alone.err, HasSubstr("The windows cannot be shown ("));
  EXPECT_THAT(alone.err, Not(HasSubstr("libQt6Gui.so")));
  EXPECT_EQ(alone.code, batch.code) << alone.err;
}

}  // namespace
