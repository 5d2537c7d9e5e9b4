#pragma once
// The report mail's windows on a desktop: the status window with "Sending mail" and
// its bar while the mail goes out, the window that was active meanwhile disabled, and
// a failed delivery in a message box. UI thread only.
#include <QPointer>
#include <memory>

#include "runkit/report_mail.h"

class QWidget;
class TStatusWindow;

class TWindowReportMailUi final : public IReportMailUi {
 public:
  TWindowReportMailUi();
  ~TWindowReportMailUi() override;
  TWindowReportMailUi(const TWindowReportMailUi&) = delete;
  TWindowReportMailUi& operator=(const TWindowReportMailUi&) = delete;

  TStatusWindow& WindowForTests() { return *m_window; }

  // An empty caption titles the window with the program's name.
  void ShowMailStatus(const QString& caption, const QString& text) override;
  bool MailStatusVisible() override;
  void SetMailProgress(int percent) override;
  void CloseMailStatus() override;
  void ShowError(const QString& text) override;
  void ProcessMessages() override;

 private:
  std::unique_ptr<TStatusWindow> m_window;
  // The window disabled while the mail is sent, enabled again afterwards.
  QPointer<QWidget> m_disabled;
};
