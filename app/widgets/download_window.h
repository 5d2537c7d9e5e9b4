#pragma once
// "Download file": the download of a published setup program with its progress and
// a Cancel button; the file is kept only when its published hash matches (the engine's
// TDownloadThread does the work on its own thread). Main thread.
#include "engine/net/http_client.h"
#include "ui/widgets/kv_dialog.h"

class QLabel;
class QLineEdit;
class TDownloadThread;
class TNewProgressBar;

class TDownloadWindow final : public TKvDialog {
  Q_OBJECT
 public:
  explicit TDownloadWindow(QWidget* parent = nullptr);
  ~TDownloadWindow() override;

  // Downloads url to fileName under the caption title; true when the file is there and
  // verified; else errorMsg says why ("Canceled by user" after Cancel).
  bool Execute(const QString& title, const QString& url, const QString& fileName,
               const THttpProxyParams& proxy, const THttpSSLParams& ssl, int checkHash,
               QString& errorMsg);
  // What Execute shows before the download starts.
  void Prepare(const QString& title, const QString& url, const QString& fileName);

 private:
  QLineEdit* m_url;
  QLineEdit* m_file;
  TNewProgressBar* m_bar;
  TDownloadThread* m_thread = nullptr;
};

bool DownloadFile(const QString& title, const QString& url, const QString& fileName,
                  QString& errorMsg, int checkHash, const THttpSSLParams& ssl,
                  const THttpProxyParams& proxy);
