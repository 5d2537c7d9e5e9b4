/*
 * Fills the certificate dialog with a made-up certificate and checks the fields, the colour of the
 * expiry spot, the copy button and the possible answers. The first test calls prepare with fixed
 * dates and never runs the dialog modally. The second goes through ShowConfirmCertDialog, so it
 * also covers the focus set by prepare and the mapping of the modal result to a bool.
 */
#include "ui/widgets/confirm_cert_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "tests/support/widgets/widget_checks.h"
#include "ui/widgets/spot_indicator.h"

namespace {

// The integer serial number is 0 while the hexadecimal one is set, so a dialog that showed the
// integer would fail the test. Only the expiry differs between callers.
TCerticateInfo Sample(TDateTime validUntil) {
  TCerticateInfo info;
  info.Server = QStringLiteral("ftp.example.org");
  info.Version = 3;
  info.SerialNumber = 0;  // longer than 32 bits
  info.SerialNumberHex = QStringLiteral("4F:1A:77:90:0B:C3:5E:21:9D");
  info.Issuer = QStringLiteral("/C=DE/O=Example GmbH/CN=Example CA");
  info.Fingerprint = QStringLiteral("AB:CD:EF:01");
  info.VerifyError = QStringLiteral("self-signed certificate");
  info.ValidUntil = validUntil;
  return info;
}

// Reads the middle pixel of the drawn spot, away from its border, so the colour really painted is
// checked and not just the stored state.
QColor SpotCentre(TConfirmCertDialog& d) {
  auto* spot = d.findChild<TSpotIndicator*>(QStringLiteral("siValid"));
  const QImage image = spot->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ConfirmCertDialogTest, ShowsTheWholeCertificate) {
  TConfirmCertDialog d;
  d.prepare(Sample(46000.5), 46100.0);  // expired a hundred days ago
  EXPECT_EQ(IssuerLines(QStringLiteral("/C=DE/O=Example GmbH/CN=Example CA")),
            QStringLiteral("C=DE\nO=Example GmbH\nCN=Example CA"));
  EXPECT_EQ(d.findChild<QPlainTextEdit*>(QStringLiteral("meIssuer"))->toPlainText(),
            QStringLiteral("C=DE\nO=Example GmbH\nCN=Example CA"));
  EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("leSerial"))->text(),
            QStringLiteral("4F:1A:77:90:0B:C3:5E:21:9D"));
  EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("leVerifyError"))->text(),
            QStringLiteral("self-signed certificate"));
  ASSERT_TRUE(ActivateWindow(d));
  EXPECT_TRUE(d.findChild<TSpotIndicator*>(QStringLiteral("siValid"))->isOnForTests());
  EXPECT_EQ(SpotCentre(d), QColor(255, 0, 0));
  // The same dialog is filled again: 46100 is now before 46200, so the spot has to change from red
  // to green.
  d.prepare(Sample(46200.0), 46100.0);
  EXPECT_EQ(SpotCentre(d), QColor(0, 164, 0));
  d.findChild<QPushButton*>(QStringLiteral("btnCopyFp"))->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("AB:CD:EF:01"));
  EXPECT_EQ(CutOffTexts(d), QStringList());
}

TEST(ConfirmCertDialogTest, OnlyYesTrusts) {
  const struct {
    const char* what;
    std::function<void(QWidget&)> action;
    bool trusted;
  } cases[] = {
      {"yes", [](QWidget& d) { d.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); },
       true},
      {"enter: No is the default",
       [](QWidget& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Return); }, false},
      {"escape", [](QWidget& d) { QTest::keyClick(d.focusWidget(), Qt::Key_Escape); }, false},
      {"close box", [](QWidget& d) { d.close(); }, false},
  };
  for (const auto& c : cases) {
    // Has to exist before the next call, which blocks in the modal dialog until something answers
    // it.
    const TModalAnswer answer(c.action);
    // Day 1.0 is 1899-12-31, so the certificate has expired by any current clock.
    EXPECT_EQ(ShowConfirmCertDialog(Sample(1.0)), c.trusted)
        << c.what;  // expired: Yes still possible
  }
}

}  // namespace
