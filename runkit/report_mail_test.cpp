#include "runkit/report_mail.h"

#include <gtest/gtest.h>

#include "engine/net/sendrix.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "runkit/task_log.h"

namespace {

// The mail body shows a name with controls as the log does: escaped, so that it
// cannot reorder or break its line; the mail's own line breaks stay.
TEST(ReportMail, BodyShowsControlsOfNamesEscapedAndKeepsItsLineBreaks) {
  TScratchDir dir;
  ASSERT_TRUE(dir.isValid());
  TProgramState state;
  TQuietTaskLogHost host(dir.path() + QStringLiteral("/logs/"), false);
  TTaskLog log(state, host);
  TSendrix mailer;
  TReportMail mail(mailer, log, state);
  mail.InitMail(TMailMode::mmAlways, QDateTime::currentDateTime(), QStringLiteral("Data backup"),
                QString::fromUtf8("Backup task: in\u202Egpj.exe"));
  mail.AddToMail(TMailMode::mmAlways, QString::fromUtf8("  *** a\tb \u2066c\u2069.txt"));
  mail.AddToMail(TMailMode::mmAlways, QStringLiteral("  *** first\r\nsecond\n  *** forged"));
  ASSERT_EQ(mailer.Body.size(), 4);
  EXPECT_TRUE(mailer.Body[1].endsWith(QStringLiteral(" - Backup task: in\\u202egpj.exe")));
  EXPECT_EQ(mailer.Body[2], QStringLiteral("  *** a\\x09b \\u2066c\\u2069.txt"));
  EXPECT_EQ(mailer.Body[3], QStringLiteral("  *** first\r\nsecond\\x0A  *** forged"));
}

}  // namespace
