// F1 in the task's option dialogs opens each dialog's own page of the help, at its anchor,
// with the desktop's viewer.
#include <gtest/gtest.h>

#include "editor/widgets/add_programs_dialog.h"
#include "editor/widgets/ftp_dialog.h"
#include "editor/widgets/log_dialog.h"
#include "editor/widgets/mail_dialog.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/testing/help_viewer_stub.h"

namespace {

TEST(OptionDialogs, HelpKeyOpensEachDialogsPage) {
  const THelpViewerStub viewer({"kv-options.html", "kv-task.html", "kv-log.html"});
  const TScratchDir dir;
  const QString ini = dir.Path("Korvane.ini");
  TMailDialog mail(nullptr, ini, nullptr, dir.path());
  TFtpDialog ftp(nullptr, ini);
  TAddProgramsDialog programs(nullptr, ini, dir.path());
  TLogDialog log(nullptr, dir.path(), 0);
  const struct {
    QWidget* dialog;
    QString topic;
  } cases[] = {{&mail, "kv-options.html#mail"},
               {&ftp, "kv-task.html#ftp"},
               {&programs, "kv-options.html#ext"},
               {&log, "kv-log.html"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.topic.toStdString());
    EXPECT_EQ(viewer.HelpOpenedBy(*c.dialog), viewer.AddressOf(c.topic));
  }
}

}  // namespace
