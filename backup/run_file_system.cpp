/*
 * Hands the file operations of a backup run straight to free functions of the foundation layer and
 * returns their results unchanged, through one stateless object that callers reach with
 * DefaultRunFileSystem.
 */
#include "backup/run_file_system.h"

#include "foundation/file_tree.h"
#include "foundation/long_path.h"

namespace {

class TRealRunFileSystem final : public IRunFileSystem {
 public:
  std::uint32_t MoveFile(const QString& oldName, const QString& newName) override {
    return ExtMoveFile(oldName, newName);
  }
  std::int32_t RenameFile(const QString& oldName, const QString& newName,
                          std::uint32_t attributes) override {
    return ExtRenameFile(oldName, newName, attributes);
  }
  bool FileExists(const QString& path) override { return ExtFileExists(path, false); }
  bool DirectoryExists(const QString& path) override { return ExtDirectoryExists(path, true); }
  std::uint32_t ForceDirectories(const QString& path) override { return CreateFolderPath(path); }
  std::uint32_t GetAttr(const QString& path) override { return ExtFileGetAttr(path, false); }
  std::uint32_t SetAttr(const QString& path, std::uint32_t attributes) override {
    return ExtFileSetAttr(path, attributes, false);
  }
  std::uint32_t DeleteFile(const QString& path) override { return ExtDeleteFile(path, true); }
  std::uint32_t RemoveDir(const QString& path) override { return ExtRemoveDir(path, true); }
};

}  // namespace

IRunFileSystem& DefaultRunFileSystem() {
  // Built on the first call. C++ makes that construction thread-safe, and the object has no
  // fields, so several threads can share it without a lock.
  static TRealRunFileSystem fs;
  return fs;
}
