/*
 * Tests the dialogs for existing and new passwords and the drawing of the quality bar. The modal
 * calls block, so a TModalAnswer is set up before each of them and its callback works the
 * controls, found by object name, while the dialog is open. Results are then checked through the
 * caller's variables, which start with a known value wherever the test must show that they are
 * left alone. The quality bar is drawn into an image and compared pixel by pixel.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/new_pwd_dialog.h"
#include "ui/widgets/password_dialog.h"
#include "ui/widgets/quality_bar.h"
#include "ui/widgets/testing/dialog_driver.h"

namespace {

// Inserts at the cursor and keeps the text already there, so a second call for the same field adds
// to it.
void Type(QWidget& d, const char* edit, const QString& text) {
  QLineEdit* e = Child<QLineEdit>(d, edit);
  e->setFocus();
  e->insert(text);  // as typed; key clicks know only ASCII
}

// The preset depth differs from the one picked, so the check on encMode fails if the choice is not
// handed back. Return in the edit field has to act as OK.
TEST(PasswordDialogTest, OkGivesTheTextAndTheDepth) {
  const TModalAnswer answer([](QWidget& d) {
    Type(d, "edtPwd", QStringLiteral("pässwort"));
    Child<QRadioButton>(d, "rbEnc256")->setChecked(true);
    QTest::keyClick(Child<QLineEdit>(d, "edtPwd"), Qt::Key_Return);
  });
  QString pwd;
  int encMode = ed128;
  EXPECT_EQ(ShowPasswordDialog(DefaultPos, QStringLiteral("Decrypt"),
                               QStringLiteral("Password of the task"), true, true, pwd, encMode),
            mrOk);
  EXPECT_EQ(pwd, QStringLiteral("pässwort"));
  EXPECT_EQ(encMode, ed256);
}

TEST(PasswordDialogTest, AnsiGivesUtf8AndSkipOrCancelGiveNothing) {
  {
    const TModalAnswer answer([](QWidget& d) {
      Type(d, "edtPwd", QStringLiteral("ü"));
      Child<QPushButton>(d, "OKBtn")->click();
    });
    QByteArray pwd;
    EXPECT_EQ(QueryPasswordAnsi(QStringLiteral("t"), QStringLiteral("p"), false, pwd), mrOk);
    // U+00FC takes two bytes in UTF-8, C3 BC, where a one-byte code page would give FC.
    EXPECT_EQ(pwd, QByteArray("\xc3\xbc"));
  }
  const struct {
    const char* button;
    int result;
  } cases[] = {{"btnSkip", mrYes}, {"CancelBtn", mrCancel}};
  for (const auto& c : cases) {
    const TModalAnswer answer([&c](QWidget& d) {
      // Text is typed before the button is pressed, so the check on "old" shows that the input is
      // dropped and not merely empty.
      Type(d, "edtPwd", QStringLiteral("secret"));
      Child<QPushButton>(d, c.button)->click();
    });
    QByteArray pwd("old");
    EXPECT_EQ(QueryPasswordAnsi(QStringLiteral("t"), QStringLiteral("p"), true, pwd), c.result)
        << c.button;
    EXPECT_EQ(pwd, QByteArray("old")) << c.button;
  }
}

// The dialog is prepared but not shown, hence isVisibleTo: it tells whether a control would show
// along with the dialog, while isVisible would be false for all of them. The second prepare, with
// the unknown depth 7, also shows that the first preset does not linger.
TEST(PasswordDialogTest, EscapeCancelsAndTheDepthPresetIsShown) {
  TPasswordDialog d;
  d.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("p"), false, true, 2);
  EXPECT_TRUE(Child<QRadioButton>(d, "rbEnc256")->isChecked());
  EXPECT_FALSE(Child<QPushButton>(d, "btnSkip")->isVisibleTo(&d));
  d.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("p"), true, false, 7);
  EXPECT_TRUE(Child<QRadioButton>(d, "rbEncAuto")->isChecked());
  EXPECT_FALSE(Child<QGroupBox>(d, "gbEncrypt")->isVisibleTo(&d));
  const TModalAnswer answer([](QWidget& w) { QTest::keyClick(w.focusWidget(), Qt::Key_Escape); });
  QString pwd = QStringLiteral("kept");
  EXPECT_FALSE(EnterPassword(DefaultPos, QStringLiteral("t"), QStringLiteral("p"), pwd));
  EXPECT_EQ(pwd, QStringLiteral("kept"));
}

TEST(NewPwdDialogTest, ConfirmationRulesKeepTheDialogOpen) {
  // Two equal five-character entries with a minimum of 6: the length message, and the
  // dialog stays; then a mismatch; then two equal long entries close it.
  QStringList messages;
  const TModalAnswer answer([&messages](QWidget& d) {
    Type(d, "edtPwd", QStringLiteral("abcde"));
    Type(d, "edtRepPwd", QStringLiteral("abcde"));
    // The first pass adds nothing, so both fields hold "abcde", 5 characters against a minimum of
    // 6. The second makes the first field "abcdef" while the repetition stays "abcde", which is
    // the mismatch.
    for (const char* extra : {"", "f"}) {
      // Answers the message box that the click on OK opens inside the open dialog. It has to exist
      // before the click, as the click returns only after the box is closed.
      const TModalAnswer error([&messages](QWidget& e) {
        messages << e.findChild<QLabel*>(QStringLiteral("stInfo"))->text();
        e.close();
      });
      QTest::keyClicks(Child<QLineEdit>(d, "edtPwd"), QString::fromLatin1(extra));
      Child<QPushButton>(d, "OKBtn")->click();
      EXPECT_TRUE(error.answered());
      EXPECT_TRUE(d.isVisible());
    }
    // The focus comes back once the window manager made the dialog active again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&d] { return QApplication::focusWidget() == Child<QLineEdit>(d, "edtRepPwd"); }));
    // Completes the repetition to "abcdef", so that the third OK is accepted.
    Type(d, "edtRepPwd", QStringLiteral("f"));
    Child<QPushButton>(d, "OKBtn")->click();
  });
  QString pwd;
  EXPECT_TRUE(ShowNewPwdDialog(QStringLiteral("New"), pwd, true, false, 6));
  EXPECT_EQ(pwd, QStringLiteral("abcdef"));
  EXPECT_EQ(messages, QStringList({QStringLiteral("Minimum length of password is 6 characters"),
                                   QStringLiteral("Passwords do not match!")}));
}

TEST(NewPwdDialogTest, EmptyFieldsCloseAndTheBarRespectsTheMinimum) {
  const TModalAnswer answer([](QWidget& d) {
    auto* bar = d.findChild<TQualityBar*>();
    Type(d, "edtPwd", QStringLiteral("Xk9!Xk9"));  // good, but shorter than 8
    EXPECT_EQ(bar->scoreForTests(), 0);
    // The eighth character lifts the score above 0.
    QTest::keyClicks(Child<QLineEdit>(d, "edtPwd"), QStringLiteral("#"));
    EXPECT_GT(bar->scoreForTests(), 0);
    Child<QPushButton>(d, "CancelBtn")->click();
  });
  QString pwd = QStringLiteral("kept");
  EXPECT_FALSE(EnterNewPassword(DefaultPos, QStringLiteral("New"), pwd));
  EXPECT_EQ(pwd, QStringLiteral("kept"));
  // Two empty fields are accepted in spite of the minimum of 6, and the old "kept" is replaced by
  // an empty password.
  const TModalAnswer empty([](QWidget& d) { Child<QPushButton>(d, "OKBtn")->click(); });
  EXPECT_TRUE(ShowNewPwdDialog(QStringLiteral("New"), pwd, true, false, 6));
  EXPECT_EQ(pwd, QString());
}

// One prepare call fills both fields with the given password, and the toggle has to switch them
// together.
TEST(NewPwdDialogTest, TheShowButtonRevealsBothFields) {
  TNewPwdDialog d;
  d.prepare(DefaultPos, QStringLiteral("t"), QStringLiteral("given"), true, true, 0);
  EXPECT_EQ(Child<QLineEdit>(d, "edtRepPwd")->text(), QStringLiteral("given"));
  Child<QPushButton>(d, "btnShow")->setChecked(true);
  EXPECT_EQ(Child<QLineEdit>(d, "edtPwd")->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(Child<QLineEdit>(d, "edtRepPwd")->echoMode(), QLineEdit::Normal);
  Child<QPushButton>(d, "btnShow")->setChecked(false);
  EXPECT_EQ(Child<QLineEdit>(d, "edtPwd")->echoMode(), QLineEdit::Password);
}

TEST(QualityBarTest, GradientFillAndFrame) {
  QImage image(101, 20, QImage::Format_RGB32);
  QPainter painter(&image);
  const QColor background(200, 200, 200);
  DrawQualityBar(painter, image.rect(), 60, background);
  // The drawing has to be finished before the pixels are read.
  painter.end();
  const int y = 3;                                          // above the score text
  EXPECT_EQ(image.pixelColor(0, y), QColor(Qt::black));     // frame
  EXPECT_EQ(image.pixelColor(1, y), QColor(255, 5, 0));     // red towards yellow
  EXPECT_EQ(image.pixelColor(50, y), QColor(255, 255, 0));  // yellow in the middle
  // Pixel 59 lies 9 steps past the yellow middle at 50: 2 * 9 * 255 / 102 = 45, so red is 210.
  EXPECT_EQ(image.pixelColor(59, y).red(), 255 - 2 * 9 * 255 / 102);
  EXPECT_EQ(image.pixelColor(61, y), background);  // past 60 % of the width
  EXPECT_EQ(image.pixelColor(100, y), QColor(Qt::black));
  QImage full(101, 20, QImage::Format_RGB32);
  QPainter fullPainter(&full);
  DrawQualityBar(fullPainter, full.rect(), 100, background);
  fullPainter.end();
  // Red falls by 5 a step, so after 49 steps 255 - 245 = 10 is left.
  EXPECT_EQ(full.pixelColor(99, y), QColor(10, 133, 0));  // 49 of 51 steps towards green
}

}  // namespace
