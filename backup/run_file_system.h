#pragma once
// The file operations a backup run applies to its destination, as one seam: the
// run's logged operations call them, the real file layer answers them, and tests put
// a fake in front of the real one to make single steps fail or succeed late. Results
// are Windows error codes (0 = success) as in foundation/long_path.h. Any thread.
#include <QString>
#include <cstdint>

class IRunFileSystem {
 public:
  virtual ~IRunFileSystem() = default;
  // Moves or renames; never replaces an existing newName.
  virtual std::uint32_t MoveFile(const QString& oldName, const QString& newName) = 0;
  // MoveFile, then the attributes on the new name; a failure of that step comes back
  // negated.
  virtual std::int32_t RenameFile(const QString& oldName, const QString& newName,
                                  std::uint32_t attributes) = 0;
  // The path exists and is not a folder (a link to a folder counts as a folder).
  virtual bool FileExists(const QString& path) = 0;
  virtual bool DirectoryExists(const QString& path) = 0;
  // Creates the folder with its missing parents; 0 also when it exists.
  virtual std::uint32_t ForceDirectories(const QString& path) = 0;
  // The attributes of the entry itself (a link is not followed: it has the reparse-point
  // bit and, when it leads to a folder, the folder bit); all bits set
  // (kInvalidFileAttributes) when they cannot be read.
  virtual std::uint32_t GetAttr(const QString& path) = 0;
  virtual std::uint32_t SetAttr(const QString& path, std::uint32_t attributes) = 0;
  // Deletes a file (a link as a link), the read-only bit cleared first; 2 when missing.
  virtual std::uint32_t DeleteFile(const QString& path) = 0;
  // Removes an empty folder, its read-only bit cleared first.
  virtual std::uint32_t RemoveDir(const QString& path) = 0;
};

// The real file layer.
IRunFileSystem& DefaultRunFileSystem();
