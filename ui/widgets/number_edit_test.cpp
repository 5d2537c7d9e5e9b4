/*
 * Drives the number fields and their up and down buttons with simulated keys, clicks and focus
 * changes in a real window. TForm supplies the active window and a second field, so that Leave
 * makes the tested field lose the focus and read its text again. TBeeps sends the error beeps to a
 * counter for the length of a test. Results are read back from the text, the value, the error flag
 * and the emitted signals.
 */
#include "ui/widgets/number_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "platform/testing/qt_printers.h"
#include "ui/widgets/error_beep.h"
#include "ui/widgets/float_edit.h"
#include "ui/widgets/num_up_down.h"
#include "ui/widgets/range_edit.h"

namespace {

// A window with a field and a second field to move the focus to.
struct TForm {
  // Focus changes reach the fields only in an active window, so both waits are needed before a
  // test types. Googletest's ASSERT macros cannot be used in a constructor, hence EXPECT.
  TForm() {
    other = new QLineEdit(&window);
    other->move(0, 60);
    window.resize(300, 120);
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  void Type(QWidget* field, const QString& keys) {
    field->setFocus();
    QTest::keyClicks(field, keys);
  }
  void Leave() {
    other->setFocus();
    QCoreApplication::processEvents();
  }
  QWidget window;
  // Owned by window, as are the fields the tests create with new.
  QLineEdit* other;
};

// At namespace scope, so the sink needs no capture.
int g_beeps = 0;

// Counts the error beeps while it lives.
struct TBeeps {
  // Starts each count at zero. The counter is shared, so a second TBeeps alive at the same time
  // would reset the first one's count.
  TBeeps() : previous(SetBeepSinkForTests([] { ++g_beeps; })) { g_beeps = 0; }
  ~TBeeps() { SetBeepSinkForTests(previous); }
  int count() const { return g_beeps; }
  TBeepSink previous;
};

}  // namespace

TEST(NumberEditTest, TypedCharactersFollowTheBaseTheTextBegins) {
  TForm form;
  const TBeeps beeps;
  auto* edit = new TNumberEdit(&form.window);
  edit->show();
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
  // With the whole "0" selected, the typed "$" replaces it and decides the base.
  edit->selectAll();
  form.Type(edit, QStringLiteral("$1f"));  // "$" makes it hex
  EXPECT_EQ(beeps.count(), 1);             // read at each key release: "$" alone is no number yet
  form.Type(edit, QStringLiteral("G"));
  EXPECT_EQ(edit->text(), QStringLiteral("$1f"));
  EXPECT_EQ(beeps.count(), 2);  // refused
  // Hexadecimal 1f is 16 + 15.
  EXPECT_EQ(edit->Value(), 31);
  form.Leave();
  EXPECT_EQ(edit->text(), QStringLiteral("31"));  // shown again in its own form

  edit->SetNumMode(TNumMode::nmHex);
  EXPECT_EQ(edit->text(), QStringLiteral("$0000001F"));
  edit->SetBytes(true);
  // Sixteen bits are two bytes, the high one first: 31 becomes 00 and 1F.
  edit->SetBits(16);
  EXPECT_EQ(edit->text(), QStringLiteral("$00_$1F"));
  edit->SetPrefix(false);
  edit->selectAll();
  form.Type(edit, QStringLiteral("7x-"));  // hex without prefix: digits only
  EXPECT_EQ(edit->text(), QStringLiteral("7"));
}

TEST(NumberEditTest, AnUnreadablePieceBeepsAndCountsZero) {
  TForm form;
  const TBeeps beeps;
  auto* edit = new TNumberEdit(&form.window);
  edit->setText(QStringLiteral("1_x_2"));  // pasted text is not filtered
  // The unreadable middle piece counts as 0 but keeps its place: 1 * 65536 + 0 * 256 + 2.
  EXPECT_EQ(edit->Value(), 1 * 65536 + 2);
  EXPECT_TRUE(edit->CheckError());
  EXPECT_EQ(beeps.count(), 1);
  edit->setText(QStringLiteral(" - "));
  EXPECT_EQ(edit->Value(), 0);
  EXPECT_TRUE(edit->CheckError()) << "no number at all leaves the flag";
  edit->setText(QStringLiteral("1_2"));
  // Two pieces are 1 * 256 + 2, and this readable text clears the flag left by the first one.
  EXPECT_EQ(edit->Value(), 258);
  EXPECT_FALSE(edit->CheckError());
  EXPECT_EQ(beeps.count(), 1);
}

TEST(NumberEditTest, RangeFieldClampsAndKeepsTheFocusOnAValueOutOfRange) {
  TForm form;
  const TBeeps beeps;
  auto* edit = new TRangeEdit(&form.window);
  edit->ShowErrors = false;
  edit->SetMinValue(1);
  edit->SetMaxValue(100);
  edit->show();
  EXPECT_EQ(edit->Value(), 1);  // 0 clamped into the new range
  edit->SetValue(250);
  EXPECT_EQ(edit->text(), QStringLiteral("100"));

  QSignalSpy errors(edit, &TRangeEdit::RangeError);
  edit->selectAll();
  form.Type(edit, QStringLiteral("150"));
  form.Leave();
  // wait returns true only for a signal that arrives while it waits; the size covers one already
  // emitted during Leave.
  ASSERT_TRUE(errors.wait(2000) || errors.size() == 1);
  EXPECT_EQ(errors.at(0).at(0).toString(), QStringLiteral("Range check error (1 .. 100)"));
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), QStringLiteral("150"));
  EXPECT_EQ(beeps.count(), 1);

  // With the check off, leaving the field clamps 150 to 100 and the error count stays at one.
  edit->SetRangeCheck(false);
  form.Leave();
  EXPECT_EQ(edit->text(), QStringLiteral("100"));
  EXPECT_EQ(errors.size(), 1);
}

TEST(NumberEditTest, UpDownStepsItsFieldAndRefusesASecondPair) {
  TForm form;
  auto* edit = new TRangeEdit(&form.window);
  edit->setObjectName(QStringLiteral("Seconds"));
  edit->setGeometry(10, 10, 60, 24);
  edit->SetMaxValue(1000);
  auto* updown = new TNumUpDown(&form.window);
  updown->setObjectName(QStringLiteral("SecondsUpDown"));
  updown->Increment = 5;
  updown->SetAssociate(edit);
  updown->show();
  // The field ends at 10 + 60, and the pair takes over its top and height.
  EXPECT_EQ(updown->geometry(), QRect(70, 10, 16, 24));
  updown->SetAlignButton(TUDAlignButton::udLeft);
  EXPECT_EQ(updown->geometry(), QRect(-6, 10, 16, 24));
  updown->SetAlignButton(TUDAlignButton::udRight);

  QSignalSpy ups(updown, &TNumUpDown::UpClick);
  // At height 24 row 4 lies in the upper button, so three clicks add 3 * 5.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(updown, Qt::LeftButton, {}, QPoint(8, 4));
  EXPECT_EQ(edit->Value(), 15);
  EXPECT_EQ(ups.size(), 3);
  // A press on one button and a release on the other does nothing.
  QTest::mousePress(updown, Qt::LeftButton, {}, QPoint(8, 4));
  // Row 20 is in the lower button, while the press at row 4 was on the upper one.
  QTest::mouseRelease(updown, Qt::LeftButton, {}, QPoint(8, 20));
  EXPECT_EQ(edit->Value(), 15);
  updown->setFocus();
  QTest::keyClick(updown, Qt::Key_Minus);
  EXPECT_EQ(edit->Value(), 10);

  // Declared after form, so it is destroyed before the window, which then does not delete it a
  // second time.
  TNumUpDown second(&form.window);
  try {
    second.SetAssociate(edit);
    FAIL() << "a second pair was bound";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Seconds is already associated with SecondsUpDown");
  }
  TNumUpDown foreign;  // another parent: no binding
  // Without a parent the search for other pairs is skipped, so this call does not throw although
  // the field is already taken.
  foreign.SetAssociate(edit);
  EXPECT_EQ(foreign.Associate(), nullptr);
}

TEST(NumberEditTest, FloatFieldStepsByItsMultiplierAndRefusesNonNumbers) {
  // The expected texts use a decimal point, so the locale is fixed before the field is created;
  // the last line sets the system locale again.
  QLocale::setDefault(QLocale::c());
  TForm form;
  auto* edit = new TFloatEdit(&form.window);
  edit->ShowErrors = false;
  edit->StepMultiplier = 0.5;
  edit->show();
  EXPECT_EQ(edit->text(), QStringLiteral("0.00"));
  // Three steps of 0.5 make 1.5.
  edit->IncrementValue(3);
  EXPECT_EQ(edit->text(), QStringLiteral("1.50"));
  edit->selectAll();
  form.Type(edit, QStringLiteral("2x.25"));  // "x" is refused
  form.Leave();
  EXPECT_EQ(edit->StoredValue(), 2.25);
  QSignalSpy errors(edit, &TFloatEdit::ConvertError);
  edit->selectAll();
  // Both characters are accepted one by one; only the whole text fails to convert when the field
  // is left.
  form.Type(edit, QStringLiteral("1e"));
  form.Leave();
  ASSERT_TRUE(errors.wait(2000) || errors.size() == 1);
  EXPECT_EQ(errors.at(0).at(0).toString(),
            QStringLiteral("'1e' is not a valid floating point value"));
  EXPECT_EQ(edit->StoredValue(), 1.0);  // read at the release of "1"; "1e" is no number
  EXPECT_EQ(edit->text(), QStringLiteral("1e"));
  QLocale::setDefault(QLocale::system());
}
