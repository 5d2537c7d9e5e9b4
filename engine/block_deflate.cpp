#include "engine/block_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/deflate_pool.h"
#include "engine/file_stream.h"
#include "foundation/handle_stream.h"

// One block and what becomes of it. Blocks are used again once written, so that a
// large file costs no fresh buffers (and no fresh pages) for every block.
struct TBlockDeflate::TBlock {
  // The dictionary, then the block's data: the deflate and the test of whether the
  // data are worth it read the two as one run of bytes.
  QByteArray input;
  qsizetype dictionarySize = 0;
  bool last = false;
  TZCompressionLevel level = TZCompressionLevel::zcDefault;
  // The results, set once done.
  QByteArray output;
  std::uint32_t crc = 0;
  QString error;  // zlib's refusal
  bool failed = false;
  bool done = false;
  std::mutex mutex;
  std::condition_variable doneEvent;

  const char* Data() const { return input.constData() + dictionarySize; }
  qsizetype DataSize() const { return input.size() - dictionarySize; }

  void Deflate() {
    crc = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(Data()), size_t(DataSize())));
    output.truncate(0);  // keeps its room
    try {
      AppendDeflatedBlock(Data(), DataSize(), QByteArrayView(input.constData(), dictionarySize),
                          last, level, output);
    } catch (const EStreamError& e) {
      error = e.Message();
      failed = true;
    }
    std::lock_guard lock(mutex);
    done = true;
    doneEvent.notify_all();
  }
};

namespace {

// Spare blocks kept for the next block of any stream: as many as eight threads keep in
// work, about 2 MiB each.
constexpr std::size_t kMaxSpareBlocks = 16;
// Blocks per stream wanted: eight for each thread of the largest default pool.
constexpr qint64 kBlocksWanted = 64;
// Towards the end a block takes this share of what is left: two for each of those
// threads, so that each of the last rounds is shorter than the one before.
constexpr qint64 kTailShare = 16;
constexpr qint64 kBlockUnit = 65536;

qint64 WholeUnits(qint64 n) { return (n + kBlockUnit - 1) / kBlockUnit * kBlockUnit; }

}  // namespace

// What the streams of the program share: their blocks in work, and written blocks to
// be used again, so that a large file costs no fresh buffers (and no fresh pages, a
// page fault for every 4 KiB on its first write) for every block, nor one file after
// the other.
struct TBlockDeflate::TShared {
  std::mutex mutex;
  std::vector<std::shared_ptr<TBlock>> spare;
  int inWork = 0;  // blocks submitted and not yet written, of every stream
};

TBlockDeflate::TShared& TBlockDeflate::Shared() {
  static auto* shared = new TShared;  // lives as long as the program
  return *shared;
}

qint64 TBlockDeflate::BlockSizeAt(qint64 expectedSize, qint64 offset) {
  const qint64 size = std::max<qint64>(expectedSize, 0);
  const qint64 left = std::max<qint64>(size - offset, 0);
  const qint64 block = std::min(WholeUnits(size / kBlocksWanted), WholeUnits(left / kTailShare));
  return std::clamp(block, kMinBlockSize, kBlockSize);
}

TBlockDeflate::TBlockDeflate(QIODevice& dest, TZCompressionLevel level, int threads,
                             qint64 expectedSize)
    : m_dest(dest), m_level(level), m_threads(std::max(threads, 1)), m_expectedSize(expectedSize) {}

TBlockDeflate::~TBlockDeflate() {
  // Blocks still in work (a failed write) stay with their threads; they no longer
  // count against the other streams.
  TShared& shared = Shared();
  std::lock_guard lock(shared.mutex);
  shared.inWork -= static_cast<int>(m_inWork.size());
  if (m_current && shared.spare.size() < kMaxSpareBlocks)
    shared.spare.push_back(std::move(m_current));
}

TBlockDeflate::TBlock& TBlockDeflate::Current() {
  if (!m_current) {
    m_blockSize = BlockSizeAt(m_expectedSize, m_bytesIn);
    {
      TShared& shared = Shared();
      std::lock_guard lock(shared.mutex);
      if (!shared.spare.empty()) {
        m_current = std::move(shared.spare.back());
        shared.spare.pop_back();
      }
    }
    if (!m_current) {
      m_current = std::make_shared<TBlock>();
      m_current->input.reserve(kDictionarySize + kBlockSize);
    }
    // The dictionary: the last 32 KiB before the block.
    QByteArray& input = m_current->input;
    input.resize(m_dictionary.size());  // keeps its room
    std::memcpy(input.data(), m_dictionary.constData(), size_t(m_dictionary.size()));
    m_current->dictionarySize = m_dictionary.size();
  }
  return *m_current;
}

void TBlockDeflate::Write(const char* data, qint64 count) {
  while (count > 0) {
    TBlock& block = Current();
    const qint64 n = std::min(count, m_blockSize - block.DataSize());
    block.input.append(data, n);
    data += n;
    count -= n;
    m_bytesIn += n;
    if (block.DataSize() == m_blockSize) Submit(false);
  }
}

void TBlockDeflate::Finish() {
  if (m_finished) return;
  m_finished = true;
  Current();
  Submit(true);
  while (!m_inWork.empty()) WriteOldest();
}

void TBlockDeflate::Submit(bool last) {
  std::shared_ptr<TBlock> block = std::move(m_current);
  block->last = last;
  block->level = m_level;
  block->done = false;
  block->failed = false;
  // The next block's dictionary: the end of this one, with what came before when the
  // block is shorter than the window (the block holds that before its data).
  const QByteArray& input = block->input;
  const qsizetype window = std::min<qsizetype>(input.size(), kDictionarySize);
  m_dictionary.resize(window);
  std::memcpy(m_dictionary.data(), input.constData() + input.size() - window, size_t(window));
  m_inWork.push_back(block);
  const int inWork = ChangeInWork(1);
  if (m_threads == 1) {
    block->Deflate();
  } else {
    RunOnDeflatePool([block] { block->Deflate(); });
  }
  // Twice the thread count of blocks in work keep every thread busy while the oldest
  // is written. That bound holds for all streams together (each keeps one block in
  // work beside the rest), so that files deflated side by side hold no more memory
  // than one.
  const auto tooMany = [&](int all) {
    return std::cmp_greater_equal(m_inWork.size(), 2 * m_threads) ||
           (m_inWork.size() > 1 && all >= 2 * m_threads);
  };
  for (int all = inWork; tooMany(all);) all = WriteOldest();
}

int TBlockDeflate::ChangeInWork(int change) {
  TShared& shared = Shared();
  std::lock_guard lock(shared.mutex);
  shared.inWork += change;
  return shared.inWork;
}

int TBlockDeflate::WriteOldest() {
  std::shared_ptr<TBlock> block = std::move(m_inWork.front());
  m_inWork.pop_front();
  {
    std::unique_lock lock(block->mutex);
    block->doneEvent.wait(lock, [&] { return block->done; });
  }
  const int inWork = ChangeInWork(-1);
  if (block->failed) throw EZCompressionError(block->error);
  m_crc = static_cast<std::uint32_t>(
      crc32_combine(m_crc, block->crc, static_cast<z_off_t>(block->DataSize())));
  // A file gets the direct write that reports the system's error code (a full disk
  // must be told apart from other failures), as the streamed deflate does.
  const qint64 n = block->output.size();
  if (m_seal) m_seal(block->output.data(), n);
  if (auto* file = dynamic_cast<THandleStream*>(&m_dest))
    file->Write(block->output.constData(), n);
  else if (m_dest.write(block->output.constData(), n) != n)
    throw EWriteError::StreamWriteError();
  TShared& shared = Shared();
  std::lock_guard lock(shared.mutex);
  if (shared.spare.size() < kMaxSpareBlocks) shared.spare.push_back(std::move(block));
  return inWork;
}
