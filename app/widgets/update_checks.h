#pragma once
// korvane's checks for a newer version: on request from the menus (a status window
// with Cancel while the server is asked) and weekly in the background, whose result
// waits while a status or progress window is shown. The windows of what follows
// (app/program_update.h) are the update dialog, the save dialog and the download
// window. Main thread.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

#include "app/program_update.h"

struct TMainWindowContext;

// IUpdateUi with the suite's windows; openUrl hands pages and folders to the desktop.
class TWindowUpdateUi final : public IUpdateUi {
 public:
  TWindowUpdateUi(const TMainWindowContext& context, std::function<bool(const QString&)> openUrl);

  int AskUpdate(const QString& version, bool showNeg, bool autoClose, bool& clean,
                int& checkHash) override;
  QString ChooseTarget(const QString& folder, const QString& name) override;
  bool Download(const QString& title, const QString& url, const QString& file, int checkHash,
                QString& errorMsg) override;
  bool Confirm(const QString& text) override;
  void Info(const QString& text) override;
  void Error(const QString& text) override;
  void OpenUrl(const QString& url) override;

 private:
  const TMainWindowContext& m_context;
  std::function<bool(const QString&)> m_openUrl;
};

class TUpdateChecks final : public QObject {
  Q_OBJECT
 public:
  // openUrl: the desktop's opener (xdg-open); tests give their own.
  explicit TUpdateChecks(TMainWindowContext& context,
                         std::function<bool(const QString&)> openUrl = {});
  ~TUpdateChecks() override;

  // The check on request: waits, showing "Searching for program update" with Cancel,
  // then reports. A cancelled check reports nothing.
  void CheckForUpdate();
  // The weekly check, when due and allowed ("-noupdate", the preference); does not wait.
  void AutoCheckForUpdate();
  // Cancels a running check and waits for its thread.
  void StopUpdateCheck();
  bool IsUpdating() const { return m_thread != nullptr; }

 private:
  void UpdateCheckDone();

  TMainWindowContext& m_context;
  TWindowUpdateUi m_ui;
  std::unique_ptr<TUpdateThread> m_thread;
  // Whether a status or progress window is shown, read by the update thread.
  std::atomic<bool> m_windowsBusy{false};
  QTimer m_watch;
};

// True while neither a status window nor a progress window is visible.
bool UpdateCheckQuiet();
