#pragma once
// A device that a download is written into to compare it with a local reference as it
// arrives, so that a read-back or a verification needs neither a copy on disk nor one
// in memory. Writing never fails: the verdict is asked for once the download is done.
//
// Writing again from an earlier position (a transfer that starts over after a
// reconnection) forgets what was compared from that position on; seeking alone
// forgets nothing. One thread.
#include <QIODevice>
#include <cstdint>
#include <vector>

class TCompareSink final : public QIODevice {
 public:
  // reference: open for reading, positioned by the sink, not owned, outlives the sink.
  // bufSize: the largest piece read from the reference at once.
  explicit TCompareSink(QIODevice& reference, std::size_t bufSize = 0x40000);

  bool isSequential() const override { return false; }
  bool seek(qint64 pos) override;
  qint64 size() const override { return m_end; }

  // 0 when everything written equals the whole reference; else, as the copy workers'
  // comparison says it: kCopySizeMismatch for another length, kCopyReadFailed when the
  // reference could not be read (ReadError() holds its error code), kCopyDifferent.
  std::uint32_t Result() const;
  std::uint32_t ReadError() const { return m_readError; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override;

 private:
  void StartOverAt(qint64 pos);

  QIODevice& m_reference;
  std::vector<char> m_buffer;
  qint64 m_end = 0;         // bytes written so far
  qint64 m_firstDiff = -1;  // offset of the first difference, -1 for none
  bool m_longer = false;    // more was written than the reference holds
  std::uint32_t m_readError = 0;
};
