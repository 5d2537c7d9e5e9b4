/*
 * Plays the task service on a map from full folder paths to their tasks. Folders are flat keys
 * such as "\A\B", so the tree exists only in the text of the paths. Operations on a single task
 * look it up through Find, which raises the scheduler errors, and the ones that act on it then add
 * a line to calls, so that a failed operation leaves no entry there.
 */
#include "winsched/testing/memory_task_backend.h"

namespace {
// The root already ends in a backslash and gets no second one: "\" and "A" give "\A", "\A" and "B"
// give "\A\B".
QString Child(const QString& folder, const QString& name) {
  return (folder.endsWith(u'\\') ? folder : folder + u'\\') + name;
}
}  // namespace

void TMemoryTaskBackend::Connect() {
  if (!running) ThrowSchedulerError(kHrServiceNotRunning);
}

QStringList TMemoryTaskBackend::FolderNames(const QString& folder) {
  if (!folders.contains(folder)) ThrowSchedulerError(kHrFileNotFound);
  QStringList names;
  const QString prefix = folder.endsWith(u'\\') ? folder : folder + u'\\';
  for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
    const QString& path = it.key();
    // Takes direct children only. For the folder "\A" the prefix is "\A\": "\A\B" gives "B",
    // "\A\B\C" is left out because its rest still holds a backslash, and the size test keeps the
    // root from listing itself.
    if (path.startsWith(prefix) && path.size() > prefix.size() &&
        !path.mid(prefix.size()).contains(u'\\'))
      names << path.mid(prefix.size());
  }
  return names;
}

QStringList TMemoryTaskBackend::TaskNames(const QString& folder) {
  if (!folders.contains(folder)) ThrowSchedulerError(kHrFileNotFound);
  QStringList names;
  // Names in failNames are left out of the listing instead of making it fail, although a direct
  // access to them throws.
  for (const QString& name : folders[folder].keys())
    if (!failNames.contains(name)) names << name;
  return names;
}

// Tests before it indexes, because operator[] of QMap would insert a missing folder or task. The
// reference points into the map, so use it before the task is removed.
TMemoryTaskBackend::TStored& TMemoryTaskBackend::Find(const QString& folder, const QString& name) {
  if (failNames.contains(name)) ThrowSchedulerError(failCode);
  if (!folders.contains(folder) || !folders[folder].contains(name))
    ThrowSchedulerError(kHrFileNotFound);
  return folders[folder][name];
}

QString TMemoryTaskBackend::TaskXml(const QString& folder, const QString& name) {
  return Find(folder, name).xml;
}

TTaskRuntime TMemoryTaskBackend::Runtime(const QString& folder, const QString& name) {
  return Find(folder, name).runtime;
}

void TMemoryTaskBackend::RegisterTask(const QString& folder, const QString& name,
                                      const QString& xml, TLogonType logonType, const QString& user,
                                      const QString& pwd) {
  if (failNames.contains(name)) ThrowSchedulerError(failCode);
  if (!folders.contains(folder)) ThrowSchedulerError(kHrFileNotFound);
  const bool withPassword =
      logonType == TLogonType::ltPassword || logonType == TLogonType::ltTokenPassword;
  // An empty user is accepted as the current one; another account is refused before the password
  // is looked at.
  if (!user.isEmpty() && user != currentUser) ThrowSchedulerError(kHrAccessDenied);
  if (withPassword && pwd != password) ThrowSchedulerError(kHrLogonFailure);
  // Creates the task or replaces only its text; the run-time state of an existing task is kept.
  folders[folder][name].xml = xml;
  calls << QStringLiteral("register ") + name;
}

void TMemoryTaskBackend::DeleteTask(const QString& folder, const QString& name) {
  // Called for its errors alone: a missing or failing name throws before anything is removed or
  // logged.
  Find(folder, name);
  folders[folder].remove(name);
  calls << QStringLiteral("delete ") + name;
}

void TMemoryTaskBackend::SetEnabled(const QString& folder, const QString& name, bool enabled) {
  Find(folder, name).runtime.state = enabled ? 3 : 1;
  calls << (enabled ? QStringLiteral("enable ") : QStringLiteral("disable ")) + name;
}

void TMemoryTaskBackend::RunTask(const QString& folder, const QString& name) {
  Find(folder, name);
  calls << QStringLiteral("run ") + name;
}

void TMemoryTaskBackend::StopTask(const QString& folder, const QString& name) {
  Find(folder, name);
  calls << QStringLiteral("stop ") + name;
}

void TMemoryTaskBackend::CreateFolder(const QString& folder, const QString& name) {
  if (!folders.contains(folder)) ThrowSchedulerError(kHrFileNotFound);
  if (folders.contains(Child(folder, name))) ThrowSchedulerError(kHrAlreadyExists);
  // operator[] inserts the empty folder. Folder changes are not written to calls.
  folders[Child(folder, name)];
}

void TMemoryTaskBackend::DeleteFolder(const QString& folder, const QString& name) {
  if (!folders.contains(Child(folder, name))) ThrowSchedulerError(kHrFileNotFound);
  folders.remove(Child(folder, name));
}

void TMemoryTaskBackend::Put(const QString& name, const QString& xml, const QString& folder) {
  folders[folder][name].xml = xml;
}
