/*
 * Runs real deletions and a copy in a temporary folder with the windows installed, and answers the
 * modal boxes from callbacks. Each callback first keeps the text of its box, which is checked
 * after the operation has returned.
 */
#include "ui/widgets/shell_operation_windows.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/shell_file_operations.h"
#include "foundation/shell_operation_ui.h"
#include "tests/support/widgets/widget_checks.h"

namespace {

class ShellOperationWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallShellOperationWindows(); }
  // Takes the windows out again, so that later tests in the same program do not open boxes.
  void TearDown() override { SetShellOperationUi(nullptr); }
  QString file(const char* name) {
    const QString path = m_dir.filePath(QString::fromLatin1(name));
    // Creates an empty file, which is closed when f goes out of scope.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return path;
  }
  QTemporaryDir m_dir;
};

// Every visible text of the box (its message label and buttons).
QString MessageOf(QWidget& box) {
  QString text;
  // The labels' texts are joined without a separator, so the tests look for a part or the start.
  for (const QLabel* l : box.findChildren<QLabel*>()) text += l->text();
  return text;
}

TEST_F(ShellOperationWindowsTest, TheQuestionDecides) {
  const QString a = file("a.txt"), b = file("b.txt");
  QString question;
  {
    // The enclosing block ends this answer before the next one is set up.
    const TModalAnswer no([&](QWidget& box) {
      question = MessageOf(box);
      QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(ShellDeleteFiles(0, {a, b}, QString(), false, false), 1223);
  }
  EXPECT_TRUE(question.contains(QStringLiteral("Delete these 2 items for good?")));
  EXPECT_TRUE(QFileInfo::exists(a));
  {
    const TModalAnswer yes([&](QWidget& box) {
      question = MessageOf(box);
      QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(ShellItemDeleteFile(0, a, false, false), 0);
  }
  EXPECT_TRUE(question.contains(QStringLiteral("Delete \"%1\" for good?").arg(a)));
  EXPECT_FALSE(QFileInfo::exists(a));
}

TEST_F(ShellOperationWindowsTest, AFailureIsShownUnlessSilent) {
  QString message;
  const TModalAnswer box([&](QWidget& d) {
    message = MessageOf(d);
    d.close();
  });
  const QString missing = m_dir.filePath(QStringLiteral("missing"));
  // 0x80070002 is above 2147483647, the largest qint32, so the cast turns it into the negative
  // number compared here.
  EXPECT_EQ(ShellItemCopy(0, missing, m_dir.filePath(QStringLiteral("x")), false),
            static_cast<qint32>(0x80070002));
  EXPECT_TRUE(box.answered());
  EXPECT_TRUE(message.startsWith(missing + QStringLiteral(":\n"))) << message.toStdString();
}

}  // namespace
