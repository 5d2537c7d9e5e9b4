#pragma once
// A tool-run interface for tests that records what a desktop's status window would
// show during a scan (titles, one status line each, the last information line) and
// answers every confirmation list with No. Cancel in the status window is pressed
// once a given number of status lines was shown.
#include "tools/tool_run_ui.h"

class TRecordingToolUi final : public IToolRunUi {
 public:
  TConfirmAnswer ShowConfirmFiles(const TConfirmRequest&, TFileTransferList&) override {
    ++Lists;
    return TConfirmAnswer::caCancelled;
  }
  void ShowInfo(const QString&) override {}
  void ShowScanStatus(const QString& title) override { Titles << title; }
  void SetScanStatus(const QString& text) override { Lines << text; }
  void SetScanInfo(const QString& text) override { Info = text; }
  bool ScanStopped() override { return StopAtLine >= 0 && Lines.size() > StopAtLine; }
  void CloseScanStatus() override { ++Closed; }

  QStringList Titles, Lines;
  QString Info;
  int Closed = 0;
  int Lists = 0;
  int StopAtLine = -1;  // -1: never
};
