#pragma once
// Where the lines of a text of bytes begin, gathered piece by piece (a worker scans a
// large log in the background and hands its findings over in batches), so that a view
// can reach a line by its number and number the line of any offset already scanned.
// Line breaks are LF, CR and CRLF (a CR directly before an LF makes one break with it);
// a text that ends with a break has an empty last line, and an empty text has one empty
// line. Offsets count bytes from the text's start and stay below 4 GiB. Any thread; not
// shared.
#include <QtGlobal>
#include <deque>
#include <vector>

class TLineIndex {
 public:
  // Finds the lines that begin in bytes [from, to) of data, from being a line's start
  // or the end of an earlier scan, and appends their starts to starts. Returns where the
  // next scan goes on: to, or to - 1 when that last byte is a CR whose LF may follow in
  // the next piece; final says there is none, and then a CR at the end breaks too.
  static qint64 Scan(const char* data, qint64 from, qint64 to, bool final,
                     std::vector<qint64>& starts);

  // Forgets every line but the first, which starts at 0.
  void Reset();
  // Adds starts found by Scan, in order; each lies behind the last one known.
  void Append(const std::vector<qint64>& starts);
  // Says that the whole text up to its end at size was scanned.
  void Finish(qint64 size);

  bool Complete() const { return m_complete; }
  // The lines known so far (all once Complete()), at least 1.
  qint64 Count() const { return static_cast<qint64>(m_starts.size()); }
  // The offset of line's first byte; line is 0-based and below Count().
  qint64 Start(qint64 line) const { return m_starts[static_cast<size_t>(line)]; }
  // The number of the line holding offset, or -1 when the scan has not reached it yet.
  // An offset inside a break belongs to the line it ends.
  qint64 LineOf(qint64 offset) const;
  // Offsets up to this one lie in known lines: the start of the last known line, or the
  // text's size once Complete().
  qint64 Known() const { return m_complete ? m_size : static_cast<qint64>(m_starts.back()); }
  // The start of a known line with the most bytes (breaks included; the first of them).
  qint64 LongestLine() const { return m_longestStart; }

 private:
  std::deque<quint32> m_starts{0};  // a deque: no copy of millions of entries as it grows
  bool m_complete = false;
  qint64 m_size = 0;
  qint64 m_longestStart = 0;
  qint64 m_longestLength = -1;

  void Measure(qint64 end);
};
