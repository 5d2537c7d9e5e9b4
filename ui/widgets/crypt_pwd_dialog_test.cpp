/*
 * Drives the password dialog through ShowCryptPwdDialog the way a user would, with a handler that
 * types, clicks and looks at the focus while the dialog is open. What the handler sees goes into
 * locals of the test, which are checked once the dialog has returned. The messages of refused
 * entries are gathered in a TMessageCloser and compared in the order they came.
 */
#include "ui/widgets/crypt_pwd_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/testing/dialog_driver.h"
#include "ui/widgets/testing/message_closer.h"

namespace {

void Enter(QWidget& d, const QString& first, const QString& second) {
  Child<QLineEdit>(d, "edtPwd")->setText(first);
  Child<QLineEdit>(d, "edtRepPwd")->setText(second);
  Child<QPushButton>(d, "OKBtn")->click();
}

TEST(CryptPwdDialogTest, RefusedEntriesKeepTheDialogOpenAndFocusTheFieldToMend) {
  TMessageCloser messages;
  QString focusAfterShort, focusAfterMismatch;
  bool openAfterRefusals = false;
  const TModalAnswer answer([&](QWidget& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("File encryption"));
    EXPECT_EQ(Child<QLabel>(d, "lbPrompt")->text(),
              QStringLiteral("Task \"docs\" uses file encryption!"));
    EXPECT_EQ(d.focusWidget(), Child<QLineEdit>(d, "edtPwd"));
    // Both entries are too short and also differ. The only message expected is the one on the
    // length, so the length is judged before equality.
    Enter(d, QStringLiteral("abc"), QStringLiteral("xyz"));
    focusAfterShort = d.focusWidget() ? d.focusWidget()->objectName() : QString();
    // Eight characters pass the minimum of 6, which leaves the mismatch as the one reason to
    // refuse.
    Enter(d, QStringLiteral("geheim12"), QStringLiteral("geheim13"));
    focusAfterMismatch = d.focusWidget() ? d.focusWidget()->objectName() : QString();
    openAfterRefusals = d.isVisible();
    Enter(d, QStringLiteral("geheim12"), QStringLiteral("geheim12"));
  });
  QString pwd = QStringLiteral("old");
  ASSERT_TRUE(ShowCryptPwdDialog(QStringLiteral("File encryption"),
                                 QStringLiteral("Task \"docs\" uses file encryption!"), pwd, 6));
  EXPECT_EQ(pwd, QStringLiteral("geheim12"));
  ASSERT_EQ(messages.texts.size(), 2);
  EXPECT_TRUE(
      messages.texts[0].contains(QStringLiteral("Minimum length of password is 6 characters")));
  EXPECT_TRUE(messages.texts[1].contains(QStringLiteral("Passwords do not match!")));
  EXPECT_TRUE(openAfterRefusals);
  EXPECT_EQ(focusAfterShort, QStringLiteral("edtPwd"));
  EXPECT_EQ(focusAfterMismatch, QStringLiteral("edtRepPwd"));
}

TEST(CryptPwdDialogTest, EmptyEntriesAreTakenAndCancelLeavesThePassword) {
  {
    // Empty entries pass in spite of the minimum of 6, and the empty result replaces "old".
    const TModalAnswer answer([](QWidget& d) { Enter(d, QString(), QString()); });
    QString pwd = QStringLiteral("old");
    EXPECT_TRUE(ShowCryptPwdDialog(QStringLiteral("t"), QString(), pwd, 6));
    EXPECT_EQ(pwd, QString());
  }
  const TModalAnswer answer([](QWidget& d) {
    // The field is filled before Cancel, so a dialog that copied its text back regardless would
    // fail the last check.
    Child<QLineEdit>(d, "edtPwd")->setText(QStringLiteral("geheim12"));
    Child<QPushButton>(d, "CancelBtn")->click();
  });
  QString pwd = QStringLiteral("old");
  EXPECT_FALSE(ShowCryptPwdDialog(QStringLiteral("t"), QString(), pwd, 6));
  EXPECT_EQ(pwd, QStringLiteral("old"));
}

}  // namespace
