#pragma once
// The windows of restore, verify and clean-up runs on a desktop: the scans show in the
// status window of the backup runs (taskServices' window, with its Cancel button),
// information messages in the kit's message dialog, and the files found in the
// confirmation list (TConfirmFiles), made on first use and kept with its viewer
// settings until the object goes; a scan handed over shows in the list as it goes. Progress, final
// state and passwords go through the backup run's progress window (TWindowRunUi), which the runs
// get as their IRunUi; a list shown while that window is open (the synchronisation after a restore)
// has it step aside until the list is answered. UI thread only.
#include <functional>
#include <memory>

#include "tools/tool_run_ui.h"

class QWidget;
class TConfirmFiles;
class TWindowTaskServices;

class TWindowToolRunUi final : public IToolRunUi {
 public:
  // taskServices and progressWindow (the runs' progress window; may be null) must
  // outlive the object.
  explicit TWindowToolRunUi(TWindowTaskServices& taskServices, QWidget* progressWindow = nullptr);
  ~TWindowToolRunUi() override;
  TWindowToolRunUi(const TWindowToolRunUi&) = delete;
  TWindowToolRunUi& operator=(const TWindowToolRunUi&) = delete;

  // The confirmation list (made when missing), for tests.
  TConfirmFiles& ConfirmWindow();

  TConfirmAnswer ShowConfirmFiles(const TConfirmRequest& request, TFileTransferList& list) override;
  // The list shows what the scan finds as it goes.
  bool ConfirmsWhileScanning() const override { return true; }
  TConfirmAnswer ScanIntoConfirmFiles(const TConfirmRequest& request, TFileTransferList& list,
                                      const TListScanFeed::TScan& scan) override;
  void ShowInfo(const QString& text) override;
  void ShowScanStatus(const QString& title) override;
  void SetScanStatus(const QString& text) override;
  void SetScanInfo(const QString& text) override;
  bool ScanStopped() override;
  void CloseScanStatus() override;

 private:
  // Shows the list by show, with the progress window out of its way.
  TConfirmAnswer Ask(const std::function<TConfirmAnswer(TConfirmFiles&)>& show);

  TWindowTaskServices& m_services;
  QWidget* m_progress;
  std::unique_ptr<TConfirmFiles> m_confirm;
};
