// The task log on a desktop: its messages in message boxes, the printed copy of a run's
// lines, and the live list of the run's errors.
#include "ui/widgets/window_task_log_host.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPrinter>

#include "platform/testing/peer_tool.h"
#include "platform/testing/scratch_dir.h"
#include "ui/widgets/string_list_dialog.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

// The members are built in the order they are declared, and each later one uses earlier ones: the
// host takes the folder, the state and the printer, and the log takes the state and the host.
// Changing the order would hand out members that do not exist yet.
class WindowTaskLogHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_state.ProgramLogName = m_dir.Path("Korvane.log");
    m_state.TempFolder = m_dir.path() + "/";
    m_state.DefaultTempFolder = m_state.TempFolder;
    // Printing into a PDF file lets a test read the printed text back without a real printer.
    m_printer.setOutputFormat(QPrinter::PdfFormat);
    m_printer.setOutputFileName(m_dir.Path("log.pdf"));
  }

  TScratchDir m_dir;
  TProgramState m_state;
  QPrinter m_printer{QPrinter::HighResolution};
  TWindowTaskLogHost m_host{m_dir.path() + "/", false, m_state, &m_printer};
  TTaskLog m_log{m_state, m_host};
};

TEST_F(WindowTaskLogHostTest, ALogThatCannotBeOpenedIsReportedInAMessageBox) {
  // A plain file stands where the log's folder would have to be, so the log cannot be created
  // there whatever rights the user has.
  ASSERT_TRUE(m_dir.Write("blocker", "a file where the log's folder should be"));
  // The closer has to exist before the error is shown, since the test reads the box's text from
  // it.
  TMessageCloser boxes;
  const int error = m_log.OpenLogFile(1, m_dir.Path("blocker/task.log"), false);
  ASSERT_NE(error, 0);
  m_log.CheckLogError(error, true);
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts[0].contains("Error opening log file!")) << boxes.texts[0].toStdString();
  EXPECT_TRUE(boxes.texts[0].contains(m_dir.Path("blocker/task.log")));
  // Without the prompt nobody is asked.
  m_log.CheckLogError(error, false);
  EXPECT_EQ(boxes.texts.size(), 1);
}

// The print bit of the log mode prints the run's lines when the log is closed.
TEST_F(WindowTaskLogHostTest, TheRunsLinesArePrintedWhenTheLogCloses) {
  ASSERT_EQ(m_log.OpenLogFile(2 | kLogPrint, QStringLiteral("task.log"), false), 0);
  m_log.WriteToLog(1, QStringLiteral("  line of this run"));
  // The umlaut shows whether the text survives the way through the UTF-8 copy to the printer, and
  // the "*** " expected below is put before the text by the log.
  m_log.WriteErrorToLog(1, QStringLiteral("B"), QStringLiteral("K\u00F6ln cannot be read"));
  m_log.CloseLogFile(false);
  const TToolResult text =
      RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_dir.Path("log.pdf"), "-"});
  ASSERT_TRUE(text.ok()) << text.err.toStdString();
  const QString printed = QString::fromUtf8(text.out);
  EXPECT_TRUE(printed.contains("line of this run")) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("*** K\u00F6ln cannot be read")));
  // The temporary copy went after printing.
  EXPECT_TRUE(m_log.TempLogName().isEmpty() || !QFile::exists(m_log.TempLogName()));
}

TEST_F(WindowTaskLogHostTest, NumberedErrorsAreListedLiveUnderTheTasksName) {
  ASSERT_EQ(m_log.OpenLogFile(2 | kLogSummary, QStringLiteral("task.log"), false), 0);
  m_log.ShowErrors = true;
  // The title has to be set before the first error, because the host reads it only when it opens
  // the list and ignores it for later lines.
  m_log.TaskTitle = QStringLiteral("Daily");
  m_log.WriteErrorToLog(1, QStringLiteral("B"), QStringLiteral("first"));
  m_log.WriteErrorToLog(2, QStringLiteral("S"), QStringLiteral("second"));
  TShowStringListDialog* list = StatusListDialogForTests();
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->isVisible());
  EXPECT_EQ(list->windowTitle(), QStringLiteral("Daily"));
  EXPECT_EQ(list->findChild<QLabel*>(QStringLiteral("laDesc"))->text(),
            QStringLiteral("Summary of errors:"));
  const QListWidget* lines = list->findChild<QListWidget*>();
  ASSERT_EQ(lines->count(), 2);
  EXPECT_EQ(lines->item(0)->text(), QStringLiteral("(1) first"));
  EXPECT_EQ(lines->item(1)->text(), QStringLiteral("(2) second"));
  m_log.CloseLogFile(false);
  // The list and its lines are used again below, so this test relies on closing to hide the dialog
  // and not to destroy it.
  EXPECT_FALSE(list->isVisible());

  // The next run's list starts empty.
  ASSERT_EQ(m_log.OpenLogFile(2 | kLogSummary, QStringLiteral("task.log"), false), 0);
  m_log.WriteErrorToLog(1, QStringLiteral("B"), QStringLiteral("again"));
  // A count of 1, not 3, shows that the two lines of the first run are gone.
  ASSERT_EQ(lines->count(), 1);
  EXPECT_EQ(lines->item(0)->text(), QStringLiteral("(1) again"));
  m_log.CloseLogFile(false);
}

}  // namespace
