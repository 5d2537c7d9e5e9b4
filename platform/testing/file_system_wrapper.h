/*
 * Sends each call by path or by descriptor straight to the inner disk, and picks a way for the
 * calls in a folder by looking at the folder's Fd. With a descriptor, most of those go to the
 * inner disk, which knows nothing of this object, so overrides here of the matching call by path
 * are not reached. Without one, the base class's version runs on this object. A derived class that
 * changes a call by path therefore has to override its InFolder twin as well, as TFaultFileSystem
 * does for Link and LinkInFolder.
 */
#pragma once
// A disk for tests that passes every call to an inner one (the real disk by default):
// a test derives from it and changes only the calls it is about. Calls may come from
// any thread; a derived class guards its own state.
#include <QString>
#include <cstdint>

#include "platform/file_system.h"

class TFileSystemWrapper : public IFileSystem {
 public:
  // Keeps a reference and takes no ownership, so the inner disk has to outlive this one. Since a
  // wrapper is itself an IFileSystem, wrappers can be stacked, the outermost seeing each call
  // first.
  explicit TFileSystemWrapper(IFileSystem& inner = RealFileSystem()) : m_inner(inner) {}

  // A folder reached below a top is the inner disk's, and so are the calls in a folder
  // with a descriptor; a folder without one (OpenFolder's, kept by path so that the
  // calls by path below see every name) goes by path through this disk.
  std::uint32_t OpenFolderBelow(const QString& top, const QString& path,
                                std::shared_ptr<const TOpenFolder>& folder) override {
    return m_inner.OpenFolderBelow(top, path, folder);
  }
  std::uint32_t OpenInFolder(const TOpenFolder& folder, const QString& path, TOpenMode mode,
                             TFileDescriptor& fd) override {
    // The qualified name picks the base class's body without virtual dispatch; a plain
    // OpenInFolder here would call itself without end. Virtual calls made from that body still
    // reach the overrides of the derived class. The other calls in a folder below use the same
    // form.
    return folder.Fd ? m_inner.OpenInFolder(folder, path, mode, fd)
                     : IFileSystem::OpenInFolder(folder, path, mode, fd);
  }
  int StatusInFolder(const TOpenFolder& folder, const QString& path, struct statx& st) override {
    return folder.Fd ? m_inner.StatusInFolder(folder, path, st)
                     : IFileSystem::StatusInFolder(folder, path, st);
  }
  std::uint32_t CreateUnnamedInFolder(const TOpenFolder& folder, TFileDescriptor& fd) override {
    // Refusing unnamed files takes an override of both this and CreateUnnamedIn: for a folder with
    // a descriptor the inner disk answers here, and CreateUnnamedIn of this object is not asked.
    return folder.Fd ? m_inner.CreateUnnamedInFolder(folder, fd)
                     : IFileSystem::CreateUnnamedInFolder(folder, fd);
  }
  std::uint32_t LinkInFolder(int fd, const TOpenFolder& folder, const QString& path) override {
    return folder.Fd ? m_inner.LinkInFolder(fd, folder, path)
                     : IFileSystem::LinkInFolder(fd, folder, path);
  }
  std::uint32_t LinkReplacingInFolder(int fd, const TOpenFolder& folder,
                                      const QString& path) override {
    return folder.Fd ? m_inner.LinkReplacingInFolder(fd, folder, path)
                     : IFileSystem::LinkReplacingInFolder(fd, folder, path);
  }
  std::uint32_t SetAttributesInFolder(const TOpenFolder& folder, const QString& path,
                                      std::uint32_t attributes) override {
    return folder.Fd ? m_inner.SetAttributesInFolder(folder, path, attributes)
                     : IFileSystem::SetAttributesInFolder(folder, path, attributes);
  }
  std::uint32_t RemoveInFolder(const TOpenFolder& folder, const QString& path) override {
    return folder.Fd ? m_inner.RemoveInFolder(folder, path)
                     : IFileSystem::RemoveInFolder(folder, path);
  }
  std::uint32_t RemoveFolderInFolder(const TOpenFolder& folder, const QString& path) override {
    return folder.Fd ? m_inner.RemoveFolderInFolder(folder, path)
                     : IFileSystem::RemoveFolderInFolder(folder, path);
  }
  std::uint32_t TrashInFolder(const TOpenFolder& folder, const QString& path) override {
    // Unlike its neighbours this does not look at folder.Fd: even a folder kept by path goes to
    // the inner disk. An override of Remove or DeleteFile thus never sees a move to the trash, and
    // a test that wants to catch one has to override this call too.
    return m_inner.TrashInFolder(folder, path);
  }
  std::uint32_t MoveInFolder(const TOpenFolder& fromFolder, const QString& from,
                             const TOpenFolder& toFolder, const QString& to,
                             bool replace) override {
    // The inner disk gets the move only when both ends have a descriptor. If fromFolder has one
    // and toFolder has none, the base class's version handles the whole move, not just the end
    // without a descriptor.
    return fromFolder.Fd && toFolder.Fd
               ? m_inner.MoveInFolder(fromFolder, from, toFolder, to, replace)
               : IFileSystem::MoveInFolder(fromFolder, from, toFolder, to, replace);
  }
  // The descriptor is the inner disk's own and is handed on unwrapped, so later calls carry only
  // its number. A derived class that treats one file specially has to note fd.Get() here and
  // compare it in Read or CopyRange, and forget it when the number comes back for another file.
  std::uint32_t Open(const QString& path, TOpenMode mode, TFileDescriptor& fd) override {
    return m_inner.Open(path, mode, fd);
  }
  std::uint32_t CreateUnnamedIn(const QString& folder, TFileDescriptor& fd) override {
    return m_inner.CreateUnnamedIn(folder, fd);
  }
  std::uint32_t CreateBeside(const QString& target, TFileDescriptor& fd, QString& name) override {
    return m_inner.CreateBeside(target, fd, name);
  }
  std::uint32_t CreateBesideInFolder(const TOpenFolder& folder, const QString& target,
                                     TFileDescriptor& fd, QString& name) override {
    return folder.Fd ? m_inner.CreateBesideInFolder(folder, target, fd, name)
                     : IFileSystem::CreateBesideInFolder(folder, target, fd, name);
  }
  std::uint32_t Link(int fd, const QString& path) override { return m_inner.Link(fd, path); }
  std::uint32_t LinkReplacing(int fd, const QString& path) override {
    return m_inner.LinkReplacing(fd, path);
  }
  std::uint32_t Rename(const QString& from, const QString& to, bool replace) override {
    return m_inner.Rename(from, to, replace);
  }
  std::uint32_t Remove(const QString& path) override { return m_inner.Remove(path); }
  bool Exists(const QString& path, TEntryKind kind, bool followLink) override {
    return m_inner.Exists(path, kind, followLink);
  }
  int Status(int fd, struct statx& st) override { return m_inner.Status(fd, st); }
  int StatusOf(const QString& path, bool followLink, struct statx& st) override {
    return m_inner.StatusOf(path, followLink, st);
  }
  std::uint32_t Read(int fd, void* buffer, std::int64_t count, std::int64_t& done) override {
    return m_inner.Read(fd, buffer, count, done);
  }
  std::uint32_t Write(int fd, const void* buffer, std::int64_t count, std::int64_t& done) override {
    return m_inner.Write(fd, buffer, count, done);
  }
  // Moves the bytes within the inner disk, past Read and Write of this object. An override that
  // counts, cuts or fails reads or writes has to cover this call too, or turn it down as
  // TFaultFileSystem does for a vanishing source, with -1 and kErrorNotSupported.
  std::int64_t CopyRange(int in, int out, std::int64_t count, std::uint32_t& error) override {
    return m_inner.CopyRange(in, out, count, error);
  }
  std::uint32_t SetSize(int fd, std::int64_t size) override { return m_inner.SetSize(fd, size); }
  std::uint32_t SyncData(int fd) override { return m_inner.SyncData(fd); }
  bool MayStall(const QString& path) override { return m_inner.MayStall(path); }
  // Goes to the inner disk by itself and not through Rename, so an override of one leaves the
  // other working. The same holds for DeleteFile and Remove, and for SetOpenFileTimes and
  // SetTimes.
  std::uint32_t MoveFile(const QString& from, const QString& to) override {
    return m_inner.MoveFile(from, to);
  }
  std::uint32_t CreateFolders(const QString& path) override { return m_inner.CreateFolders(path); }
  std::uint32_t DeleteFile(const QString& path) override { return m_inner.DeleteFile(path); }
  std::uint32_t RemoveFolder(const QString& path) override { return m_inner.RemoveFolder(path); }
  std::uint32_t GetAttributes(const QString& path, bool followLink) override {
    return m_inner.GetAttributes(path, followLink);
  }
  std::uint32_t SetAttributes(const QString& path, std::uint32_t attributes,
                              bool followLink) override {
    return m_inner.SetAttributes(path, attributes, followLink);
  }
  std::uint32_t SetTimes(const QString& path, const struct timespec times[2],
                         bool followLink) override {
    return m_inner.SetTimes(path, times, followLink);
  }
  std::uint32_t SetOpenFileTimes(int fd, const struct timespec times[2]) override {
    return m_inner.SetOpenFileTimes(fd, times);
  }
  std::uint32_t CopyPermissions(const QString& source, const QString& dest) override {
    return m_inner.CopyPermissions(source, dest);
  }
  std::uint32_t CopyAlternateStreams(const QString& source, const QString& dest) override {
    return m_inner.CopyAlternateStreams(source, dest);
  }
  std::uint32_t CopySummary(const QString& source, const QString& dest) override {
    return m_inner.CopySummary(source, dest);
  }
  std::uint32_t CreateLink(const QString& target, const QString& path) override {
    return m_inner.CreateLink(target, path);
  }
  std::uint32_t SetMode(const QString& path, std::uint32_t mode) override {
    return m_inner.SetMode(path, mode);
  }

 protected:
  // Lets a derived class reach the inner disk directly, past its own overrides, since m_inner is
  // private here.
  IFileSystem& Inner() { return m_inner; }

 private:
  // Bound once at construction and never changed, so calls from several threads can use it without
  // a lock.
  IFileSystem& m_inner;
};
