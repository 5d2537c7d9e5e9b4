/*
 * Builds a modal question around a server certificate and returns the answer as a bool. The
 * constructor creates the read-only fields and the two buttons once; prepare fills them from a
 * TCerticateInfo and puts the focus on "No". Execute calls prepare with the current local time,
 * then runs the dialog and counts only acceptance as yes. ShowConfirmCertDialog does all this with
 * a new dialog for each question.
 */
#include "ui/widgets/confirm_cert_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

#include "foundation/date_time.h"
#include "foundation/file_time.h"
#include "ui/dialog_texts.h"
#include "ui/widgets/spot_indicator.h"

namespace {

// The object name is the handle by which the tests find a field, so it has to stay in step with
// them.
QLineEdit* ReadOnlyField(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  return edit;
}

// The local calendar time of a stored date and time (days since 1899-12-30).
QDateTime LocalDateTime(TDateTime dt) {
  // A day is 86,400,000 ms, and the fraction of dt is the time of day: 1.5 gives 129,600,000 ms,
  // which is noon on 1899-12-31. Rounding keeps an inexact fraction from ending a millisecond
  // short.
  return QDateTime(QDate(1899, 12, 30), QTime(0, 0))
      .addMSecs(static_cast<qint64>(std::llround(dt * 86400000.0)));
}

}  // namespace

QString IssuerLines(const QString& issuer) {
  // The leading slash is dropped first, as it would otherwise become an empty first line.
  QString lines = issuer.startsWith(QLatin1Char('/')) ? issuer.mid(1) : issuer;
  return lines.replace(QLatin1Char('/'), QLatin1Char('\n'));
}

TConfirmCertDialog::TConfirmCertDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("ConfirmCertDialog"));
  setWindowTitle(DlgTr("Accept server certificate"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QFormLayout;
  m_server = ReadOnlyField("leServer", this);
  top->addRow(DlgTr("Server"), m_server);
  layout->addLayout(top);

  auto* group = new QGroupBox(DlgTr("Certificate"), this);
  group->setObjectName(QStringLiteral("gbCert"));
  auto* form = new QFormLayout(group);
  m_version = ReadOnlyField("leVersion", group);
  m_serial = ReadOnlyField("leSerial", group);
  m_valid = ReadOnlyField("leValid", group);
  m_spot = new TSpotIndicator(group);
  m_spot->setObjectName(QStringLiteral("siValid"));
  m_spot->setBorderWidth(1);
  // The first colour is for "on", which prepare sets for an expired certificate; the second is for
  // "off".
  m_spot->setColors(QColor(255, 0, 0), QColor(0, 164, 0));
  auto* validRow = new QHBoxLayout;
  validRow->addWidget(m_valid, 1);
  validRow->addWidget(m_spot);
  m_fingerprint = ReadOnlyField("leFingerprint", group);
  // A SHA-256 value has 32 bytes; two hex digits each and 31 separators make 64 + 31 = 95
  // characters, so the whole fingerprint is visible without scrolling.
  m_fingerprint->setMinimumWidth(
      m_fingerprint->fontMetrics().horizontalAdvance(QString(95, QLatin1Char('0'))));
  auto* copy = new QPushButton(group);
  copy->setObjectName(QStringLiteral("btnCopyFp"));
  copy->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
  copy->setToolTip(DlgTr("Copy fingerprint to clipboard"));
  // Push buttons in a QDialog are auto-default unless told otherwise; without this, Enter could
  // press the copy button.
  copy->setAutoDefault(false);
  connect(copy, &QPushButton::clicked, this, [this] {
    m_fingerprint->selectAll();
    QGuiApplication::clipboard()->setText(m_fingerprint->text());
    m_fingerprint->deselect();
  });
  auto* fpRow = new QHBoxLayout;
  fpRow->addWidget(m_fingerprint, 1);
  fpRow->addWidget(copy);
  m_verifyError = ReadOnlyField("leVerifyError", group);
  m_issuer = new QPlainTextEdit(group);
  m_issuer->setObjectName(QStringLiteral("meIssuer"));
  m_issuer->setReadOnly(true);
  // Tab moves on to the next control, as in the single-line fields.
  m_issuer->setTabChangesFocus(true);
  m_issuer->setFixedHeight(m_issuer->fontMetrics().lineSpacing() * 5 + 10);
  form->addRow(DlgTr("Version"), m_version);
  form->addRow(DlgTr("Serial number"), m_serial);
  form->addRow(DlgTr("Valid until"), validRow);
  form->addRow(DlgTr("SHA-256 fingerprint"), fpRow);
  form->addRow(DlgTr("Verification"), m_verifyError);
  form->addRow(DlgTr("Issuer"), m_issuer);
  layout->addWidget(group);

  auto* question = new QLabel(DlgTr("Please confirm that you trust this certificate"), this);
  QFont bold = question->font();
  bold.setBold(true);
  question->setFont(bold);
  layout->addWidget(question);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* yes = DialogButton(this, DlgTr("&Yes"), "OKBtn", false);
  connect(yes, &QPushButton::clicked, this, &QDialog::accept);
  auto* no = DialogButton(this, DlgTr("&No"), "CancelBtn", true);
  connect(no, &QPushButton::clicked, this, &QDialog::reject);
  buttons->addWidget(yes);
  buttons->addWidget(no);
  layout->addLayout(buttons);
  // Ties the dialog to its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  finishSetup();
}

// Sets every field again, so one dialog can be prepared repeatedly. The time is a parameter so
// that the expiry can be tested against a fixed date.
void TConfirmCertDialog::prepare(const TCerticateInfo& info, TDateTime now) {
  m_server->setText(info.Server);
  m_version->setText(QString::number(info.Version));
  // The hexadecimal text has precedence because it can hold serial numbers too long for the
  // integer; the number is shown only when that text is empty.
  m_serial->setText(info.SerialNumberHex.isEmpty() ? QString::number(info.SerialNumber)
                                                   : info.SerialNumberHex);
  m_valid->setText(QLocale().toString(LocalDateTime(info.ValidUntil), QLocale::ShortFormat));
  // The comparison is strict: at the exact moment of ValidUntil the certificate still counts as
  // valid.
  m_spot->setOn(now > info.ValidUntil);
  m_fingerprint->setText(info.Fingerprint);
  m_verifyError->setText(info.VerifyError.isEmpty() ? DlgTr("passed") : info.VerifyError);
  m_issuer->setPlainText(IssuerLines(info.Issuer));
  adjustSize();
  placeAt(DefaultPos);
  // Enter goes to the focused button, so the focus starts on "No". The name must match the one
  // given to DialogButton in the constructor, as the lookup's result is used directly.
  findChild<QPushButton*>(QStringLiteral("CancelBtn"))->setFocus();
}

bool TConfirmCertDialog::Execute(const TCerticateInfo& info) {
  prepare(info, CurrentLocalDateTime());
  // Escape and the close box end exec with a rejection, so they answer like "No".
  return exec() == QDialog::Accepted;
}

bool ShowConfirmCertDialog(const TCerticateInfo& info) {
  TConfirmCertDialog dialog;
  return dialog.Execute(info);
}
