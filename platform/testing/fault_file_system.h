#pragma once
// A disk for tests that fails where a test wants it to, in front of a real one: a
// disk that fills up after so many bytes, names that cannot be given (link and
// rename fail), a file system without unnamed files, and a source that vanishes (its
// open finds nothing, or its reads end early as if it had been cut), and a source
// whose reads hang as on a network mount whose server went away, files whose reads
// fail, names that cannot be removed, and files whose times, permissions, extended
// attributes or attributes cannot be set. Needs no root and no special mount.
// Everything else is passed to the inner disk unchanged.
//
// Set the faults before the code under test runs; the calls themselves may come from
// any thread.
#include <QString>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/testing/file_system_wrapper.h"
#include "platform/win_error.h"

class TFaultFileSystem final : public TFileSystemWrapper {
 public:
  static constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();

  explicit TFaultFileSystem(IFileSystem& inner = RealFileSystem())
      : TFileSystemWrapper(inner), m_inner(inner) {}

  // Writes (and kernel copies) beyond this many bytes in all fail with 112.
  void FillDiskAfter(std::int64_t bytes) { m_spaceLeft = bytes; }
  // Link, LinkReplacing (also in folders held) and Rename fail with code (0: they work).
  void FailNaming(std::uint32_t code) { m_namingError = code; }
  // MoveFile (also in folders held) and Rename fail with code (0: they work), while an
  // unnamed file still gets its name: a copy is written, and putting it in place by its
  // name fails.
  void FailRenames(std::uint32_t code) { m_renameError = code; }
  // SetTimes (also on an open file), CopyPermissions and CopyAlternateStreams fail
  // with their code (0: they work), as on a file system that refuses them.
  void FailTimes(std::uint32_t code) { m_timesError = code; }
  void FailPermissions(std::uint32_t code) { m_permissionsError = code; }
  void FailStreams(std::uint32_t code) { m_streamsError = code; }
  // SetAttributes fails with code (0: it works), as for a file whose archive record or
  // mode cannot be written.
  void FailAttributes(std::uint32_t code) { m_attributesError = code; }
  // CreateUnnamedIn answers 50, as on a file system without unnamed files.
  void RefuseUnnamed(bool refuse) { m_refuseUnnamed = refuse; }
  // Opening path finds nothing (2); with afterBytes >= 0 it opens, and its reads end
  // after that many bytes, as for a file cut or removed while it is read.
  // An empty path vanishes nothing again.
  void Vanish(const QString& path, std::int64_t afterBytes = -1) {
    std::lock_guard lock(m_mutex);
    m_vanishing = path;
    m_vanishAfter = afterBytes;
    m_vanishingFd = -1;
    m_vanishingRead = 0;
    m_readError = 0;
  }
  // Path opens, and its reads fail with code after that many bytes, as on a medium with
  // a bad sector. Shares its place with Vanish: the last of the two counts.
  void BreakReads(const QString& path, std::int64_t afterBytes, std::uint32_t code) {
    Vanish(path, afterBytes);
    std::lock_guard lock(m_mutex);
    m_readError = code;
  }
  // Every removal of path (as Remove, DeleteFile, their calls in a folder held and a
  // move to the trash) fails with code, as for a file the user may not remove; an empty
  // path refuses nothing again.
  void RefuseRemoval(const QString& path, std::uint32_t code) {
    std::lock_guard lock(m_mutex);
    m_refusedRemoval = path;
    m_removalError = code;
  }
  // Reads of path (once opened) hang until EndStall(), and the disk says that reads of
  // path may stall. A test that lets a worker hang there keeps this disk alive until
  // the worker has ended.
  void Stall(const QString& path) {
    std::lock_guard lock(m_mutex);
    m_stalling = path;
    m_stallingFd = -1;  // a descriptor of an earlier stall may be reused by any file
    m_stalled = true;
  }
  void EndStall() {
    {
      std::lock_guard lock(m_mutex);
      m_stalled = false;
    }
    m_stallEnded.notify_all();
  }
  // Runs hook once, before the next removal of a name (Remove, DeleteFile, their calls
  // in a folder held, a move to the trash), with the path to be removed: a moment for a
  // test to change the tree between a run's scan and its deletions.
  void BeforeRemove(std::function<void(const QString&)> hook) {
    std::lock_guard lock(m_mutex);
    m_beforeRemove = std::move(hook);
  }
  // Runs hook once, before the next removal of a folder (RemoveFolder and its call in a
  // folder held), with its path: a moment for a test to change the tree between a
  // run's look at a folder and its removal.
  void BeforeRemoveFolder(std::function<void(const QString&)> hook) {
    std::lock_guard lock(m_mutex);
    m_beforeRemoveFolder = std::move(hook);
  }
  // Runs hook once, at the next existence check: a moment for a test to change the
  // files between a copy's look at its source and its first read.
  void BeforeExists(std::function<void()> hook) { m_beforeExists = std::move(hook); }
  // Runs hook once, before the next new file is made (Open and OpenInFolder for
  // writing, the unnamed files and those beside a target), with its path (an unnamed
  // file's folder): a moment for a test to change the tree between a run's look at a
  // folder and the files it makes there.
  void BeforeCreate(std::function<void(const QString&)> hook) {
    std::lock_guard lock(m_mutex);
    m_beforeCreate = std::move(hook);
  }

  // Runs hook once, before the next attribute write, with its path: a moment for a test
  // to change the tree between placing a file and giving it its attributes.
  void BeforeSetAttributes(std::function<void(const QString&)> hook) {
    std::lock_guard lock(m_mutex);
    m_beforeSetAttributes = std::move(hook);
  }

  std::uint32_t Open(const QString& path, TOpenMode mode, TFileDescriptor& fd) override {
    if (path == m_vanishing && m_vanishAfter < 0) return kErrorFileNotFound;
    if (mode != TOpenMode::kRead) RunBeforeCreate(path);
    const std::uint32_t rc = m_inner.Open(path, mode, fd);
    std::lock_guard lock(m_mutex);
    // A descriptor number of a closed vanishing or stalling file that another file now
    // has is that file's.
    if (rc == 0 && fd.Get() == m_vanishingFd) m_vanishingFd = -1;
    if (rc == 0 && fd.Get() == m_stallingFd) m_stallingFd = -1;
    if (rc == 0 && path == m_vanishing) {
      m_vanishingFd = fd.Get();
      m_vanishingRead = 0;
    }
    if (rc == 0 && path == m_stalling) m_stallingFd = fd.Get();
    return rc;
  }
  std::uint32_t OpenInFolder(const TOpenFolder& folder, const QString& path, TOpenMode mode,
                             TFileDescriptor& fd) override {
    if (folder.Fd && mode != TOpenMode::kRead) RunBeforeCreate(path);
    return TFileSystemWrapper::OpenInFolder(folder, path, mode, fd);
  }
  std::uint32_t CreateUnnamedIn(const QString& folder, TFileDescriptor& fd) override {
    if (m_refuseUnnamed) return kErrorNotSupported;
    RunBeforeCreate(folder);
    return m_inner.CreateUnnamedIn(folder, fd);
  }
  std::uint32_t CreateUnnamedInFolder(const TOpenFolder& folder, TFileDescriptor& fd) override {
    if (m_refuseUnnamed) return kErrorNotSupported;
    if (folder.Fd) RunBeforeCreate(folder.Path);
    return TFileSystemWrapper::CreateUnnamedInFolder(folder, fd);
  }
  std::uint32_t CreateBeside(const QString& target, TFileDescriptor& fd, QString& name) override {
    RunBeforeCreate(target);
    return m_inner.CreateBeside(target, fd, name);
  }
  std::uint32_t CreateBesideInFolder(const TOpenFolder& folder, const QString& target,
                                     TFileDescriptor& fd, QString& name) override {
    if (!folder.Fd) return CreateBeside(target, fd, name);
    RunBeforeCreate(target);
    return TFileSystemWrapper::CreateBesideInFolder(folder, target, fd, name);
  }
  std::uint32_t Link(int fd, const QString& path) override {
    return m_namingError != 0 ? m_namingError : m_inner.Link(fd, path);
  }
  std::uint32_t LinkInFolder(int fd, const TOpenFolder& folder, const QString& path) override {
    if (m_namingError != 0) return m_namingError;
    return TFileSystemWrapper::LinkInFolder(fd, folder, path);
  }
  std::uint32_t Remove(const QString& path) override {
    if (const std::uint32_t refused = RunBeforeRemove(path)) return refused;
    return m_inner.Remove(path);
  }
  std::uint32_t DeleteFile(const QString& path) override {
    if (const std::uint32_t refused = RunBeforeRemove(path)) return refused;
    return m_inner.DeleteFile(path);
  }
  std::uint32_t RemoveInFolder(const TOpenFolder& folder, const QString& path) override {
    if (const std::uint32_t refused = RunBeforeRemove(path)) return refused;
    return TFileSystemWrapper::RemoveInFolder(folder, path);
  }
  std::uint32_t RemoveFolder(const QString& path) override {
    RunHook(m_beforeRemoveFolder, path);
    return m_inner.RemoveFolder(path);
  }
  std::uint32_t RemoveFolderInFolder(const TOpenFolder& folder, const QString& path) override {
    RunHook(m_beforeRemoveFolder, path);
    return TFileSystemWrapper::RemoveFolderInFolder(folder, path);
  }
  std::uint32_t TrashInFolder(const TOpenFolder& folder, const QString& path) override {
    if (const std::uint32_t refused = RunBeforeRemove(path)) return refused;
    return TFileSystemWrapper::TrashInFolder(folder, path);
  }
  std::uint32_t LinkReplacing(int fd, const QString& path) override {
    return m_namingError != 0 ? m_namingError : m_inner.LinkReplacing(fd, path);
  }
  std::uint32_t LinkReplacingInFolder(int fd, const TOpenFolder& folder,
                                      const QString& path) override {
    if (m_namingError != 0) return m_namingError;
    return TFileSystemWrapper::LinkReplacingInFolder(fd, folder, path);
  }
  std::uint32_t Rename(const QString& from, const QString& to, bool replace) override {
    if (m_renameError != 0) return m_renameError;
    return m_namingError != 0 ? m_namingError : m_inner.Rename(from, to, replace);
  }
  std::uint32_t MoveFile(const QString& from, const QString& to) override {
    return m_renameError != 0 ? m_renameError : m_inner.MoveFile(from, to);
  }
  std::uint32_t MoveInFolder(const TOpenFolder& fromFolder, const QString& from,
                             const TOpenFolder& toFolder, const QString& to,
                             bool replace) override {
    if (m_renameError != 0) return m_renameError;
    if (replace && m_namingError != 0) return m_namingError;
    return TFileSystemWrapper::MoveInFolder(fromFolder, from, toFolder, to, replace);
  }
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    return m_timesError != 0 ? m_timesError : m_inner.SetTimes(path, times, followLink);
  }
  std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) override {
    return m_timesError != 0 ? m_timesError : m_inner.SetOpenFileTimes(fd, times);
  }
  std::uint32_t SetAttributes(const QString& path, std::uint32_t attributes,
                              bool followLink) override {
    RunHook(m_beforeSetAttributes, path);
    return m_attributesError != 0 ? m_attributesError
                                  : m_inner.SetAttributes(path, attributes, followLink);
  }
  std::uint32_t SetAttributesInFolder(const TOpenFolder& folder, const QString& path,
                                      std::uint32_t attributes) override {
    if (!folder.Fd) return SetAttributes(path, attributes, false);
    RunHook(m_beforeSetAttributes, path);
    return m_attributesError != 0
               ? m_attributesError
               : TFileSystemWrapper::SetAttributesInFolder(folder, path, attributes);
  }
  std::uint32_t CopyPermissions(const QString& source, const QString& dest) override {
    return m_permissionsError != 0 ? m_permissionsError : m_inner.CopyPermissions(source, dest);
  }
  std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest) override {
    return m_streamsError != 0 ? m_streamsError : m_inner.CopyAlternateStreams(source, dest);
  }
  bool Exists(const QString& path, TEntryKind kind, bool followLink) override {
    if (m_beforeExists) std::exchange(m_beforeExists, {})();
    if (path == m_vanishing && m_vanishAfter < 0) return false;
    return m_inner.Exists(path, kind, followLink);
  }
  std::uint32_t Read(int fd, void* buffer, std::int64_t count, std::int64_t& done) override {
    std::unique_lock lock(m_mutex);
    if (fd == m_stallingFd) m_stallEnded.wait(lock, [this] { return !m_stalled; });
    if (fd != m_vanishingFd) return m_inner.Read(fd, buffer, count, done);
    const std::int64_t allowed = std::min(count, m_vanishAfter - m_vanishingRead);
    if (allowed <= 0) {
      done = 0;
      return m_readError;
    }
    const std::uint32_t rc = m_inner.Read(fd, buffer, allowed, done);
    if (done > 0) m_vanishingRead += done;
    return rc;
  }
  std::uint32_t Write(int fd, const void* buffer, std::int64_t count, std::int64_t& done) override {
    const std::int64_t allowed = Take(count);
    const std::uint32_t rc = allowed > 0 ? m_inner.Write(fd, buffer, allowed, done) : 0;
    if (allowed <= 0) done = -1;
    if (rc != 0 || allowed == count) return rc;
    return kErrorDiskFull;
  }
  std::int64_t CopyRange(int in, int out, std::int64_t count, std::uint32_t& error) override {
    {
      std::lock_guard lock(m_mutex);
      // Reads of a vanishing or stalling source take the way of Read, where they are
      // counted or hang.
      if (in == m_vanishingFd || in == m_stallingFd) {
        error = kErrorNotSupported;
        return -1;
      }
    }
    const std::int64_t allowed = Take(count);
    if (allowed <= 0) {
      error = kErrorDiskFull;
      return -1;
    }
    return m_inner.CopyRange(in, out, allowed, error);
  }
  bool MayStall(const QString& path) override {
    {
      std::lock_guard lock(m_mutex);
      if (path == m_stalling) return true;
    }
    return m_inner.MayStall(path);
  }

 private:
  void RunBeforeCreate(const QString& path) { RunHook(m_beforeCreate, path); }
  // Takes the one-time hook out under the lock and runs it outside, with path.
  void RunHook(std::function<void(const QString&)>& slot, const QString& path) {
    std::function<void(const QString&)> hook;
    {
      std::lock_guard lock(m_mutex);
      hook = std::exchange(slot, {});
    }
    if (hook) hook(path);
  }
  // Runs the hook before a removal; the error that refuses the removal of path, else 0.
  std::uint32_t RunBeforeRemove(const QString& path) {
    RunHook(m_beforeRemove, path);
    std::lock_guard lock(m_mutex);
    return !m_refusedRemoval.isEmpty() && path == m_refusedRemoval ? m_removalError : 0;
  }
  // Takes up to count bytes of the space left; what may be written.
  std::int64_t Take(std::int64_t count) {
    std::lock_guard lock(m_mutex);
    const std::int64_t allowed = std::min(count, m_spaceLeft);
    if (m_spaceLeft != kNoLimit) m_spaceLeft -= allowed;
    return allowed;
  }

  IFileSystem& m_inner;
  std::mutex m_mutex;
  std::int64_t m_spaceLeft = kNoLimit;
  std::uint32_t m_namingError = 0;
  std::uint32_t m_renameError = 0;
  std::uint32_t m_timesError = 0;
  std::uint32_t m_permissionsError = 0;
  std::uint32_t m_streamsError = 0;
  std::uint32_t m_attributesError = 0;
  bool m_refuseUnnamed = false;
  QString m_vanishing;
  std::int64_t m_vanishAfter = -1;
  int m_vanishingFd = -1;
  std::int64_t m_vanishingRead = 0;
  std::uint32_t m_readError = 0;
  QString m_refusedRemoval;
  std::uint32_t m_removalError = 0;
  std::function<void()> m_beforeExists;
  std::function<void(const QString&)> m_beforeRemove;
  std::function<void(const QString&)> m_beforeRemoveFolder;
  std::function<void(const QString&)> m_beforeCreate;
  std::function<void(const QString&)> m_beforeSetAttributes;
  QString m_stalling;
  bool m_stalled = false;
  int m_stallingFd = -1;
  std::condition_variable m_stallEnded;
};
