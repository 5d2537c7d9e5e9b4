#pragma once
// A runner of jobs for windows shown in tests and in the gallery: it runs nothing,
// records the backups asked for ("backup <slot> <task>") and answers every job with
// success.
#include <QStringList>

#include "app/run_jobs.h"

class TRecordedJobs final : public IRunJobs {
 public:
  QStringList calls;
  void SetCommandValues(const TJobCommandValues&) override {}
  void SetBuAction(int) override {}
  void SetSimulated(bool) override {}
  TBuResult DoBackupJob(int nr, TInteraction, TThreadPriority, const QString& path) override {
    calls << QStringLiteral("backup %1 %2").arg(nr).arg(path);
    return TBuResult::brOK;
  }
  TBuStatus BuStatus() const override { return TBuStatus::bsOK; }
  void SetBuStatus(TBuStatus) override {}
  TBuResult StartRestoreJob(const QString&, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  TBuResult StartVerifyJob(const QString&, int, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
  TBuResult StartCleanupJob(const QString&, int, int, TInteraction) override {
    return TBuResult::brOK;
  }
};
