#pragma once
// A runner of jobs that runs nothing, for windows shown in the gallery and in tests
// that do not start runs.
#include "app/run_jobs.h"

class TNoJobs final : public IRunJobs {
 public:
  void SetCommandValues(const TJobCommandValues&) override {}
  void SetBuAction(int) override {}
  TBuResult DoBackupJob(int, TInteraction, TThreadPriority, const QString&) override {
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
