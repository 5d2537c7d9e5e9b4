#pragma once
// The backup task file (".buj"): an INI text in UTF-16LE with the sections
// [Unicode], [Global] (with [Ftp], [Proxy] and [Mail] written in its midst), [User],
// [DirFilter] and one [Dir<nnn>] per source folder.
//
// TTaskFile reads a file into a TBackupTask, writes it back, updates the results of
// a run and resets the task to the defaults of a new task. It reaches the user, the
// task log, volumes and drives through ITaskServices, and takes the program's
// settings (defaults of new tasks) from the given program state. UI thread only.
#include <QList>
#include <QString>
#include <functional>

#include "foundation/program_state.h"
#include "task/backup_task.h"
#include "task/task_services.h"

class TTaskFile final {
 public:
  TTaskFile(TBackupTask& task, ITaskServices& services,
            const TProgramState& state = ProgramState());

  // Reads the task file. With loadAll the task is first reset to the defaults of a new
  // task and the whole file is read (the caller empties the source list before);
  // otherwise only its source folders are appended to the source list. interAct
  // decides whether a missing medium may be asked for.
  // Returns false, changing nothing, for a missing file; false after showing the
  // error for a file that cannot be read; false when the user cancelled a medium
  // question (the entry is added all the same). Never throws; never writes.
  bool LoadTask(const QString& fileName, bool loadAll, TInteraction interAct);

  // How LoadTask applies the folder patterns of the ticked entries it read: in place,
  // under the services' status window, unless an applier is set (the editor's applies
  // them on a worker). An applier returns false when the user gave the work up; the
  // entries after it keep the tags the file holds.
  using TPatternApplier = std::function<bool(TExtensionList& entry)>;
  void SetPatternApplier(TPatternApplier applier) { m_applier = std::move(applier); }

  // Writes the whole file. indices, when not empty, lists the source folders to write,
  // in this order; otherwise every folder is written in list order. A failure is shown
  // as "Error saving task "%s"!"; the task stays in memory. The task's own file names
  // (ActTaskName, LoadedTaskName) stay: an export or a failed write must not make
  // fileName the task's file. Returns true on success.
  bool SaveTask(const QString& fileName, const QList<int>& indices = {});

  // After a run: raises BackupCount, records startTime as the last backup, clears the
  // mark of a changed encryption and stores the counts of every source folder; all
  // other keys stay. A read-only file is updated and stays read-only. Failures go to
  // the task log; never throws, never asks.
  void UpdateTaskFile(const QString& fileName, TDateTime startTime);

  // Resets every task setting to the defaults of a new task; the source list and
  // TimeOutMax stay.
  void SetTaskDefaults();

  // The editor's synchronisation setter: 0 switches synchronisation off; another value
  // sets it and, when an entry is current, resets the synchronisation counts.
  void SetSyncMode(int mode);

 private:
  void ReadGlobal(TUnicodeIniFile& ini, const QString& fileName);
  // The rules that join keys of [Global] after they have been read, and before they
  // are written.
  void ApplyGlobalRules();
  void PrepareGlobal();
  bool ReadDirs(TUnicodeIniFile& ini, bool prompt);
  void WriteGlobal(TUnicodeIniFile& ini);
  void WriteReducedGlobal(TUnicodeIniFile& ini);
  void WriteDirFilter(TUnicodeIniFile& ini);
  void WriteDir(TUnicodeIniFile& ini, const QString& section, const TExtensionList& entry);
  void ApplyDirMasks(const QString& fileName);

  TBackupTask& m_task;
  ITaskServices& m_services;
  const TProgramState& m_state;
  TPatternApplier m_applier;
};

// Writes the fixed task that backs up a Thunderbird profile folder to dest. driveId is
// the drive folder pattern of the editor. A failure is shown through services as
// "Error saving task "%s"!"; returns true on success.
bool WriteTbTaskFile(const QString& fileName, const QString& profileDir, const QString& dest,
                     const QString& driveId, ITaskServices& services);

// The compare mode of an older task file, which stored it as two switches: without
// CompareExact a newer source is copied (0); with it any difference of the times (1),
// or with CompareSize as well of the times or the sizes (2).
int LegacyCompareMode(bool compareExact, bool compareSize);

// Stored form of descriptions and unprotected commands: each double quote becomes "#",
// and each "#" reads back as a double quote.
QString HashQuote(const QString& text);
QString HashUnquote(const QString& text);
