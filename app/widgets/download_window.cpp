#include "app/widgets/download_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/net/update_download.h"
#include "foundation/translate.h"

TDownloadWindow::TDownloadWindow(QWidget* parent) : TKvDialog(parent) {
  setObjectName(QStringLiteral("DownloadWindow"));
  setWindowTitle(Tr("Download file"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  m_url = new QLineEdit(this);
  m_url->setObjectName(QStringLiteral("edUrl"));
  m_url->setReadOnly(true);
  m_file = new QLineEdit(this);
  m_file->setObjectName(QStringLiteral("edFile"));
  m_file->setReadOnly(true);
  form->addRow(Tr("&From:"), m_url);
  form->addRow(Tr("&To:"), m_file);
  layout->addLayout(form);
  m_bar = new QProgressBar(this);
  m_bar->setObjectName(QStringLiteral("pbDownload"));
  m_bar->setRange(0, 100);
  layout->addWidget(m_bar);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* cancel = DialogButton(this, Tr("Cancel"), "CancelBtn", false);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (m_thread) m_thread->Cancel();
  });
  setMinimumWidth(fontMetrics().averageCharWidth() * 70);
  finishSetup();
}

TDownloadWindow::~TDownloadWindow() = default;

void TDownloadWindow::Prepare(const QString& title, const QString& url, const QString& fileName) {
  setWindowTitle(title);
  m_url->setText(url);
  m_file->setText(fileName);
  m_bar->setValue(0);
}

bool TDownloadWindow::Execute(const QString& title, const QString& url, const QString& fileName,
                              const THttpProxyParams& proxy, const THttpSSLParams& ssl,
                              int checkHash, QString& errorMsg) {
  Prepare(title, url, fileName);
  TDownloadThread thread(url, fileName, checkHash, ssl, proxy);
  m_thread = &thread;
  connect(&thread, &TDownloadThread::Progress, m_bar, &QProgressBar::setValue);
  connect(&thread, &QThread::finished, this, &QDialog::accept);
  placeAt(DefaultPos);
  thread.start();
  // Closing the window cancels; the thread is waited for before its result is read.
  if (exec() != QDialog::Accepted) thread.Cancel();
  thread.wait();
  m_thread = nullptr;
  errorMsg = thread.ErrorMsg();
  return thread.Succeeded();
}

bool DownloadFile(const QString& title, const QString& url, const QString& fileName,
                  QString& errorMsg, int checkHash, const THttpSSLParams& ssl,
                  const THttpProxyParams& proxy) {
  TDownloadWindow window(MainWindow());
  return window.Execute(title, url, fileName, proxy, ssl, checkHash, errorMsg);
}
