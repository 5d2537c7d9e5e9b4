#pragma once
// The task services of a desktop: errors in a message dialog (and on standard error),
// the scans shown in the status window with its Cancel button, and the event loop
// kept running while a scan works. Everything else as without windows. UI thread only.
#include <memory>

#include "task/task_services.h"

class TStatusWindow;

class TWindowTaskServices final : public TQuietTaskServices {
 public:
  explicit TWindowTaskServices(const TProgramState& state = ProgramState());
  ~TWindowTaskServices() override;
  TWindowTaskServices(const TWindowTaskServices&) = delete;
  TWindowTaskServices& operator=(const TWindowTaskServices&) = delete;

  TStatusWindow& Window() { return *m_window; }

  void ShowError(const QString& text) override;
  void ShowScanStatus(const QString& title, const QString& text) override;
  void SetScanStatus(const QString& status) override;
  void SetScanInfo(const QString& info) override;
  bool ScanStopped() override;
  void CloseScanStatus() override;
  void ProcessMessages() override;

 private:
  std::unique_ptr<TStatusWindow> m_window;
};
