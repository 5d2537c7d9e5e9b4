/*
 * Runs a scan to its end on a worker or on the calling thread, then publishes the final line count
 * before it sets the finished flag, so that a reader who sees the flag set also sees that count.
 */
#include "tools/list_scan_feed.h"

TListScanFeed::TListScanFeed(TFileTransferList& list) : m_list(list) {}

TListScanFeed::~TListScanFeed() {
  Stop();
  Wait();
}

void TListScanFeed::Start(TScan scan) {
  m_worker = std::thread([this, scan = std::move(scan)] {
    scan(*this);
    Finish();
  });
}

void TListScanFeed::RunHere(const TScan& scan) {
  scan(*this);
  Finish();
}

void TListScanFeed::Stop() { m_stop.store(true, std::memory_order_relaxed); }

void TListScanFeed::Wait() {
  if (m_worker.joinable()) m_worker.join();
}

void TListScanFeed::Publish() {
  const std::lock_guard<std::mutex> guard(m_lock);
  m_published.store(m_list.Count(), std::memory_order_release);
}

void TListScanFeed::Finish() {
  Publish();
  m_finished.store(true, std::memory_order_release);
}
