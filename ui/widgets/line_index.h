#pragma once
// Where each line of a text begins and ends, found by one scan of the text, so that a
// view can reach any line of a large log without a string per line. Line breaks are
// LF, CR and CRLF (a CR directly before an LF makes one break with it); a text that ends
// with a break has an empty last line, and an empty text has one empty line. Positions
// are offsets into the scanned text, which the caller keeps. Any thread; not shared.
#include <QStringView>
#include <vector>

class TLineIndex {
 public:
  // Scans text; the index of an earlier text is dropped.
  void Build(QStringView text);

  // The number of lines, at least 1.
  qsizetype Count() const { return static_cast<qsizetype>(m_starts.size()); }
  // The offset of line's first character, and of the end of its characters (before its
  // break); line is 0-based and below Count().
  qsizetype Start(qsizetype line) const { return m_starts[static_cast<size_t>(line)]; }
  qsizetype End(qsizetype line) const { return m_ends[static_cast<size_t>(line)]; }
  // The line holding offset; an offset inside a break belongs to the line it ends, one
  // past the text to the last line.
  qsizetype LineOf(qsizetype offset) const;
  // A line with the most characters (the first of them).
  qsizetype LongestLine() const { return m_longest; }

 private:
  std::vector<qsizetype> m_starts{0};
  std::vector<qsizetype> m_ends{0};
  qsizetype m_longest = 0;
};
