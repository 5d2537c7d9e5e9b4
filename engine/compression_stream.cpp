#include "engine/compression_stream.h"

#include <algorithm>
#include <limits>

#include "engine/deflate_gain.h"
#include "engine/file_stream.h"
#include "engine/zip_deflate_level.h"
#include "foundation/translate.h"

namespace {

constexpr int kSkipPiece = 8192;
constexpr qint64 kGrowStep = 65536;  // growth of a piece's output beyond its bound
// zlib counts in 32-bit units; larger requests are handed over in pieces.
constexpr qint64 kMaxPiece = std::numeric_limits<uInt>::max() / 2;
// zlib's default memory level. The next one up cuts deflate blocks half as often but
// hashes with 16 bits, which drops the high bits of a text's first letter: more false
// candidates on every hash chain, so the searches of level 6 end before the best match.
// On text, source code, libraries and files that mix text with noise, level 8 comes
// out 0.05 to 1.6 % smaller (0.02 % larger only on long text that repeats itself), and
// each block deflated on its own has half the hash table to clear.
constexpr int kMemLevel = 8;
// An empty deflate block with the fixed codes: its header (not final, type 1) and
// the end-of-block code, 10 bits in all.
constexpr int kEmptyFixedBlockBits = 10;
constexpr int kEmptyFixedBlock = 2;

int ZLevel(TZCompressionLevel level) {
  if (level == kZipEntryLevel) return Z_DEFAULT_COMPRESSION;
  switch (level) {
    case TZCompressionLevel::zcNone:
      return Z_NO_COMPRESSION;
    case TZCompressionLevel::zcFastest:
      return Z_BEST_SPEED;
    case TZCompressionLevel::zcMax:
      return Z_BEST_COMPRESSION;
    case TZCompressionLevel::zcDefault:
      break;
  }
  return Z_DEFAULT_COMPRESSION;
}

// Sets the match search of the default level: zlib's own values, with longer hash
// chains for zip entries. Other levels keep what deflateInit2 or deflateParams set.
int TuneSearch(z_stream& z, TZCompressionLevel level) {
  // zlib's level 6: good match, lazy match, nice match, chain length.
  constexpr int kGood = 8;
  constexpr int kLazy = 16;
  constexpr int kNice = 128;
  constexpr int kChain = 128;
  constexpr int kZipEntryChain = 160;
  if (level != TZCompressionLevel::zcDefault && level != kZipEntryLevel) return Z_OK;
  return deflateTune(&z, kGood, kLazy, kNice, level == kZipEntryLevel ? kZipEntryChain : kChain);
}

QString ZMessage(int code) { return QString::fromLatin1(zError(code)); }

}  // namespace

TCustomZStream::TCustomZStream(QIODevice& stream)
    : m_stream(stream),
      m_streamStartPos(stream.isSequential() ? 0 : stream.pos()),
      m_streamPos(m_streamStartPos),
      m_buffer(kBufferSize, Qt::Uninitialized) {}

qint64 TCustomZStream::Read(QByteArray& array, qint64 offset, qint64 count) {
  return Read(array.data() + offset, count);
}

qint64 TCustomZStream::Write(const QByteArray& array, qint64 offset, qint64 count) {
  return Write(array.constData() + offset, count);
}

void TCustomZStream::RestoreStreamPosition() {
  if (!m_stream.isSequential() && m_stream.pos() != m_streamPos) m_stream.seek(m_streamPos);
}

void TCustomZStream::RecordStreamPosition() {
  if (!m_stream.isSequential()) m_streamPos = m_stream.pos();
}

void TCustomZStream::Progress() const {
  if (m_onProgress) m_onProgress();
}

void TCustomZStream::RaiseInvalidOperation(bool compressing) {
  const QString text = Tr("Invalid ZStream operation!");
  if (compressing) throw EZCompressionError(text);
  throw EZDecompressionError(text);
}

// ---------------------------------------------------------------- compression

TZCompressionStream::TZCompressionStream(QIODevice& target, TZCompressionLevel level,
                                         int windowBits)
    : TCustomZStream(target) {
  int rc = deflateInit2(&m_zStream, ZLevel(level), Z_DEFLATED, windowBits, kMemLevel,
                        Z_DEFAULT_STRATEGY);
  if (rc == Z_OK && level == kZipEntryLevel) {
    rc = TuneSearch(m_zStream, level);
    if (rc != Z_OK) deflateEnd(&m_zStream);
  }
  if (rc != Z_OK) {
    m_ended = true;
    throw EZCompressionError(ZMessage(rc));
  }
  m_zStream.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
  m_zStream.avail_out = kBufferSize;
}

TZCompressionStream::TZCompressionStream(TZCompressionLevel level, QIODevice& target)
    : TZCompressionStream(target, level, 15) {}

TZCompressionStream::~TZCompressionStream() {
  try {
    Finish();
  } catch (const EStreamError&) {
    // The owner that needs to know calls Finish() itself.
  }
  End();
}

void TZCompressionStream::End() {
  if (!m_ended) deflateEnd(&m_zStream);
  m_ended = true;
}

void TZCompressionStream::WriteOut(qsizetype count) {
  if (count > 0) {
    if (m_seal) m_seal(m_buffer.data(), count);
    // A file gets the direct write that reports the system's error code (a full disk
    // must be told apart from other failures).
    if (auto* file = dynamic_cast<THandleStream*>(&m_stream))
      file->Write(m_buffer.constData(), count);
    else if (m_stream.write(m_buffer.constData(), count) != count)
      throw EWriteError::StreamWriteError();
  }
  m_zStream.next_out = reinterpret_cast<Bytef*>(m_buffer.data());
  m_zStream.avail_out = kBufferSize;
  RecordStreamPosition();
  Progress();
}

qint64 TZCompressionStream::Write(const char* buffer, qint64 count) {
  if (m_finished) RaiseInvalidOperation(true);
  RestoreStreamPosition();
  qint64 left = count;
  while (left > 0) {
    const qint64 piece = std::min(left, kMaxPiece);
    m_zStream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(buffer + (count - left)));
    m_zStream.avail_in = static_cast<uInt>(piece);
    while (m_zStream.avail_in > 0) {
      const int rc = deflate(&m_zStream, Z_NO_FLUSH);
      if (rc < 0 && rc != Z_BUF_ERROR) throw EZCompressionError(ZMessage(rc));
      if (m_zStream.avail_out == 0) WriteOut(kBufferSize);
    }
    left -= piece;
  }
  return count;
}

void TZCompressionStream::Finish() {
  if (m_finished) return;
  m_finished = true;
  m_zStream.next_in = nullptr;
  m_zStream.avail_in = 0;
  try {
    RestoreStreamPosition();
    for (;;) {
      const int rc = deflate(&m_zStream, Z_FINISH);
      if (rc == Z_STREAM_END) break;
      if (rc < 0 && !(rc == Z_BUF_ERROR && m_zStream.avail_out == 0))
        throw EZCompressionError(ZMessage(rc));
      if (m_zStream.avail_out == 0) WriteOut(kBufferSize);
    }
    WriteOut(kBufferSize - m_zStream.avail_out);
  } catch (...) {
    End();
    throw;
  }
  End();
}

qint64 TZCompressionStream::Read(char*, qint64) { RaiseInvalidOperation(true); }

qint64 TZCompressionStream::Seek(qint64 offset, TSeekOrigin origin) {
  if (offset != 0 || origin != TSeekOrigin::soCurrent) RaiseInvalidOperation(true);
  return static_cast<qint64>(m_zStream.total_in);
}

double TZCompressionStream::CompressionRate() const {
  if (m_zStream.total_in == 0) return 0;
  return (1.0 -
          static_cast<double>(m_zStream.total_out) / static_cast<double>(m_zStream.total_in)) *
         100.0;
}

// ------------------------------------------------------ whole pieces in memory

namespace {

// The raw-deflate state of one thread, made on first use and reset for every piece.
class TThreadDeflater final {
 public:
  TThreadDeflater() = default;
  TThreadDeflater(const TThreadDeflater&) = delete;
  TThreadDeflater& operator=(const TThreadDeflater&) = delete;
  ~TThreadDeflater() {
    if (m_ready) deflateEnd(&m_zStream);
  }

  // The state, reset to the start of a new piece at that level.
  z_stream& Start(TZCompressionLevel kind) {
    const int level = ZLevel(kind);
    int rc = Z_OK;
    if (!m_ready) {
      rc = deflateInit2(&m_zStream, level, Z_DEFLATED, -15, kMemLevel, Z_DEFAULT_STRATEGY);
      if (rc != Z_OK) throw EZCompressionError(ZMessage(rc));
      m_ready = true;
    } else {
      rc = deflateReset(&m_zStream);
      // Right after a reset no data are pending: the new level takes effect at once.
      if (rc == Z_OK && level != m_level) rc = deflateParams(&m_zStream, level, Z_DEFAULT_STRATEGY);
    }
    // The default level's search is set every time: the piece before may have had the
    // other one at the same level.
    if (rc == Z_OK) rc = TuneSearch(m_zStream, kind);
    if (rc != Z_OK) {
      deflateEnd(&m_zStream);
      m_ready = false;
      throw EZCompressionError(ZMessage(rc));
    }
    m_level = level;
    return m_zStream;
  }

 private:
  z_stream m_zStream{};
  bool m_ready = false;
  int m_level = 0;
};

}  // namespace

namespace {

// Brings a stream ended with Z_BLOCK to a byte boundary, so that the next block's
// data can follow it byte for byte, at the least cost: nothing when it is there
// already; after an even number of bits, one to three empty blocks with the fixed
// codes (10 bits each: 2 to 4 bytes in all); else an empty stored block (the flush
// marker, 5 or 6 bytes). out holds the output from start on and grows as needed.
void AlignBlockEnd(z_stream& z, QByteArray& out, qsizetype start) {
  int bits = 0;
  int rc = deflatePending(&z, nullptr, &bits);
  if (rc != Z_OK) throw EZCompressionError(ZMessage(rc));
  if (bits == 0) return;
  if (bits % 2 == 0) {
    while (bits != 0 && rc == Z_OK) {
      rc = deflatePrime(&z, kEmptyFixedBlockBits, kEmptyFixedBlock);
      if (rc == Z_OK) rc = deflatePending(&z, nullptr, &bits);
    }
    if (rc != Z_OK) throw EZCompressionError(ZMessage(rc));
  }
  // Writes out what is pending: the aligned bytes, or the stored block after an odd
  // number of bits.
  constexpr qsizetype kAlignRoom = 16;
  const qsizetype used = start + static_cast<qsizetype>(z.total_out);
  if (out.size() - used < kAlignRoom) out.resize(used + kAlignRoom);
  z.next_out = reinterpret_cast<Bytef*>(out.data() + start + z.total_out);
  z.avail_out = static_cast<uInt>(out.size() - start - static_cast<qsizetype>(z.total_out));
  rc = deflate(&z, bits == 0 ? Z_BLOCK : Z_SYNC_FLUSH);
  if (rc != Z_OK) throw EZCompressionError(ZMessage(rc));
}

constexpr qint64 kMaxStoredBlock = 65535;
constexpr qint64 kStoredHeader = 5;  // the block's type byte, its length and its complement

// The size of size bytes as stored blocks.
qint64 StoredSize(qint64 size) {
  return size + kStoredHeader * std::max<qint64>(1, (size + kMaxStoredBlock - 1) / kMaxStoredBlock);
}

// Appends size bytes as stored blocks; they begin on a byte boundary and end on one.
// The last of them ends the stream when last.
void AppendStored(const char* data, qint64 size, bool last, QByteArray& out) {
  out.reserve(out.size() + static_cast<qsizetype>(StoredSize(size)));
  qint64 at = 0;
  do {
    const qint64 n = std::min(size - at, kMaxStoredBlock);
    const bool final = last && at + n == size;
    const auto length = static_cast<quint16>(n);
    const char header[kStoredHeader] = {
        static_cast<char>(final ? 1 : 0), static_cast<char>(length & 0xFF),
        static_cast<char>(length >> 8), static_cast<char>(~length & 0xFF),
        static_cast<char>((~length >> 8) & 0xFF)};
    out.append(header, kStoredHeader);
    out.append(data + at, static_cast<qsizetype>(n));
    at += n;
  } while (at < size);
}

}  // namespace

void AppendDeflated(const char* data, qint64 size, TZCompressionLevel level, QByteArray& out) {
  AppendDeflatedBlock(data, size, {}, true, level, out);
}

void AppendDeflatedBlock(const char* data, qint64 size, QByteArrayView dictionary, bool last,
                         TZCompressionLevel level, QByteArray& out) {
  // Noise is stored at once: deflate would spend the most time on it for nothing.
  if (!WorthDeflating(dictionary, QByteArrayView(data, size))) {
    AppendStored(data, size, last, out);
    return;
  }
  thread_local TThreadDeflater deflater;
  z_stream& z = deflater.Start(level);
  if (!dictionary.isEmpty()) {
    const int rc = deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary.data()),
                                        static_cast<uInt>(dictionary.size()));
    if (rc != Z_OK) throw EZCompressionError(ZMessage(rc));
  }
  // A block that is not the last ends its deflate block where its data end; the
  // byte boundary the next block needs is reached below.
  const int flush = last ? Z_FINISH : Z_BLOCK;
  const qsizetype start = out.size();
  // Room for the worst case up front (and the flush marker); grown only should zlib
  // ever need more.
  out.resize(start + static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(size))) + 8);
  qint64 left = size;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  z.avail_in = 0;
  for (;;) {
    if (z.avail_in == 0 && left > 0) {
      const qint64 piece = std::min(left, kMaxPiece);
      z.avail_in = static_cast<uInt>(piece);
      left -= piece;
    }
    qint64 room = out.size() - start - static_cast<qint64>(z.total_out);
    if (room == 0) {
      out.resize(out.size() + kGrowStep);
      room = kGrowStep;
    }
    // The output may have moved: its position is taken anew for every call.
    z.next_out = reinterpret_cast<Bytef*>(out.data() + start + z.total_out);
    z.avail_out = static_cast<uInt>(std::min(room, kMaxPiece));
    const bool final = left == 0;
    const int rc = deflate(&z, final ? flush : Z_NO_FLUSH);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) throw EZCompressionError(ZMessage(rc));
    // A flushed block is complete once zlib had room to spare after taking everything.
    if (final && !last && z.avail_in == 0 && z.avail_out > 0) break;
  }
  if (!last) AlignBlockEnd(z, out, start);
  // Data that do not deflate go out as stored blocks of the largest size, which cost
  // less than the shorter stored blocks zlib makes of them.
  if (StoredSize(size) < static_cast<qint64>(z.total_out)) {
    out.resize(start);
    AppendStored(data, size, last, out);
    return;
  }
  out.resize(start + static_cast<qsizetype>(z.total_out));
}

// -------------------------------------------------------------- decompression

TZDecompressionStream::TZDecompressionStream(QIODevice& source, qint64 length, int windowBits)
    : TCustomZStream(source), m_limit(length > 0 ? length : source.size()), m_sLength(m_limit) {
  const int rc = inflateInit2(&m_zStream, windowBits);
  if (rc != Z_OK) throw EZDecompressionError(ZMessage(rc));
}

TZDecompressionStream::~TZDecompressionStream() { inflateEnd(&m_zStream); }

qint64 TZDecompressionStream::Read(char* buffer, qint64 count) {
  qint64 done = 0;
  RestoreStreamPosition();
  while (done < count && !m_streamEnd) {
    bool inputLeft = true;
    if (m_zStream.avail_in == 0) {
      const qint64 want = std::min<qint64>(kBufferSize, m_sLength);
      const qint64 got = want > 0 ? m_stream.read(m_buffer.data(), want) : 0;
      if (got > 0) {
        m_sLength -= got;
        m_zStream.next_in = reinterpret_cast<Bytef*>(m_buffer.data());
        m_zStream.avail_in = static_cast<uInt>(got);
        RecordStreamPosition();
        Progress();
      } else {
        inputLeft = false;
      }
    }
    // Without new input inflate may still hold output of the input it has taken in
    // (a full output buffer stopped it); only when it gives nothing more is this the end.
    const qint64 piece = std::min(count - done, kMaxPiece);
    m_zStream.next_out = reinterpret_cast<Bytef*>(buffer + done);
    m_zStream.avail_out = static_cast<uInt>(piece);
    const int rc = inflate(&m_zStream, Z_NO_FLUSH);
    const qint64 produced = piece - m_zStream.avail_out;
    done += produced;
    if (!inputLeft && produced == 0 && rc != Z_STREAM_END) break;
    if (rc == Z_STREAM_END) {
      m_streamEnd = true;
    } else if (rc < 0 && rc != Z_BUF_ERROR) {
      throw EZDecompressionError(ZMessage(rc));
    } else if (rc == Z_NEED_DICT) {
      throw EZDecompressionError(ZMessage(Z_DATA_ERROR));
    }
  }
  if (m_streamEnd && m_zStream.avail_in > 0 && !m_stream.isSequential()) {
    // Leave the source on the first byte after the deflate data.
    m_stream.seek(m_stream.pos() - m_zStream.avail_in);
    m_zStream.avail_in = 0;
    RecordStreamPosition();
  }
  return done;
}

qint64 TZDecompressionStream::Write(const char*, qint64) { RaiseInvalidOperation(false); }

void TZDecompressionStream::Skip(qint64 count) {
  char piece[kSkipPiece];
  while (count > 0) {
    const qint64 got = Read(piece, std::min<qint64>(count, kSkipPiece));
    if (got <= 0) break;
    count -= got;
  }
}

qint64 TZDecompressionStream::Seek(qint64 offset, TSeekOrigin origin) {
  const auto produced = [this] { return static_cast<qint64>(m_zStream.total_out); };
  if (origin == TSeekOrigin::soBeginning && offset == 0) {
    inflateReset(&m_zStream);
    m_zStream.avail_in = 0;
    m_streamEnd = false;
    m_sLength = m_limit;
    m_streamPos = m_streamStartPos;
    RestoreStreamPosition();
  } else if (origin == TSeekOrigin::soCurrent && offset >= 0) {
    Skip(offset);
  } else if (origin == TSeekOrigin::soBeginning && offset >= produced()) {
    Skip(offset - produced());
  } else if (origin == TSeekOrigin::soEnd && offset == 0) {
    char piece[kSkipPiece];
    while (Read(piece, kSkipPiece) > 0) {
    }
  } else {
    RaiseInvalidOperation(false);
  }
  return produced();
}
