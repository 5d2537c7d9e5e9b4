#pragma once
// The bytes of a shown text: a mapped file (or bytes in memory) from the end of its
// byte-order mark on, read only below the length that is still there when Refresh() was
// last asked (platform/mapped_file.h), and the lines found among them by scanning near
// an offset, so that no line needs an index to be shown. Offsets count from the text's
// start. Copies share the bytes; each copy is used by one thread at a time.
#include <QByteArrayView>
#include <memory>

#include "platform/mapped_file.h"

// Where a line lies: its first byte, the end of its characters (before its break), and
// the start of the next line (-1 for the last line, which has no break).
struct TLineSpan {
  qint64 start = 0;
  qint64 end = 0;
  qint64 next = -1;
};

class TTextBytes {
 public:
  TTextBytes() = default;
  // The bytes of source from skip on.
  TTextBytes(std::shared_ptr<const IMappedBytes> source, qint64 skip);

  const std::shared_ptr<const IMappedBytes>& Source() const { return m_source; }
  // Asks again how many bytes may be read; false when fewer than before (the file was cut).
  bool Refresh();
  // The bytes that may be read, as of the last Refresh().
  qint64 Size() const { return m_size; }
  const char* Data() const { return m_data; }
  QByteArrayView View(qint64 from, qint64 to) const {
    return QByteArrayView(m_data + from, to - from);
  }
  // Lets the pages of [from, to) go (IMappedBytes::Release).
  void Release(qint64 from, qint64 to) const;

  // The line that starts at start (a line's start, or Size()).
  TLineSpan LineAt(qint64 start) const;
  // The start of the line holding offset, looked for back to floor, a line start at or
  // before offset (0 when none is known). An offset inside a break belongs to the line
  // it ends.
  qint64 LineStartOf(qint64 offset, qint64 floor = 0) const;

 private:
  std::shared_ptr<const IMappedBytes> m_source;
  qint64 m_skip = 0;
  const char* m_data = "";
  qint64 m_size = 0;
};
