#pragma once
// What loading, saving and scanning a task need from their surroundings: messages to
// the user, the task log, the location of source volumes, drive facts, the scan's
// status window and the clock. The editor supplies its own implementation; a quiet
// one serves runs without windows and tests. Called on the UI thread only.
#include <QString>
#include <functional>

#include "foundation/date_time.h"
#include "foundation/program_state.h"
#include "foundation/settings_types.h"
#include "platform/volume_system.h"
#include "task/extension_list.h"

class ITaskServices {
 public:
  virtual ~ITaskServices() = default;

  // An error message for the user (a message box in the editor).
  virtual void ShowError(const QString& text) = 0;
  // A line for the task log.
  virtual void LogLine(const QString& line) = 0;

  // Finds the source folder of the entry: its volume may be a medium named VName.
  // With prompt the user may be asked to insert the medium. Returns 0 when the folder
  // was found (SPath then names it), kErrorCancelled or kErrorNotConnected when the
  // user cancelled the question, another error code otherwise.
  virtual int LocateVolume(TExtensionList& entry, bool prompt) = 0;
  // True when the folder can be opened for reading.
  virtual bool CanReadDir(const QString& path) = 0;
  // True when the path lies on a removable drive or a drive without root folder, where
  // a source keeps the name of its volume.
  virtual bool IsRemovableOrNoRoot(const QString& path) = 0;
  virtual TFileSystem GetFileSystemType(const QString& path) = 0;
  // The mounted volumes that sources are looked for on.
  virtual const IVolumeSystem& Volumes() const = 0;
  // The path with its path and system placeholders expanded.
  virtual QString ExpandPathPlaceholders(const QString& path) = 0;
  // The full path of a task's log: the program's default log for an empty log name,
  // else the name with its placeholders expanded for the task file, the destination,
  // the volume name of the first source and the run number.
  virtual QString TaskLogFile(const QString& logName, const QString& taskFile,
                              const QString& destination, const QString& volume, int counter) = 0;
  // The destination was used: the editor puts it at the top of its history.
  virtual void AddDestinationHistory(const QString& destination) = 0;

  // The status window of scans: shown with a title and a text, a status line and an
  // information line, and a stop button whose state ScanStopped reports.
  virtual void ShowScanStatus(const QString& title, const QString& text) = 0;
  virtual void SetScanStatus(const QString& status) = 0;
  virtual void SetScanInfo(const QString& info) = 0;
  virtual bool ScanStopped() = 0;
  virtual void CloseScanStatus() = 0;
  // Lets the event loop run, so that windows stay responsive during long work.
  virtual void ProcessMessages() = 0;

  // Today's local date (whole days).
  virtual TDateTime Today() = 0;

  // Error codes of a cancelled medium question.
  static constexpr int kErrorCancelled = 1223;
  static constexpr int kErrorNotConnected = 1246;
};

// Services for runs without windows: messages go to standard error, status to the
// log category, volumes are never asked for, nothing is ever stopped.
class TQuietTaskServices : public ITaskServices {
 public:
  explicit TQuietTaskServices(const TProgramState& state = ProgramState(),
                              const IVolumeSystem& volumes = DefaultVolumeSystem())
      : m_state(state), m_volumes(volumes) {}

  // Receives the task log's lines (LogLine); without it they go to the log category.
  std::function<void(const QString&)> LogSink;

  void ShowError(const QString& text) override;
  void LogLine(const QString& line) override;
  int LocateVolume(TExtensionList& entry, bool prompt) override;
  bool CanReadDir(const QString& path) override;
  bool IsRemovableOrNoRoot(const QString& path) override;
  TFileSystem GetFileSystemType(const QString& path) override;
  const IVolumeSystem& Volumes() const override { return m_volumes; }
  QString ExpandPathPlaceholders(const QString& path) override;
  QString TaskLogFile(const QString& logName, const QString& taskFile, const QString& destination,
                      const QString& volume, int counter) override;
  void AddDestinationHistory(const QString&) override {}
  void ShowScanStatus(const QString& title, const QString& text) override;
  void SetScanStatus(const QString&) override {}
  void SetScanInfo(const QString& info) override;
  bool ScanStopped() override { return false; }
  void CloseScanStatus() override {}
  void ProcessMessages() override {}
  TDateTime Today() override;

 private:
  const TProgramState& m_state;
  const IVolumeSystem& m_volumes;
};
