/*
 * Copies a file's contents through a temporary file and tells its caller which step failed.
 * CopyFileExt and CopyFileData both first drop copies of a file onto itself, then hand the work to
 * CopyContents. That routine returns a step and an error code: CopyFileExt turns them into an
 * ECopyError that names the file concerned, while CopyFileData passes on the bare code. The final
 * touches (write time, attributes) are passed in as TFinish and are applied only after the rename.
 * CreateUtf8File stands apart and writes straight to the named file.
 */
#include "foundation/file_copy.h"

#include <acl/libacl.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <QByteArray>
#include <memory>

#include "foundation/copy_loop.h"
#include "foundation/file_info.h"
#include "foundation/handle_stream.h"
#include "foundation/safe_format.h"
#include "foundation/translate.h"
#include "platform/file_attributes.h"
#include "platform/file_descriptor.h"
#include "platform/file_mode.h"
#include "platform/file_name_codec.h"
#include "platform/file_system.h"
#include "platform/win_error.h"

namespace {

// Used when the caller's chunk size is zero or negative.
constexpr std::int32_t kDefaultChunk = 256 * 1024;

// Where a copy of contents failed.
enum class TStep { kNone, kOpenSource, kCreate, kRead, kWrite, kTimes, kAttributes };

// A default-made result means success; a failing step travels with the code that explains it.
struct TCopyResult {
  TStep step = TStep::kNone;
  std::uint32_t code = kErrorSuccess;
};

// What CopyFileExt finishes the copy with.
struct TFinish {
  TFileTime writeTime;
  std::uint32_t attributes;
};

// stat follows links, so a link and its target, or two hard links, compare equal. If either name
// cannot be read the answer is false, which lets a copy to a new destination go on.
bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  return ::stat(EncodeFileName(a).constData(), &sa) == 0 &&
         ::stat(EncodeFileName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Removes the temporary file unless it was put in place.
class TTempFile final {
 public:
  explicit TTempFile(QString path) : m_path(std::move(path)) {}
  // Runs on each early return of CopyContents, so a failed read, write or rename leaves no
  // temporary file.
  ~TTempFile() {
    if (!m_placed) RemoveFileName(m_path);
  }
  TTempFile(const TTempFile&) = delete;
  TTempFile& operator=(const TTempFile&) = delete;
  // To be called once the rename succeeded: the old temporary name is then no longer ours to
  // delete.
  void Placed() { m_placed = true; }

 private:
  QString m_path;
  bool m_placed = false;
};

// A file copied to another through their streams; the first failure's code is kept.
class TFileEnds final : public ICopyLoopEnds {
 public:
  // Keeps references only, so both streams must outlive this object.
  TFileEnds(THandleStream& in, THandleStream& out) : m_in(in), m_out(out) {}
  bool ReadChunk(char* buffer, std::int64_t count, std::int64_t& got) override {
    m_code = m_in.Read(buffer, count, got);
    return m_code == kErrorSuccess;
  }
  bool WriteChunk(const char* buffer, std::int64_t count) override {
    std::int64_t put = 0;
    m_code = m_out.Write(buffer, count, put);
    // A write that succeeds but takes too little, say 1000 of 4096 bytes, counts as a full disk
    // and makes WriteChunk return false.
    if (m_code == kErrorSuccess && put != count) m_code = kErrorDiskFull;
    return m_code == kErrorSuccess;
  }
  void Arrived(const char*, std::int64_t count) override { m_total += count; }
  std::uint32_t Code() const { return m_code; }
  std::int64_t Total() const { return m_total; }

 private:
  THandleStream& m_in;
  THandleStream& m_out;
  std::uint32_t m_code = kErrorSuccess;
  std::int64_t m_total = 0;
};

// Copies source to a temporary file beside dest and renames it to dest once every
// byte arrived; then applies finish (when given) to the new file.
TCopyResult CopyContents(IFileSystem& disk, const QString& source, const QString& dest,
                         std::int32_t chunkSize, const TFinish* finish) {
  THandleStream in;
  if (const std::uint32_t code = in.OpenRead(source, disk)) return {TStep::kOpenSource, code};

  TFileDescriptor fd;
  QString temp;
  // The file starts with mode 0600, so other users cannot read the contents before the source's
  // own mode is known.
  if (const std::uint32_t code = CreateFileBeside(dest, 0600, fd, temp))
    return {TStep::kCreate, code};
  TTempFile guard(temp);
  struct stat sourceStatus {};
  // The mask drops the setuid, setgid and sticky bits: 04755 becomes 0755. If fstat fails, the
  // mode stays 0600.
  if (::fstat(in.Handle(), &sourceStatus) == 0) ::fchmod(fd.Get(), sourceStatus.st_mode & 0777);
  THandleStream out(temp, std::move(fd), QIODevice::WriteOnly, disk);

  TFileEnds ends(in, out);
  QByteArray buffer(chunkSize > 0 ? chunkSize : kDefaultChunk, Qt::Uninitialized);
  switch (RunCopyLoop(ends, buffer.data(), buffer.size(), -1)) {
    case TCopyLoopEnd::kComplete:
      break;
    case TCopyLoopEnd::kWriteFailed:
      return {TStep::kWrite, ends.Code()};
    // These ends neither copy in the kernel nor cancel, and their length is open.
    case TCopyLoopEnd::kReadFailed:
    case TCopyLoopEnd::kShortSource:
    case TCopyLoopEnd::kKernelFailed:
    case TCopyLoopEnd::kCancelled:
      return {TStep::kRead, ends.Code()};
  }
  const std::int64_t total = ends.Total();
  // Compares what the loop reported with the real size before the old file is given up.
  if (out.size() != total) return {TStep::kWrite, kErrorDiskFull};

  // A failed rename is reported as a creation failure; the guard is still armed here and removes
  // the temporary file.
  if (const std::uint32_t code = disk.Rename(temp, dest, true)) return {TStep::kCreate, code};
  guard.Placed();
  if (!finish) return {};

  // The new file is set by its own name; neither call follows a link.
  if (const std::uint32_t code = SetFileWriteTime(disk, dest, finish->writeTime, true))
    return {TStep::kTimes, code};
  if (const std::uint32_t code = FileSetAttr(disk, dest, finish->attributes, false))
    return {TStep::kAttributes, code};
  return {};
}

}  // namespace

void CopyFileExt(IFileSystem& disk, const QString& source, const QString& dest,
                 std::int32_t attributes, std::int32_t bufferSize) {
  if (SameFile(source, dest)) return;
  TFileTime writeTime = 0;
  // Fetching the time doubles as the test that the source exists. An empty dest gets this far
  // because stat fails on an empty name, so SameFile was false.
  if (dest.isEmpty() || !GetFileWriteTime(source, writeTime)) {
    throw ECopyError(SafeFormat(Tr("File not found: \"%s\""), source), kErrorFileNotFound);
  }
  // Only negative values ask for the source's attributes; 0 is taken as given.
  const TFinish finish{writeTime, attributes < 0 ? FileGetAttr(disk, source, true)
                                                 : static_cast<std::uint32_t>(attributes)};
  const TCopyResult r = CopyContents(disk, source, dest, bufferSize, &finish);
  const char* pattern = nullptr;
  // The destination is the default; opening and reading failures switch to the source.
  QString name = dest;
  switch (r.step) {
    case TStep::kNone:
      return;
    case TStep::kOpenSource:
      pattern = "Error opening \"%s\"";
      name = source;
      break;
    case TStep::kCreate:
      pattern = "Error creating \"%s\"";
      break;
    case TStep::kRead:
      pattern = "Error reading from \"%s\"";
      name = source;
      break;
    case TStep::kWrite:
      pattern = "Error writing to \"%s\"";
      break;
    case TStep::kTimes:
      pattern = "Error setting timestamps of \"%s\"";
      break;
    case TStep::kAttributes:
      pattern = "Error setting attributes of \"%s\"";
      break;
  }
  const auto code = static_cast<std::int32_t>(r.code);
  throw ECopyError(SafeFormat(Tr(pattern), name), code);
}

// Passes no finish, so the time and attribute steps are skipped.
std::uint32_t CopyFileData(const QString& source, const QString& dest, std::int32_t chunkSize) {
  if (SameFile(source, dest)) return kErrorSuccess;
  return CopyContents(RealFileSystem(), source, dest, chunkSize, nullptr).code;
}

std::uint32_t CreateUtf8File(const QString& fileName) {
  // Held by pointer so that the stream is built inside the try block but used after it: only
  // creation errors become a return value.
  std::unique_ptr<THandleStream> out;
  try {
    out = std::make_unique<THandleStream>(fileName, fmCreate);
  } catch (const EExtFileStreamError& e) {
    return static_cast<std::uint32_t>(e.ErrorCode());
  }
  std::int64_t written = 0;
  if (out->Write("\xEF\xBB\xBF", 3, written) != kErrorSuccess || written != 3)
    throw EWriteError::StreamWriteError();
  return kErrorSuccess;
}
