#pragma once
// The bytes of a file for reading without copying them: the file is mapped read-only at
// the length it had when it was opened, so that a viewer reaches any part of a large log
// at once and holds in memory only the pages it looks at. A file that grows meanwhile
// keeps its opened length here; one that shrinks must not be read past its new end (the
// kernel would end the process), so readers ask Readable() before each piece of work and
// stay below it. A small window remains when another program cuts the file between that
// question and the read; the logs shown here are appended to, and rewritten only by
// renaming a new file over them, which leaves the mapped file whole.
//
// TMemoryBytes is the same seam over bytes in memory: for texts that are not a file, and
// for tests (it can play a file that shrank). Both may be read from any thread.
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/file_descriptor.h"

class IMappedBytes {
 public:
  virtual ~IMappedBytes() = default;
  // The first of Length() bytes (nullptr when there are none).
  virtual const char* Data() const = 0;
  // The length when the bytes were taken.
  virtual qint64 Length() const = 0;
  // How many of the first Length() bytes may still be read now: fewer when the file was
  // cut since it was opened.
  virtual qint64 Readable() const = 0;
  // Tells that bytes [from, from + count) are not needed soon, so that their pages leave
  // the process's memory (a file's pages stay in the system's cache). Reading them again
  // is allowed.
  virtual void Release(qint64 from, qint64 count) const = 0;
};

class TMappedFile final : public IMappedBytes {
 public:
  // Maps path. nullptr with the error code when it cannot be opened or mapped; an empty
  // file gives bytes of length 0.
  static std::unique_ptr<TMappedFile> Open(const QString& path, std::uint32_t& error);
  ~TMappedFile() override;
  TMappedFile(const TMappedFile&) = delete;
  TMappedFile& operator=(const TMappedFile&) = delete;

  const char* Data() const override { return m_data; }
  qint64 Length() const override { return m_length; }
  qint64 Readable() const override;
  void Release(qint64 from, qint64 count) const override;

 private:
  TMappedFile(TFileDescriptor fd, const char* data, qint64 length)
      : m_fd(std::move(fd)), m_data(data), m_length(length) {}

  TFileDescriptor m_fd;  // kept to ask for the file's present size
  const char* m_data;
  qint64 m_length;
};

class TMemoryBytes final : public IMappedBytes {
 public:
  explicit TMemoryBytes(QByteArray bytes) : m_bytes(std::move(bytes)), m_readable(m_bytes.size()) {}

  const char* Data() const override { return m_bytes.constData(); }
  qint64 Length() const override { return m_bytes.size(); }
  qint64 Readable() const override { return m_readable; }
  void Release(qint64 /*from*/, qint64 /*count*/) const override {}

 private:
  QByteArray m_bytes;
  qint64 m_readable;
};
