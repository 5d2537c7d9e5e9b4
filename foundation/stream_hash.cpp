/*
 * Feeds a stream chunk by chunk to an OpenSSL digest and reports each step to the progress
 * handler.
 */
#include "foundation/stream_hash.h"

#include <openssl/evp.h>

#include <QByteArray>
#include <memory>

std::atomic<bool> HashAbort{false};

namespace {

const EVP_MD* DigestOf(int algorithm) {
  switch (algorithm) {
    case kHashSha1:
      return EVP_sha1();
    case kHashSha256:
      return EVP_sha256();
    default:
      return EVP_md5();
  }
}

struct TFreeContext {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

void HashFromStream(int Algorithm, QIODevice& Stream, qint64 ChunkSize, QString& Digest,
                    const THashProgress& Progress) {
  // Cleared first, so that every early return below leaves an empty text.
  Digest.clear();
  std::unique_ptr<EVP_MD_CTX, TFreeContext> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), DigestOf(Algorithm), nullptr) != 1) return;
  // A chunk size of 0 or less becomes 1, since an empty buffer would never move the stream
  // forward.
  QByteArray buffer(ChunkSize > 0 ? ChunkSize : 1, Qt::Uninitialized);
  HashAbort = false;

  const qint64 size = Stream.size();
  if (Progress) Progress(0, size);
  while (Stream.pos() < Stream.size() && !HashAbort) {
    const qint64 got = Stream.read(buffer.data(), buffer.size());
    if (Progress) {
      Progress(3, got > 0 ? got : 0);
      Progress(2, Stream.pos());
    }
    // Must come before the update: a read error is -1, which as a size_t would be an enormous
    // length.
    if (got <= 0) break;
    EVP_DigestUpdate(context.get(), buffer.constData(), static_cast<size_t>(got));
  }
  // Reported after an abort or a failed read too, so a handler can rely on it to finish its
  // display.
  if (Progress) Progress(1, size);
  if (HashAbort) return;

  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1) return;
  Digest = QString::fromLatin1(
      QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
}
