/*
 * Checks which command lines open a tool dialog, and that the start then reaches the right dialog
 * or reports a missing file. Command lines go through the real ParseOption, so the tests also
 * depend on how options are parsed; the dialogs are replaced by a recorder.
 */
#include "app/tool_dialog_start.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/testing/qt_printers.h"

namespace {

// Feeds the parameters in order into one TCommandLine; the callback answers 1 whatever it is
// asked.
TCommandLine Parse(const QStringList& params) {
  TCommandLine cmd;
  for (const QString& p : params) ParseOption(cmd, p, [](int) { return 1; });
  return cmd;
}

TEST(ToolDialogStart, OneToolTaskWithoutForceOrInteractionModeOpensItsDialog) {
  struct {
    QStringList args;
    bool opens;
  } cases[] = {
      {{"-restore", "r.rsj"}, true},
      {{"-verify", "v"}, true},
      {{"-clean", "c.cuj"}, true},
      {{"-restore", "-force", "r.rsj"}, false},
      {{"-force", "-clean", "c.cuj"}, false},
      {{"-restore", "-prompt:quiet", "r.rsj"}, false},
      {{"-restore", "a.rsj", "b.rsj"}, false},
      {{"-restore"}, false},
      {{"-force", "b.buj"}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpensToolDialog(Parse(c.args)), c.opens) << c.args.join(' ').toStdString();
  // "force" beside a tool keeps the tool's start kind.
  const TCommandLine both = Parse({"-restore", "-force", "r.rsj"});
  EXPECT_TRUE(both.RestTask);
  EXPECT_FALSE(both.ForceTask);
}

// Keeps the last call as kind plus file name, so one string shows both which dialog opened and for
// which task.
class TRecordingDialogs final : public IToolDialogs {
 public:
  QString ShowRestoreTask(const QString& f) override { return shown = "restore " + f; }
  QString ShowVerifyTask(const QString& f) override { return shown = "verify " + f; }
  QString ShowCleanupTask(const QString& f) override { return shown = "clean " + f; }
  QString shown;
};

TEST(ToolDialogStart, TheTaskOpensInTheDialogOfItsKindOrTheStartSaysItIsMissing) {
  QTemporaryDir dir;
  TProgramState state;
  state.TaskFolder = dir.path() + "/";
  // Opening for writing creates an empty file, which is enough because only its existence is
  // checked.
  QFile(dir.filePath("v.vfj")).open(QIODevice::WriteOnly);
  TRecordingDialogs dialogs;
  QStringList reports;
  const auto report = [&](const QString& text) { reports << text; };
  EXPECT_EQ(RunToolDialogStart(Parse({"-verify", "v"}), state, dialogs, report), 0);
  EXPECT_EQ(dialogs.shown, "verify " + dir.filePath("v.vfj"));
  EXPECT_EQ(RunToolDialogStart(Parse({"-clean", "gone"}), state, dialogs, report), 1);
  // The list covers both starts, so it also proves that the successful one reported nothing.
  EXPECT_EQ(reports, QStringList({"File\r\n\"" + dir.filePath("gone.cuj") + "\"\r\nnot found!"}));
}

}  // namespace
