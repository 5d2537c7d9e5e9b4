/*
 * Asks whether a newer version should be downloaded and turns each way of closing the dialog into
 * one of three answers. ShowUpdateDialog creates the dialog and registers it in Shown for as long
 * as Execute waits, which lets UpdateDialogToFront reach it from elsewhere. Execute fills the
 * controls through Prepare, waits, and copies the user's choices back to the caller if the answer
 * is to download.
 */
#include "app/widgets/update_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/program_update.h"
#include "engine/net/update_download.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"

namespace {

// The QPointer becomes null by itself when the dialog is destroyed, so it never dangles.
QPointer<TUpdateDialog>& Shown() {
  static QPointer<TUpdateDialog> shown;
  return shown;
}

}  // namespace

TUpdateDialog::TUpdateDialog(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("UpdateDialog"));
  setWindowTitle(Tr("Korvane update"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(this);
  // Prepare finds the label and the "NoBtn" button by these names and uses the result untested, so
  // a name must be changed in both places.
  text->setObjectName(QStringLiteral("laMessage"));
  layout->addWidget(text);
  m_clean = new QCheckBox(Tr("&Delete previous downloads"), this);
  m_clean->setObjectName(QStringLiteral("cbCleanDownload"));
  layout->addWidget(m_clean);
  auto* verify = new QGroupBox(Tr("Verify download"), this);
  verify->setObjectName(QStringLiteral("rgCheckHash"));
  auto* verifyLayout = new QHBoxLayout(verify);
  m_md5 = new QRadioButton(Tr("Using &MD5"), verify);
  m_md5->setObjectName(QStringLiteral("rbMd5"));
  m_sha256 = new QRadioButton(Tr("Using &SHA256"), verify);
  m_sha256->setObjectName(QStringLiteral("rbSha256"));
  auto* group = new QButtonGroup(verify);
  for (QRadioButton* r : {m_md5, m_sha256}) {
    group->addButton(r);
    verifyLayout->addWidget(r);
  }
  layout->addWidget(verify);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(ResultButton(this, Tr("&Yes"), "YesBtn", true, kUpdateDownload));
  buttons->addWidget(ResultButton(this, Tr("&No"), "NoBtn", false, kUpdateSkip));
  buttons->addWidget(ResultButton(this, Tr("&Later"), "LaterBtn", false, kUpdateLater));
  layout->addLayout(buttons);
  m_timer = new QTimer(this);
  m_timer->setObjectName(QStringLiteral("tmAutoClose"));
  m_timer->setInterval(10000);
  // Only Execute starts the timer, and only with autoClose; otherwise the dialog waits without
  // limit.
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] { done(kUpdateLater); });
  finishSetup();
}

void TUpdateDialog::Prepare(const QString& version, bool showNeg, bool clean, int checkHash) {
  // The line ends are converted after the translation, since the text is looked up with its
  // "\r\n".
  findChild<QLabel*>(QStringLiteral("laMessage"))
      ->setText(SafeFormat(Tr("There is an update available to\r\nKorvane Version %s"), version)
                    .replace(QStringLiteral("\r\n"), QStringLiteral("\n")) +
                QStringLiteral("\n\n") + Tr("Download update from Internet?"));
  findChild<QPushButton*>(QStringLiteral("NoBtn"))->setVisible(showNeg);
  m_clean->setChecked(clean);
  (checkHash == kHashCheckMd5 ? m_md5 : m_sha256)->setChecked(true);
}

int TUpdateDialog::Execute(const QString& version, bool showNeg, bool autoClose, bool& clean,
                           int& checkHash) {
  Prepare(version, showNeg, clean, checkHash);
  if (autoClose) m_timer->start();
  // Size and place follow Prepare, because the text and a hidden "No" button change how much room
  // the dialog needs.
  adjustSize();
  placeAt(DefaultPos);
  // Escape closes as "Later" too.
  const int result = exec();
  // After an early answer the timer would still be running and could close a later Execute of the
  // same dialog.
  m_timer->stop();
  // Escape makes exec return QDialog::Rejected, which is 0; this and other unknown results become
  // kUpdateLater.
  const int answer = result == kUpdateDownload || result == kUpdateSkip ? result : kUpdateLater;
  if (answer == kUpdateDownload) {
    clean = m_clean->isChecked();
    checkHash = m_md5->isChecked() ? kHashCheckMd5 : kHashCheckSha256;
  }
  return answer;
}

int ShowUpdateDialog(const QString& version, bool showNeg, bool autoClose, bool& clean,
                     int& checkHash) {
  // The dialog lives on the stack, so Shown is set just for the length of this call.
  TUpdateDialog dialog(MainWindow());
  Shown() = &dialog;
  const int answer = dialog.Execute(version, showNeg, autoClose, clean, checkHash);
  Shown() = nullptr;
  return answer;
}

void UpdateDialogToFront() {
  // The pointer may be null, and the dialog may exist without being visible yet; both cases do
  // nothing.
  if (TUpdateDialog* dialog = Shown(); dialog && dialog->isVisible()) {
    dialog->raise();
    dialog->activateWindow();
  }
}
