/*
 * Runs one download on a worker thread behind a modal dialog, so that the caller gets the result
 * as from a plain function call. DownloadFile makes a window for a single use and calls Execute,
 * which fills the fields, starts the thread and stays in the dialog's event loop. Progress and the
 * end of the thread come back as signals, and m_thread points to the worker only while Execute
 * runs.
 */
#include "app/widgets/download_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/net/update_download.h"
#include "foundation/translate.h"
#include "ui/widgets/new_progress_bar.h"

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
  m_bar = new TNewProgressBar(this);
  m_bar->setObjectName(QStringLiteral("pbDownload"));
  m_bar->setFixedHeight(11);
  layout->addWidget(m_bar);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  auto* cancel = DialogButton(this, Tr("Cancel"), "CancelBtn", false);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // The button does not close the dialog itself: it asks the thread to stop, and the dialog closes
  // when the thread reports its end. Outside Execute m_thread is null and a click does nothing.
  connect(cancel, &QPushButton::clicked, this, [this] {
    if (m_thread) m_thread->Cancel();
  });
  setMinimumWidth(fontMetrics().averageCharWidth() * 70);
  finishSetup();
}

TDownloadWindow::~TDownloadWindow() = default;

void TDownloadWindow::Prepare(const QString& title, const QString& url, const QString& fileName) {
  setWindowTitle(title);
  // Both read from their start, the server's name first.
  m_url->setText(url);
  m_url->setCursorPosition(0);
  m_file->setText(fileName);
  m_file->setCursorPosition(0);
  m_bar->SetPosition(0);
}

bool TDownloadWindow::Execute(const QString& title, const QString& url, const QString& fileName,
                              const THttpProxyParams& proxy, const THttpSSLParams& ssl,
                              int checkHash, QString& errorMsg) {
  Prepare(title, url, fileName);
  TDownloadThread thread(url, fileName, checkHash, ssl, proxy);
  m_thread = &thread;
  connect(&thread, &TDownloadThread::Progress, m_bar, &TNewProgressBar::SetPosition);
  // Connected before the start, so that a download that fails at once still closes the dialog. The
  // signal comes from the worker and is queued, so accept runs inside exec.
  connect(&thread, &QThread::finished, this, &QDialog::accept);
  placeAt(DefaultPos);
  thread.start();
  // Closing the window cancels; the thread is waited for before its result is read.
  if (exec() != QDialog::Accepted) thread.Cancel();
  thread.wait();
  // The thread object ends with this call, so the Cancel button must not find its address any
  // more.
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
