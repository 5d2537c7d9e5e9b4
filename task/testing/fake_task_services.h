#pragma once
// Task services for tests: messages and log lines are collected, volumes are found
// when their folder exists, the medium question answers as told, the clock is fixed
// and the scan's stop button can be pressed after a number of files.
#include <QStringList>

#include "task/task_services.h"

class TFakeTaskServices final : public TQuietTaskServices {
 public:
  explicit TFakeTaskServices(TDateTime today = 45000) : m_today(today) {}

  void ShowError(const QString& text) override { Errors << text; }
  void LogLine(const QString& line) override { Log << line; }
  int LocateVolume(TExtensionList& entry, bool prompt) override {
    Prompts << prompt;
    if (CancelVolume && !entry.VName.isEmpty()) return kErrorCancelled;
    return TQuietTaskServices::LocateVolume(entry, prompt);
  }
  bool IsRemovableOrNoRoot(const QString&) override { return KeepVolumeNames; }
  QString TaskLogFile(const QString& logName, const QString&, const QString&, const QString&,
                      int) override {
    return logName.isEmpty() ? QStringLiteral("/logs/default.log")
                             : QStringLiteral("/logs/") + logName;
  }
  void AddDestinationHistory(const QString& destination) override { History << destination; }
  void ShowScanStatus(const QString& title, const QString& text) override {
    Status << title + u'|' + text;
  }
  void SetScanStatus(const QString& status) override { Status << status; }
  bool ScanStopped() override { return StopAfter >= 0 && ++m_checks > StopAfter; }
  TDateTime Today() override { return m_today; }

  QStringList Errors;
  QStringList Log;
  QStringList History;
  QStringList Status;
  QList<bool> Prompts;
  bool CancelVolume = false;
  bool KeepVolumeNames = true;
  int StopAfter = -1;  // the stop button is pressed after this many files; -1 never

 private:
  TDateTime m_today;
  int m_checks = 0;
};
