/*
 * Open takes the descriptor, then the size, then the mapping, and hands all three to one object.
 * From then on the length is fixed and the descriptor serves only to ask for the file's present
 * size, which is how Readable notices a cut. Release and the destructor act on the same mapping,
 * and both do nothing for an empty file.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win_error.h"

std::unique_ptr<TMappedFile> TMappedFile::Open(const QString& path, std::uint32_t& error) {
  TFileDescriptor fd;
  error = OpenFileDescriptor(path, O_RDONLY, 0, TErrnoSite::kFile, fd);
  if (error != 0) return nullptr;
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    error = WinErrorFromErrno(errno);
    return nullptr;
  }
  const qint64 length = st.st_size;
  // mmap refuses a length of 0, so an empty file becomes an object with a null pointer and no
  // mapping. This is a success: error stays 0.
  if (length <= 0) return std::unique_ptr<TMappedFile>(new TMappedFile(std::move(fd), nullptr, 0));
  void* data = ::mmap(nullptr, static_cast<size_t>(length), PROT_READ, MAP_SHARED, fd.Get(), 0);
  if (data == MAP_FAILED) {
    error = WinErrorFromErrno(errno);
    return nullptr;
  }
  return std::unique_ptr<TMappedFile>(
      new TMappedFile(std::move(fd), static_cast<const char*>(data), length));
}

TMappedFile::~TMappedFile() {
  // A null pointer marks the empty file, for which nothing was mapped.
  if (m_data) ::munmap(const_cast<char*>(m_data), static_cast<size_t>(m_length));
}

qint64 TMappedFile::Readable() const {
  struct stat st {};
  // When the size cannot be asked for, no byte counts as readable, so callers stop instead of
  // touching pages that may be gone.
  if (::fstat(m_fd.Get(), &st) != 0) return 0;
  // Growth is cut off at the mapped length: opened at 8192 and now 8200 gives 8192, while cut to
  // 100 gives 100.
  return std::clamp<qint64>(st.st_size, 0, m_length);
}

void TMappedFile::Release(qint64 from, qint64 count) const {
  if (!m_data || count <= 0) return;
  // Only whole pages inside the range leave, so that neighbouring bytes in use stay.
  const auto page = static_cast<qint64>(::sysconf(_SC_PAGESIZE));
  // The start is rounded up and the end down. With pages of 4096, from 100 and count 10000 give
  // first 4096 and end 8192, so just the second page leaves. A range that covers no whole page
  // gives end <= first and is skipped.
  const qint64 first = (from + page - 1) / page * page;
  const qint64 end = std::min(from + count, m_length) / page * page;
  if (end > first)
    ::madvise(const_cast<char*>(m_data) + first, static_cast<size_t>(end - first), MADV_DONTNEED);
}
