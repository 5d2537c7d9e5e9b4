#include "engine/block_deflate.h"

#include "engine/deflate_pool.h"
#include "engine/file_stream.h"
#include "foundation/handle_stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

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
    crc = static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(Data()), size_t(DataSize())));
    output.truncate(0);  // keeps its room
    try {
      AppendDeflatedBlock(Data(), DataSize(), QByteArrayView(input.constData(), dictionarySize), last, level,
                          output);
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

// Spare blocks kept for the next stream: as many as two streams of eight threads keep
// in work, about 2 MiB each.
constexpr std::size_t kMaxSpareBlocks = 16;
// Blocks per stream wanted: eight for each thread of the largest default pool.
constexpr qint64 kBlocksWanted = 64;
// Towards the end a block takes this share of what is left: two for each of those
// threads, so that each of the last rounds is shorter than the one before.
constexpr qint64 kTailShare = 16;
constexpr qint64 kBlockUnit = 65536;

qint64 WholeUnits(qint64 n) { return (n + kBlockUnit - 1) / kBlockUnit * kBlockUnit; }

}  // namespace

std::vector<std::shared_ptr<TBlockDeflate::TBlock>>& TBlockDeflate::SpareBlocks() {
  static auto* spare = new std::vector<std::shared_ptr<TBlock>>;  // lives as long as the program
  return *spare;
}

std::mutex& TBlockDeflate::SpareMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

qint64 TBlockDeflate::BlockSizeAt(qint64 expectedSize, qint64 offset) {
  const qint64 size = std::max<qint64>(expectedSize, 0);
  const qint64 left = std::max<qint64>(size - offset, 0);
  const qint64 block = std::min(WholeUnits(size / kBlocksWanted), WholeUnits(left / kTailShare));
  return std::clamp(block, kMinBlockSize, kBlockSize);
}

TBlockDeflate::TBlockDeflate(QIODevice& dest, TZCompressionLevel level, int threads, qint64 expectedSize)
    : m_dest(dest), m_level(level), m_threads(std::max(threads, 1)), m_expectedSize(expectedSize) {
  // Spare blocks come back as written ones: fresh memory costs a page fault for every
  // 4 KiB on its first write, a tenth of the work on a file of a few blocks.
  std::lock_guard lock(SpareMutex());
  auto& spare = SpareBlocks();
  const std::size_t n = std::min(spare.size(), std::size_t(2 * m_threads));
  m_free.assign(std::make_move_iterator(spare.end() - std::ptrdiff_t(n)), std::make_move_iterator(spare.end()));
  spare.resize(spare.size() - n);
}

TBlockDeflate::~TBlockDeflate() {
  // Blocks still in work (a failed write) stay with their threads.
  std::lock_guard lock(SpareMutex());
  auto& spare = SpareBlocks();
  for (auto& block : m_free)
    if (spare.size() < kMaxSpareBlocks) spare.push_back(std::move(block));
}

TBlockDeflate::TBlock& TBlockDeflate::Current() {
  if (!m_current) {
    m_blockSize = BlockSizeAt(m_expectedSize, m_bytesIn);
    if (m_free.empty()) {
      m_current = std::make_shared<TBlock>();
      m_current->input.reserve(kDictionarySize + kBlockSize);
    } else {
      m_current = std::move(m_free.back());
      m_free.pop_back();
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
  if (m_threads == 1) {
    block->Deflate();
  } else {
    RunOnDeflatePool([block] { block->Deflate(); });
  }
  while (std::cmp_greater_equal(m_inWork.size(), 2 * m_threads)) WriteOldest();
}

void TBlockDeflate::WriteOldest() {
  std::shared_ptr<TBlock> block = std::move(m_inWork.front());
  m_inWork.pop_front();
  {
    std::unique_lock lock(block->mutex);
    block->doneEvent.wait(lock, [&] { return block->done; });
  }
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
  m_free.push_back(std::move(block));
}
