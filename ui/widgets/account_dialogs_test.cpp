/*
 * Drives the logon and account dialogs as a user would and checks results, focus and returned
 * fields. Calls that run a dialog modally block, so a TModalAnswer is set up beforehand; its
 * handler receives the open window, inspects it and closes it. Widgets are found by object name,
 * which ties the tests to names such as edtPwd and OKBtn. The confirm test calls accept directly
 * on a dialog it has shown itself, so that the dialog can be examined after a refusal.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "foundation/mem_ini_file.h"
#include "platform/testing/qt_printers.h"
#include "platform/testing/scratch_dir.h"
#include "tests/support/widgets/widget_checks.h"
#include "ui/msg_dialog_layout.h"
#include "ui/widgets/account_dialog.h"
#include "ui/widgets/logon_dialog.h"

namespace {

template <class T>
T* Child(QWidget& d, const char* name) {
  // Null when no child has this name and type.
  return d.findChild<T*>(QString::fromLatin1(name));
}

QString Texts(QWidget& w) {
  QStringList texts;
  for (const QLabel* l : w.findChildren<QLabel*>()) texts << l->text();
  return texts.join(u'|');
}

}  // namespace

TEST(LogonDialogTest, FocusFollowsTheGivenNameAndEscapeSkips) {
  struct Case {
    QString user;
    bool skip;
    int key;
    const char* focus;
    int result;
  };
  // A given name moves the first focus to the password, an empty one to the name box; skip alone
  // decides whether Escape answers mrIgnore or mrCancel.
  const Case cases[] = {
      {QStringLiteral("admin"), true, Qt::Key_Escape, "PwdEdit", mrIgnore},
      {QString(), true, Qt::Key_Escape, "cbName", mrIgnore},
      {QStringLiteral("admin"), false, Qt::Key_Escape, "PwdEdit", mrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    QString focus;
    const TModalAnswer answer([&](QWidget& d) {
      // Read before the key press, which closes the dialog.
      focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
      QTest::keyClick(&d, static_cast<Qt::Key>(c.key));
    });
    QString user = c.user, pwd = QStringLiteral("kept");
    EXPECT_EQ(
        ShowLogonDialog(QStringLiteral("Run as ..."),
                        QStringLiteral("An administrator must install it."), c.skip, user, pwd),
        c.result);
    EXPECT_EQ(focus, QLatin1String(c.focus));
    // Escape must leave the caller's strings as they were.
    EXPECT_EQ(user, c.user);
    EXPECT_EQ(pwd, QStringLiteral("kept"));
  }
}

TEST(LogonDialogTest, LogonReturnsTheFieldsAndKeepsTheNameInItsSection) {
  TScratchDir dir;
  const QString ini = dir.path() + QStringLiteral("/Korvane.ini");
  {
    TMemIniFile file(ini);
    file.WriteString(QStringLiteral("Logon"), QStringLiteral("History0"), QStringLiteral("backup"));
    file.WriteString(QStringLiteral("Logon"), QStringLiteral("Other"),
                     QStringLiteral("gone when saved"));
    // Writes the entries to disk, where the dialog below looks for them.
    file.UpdateFile();
  }
  QString user, pwd;
  {
    TLogonDialog dialog;
    dialog.LoadFromIni(ini, QStringLiteral("Logon"));
    const TModalAnswer answer([](QWidget& d) {
      // History0 is offered as a name; the key Other in the same section is not.
      EXPECT_EQ(Child<QComboBox>(d, "cbName")->count(), 1);
      Child<QComboBox>(d, "cbName")->setEditText(QStringLiteral("root"));
      Child<QLineEdit>(d, "PwdEdit")->setText(QStringLiteral("s3cret"));
      Child<QPushButton>(d, "OKBtn")->click();
    });
    EXPECT_EQ(dialog.Execute(QStringLiteral("Run as ..."), QString(), false, user, pwd), mrOk);
  }
  EXPECT_EQ(user, QStringLiteral("root"));
  EXPECT_EQ(pwd, QStringLiteral("s3cret"));
  TMemIniFile file(ini);
  // The new name takes the first place and pushes the stored one from History0 to History1.
  EXPECT_EQ(file.ReadString(QStringLiteral("Logon"), QStringLiteral("History0"), QString()),
            QStringLiteral("root"));
  EXPECT_EQ(file.ReadString(QStringLiteral("Logon"), QStringLiteral("History1"), QString()),
            QStringLiteral("backup"));
  EXPECT_FALSE(file.ValueExists(QStringLiteral("Logon"),
                                QStringLiteral("Other")));  // the section is erased first
}

TEST(AccountDialogTest, ConfirmChecksLengthThenEquality) {
  struct Case {
    QString pwd, repeat;
    const char* message;  // empty: OK closes
    const char* focus;
  };
  // With a minimum of 4, "abc" matches its repeat but has 3 characters; "abcdef" and "abcdeg" are
  // long enough and differ in the last letter; "abcd" has exactly 4 and passes. The empty pair
  // shows that an empty password isn't exempt.
  const Case cases[] = {
      {QStringLiteral("abc"), QStringLiteral("abc"), "Minimum length of password is 4 characters",
       "edtPwd"},
      {QStringLiteral("abcdef"), QStringLiteral("abcdeg"), "Passwords do not match!", "edtRepPwd"},
      {QString(), QString(), "Minimum length of password is 4 characters", "edtPwd"},
      {QStringLiteral("abcd"), QStringLiteral("abcd"), "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TAccountDialog dialog;
    dialog.prepare(QStringLiteral("Backup task"), QStringLiteral("Account for //nas/backup"),
                   QStringLiteral("me"), QString(), true, true, 4);
    // The focus and visibility checks below need a window that is shown and active.
    ASSERT_TRUE(ActivateWindow(dialog));
    Child<QLineEdit>(dialog, "edtPwd")->setText(c.pwd);
    Child<QLineEdit>(dialog, "edtRepPwd")->setText(c.repeat);
    QString shown;
    const TModalAnswer answer([&shown](QWidget& msg) {
      shown = Texts(msg);
      // Lets accept go on, which sets the focus after the message is gone.
      msg.close();
    });
    dialog.accept();
    if (*c.message == 0) {
      EXPECT_EQ(dialog.result(), mrOk);
      // No message came up for the handler to answer.
      EXPECT_FALSE(answer.answered());
      continue;
    }
    EXPECT_TRUE(shown.contains(QLatin1String(c.message))) << shown.toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), Child<QLineEdit>(dialog, c.focus));
  }
}

TEST(AccountDialogTest, WithoutConfirmTheRepeatFieldIsHiddenAndNotTested) {
  QString user = QStringLiteral("me"), pwd = QStringLiteral("pw");
  const TModalAnswer answer([](QWidget& d) {
    EXPECT_FALSE(Child<QWidget>(d, "pnCenter")->isVisible());
    EXPECT_FALSE(Child<QPushButton>(d, "btnShow")->isVisible());
    EXPECT_EQ(Child<QLineEdit>(d, "edtPwd")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Child<QLineEdit>(d, "edtPwd")->text(), QStringLiteral("pw"));
    // Differs from "pw", yet OK closes, because accept skips the comparison without confirm.
    Child<QLineEdit>(d, "edtRepPwd")->setText(QStringLiteral("other"));
    Child<QLineEdit>(d, "edtName")->setText(QStringLiteral("svc"));
    Child<QPushButton>(d, "OKBtn")->click();
  });
  EXPECT_TRUE(
      ShowAccountDialog(QStringLiteral("Backup task"), QString(), user, pwd, false, false, 0));
  EXPECT_EQ(user, QStringLiteral("svc"));
  EXPECT_EQ(pwd, QStringLiteral("pw"));
}
