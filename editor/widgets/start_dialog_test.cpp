/*
 * Runs the start dialog against task files written to a temporary folder and checks the result of
 * its buttons and keys, the pictures, texts and height it shows for a task, and the answer for a
 * file that does not exist. Execute does not return while the dialog is open, so the first two
 * tests hand Drive both the call and the steps to carry out on the open dialog. A new dialog is
 * built for each run, so no state carries over from the run before.
 */
#include "editor/widgets/start_dialog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "ui/msg_dialog_layout.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

class StartDialogTest : public ::testing::Test {
 protected:
  // The file is closed when it goes out of scope on return, so its text is on disk before the
  // dialog reads it. Writing the same name again replaces the earlier text.
  QString Write(const QString& name, const QByteArray& text) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  // Google Test builds a new fixture for each test, so the tests share no files, and the folder is
  // removed with the fixture.
  QTemporaryDir dir;
};

TEST_F(StartDialogTest, EachAnswerClosesWithItsResult) {
  const QString task = Write("Daily files.buj", "[Global]\nDestination=/media/usb\n");
  const struct {
    const char* action;
    int expected;
  } cases[] = {{"StartBtn", mrOk},      {"EditBtn", mrYes},   {"PanelBtn", mrNo},
               {"CancelBtn", mrCancel}, {"escape", mrCancel}, {"return", mrOk}};
  for (const auto& c : cases) {
    TStartDialog d;
    const int result = Drive(
        d, [&] { return d.Execute("Korvane 6.0.0", task, dir.filePath("Korvane.ini")); },
        [&](TStartDialog& w) {
          // The two key names are sent to the dialog itself; the other actions are object names of
          // buttons. Return is expected to answer like StartBtn.
          const QString action = QString::fromLatin1(c.action);
          if (action == QLatin1String("escape"))
            QTest::keyClick(&w, Qt::Key_Escape);
          else if (action == QLatin1String("return"))
            QTest::keyClick(&w, Qt::Key_Return);
          else
            Child<QPushButton>(w, c.action)->click();
        });
    EXPECT_EQ(result, c.expected) << c.action;
    EXPECT_EQ(d.windowTitle(), "Korvane 6.0.0");
  }
}

TEST_F(StartDialogTest, ShowsTheTaskFromItsFilesAndGrowsWithTheNote) {
  // The keys here switch on what the second file lacks. The commas of Note are expected as line
  // breaks, and Compress with Encrypt as one combined picture.
  const QString task =
      Write("Photos.buj",
            "[Global]\nNote=Holiday,Family,Garden\nCompress=1\nEncrypt=3\n"
            "DestMode=5\nDestination=/media/usb\nSendMail=1\nDirCount=1\n[Dir000]\n"
            "Source=/home/anna/Pictures\n");
  // The schedule entry names the task by its full path. Plain.buj has no entry, so its schedule
  // picture must stay hidden.
  const QString ini = Write(
      "Korvane.ini", "[Config]\nTaskCount=1\n[AutoTask0]\nName=" + task.toUtf8() + "\nMode=3\n");
  const QString plain = Write("Plain.buj", "[Global]\nDestination=/media/usb\n");
  int noted = 0;
  int bare = 0;
  for (const QString& file : {task, plain}) {
    TStartDialog d;
    Drive(
        d, [&] { return d.Execute("Korvane", file, ini); },
        [&](TStartDialog& w) {
          // The height has to be read while the dialog is open; the two values are compared after
          // both runs.
          const bool withNote = file == task;
          (withNote ? noted : bare) = w.height();
          EXPECT_EQ(Child<QPlainTextEdit>(w, "memNote")->isVisible(), withNote);
          EXPECT_EQ(Child<QLabel>(w, "imgMode")->isVisible(), withNote);
          EXPECT_EQ(Child<QLabel>(w, "imgAuto")->isVisible(), withNote);
          EXPECT_EQ(Child<QLabel>(w, "imgMail")->isVisible(), withNote);
          EXPECT_FALSE(Child<QLabel>(w, "imgSec")->isVisible());
          if (withNote) {
            EXPECT_EQ(Child<QPlainTextEdit>(w, "memNote")->toPlainText(),
                      "Holiday\nFamily\nGarden");
            EXPECT_EQ(Child<QLabel>(w, "imgMode")->toolTip(), "Encrypt and compress files");
            EXPECT_TRUE(
                Child<QLabel>(w, "imgAuto")->toolTip().startsWith("Time schedule for backup: "));
            // The task gives a folder, while the field shows a file name in it, with %date% left
            // as it is.
            EXPECT_EQ(Child<QLineEdit>(w, "edBuDest")->text(), "/media/usb/KV-Zip-%date%.zip");
            EXPECT_TRUE(Child<QLineEdit>(w, "edBuDest")->toolTip().contains("/home/anna/Pictures"));
          }
          // Execute returns once the dialog is closed, so the steps must end by closing it.
          w.reject();
        });
  }
  EXPECT_GT(noted, bare);
}

TEST_F(StartDialogTest, MissingTaskIsReportedAndCountsAsCancel) {
  TMessageCloser closer;
  TStartDialog d;
  // No Drive is needed here, because the dialog is not opened and Execute returns by itself once
  // the message is closed.
  EXPECT_EQ(d.Execute("Korvane", dir.filePath("gone.buj"), QString()), mrCancel);
  EXPECT_FALSE(d.isVisible());
  EXPECT_TRUE(closer.saw("not found!"));
  EXPECT_TRUE(closer.saw(dir.filePath("gone.buj")));
}

}  // namespace
