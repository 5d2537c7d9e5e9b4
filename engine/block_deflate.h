#pragma once
// Deflates one long stream of data in blocks side by side, so that one large file uses
// every deflate thread (engine/deflate_pool.h). The data are cut into blocks whose
// sizes follow from the size the data are expected to have (BlockSizeAt()); each
// block is deflated on its own, primed with the 32 KiB before it, and ended on a byte
// boundary (the last one with the end of the stream), so that the blocks written in
// order make one raw deflate stream that any reader inflates.
// The CRC-32 of each block is taken beside its deflate and the CRCs are combined.
//
// What is written depends only on the data, the expected size and the level, never on
// the thread count: with one thread the blocks are deflated in turn on the caller's
// thread.
//
// Used by one thread; the destination is not owned and outlives the object. At most
// twice the thread count of blocks are in work at once, in all streams of the program
// together (and one more for each stream, so that none waits for the others); a block
// that is done waits until every block before it has been written.
#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <deque>
#include <memory>

#include "engine/compression_stream.h"

class TBlockDeflate final {
 public:
  // The largest and the smallest block.
  static constexpr qint64 kBlockSize = qint64(1) << 20;
  static constexpr qint64 kMinBlockSize = qint64(1) << 17;
  static constexpr qint64 kDictionarySize = 32768;
  // Data of at least this many bytes are worth deflating in blocks: below it the
  // flush points cost more than the threads gain.
  static constexpr qint64 kMinSize = 4 * kBlockSize;

  // The size of the block that starts at offset in data expected to be expectedSize
  // bytes long, in whole 64 KiB: enough blocks that every thread of the largest pool
  // gets several, at most the largest block (a block's priming and its end cost less
  // the longer it is); towards the end ever shorter, so that the threads that run out
  // of work while the last blocks are deflated wait only for short ones.
  static qint64 BlockSizeAt(qint64 expectedSize, qint64 offset);

  // threads: how many blocks may be deflated at once (DeflateThreads() in practice);
  // expectedSize: the size the data are expected to have (the file's size when it is
  // opened), which sets the block sizes; data of another length are still deflated
  // whole, beyond the expected end in the shortest blocks.
  TBlockDeflate(QIODevice& dest, TZCompressionLevel level, int threads, qint64 expectedSize);
  // Drops what was not written; blocks still in work end on their own.
  ~TBlockDeflate();
  TBlockDeflate(const TBlockDeflate&) = delete;
  TBlockDeflate& operator=(const TBlockDeflate&) = delete;

  // Takes count bytes. Throws EZCompressionError when zlib fails and the write errors
  // of engine/record_io.h's streams (EWriteFileStreamError with the system code for a
  // file, EStreamError otherwise) when dest refuses a block.
  void Write(const char* data, qint64 count);
  // Deflates the rest, ends the stream and writes every block. Throws like Write().
  void Finish();

  // Every block's output goes through seal, in order, on the caller's thread, before
  // it is written.
  void SetSeal(TOutputSeal seal) { m_seal = std::move(seal); }

  // CRC-32 and count of the data taken; the CRC is complete after Finish().
  std::uint32_t Crc() const { return m_crc; }
  qint64 BytesIn() const { return m_bytesIn; }

 private:
  struct TBlock;
  // The block being gathered, made or taken from the written ones when there is none.
  TBlock& Current();
  // Hands the gathered block to a thread (or deflates it here with one thread).
  void Submit(bool last);
  // Waits for the oldest block in work and writes it. Returns how many blocks of all
  // streams are in work then.
  int WriteOldest();
  // What all streams share (the blocks in work, written blocks to be used again).
  struct TShared;
  static TShared& Shared();
  // Counts blocks put in work (1) or done (-1); returns how many are in work now.
  static int ChangeInWork(int change);

  QIODevice& m_dest;
  TZCompressionLevel m_level;
  int m_threads;
  qint64 m_expectedSize;
  qint64 m_blockSize = 0;             // of the block being gathered
  std::shared_ptr<TBlock> m_current;  // being gathered
  QByteArray m_dictionary;            // the last 32 KiB before it
  std::deque<std::shared_ptr<TBlock>> m_inWork;
  TOutputSeal m_seal;
  std::uint32_t m_crc = 0;
  qint64 m_bytesIn = 0;
  bool m_finished = false;
};
