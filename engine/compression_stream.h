#pragma once
// Deflate and inflate as streams over another stream (a file, a memory buffer, a
// socket). The gzip and zip bodies use raw deflate (window bits -15); the header
// and trailer framing around them is written by their own code.
//
// A compression or decompression stream is used by one thread at a time; the
// stream below it is not owned and must outlive it.
#include <zlib.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <cstdint>
#include <functional>

#include "foundation/stream_errors.h"

// Deflate level: zcNone stores, zcFastest is level 1, zcDefault zlib's default,
// zcMax level 9.
enum class TZCompressionLevel : std::uint8_t {
  zcNone = 0,
  zcFastest = 1,
  zcDefault = 2,
  zcMax = 3
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// zlib refused the data; the message is zlib's text for its error code, or
// "Invalid ZStream operation!" for an operation the stream does not offer.
class EZCompressionError : public EStreamError {
  using EStreamError::EStreamError;
};
class EZDecompressionError : public EStreamError {
  using EStreamError::EStreamError;
};

// Common part: the stream below, the 64 KiB exchange buffer with it and zlib's state.
// The position of the stream below is remembered after every exchange, and restored
// before the next one, so that a caller may read or write elsewhere in between.
class TCustomZStream {
 public:
  using TNotifyEvent = std::function<void()>;

  TCustomZStream(const TCustomZStream&) = delete;
  TCustomZStream& operator=(const TCustomZStream&) = delete;
  virtual ~TCustomZStream() = default;

  // Reads up to count bytes into buffer; returns the count delivered.
  virtual qint64 Read(char* buffer, qint64 count) = 0;
  // Takes count bytes from buffer; returns count.
  virtual qint64 Write(const char* buffer, qint64 count) = 0;
  // The byte-array forms work on array[offset .. offset + count).
  qint64 Read(QByteArray& array, qint64 offset, qint64 count);
  qint64 Write(const QByteArray& array, qint64 offset, qint64 count);
  // Position in the uncompressed data; see the two classes for what is allowed.
  virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

  // Called after every exchange with the stream below, on the calling thread.
  void SetOnProgress(TNotifyEvent onProgress) { m_onProgress = std::move(onProgress); }

 protected:
  explicit TCustomZStream(QIODevice& stream);
  void RestoreStreamPosition();
  void RecordStreamPosition();
  void Progress() const;
  [[noreturn]] static void RaiseInvalidOperation(bool compressing);

  static constexpr int kBufferSize = 65536;
  QIODevice& m_stream;
  qint64 m_streamStartPos;
  qint64 m_streamPos;
  TNotifyEvent m_onProgress;
  z_stream m_zStream{};
  QByteArray m_buffer;
};

// Applied in place to every piece of deflate output, in order, just before the piece is
// written: the encryption of data encrypted as they are deflated.
using TOutputSeal = std::function<void(char* data, qint64 count)>;

// Writes deflate data into the target, starting at the target's current position.
// Finish() (or, quietly, the destructor) writes the end of the deflate data; the
// target's position and size are complete only after that.
class TZCompressionStream final : public TCustomZStream {
 public:
  explicit TZCompressionStream(QIODevice& target,
                               TZCompressionLevel level = TZCompressionLevel::zcDefault,
                               int windowBits = 15);
  TZCompressionStream(TZCompressionLevel level, QIODevice& target);
  // Finishes the deflate data when Finish() was not called; failures are dropped.
  ~TZCompressionStream() override;

  // Compresses count bytes. Throws EZCompressionError when zlib fails,
  // EWriteFileStreamError when a write to a file target fails (with the system error
  // code, 112 for a full disk) and EStreamError when another target refuses a write.
  qint64 Write(const char* buffer, qint64 count) override;
  using TCustomZStream::Write;
  // Always throws EZCompressionError ("Invalid ZStream operation!").
  qint64 Read(char* buffer, qint64 count) override;
  using TCustomZStream::Read;
  // Only Seek(0, soCurrent) is allowed: the number of bytes taken in so far.
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;

  // Writes the rest of the deflate data. Throws like Write(), also when the last
  // piece cannot be written, so that a truncated stream is never taken for a good
  // one. Further calls do nothing.
  void Finish();

  // (1 - bytes out / bytes in) x 100; 0 before any input.
  double CompressionRate() const;

  // Every piece of output goes through seal before it is written.
  void SetSeal(TOutputSeal seal) { m_seal = std::move(seal); }

 private:
  void WriteOut(qsizetype count);
  void End();

  TOutputSeal m_seal;
  bool m_finished = false;
  bool m_ended = false;
};

// Deflates a whole piece held in memory as raw deflate data (window bits -15) and
// appends them to out, ended like TZCompressionStream's. For the many small files of a
// backup: the zlib state is kept per thread and only reset between pieces, because
// setting one up costs several 64 KiB allocations that outweigh deflating a small file.
// A thread keeps that state (about 270 KiB) until it ends. Throws EZCompressionError
// when zlib fails.
void AppendDeflated(const char* data, qint64 size, TZCompressionLevel level, QByteArray& out);
// One block of a deflate stream cut into blocks that are deflated side by side
// (engine/block_deflate.h): like AppendDeflated, but primed with dictionary (the data
// just before the block, at most 32 KiB; empty for the first block) and, unless last,
// ended on a byte boundary (with the fewest bytes that reach one) instead of the end
// of the stream, so that the blocks joined in order make one deflate stream. Data that
// do not deflate are stored in blocks of 64 KiB, without a deflate when they are noise
// to it (engine/deflate_gain.h). Any thread; throws EZCompressionError.
void AppendDeflatedBlock(const char* data, qint64 size, QByteArrayView dictionary, bool last,
                         TZCompressionLevel level, QByteArray& out);

// Reads deflate data from the source, starting at the source's current position.
// At most `length` compressed bytes are read (the source's size when length is 0 or
// less). When the deflate data end, the source is left on the first byte after them.
class TZDecompressionStream final : public TCustomZStream {
 public:
  explicit TZDecompressionStream(QIODevice& source, qint64 length = 0, int windowBits = 15);
  ~TZDecompressionStream() override;

  // Fills buffer with inflated data; fewer than count bytes only at the end of the
  // deflate data or of the allowed input. Throws EZDecompressionError on corrupt data.
  qint64 Read(char* buffer, qint64 count) override;
  using TCustomZStream::Read;
  // Always throws EZDecompressionError ("Invalid ZStream operation!").
  qint64 Write(const char* buffer, qint64 count) override;
  using TCustomZStream::Write;
  // Seek(0, soBeginning) starts again from the beginning; a forward offset (from the
  // current position, or from the beginning beyond what was produced) is skipped by
  // reading; Seek(0, soEnd) reads to the end. Anything else throws. Returns the
  // number of bytes produced so far.
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;

 private:
  void Skip(qint64 count);

  qint64 m_limit;    // compressed bytes allowed in all
  qint64 m_sLength;  // compressed bytes still allowed
  bool m_streamEnd = false;
};
