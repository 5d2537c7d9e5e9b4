#pragma once
// What a backup run needs from its surroundings: the program's state, the user, the
// task services, the log host, the external programs, the mailer, the clock, the disk,
// the keep-awake inhibitor and the snapshots, each given by the program (or a test)
// that makes the run.
#include <QDateTime>
#include <QString>
#include <functional>

class IExternalPrograms;
class IFileSystem;
class IReportMailUi;
class IRunSnapshots;
class IRunUi;
class ITaskLogHost;
class ITaskServices;
class TExtensionList;
class TSendrix;
struct TProgramState;
struct TRunCounters;

// Every pointer must outlive the run; null members take the real default.
struct TRunServices {
  TProgramState* state = nullptr;         // default ProgramState()
  IRunUi* ui = nullptr;                   // default: a quiet interface writing to the log
  ITaskServices* taskServices = nullptr;  // default: the quiet task services
  ITaskLogHost* logHost = nullptr;        // default: the quiet log host on the log folder
  IExternalPrograms* programs = nullptr;  // default: MakeExternalPrograms (external_programs.h)
  TSendrix* mailer = nullptr;             // the report mailer; default: one of the run's own
  IReportMailUi* mailUi = nullptr;        // the report mail's windows; default: none
  std::function<QDateTime()> clock;       // default: the current local time
  // The disk of the run's operations at its destination and of its copy workers;
  // default RealFileSystem().
  IFileSystem* disk = nullptr;
  // The keep-awake inhibitor: take (display: keep the display on too) and release.
  std::function<int(bool display)> inhibit;
  std::function<void(int)> releaseInhibit;
  // Test seam: replaces the per-folder backup in the folder loop when set.
  std::function<void(const QString& source, const QString& dest, TExtensionList& entry,
                     TRunCounters& counters)>
      folderStep;
  // The snapshots of source volumes (run_snapshot.h); null: none can be made, and a
  // task that asks for one reads its live files.
  IRunSnapshots* snapshots = nullptr;
  // Test seam: called with the snapshot's folder once the run has its snapshot.
  std::function<void(const QString& snapshotPath)> snapshotTaken;
};
