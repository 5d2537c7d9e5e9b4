#pragma once
// The backup run's snapshots (backup/run_snapshot.h) made by the snapshot layer of
// winsched/: each is a TVssThread on the provider of its volume's file system. Status
// texts of the snapshot thread are queued and handed to the run's callback, in order,
// on the run's thread while it waits.
#include "backup/run_snapshot.h"

class TRunSnapshots final : public IRunSnapshots {
 public:
  QString DriveOf(const QString& path) override;
  std::unique_ptr<IRunSnapshot> Create(const QString& drive, const QString& logFile, bool writeLog,
                                       std::function<void(const QString&)> status) override;
  void Abandon(std::unique_ptr<IRunSnapshot> snapshot) override;
};
