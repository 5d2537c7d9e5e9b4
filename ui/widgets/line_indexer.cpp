/*
 * Finds line starts piece by piece, on a worker thread or on the caller's own. ScanLines does one
 * piece and keeps its place in a TLineScan, so the next call goes on from there. Run repeats it
 * until the text ends or m_stop is set, and posts its results as queued calls on the indexer,
 * which run in the order they were posted, so finished comes after the last batch.
 */
#include "ui/widgets/line_indexer.h"

#include "ui/widgets/line_index.h"

namespace {

constexpr qint64 kPiece = qint64{4} << 20;  // bytes per batch

}  // namespace

void ScanLines(const TTextBytes& text, const TLineDecoder& decoder, bool check, qint64 to,
               TLineScan& scan, std::vector<qint64>& starts) {
  const bool final = to >= text.Size();
  scan.next = TLineIndex::Scan(text.Data(), scan.next, to, final, starts);
  // Before the final piece the check goes only as far as the last start found, as the piece may
  // end inside a character. With no start, whole stays at checked and the bytes wait for a later
  // piece.
  const qint64 whole = final ? to : (starts.empty() ? scan.checked : starts.back());
  if (check && scan.valid && whole > scan.checked)
    scan.valid = decoder.Valid(text.View(scan.checked, whole));
  scan.checked = std::max(scan.checked, whole);
}

TLineIndexer::TLineIndexer(TTextBytes text, TLineDecoder decoder, bool check,
                           TLineScanReport report)
    : m_report(std::move(report)) {
  m_thread = std::thread(&TLineIndexer::Run, this, std::move(text), decoder, check);
}

TLineIndexer::~TLineIndexer() {
  m_stop = true;
  // Run looks at m_stop once per piece, so this waits for the piece at hand. Queued calls that
  // have not run yet are dropped with this object.
  m_thread.join();
}

void TLineIndexer::Run(TTextBytes text, TLineDecoder decoder, bool check) {
  TLineScan scan;
  std::vector<qint64> found;  // starts not handed over yet
  while (!m_stop) {
    text.Refresh();
    const qint64 size = text.Size();
    const qint64 from = std::min(scan.next, size);
    const qint64 to = std::min(size, from + kPiece);
    const bool wasValid = scan.valid;
    ScanLines(text, decoder, check, to, scan, found);
    text.Release(from, scan.next);
    const double done = size > 0 ? static_cast<double>(scan.next) / static_cast<double>(size) : 1;
    if (wasValid && !scan.valid)
      QMetaObject::invokeMethod(
          this, [this] { m_report.invalid(); }, Qt::QueuedConnection);
    const bool final = to >= size;
    // One batch waits in the UI thread's queue at a time, so that a fast scan never keeps
    // the window from painting; the starts found meanwhile go with the next one.
    if (final || !m_batchWaiting.exchange(true)) {
      QMetaObject::invokeMethod(
          this,
          [this, starts = std::move(found), done] {
            m_batchWaiting = false;
            m_report.lines(starts, done);
          },
          Qt::QueuedConnection);
      found.clear();
    }
    if (final) {
      QMetaObject::invokeMethod(
          this, [this, size] { m_report.finished(size); }, Qt::QueuedConnection);
      return;
    }
  }
}
