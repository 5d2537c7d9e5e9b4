#pragma once
// A runner of jobs for windows shown in tests and in the gallery: it runs nothing and
// records the jobs asked for ("backup <slot> <interaction mode> <task>", "restore <task>",
// "verify <task>", "cleanup <task>"). A backup answers what results holds for its slot
// number, success for the others; the tools answer success.
#include <QMap>
#include <QStringList>
#include <functional>

#include "app/run_jobs.h"

class TRecordedJobs final : public IRunJobs {
 public:
  QStringList calls;
  QMap<int, TBuResult> results;
  std::function<void()> during;  // runs inside a backup run

  void SetCommandValues(const TJobCommandValues&) override {}
  void SetBuAction(int) override {}
  void SetSimulated(bool) override {}
  TBuResult DoBackupJob(int nr, TInteraction mode, TThreadPriority, const QString& path) override {
    calls << QStringLiteral("backup %1 %2 %3").arg(nr).arg(static_cast<int>(mode)).arg(path);
    if (during) during();
    return results.value(nr, TBuResult::brOK);
  }
  TBuStatus BuStatus() const override { return TBuStatus::bsOK; }
  void SetBuStatus(TBuStatus) override {}
  TBuResult StartRestoreJob(const QString& file, int, int, TInteraction) override {
    return Call("restore", file);
  }
  TBuResult StartVerifyJob(const QString& file, int, int, int, TInteraction) override {
    return Call("verify", file);
  }
  TBuResult StartCleanupJob(const QString& file, int, int, TInteraction) override {
    return Call("cleanup", file);
  }

 private:
  TBuResult Call(const char* what, const QString& file) {
    calls << QString::fromLatin1(what) + u' ' + file;
    return TBuResult::brOK;
  }
};
