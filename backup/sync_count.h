#pragma once
// The number of files a synchronisation of a destination folder tree will examine,
// counted before it starts so that its progress can be shown: the files of every
// folder the task's mode enters, program files left out, and from mode 2 on only the
// files the selection takes. The same for a local destination and an FTP server; the
// caller reads the folders. UI thread, like the synchronisations.
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

#include "backup/sync_decision.h"

class IRunUi;
class TBackupTask;
class TExtensionList;

struct TSyncCountSeams {
  // Reads the entries of one folder (an absolute path); false when it cannot be
  // read, and the folder then counts nothing.
  std::function<bool(const QString& folder, QList<TSyncEntry>& entries)> list;
  // The selection takes a file of this name (its backup extension removed).
  std::function<bool(const QString& name)> selects;
  std::function<bool()> stopped;  // ends the count early
  // After each folder: the folder and the count so far.
  std::function<void(const QString& folder, std::uint32_t count)> shown;
};

// Adds the files below folder (its subfolders first) to count.
void CountSyncFiles(const TBackupTask& task, const TExtensionList& entry, const QString& folder,
                    const TSyncCountSeams& seams, std::uint32_t& count);

// The count so far in the run's window, as the shown seam gives it.
void ShowSyncCount(IRunUi& ui, const QString& folder, std::uint32_t count);
