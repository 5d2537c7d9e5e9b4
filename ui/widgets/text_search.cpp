/*
 * Searches a text either among its raw bytes or by decoding line after line, and confirms a hit on
 * the decoded line in both cases. TSearch decides once, from the request and the decoder, which
 * way to go. Forward and Backward walk from line to line; with bytes, NextBytes or PreviousBytes
 * first jumps to a candidate through TByteFinder, which skips the lines between. FirstIn and
 * LastIn then apply the conditions on case, words and line start and turn columns back into byte
 * offsets. Cancelling ends the walks with the same empty hit as finding nothing.
 */
#include "ui/widgets/text_search.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr qint64 kPiece = qint64{4} << 20;  // bytes between looks at cancel and progress
constexpr qint64 kLinesPerLook = 4096;

// Finds ASCII text among bytes (skipping ahead by the last byte of each window, as in
// Horspool's search), with ASCII letters of either case alike unless case counts.
class TByteFinder {
 public:
  // Builds how far a window may move for the byte at its end (m_ahead) or at its start (m_back).
  // For "error" m_ahead has e 4, r 2, o 1 and 5 for the rest; m_back has r 1, o 3 and 5 for the
  // rest. Where a letter repeats, the later write is the smaller step, so no match is jumped over.
  // The needle must not be empty, as n - 1 would wrap around.
  TByteFinder(const QByteArray& needle, bool foldCase) : m_needle(needle) {
    for (int b = 0; b < 256; ++b)
      m_fold[static_cast<size_t>(b)] =
          static_cast<unsigned char>(foldCase && b >= 'A' && b <= 'Z' ? b + 32 : b);
    const auto n = static_cast<size_t>(needle.size());
    m_ahead.fill(n);
    m_back.fill(n);
    for (size_t i = 0; i + 1 < n; ++i) m_ahead[Fold(needle[static_cast<qsizetype>(i)])] = n - 1 - i;
    for (size_t i = n - 1; i >= 1; --i) m_back[Fold(needle[static_cast<qsizetype>(i)])] = i;
  }

  // The first match in [begin, end), or nullptr.
  const char* First(const char* begin, const char* end) const {
    const qsizetype n = m_needle.size();
    for (const char* at = begin; end - at >= n; at += m_ahead[Fold(at[n - 1])])
      if (Matches(at)) return at;
    return nullptr;
  }
  // The last match in [begin, end), or nullptr.
  const char* Last(const char* begin, const char* end) const {
    const qsizetype n = m_needle.size();
    if (end - begin < n) return nullptr;
    for (const char* at = end - n;; at -= m_back[Fold(*at)]) {
      if (Matches(at)) return at;
      // Checked before the step is taken, so that the pointer does not move in front of begin.
      if (at - begin < static_cast<std::ptrdiff_t>(m_back[Fold(*at)])) return nullptr;
    }
  }

 private:
  // The cast matters for bytes from 0x80 on: where char is signed they would give a negative
  // index.
  size_t Fold(char c) const { return m_fold[static_cast<unsigned char>(c)]; }
  bool Matches(const char* at) const {
    for (qsizetype i = m_needle.size() - 1; i >= 0; --i)
      if (Fold(at[i]) != Fold(m_needle[i])) return false;
    return true;
  }

  QByteArray m_needle;
  std::array<unsigned char, 256> m_fold{};
  std::array<size_t, 256> m_ahead{};
  std::array<size_t, 256> m_back{};
};

class TSearch {
 public:
  TSearch(const TTextBytes& text, const TLineDecoder& decoder, const TFindRequest& request,
          const std::atomic<bool>* cancel, const std::function<void(double)>& progress)
      : m_text(text),
        m_decoder(decoder),
        m_request(request),
        m_cancel(cancel),
        m_progress(progress),
        m_finder(request.text.toLatin1(), !request.caseSensitive),
        m_cs(request.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) {
    // Bytes can stand in for characters if the code page keeps ASCII as it is and the text has
    // nothing but characters 1 to 127. One other character, such as ö, sends the whole search line
    // by line.
    bool ascii = decoder.AsciiBytes();
    for (const QChar c : request.text) ascii = ascii && c.unicode() > 0 && c.unicode() < 0x80;
    m_bytes = ascii;
  }

  TFindHit Run() { return m_request.backward ? Backward() : Forward(); }

 private:
  bool Cancelled() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }
  void Report(qint64 done, qint64 total) const {
    if (m_progress && total > 0) m_progress(static_cast<double>(done) / static_cast<double>(total));
  }

  // Whether the text at column of line is a hit.
  bool Fits(const QString& line, qsizetype column) const {
    if (m_request.lineStart && column != 0) return false;
    if (!m_request.wholeWords) return true;
    // The ends of the line count as word boundaries. "error" in "errors" is refused for the s
    // after it.
    const qsizetype after = column + m_request.text.size();
    return (column == 0 || !line[column - 1].isLetterOrNumber()) &&
           (after >= line.size() || !line[after].isLetterOrNumber());
  }

  // The first hit in the line at span whose column is at least from, or none.
  TFindHit FirstIn(const TLineSpan& span, qsizetype from) const {
    const TDecodedLine line = m_decoder.Decode(m_text.View(span.start, span.end));
    // A refused place moves the search on by one column, not by the text's length, so that an
    // overlapping hit is still seen.
    for (qsizetype at = line.text.indexOf(m_request.text, from, m_cs); at >= 0;
         at = line.text.indexOf(m_request.text, at + 1, m_cs)) {
      if (Fits(line.text, at)) return Hit(span, line, at);
    }
    return {};
  }
  // The last hit in the line at span whose column is below before, or none.
  TFindHit LastIn(const TLineSpan& span, qint64 beforeByte) const {
    const TDecodedLine line = m_decoder.Decode(m_text.View(span.start, span.end));
    const qsizetype before = line.ColumnOf(beforeByte - span.start);
    // lastIndexOf reads a start of -1 as the last character, so column 0 has to end the search
    // here and again in the loop below; otherwise it would begin anew from the line's end.
    if (before == 0) return {};
    for (qsizetype at = line.text.lastIndexOf(m_request.text, before - 1, m_cs); at >= 0;
         at = at == 0 ? -1 : line.text.lastIndexOf(m_request.text, at - 1, m_cs)) {
      if (Fits(line.text, at)) return Hit(span, line, at);
    }
    return {};
  }
  TFindHit Hit(const TLineSpan& span, const TDecodedLine& line, qsizetype at) const {
    const auto column = static_cast<size_t>(at);
    // The end may be the column just past the last character, so byteOf needs one entry more than
    // the line has characters.
    return {span.start + line.byteOf[column],
            span.start + line.byteOf[column + static_cast<size_t>(m_request.text.size())]};
  }

  // Where the text's bytes next begin in [from, size), or -1.
  qint64 NextBytes(qint64 from) const {
    const qint64 size = m_text.Size();
    const qint64 n = m_request.text.size();
    for (qint64 at = from; at + n <= size && !Cancelled(); at += kPiece) {
      // Each piece reaches n - 1 bytes into the next, so a match across the border is found. With
      // 5 bytes to find, the first piece ends at 4194308 and the second begins at 4194304.
      const qint64 to = std::min(size, at + kPiece + n - 1);
      const char* hit = m_finder.First(m_text.Data() + at, m_text.Data() + to);
      m_text.Release(at, to - n);
      if (hit) return hit - m_text.Data();
      Report(at - m_request.from, size - m_request.from);
    }
    return -1;
  }
  // Where the text's bytes last begin before `before`, or -1.
  qint64 PreviousBytes(qint64 before) const {
    const qint64 n = m_request.text.size();
    // The last match allowed begins at before - 1 and so ends at before + n - 1: with before 6 and
    // 5 bytes, the search ends at 10 and may find a match at 5.
    for (qint64 to = std::min(m_text.Size(), before + n - 1); to >= n && !Cancelled();
         to -= kPiece) {
      // Covers kPiece starting places, the last of them at to - n. The next piece's last one is
      // the place just below this piece's first.
      const qint64 at = std::max<qint64>(0, to - kPiece - n + 1);
      const char* hit = m_finder.Last(m_text.Data() + at, m_text.Data() + to);
      m_text.Release(at + n, to);
      if (hit) return hit - m_text.Data();
      Report(m_request.from - at, m_request.from);
    }
    return -1;
  }

  TFindHit Forward() const {
    const qint64 size = m_text.Size();
    qint64 from = std::clamp<qint64>(m_request.from, 0, size);
    qint64 start = m_text.LineStartOf(from);
    for (qint64 looked = 0; !Cancelled(); ++looked) {
      if (m_bytes) {
        const qint64 candidate = NextBytes(from);
        if (candidate < 0) return {};
        start = m_text.LineStartOf(candidate, start);
      } else if (looked % kLinesPerLook == 0) {
        Report(start - m_request.from, size - m_request.from);
      }
      const TLineSpan span = m_text.LineAt(start);
      // Columns below from are left out in the line where the search began. Once a candidate or
      // span.next leads to a later line, from is not beyond start and the line is searched from
      // column 0.
      const qsizetype column =
          from > start ? m_decoder.Decode(m_text.View(start, from)).text.size() : 0;
      if (const TFindHit hit = FirstIn(span, column); hit.start >= 0) return hit;
      if (span.next < 0) return {};
      // A byte candidate that failed takes its whole line with it, since FirstIn has already
      // looked at the rest of that line.
      start = from = span.next;
    }
    return {};
  }

  TFindHit Backward() const {
    qint64 before = std::clamp<qint64>(m_request.from, 0, m_text.Size());
    for (qint64 looked = 0; before > 0 && !Cancelled(); ++looked) {
      // The byte before the limit lies in the last line that can hold a hit; the lines after it
      // need no look.
      qint64 at = before - 1;
      if (m_bytes) {
        at = PreviousBytes(before);
        if (at < 0) return {};
      } else if (looked % kLinesPerLook == 0) {
        Report(m_request.from - before, m_request.from);
      }
      const qint64 start = m_text.LineStartOf(at);
      const TLineSpan span = m_text.LineAt(start);
      // The hit may lie further on in that line, but none that begins at `before`.
      if (const TFindHit hit = LastIn(span, std::min(before, span.end + 1)); hit.start >= 0)
        return hit;
      // That line is done, so the next round starts from the byte in front of it. At the start of
      // the text this is 0 and the loop ends.
      before = start;
    }
    return {};
  }

  const TTextBytes& m_text;
  const TLineDecoder& m_decoder;
  const TFindRequest& m_request;
  const std::atomic<bool>* m_cancel;
  const std::function<void(double)>& m_progress;
  TByteFinder m_finder;
  Qt::CaseSensitivity m_cs;
  bool m_bytes = false;
};

}  // namespace

TFindHit FindText(const TTextBytes& text, const TLineDecoder& decoder, const TFindRequest& request,
                  const std::atomic<bool>* cancel, const std::function<void(double)>& progress) {
  // Hits stay within a line, so a text with a line break cannot match. The empty text must stop
  // here too, before TByteFinder is built from it.
  if (request.text.isEmpty() || request.text.contains(u'\n') || request.text.contains(u'\r'))
    return {};
  return TSearch(text, decoder, request, cancel, progress).Run();
}
