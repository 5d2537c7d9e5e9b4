#pragma once
// Counts the lines of a shown file on a thread of its own, so that a view of a large log
// paints at once and numbers its lines as they are found: the starts found are handed to
// the UI thread in batches, with the share of the file done, and the bytes are checked to
// be text in the decoding in use on the way (a file that is no UTF-8 is shown in the
// code page of last resort). The pages scanned leave the process's memory behind the
// scan. Made, used and destroyed on the UI thread; destroying it stops the scan.
#include <QObject>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "ui/widgets/line_decoder.h"
#include "ui/widgets/text_bytes.h"

// What a scan reports, on the UI thread.
struct TLineScanReport {
  std::function<void(const std::vector<qint64>& starts, double done)> lines;
  std::function<void(qint64 size)> finished;  // every line found; size: the text's end
  std::function<void()> invalid;              // bytes that are no text in the decoding
};

// Where a scan stands: bytes below next are scanned, those below checked are known to
// be text in the decoding (unless valid turned false).
struct TLineScan {
  qint64 next = 0;
  qint64 checked = 0;
  bool valid = true;
};

// Scans text from scan.next up to `to` for line starts (TLineIndex::Scan), appends them
// to starts and, with check, checks the whole lines scanned (a line break is never part of
// a character in these decodings). The work of one piece, on any thread.
void ScanLines(const TTextBytes& text, const TLineDecoder& decoder, bool check, qint64 to,
               TLineScan& scan, std::vector<qint64>& starts);

class TLineIndexer final : public QObject {
 public:
  // Starts scanning text from its start.
  TLineIndexer(TTextBytes text, TLineDecoder decoder, bool check, TLineScanReport report);
  ~TLineIndexer() override;
  TLineIndexer(const TLineIndexer&) = delete;
  TLineIndexer& operator=(const TLineIndexer&) = delete;

 private:
  void Run(TTextBytes text, TLineDecoder decoder, bool check);

  TLineScanReport m_report;
  std::atomic<bool> m_stop{false};
  std::atomic<bool> m_batchWaiting{false};  // a batch of starts is queued for the UI thread
  std::thread m_thread;
};
