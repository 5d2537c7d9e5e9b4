#include "engine/encryption.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <QtEndian>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/pause_event.h"

namespace {

constexpr int kPbkdf2Iterations = 1000;
constexpr int kBlock = 16;
// Key stream made per cipher call: many counter blocks at once keep AES pipelined.
constexpr int kKeyStreamBlocks = 256;
constexpr int kKeyStreamSize = kBlock * kKeyStreamBlocks;

int KeyLength(int mode) { return 8 + 8 * mode; }

const char* CipherName(int mode) {
  switch (mode) {
    case 2:
      return "AES-192-ECB";
    case 3:
      return "AES-256-ECB";
    default:
      return "AES-128-ECB";
  }
}

// The chaining words of a SHA-1 state, as its digest bytes (big-endian).
void PutState(const SHA_CTX& state, unsigned char* out) {
  const std::uint32_t words[] = {
      qToBigEndian<std::uint32_t>(state.h0), qToBigEndian<std::uint32_t>(state.h1),
      qToBigEndian<std::uint32_t>(state.h2), qToBigEndian<std::uint32_t>(state.h3),
      qToBigEndian<std::uint32_t>(state.h4)};
  std::memcpy(out, words, sizeof words);
}

// Sets the chaining words of work to those of from; the block function uses no others.
void SetChain(SHA_CTX& work, const SHA_CTX& from) {
  work.h0 = from.h0;
  work.h1 = from.h1;
  work.h2 = from.h2;
  work.h3 = from.h3;
  work.h4 = from.h4;
}

// PBKDF2 with HMAC-SHA1 on the SHA-1 block function. Every entry of an encrypted
// archive derives its keys from a salt of its own, so this runs once per entry: the
// states keyed with the inner and outer pads are made once, and each iteration is
// then two blocks, where the library's general routine copies whole digest contexts
// (with allocations) several times per iteration and takes about three times as long.
// The block function is the library's, so it keeps its processor-specific code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
void DeriveKeys(const QByteArray& password, const QByteArray& salt, unsigned char* out,
                int length) {
  constexpr int kDigest = SHA_DIGEST_LENGTH;
  constexpr int kBlockSize = SHA_CBLOCK;
  unsigned char key[kBlockSize] = {};
  if (password.size() > kBlockSize)
    SHA1(reinterpret_cast<const unsigned char*>(password.constData()), size_t(password.size()),
         key);
  else
    std::memcpy(key, password.constData(), size_t(password.size()));
  unsigned char pad[kBlockSize];
  SHA_CTX inner, outer;
  for (int i = 0; i < kBlockSize; ++i) pad[i] = key[i] ^ 0x36;
  SHA1_Init(&inner);
  SHA1_Update(&inner, pad, kBlockSize);
  for (int i = 0; i < kBlockSize; ++i) pad[i] = key[i] ^ 0x5C;
  SHA1_Init(&outer);
  SHA1_Update(&outer, pad, kBlockSize);
  // A block that holds one digest after the keyed pad: the digest, the end marker and
  // the message length in bits (pad and digest).
  unsigned char block[kBlockSize] = {};
  block[kDigest] = 0x80;
  block[kBlockSize - 2] = ((kBlockSize + kDigest) * 8) >> 8;
  block[kBlockSize - 1] = ((kBlockSize + kDigest) * 8) & 0xFF;
  unsigned char u[kDigest], t[kDigest];
  SHA_CTX c;
  for (std::uint32_t index = 1; length > 0; ++index) {
    const unsigned char counter[4] = {
        static_cast<unsigned char>(index >> 24), static_cast<unsigned char>(index >> 16),
        static_cast<unsigned char>(index >> 8), static_cast<unsigned char>(index)};
    c = inner;
    SHA1_Update(&c, salt.constData(), size_t(salt.size()));
    SHA1_Update(&c, counter, sizeof counter);
    SHA1_Final(u, &c);
    c = outer;
    SHA1_Update(&c, u, kDigest);
    SHA1_Final(u, &c);
    std::memcpy(t, u, kDigest);
    std::memcpy(block, u, kDigest);
    for (int i = 1; i < kPbkdf2Iterations; ++i) {
      SetChain(c, inner);
      SHA1_Transform(&c, block);
      PutState(c, block);
      SetChain(c, outer);
      SHA1_Transform(&c, block);
      PutState(c, block);
      for (int j = 0; j < kDigest; ++j) t[j] ^= block[j];
    }
    const int n = std::min(length, kDigest);
    std::memcpy(out, t, size_t(n));
    out += n;
    length -= n;
  }
  OPENSSL_cleanse(key, sizeof key);
  OPENSSL_cleanse(pad, sizeof pad);
  OPENSSL_cleanse(block, sizeof block);
  OPENSSL_cleanse(u, sizeof u);
  OPENSSL_cleanse(t, sizeof t);
  OPENSSL_cleanse(&c, sizeof c);
  OPENSSL_cleanse(&inner, sizeof inner);
  OPENSSL_cleanse(&outer, sizeof outer);
}
#pragma GCC diagnostic pop

int SaltLengthOf(int mode) { return 4 + 4 * mode; }
int DerivedLength(int mode) { return 2 * KeyLength(mode) + TCrypt::kVerifierSize; }

}  // namespace

// Salts and their derived keys made ahead on threads of their own, for an object that
// begins one stream after another (the entries of an archive, the files of a run):
// the derivation, by far the largest cost of a small stream, then runs beside the
// work on the stream before. Every stream still gets a random salt of its own.
class TCrypt::KeySupply {
 public:
  KeySupply(const QByteArray& password, int mode)
      : m_pwd(password.constData(), password.size()), m_mode(mode) {
    for (int i = 0; i < kThreads; ++i) m_threads.emplace_back([this] { Produce(); });
  }
  ~KeySupply() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_room.notify_all();
    for (std::thread& t : m_threads) t.join();
    for (auto& [salt, derived] : m_ready) OPENSSL_cleanse(derived.data(), size_t(derived.size()));
    OPENSSL_cleanse(m_pwd.data(), size_t(m_pwd.size()));
  }
  KeySupply(const KeySupply&) = delete;
  KeySupply& operator=(const KeySupply&) = delete;

  int Mode() const { return m_mode; }

  // The next salt and its derived bytes; false when no random salt could be had.
  bool Take(QByteArray& salt, QByteArray& derived) {
    std::unique_lock lock(m_mutex);
    m_filled.wait(lock, [this] { return !m_ready.empty() || m_failed; });
    if (m_ready.empty()) return false;
    salt = std::move(m_ready.front().first);
    derived = std::move(m_ready.front().second);
    m_ready.pop_front();
    m_room.notify_one();
    return true;
  }

 private:
  static constexpr int kThreads = 2;
  static constexpr std::size_t kAhead = 4;

  void Produce() {
    std::unique_lock lock(m_mutex);
    while (!m_stop && !m_failed) {
      if (m_ready.size() + m_busy >= kAhead) {
        m_room.wait(lock);
        continue;
      }
      ++m_busy;
      lock.unlock();
      QByteArray salt(SaltLengthOf(m_mode), '\0');
      QByteArray derived(DerivedLength(m_mode), '\0');
      const bool ok = RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()),
                                 static_cast<int>(salt.size())) == 1;
      if (ok)
        DeriveKeys(m_pwd, salt, reinterpret_cast<unsigned char*>(derived.data()),
                   static_cast<int>(derived.size()));
      lock.lock();
      --m_busy;
      if (ok)
        m_ready.emplace_back(std::move(salt), std::move(derived));
      else
        m_failed = true;
      m_filled.notify_one();
    }
  }

  QByteArray m_pwd;
  const int m_mode;
  std::mutex m_mutex;
  std::condition_variable m_filled;  // the taker waits for a key
  std::condition_variable m_room;    // the makers wait for room ahead
  std::deque<std::pair<QByteArray, QByteArray>> m_ready;
  std::size_t m_busy = 0;
  bool m_stop = false;
  bool m_failed = false;
  std::vector<std::thread> m_threads;
};

namespace {

bool ReadExactly(QIODevice& source, char* buffer, qint64 count) {
  return source.read(buffer, count) == count;
}

bool WriteExactly(QIODevice& dest, const char* buffer, qint64 count) {
  return count == 0 || dest.write(buffer, count) == count;
}

}  // namespace

// The algorithms are looked up once per object, not at every key change.
struct TCrypt::Context {
  EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
  EVP_CIPHER* ciphers[3] = {};  // by key mode, fetched at first use
  int cipherMode = 0;           // the mode cipher is set up for; 0: none
  EVP_MAC* macKind = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
  EVP_MAC_CTX* mac = nullptr;
  std::uint64_t counter = 0;
  unsigned char counterBlocks[kKeyStreamSize];
  unsigned char keyStream[kKeyStreamSize];
  int keyStreamPos = kKeyStreamSize;  // used up: the next byte needs a new block
  bool ready = false;

  Context() {
    std::memset(counterBlocks, 0, sizeof counterBlocks);
    if (macKind) mac = EVP_MAC_CTX_new(macKind);
    char digest[] = "SHA1";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    if (mac && EVP_MAC_CTX_set_params(mac, params) != 1) {
      EVP_MAC_CTX_free(mac);
      mac = nullptr;
    }
  }
  ~Context() {
    OPENSSL_cleanse(keyStream, sizeof keyStream);
    EVP_MAC_CTX_free(mac);
    EVP_MAC_free(macKind);
    EVP_CIPHER_CTX_free(cipher);
    for (EVP_CIPHER* c : ciphers) EVP_CIPHER_free(c);
  }

  // Keys the cipher for mode; the algorithm is set up only when the mode changes.
  bool SetKey(int mode, const unsigned char* key) {
    EVP_CIPHER*& kind = ciphers[mode - 1];
    if (!kind) kind = EVP_CIPHER_fetch(nullptr, CipherName(mode), nullptr);
    if (!kind) return false;
    if (cipherMode != mode) {
      cipherMode = 0;
      if (EVP_EncryptInit_ex2(cipher, kind, key, nullptr, nullptr) != 1 ||
          EVP_CIPHER_CTX_set_padding(cipher, 0) != 1)
        return false;
      cipherMode = mode;
      return true;
    }
    return EVP_EncryptInit_ex2(cipher, nullptr, key, nullptr, nullptr) == 1;
  }

  // Next kKeyStreamBlocks blocks of key stream: AES of the counter values that follow.
  void Refill() {
    for (int b = 0; b < kKeyStreamBlocks; ++b) {
      const std::uint64_t value = ++counter;
      for (int i = 0; i < 8; ++i) counterBlocks[b * kBlock + i] = (value >> (8 * i)) & 0xFF;
    }
    int out = 0;
    EVP_EncryptUpdate(cipher, keyStream, &out, counterBlocks, kKeyStreamSize);
    keyStreamPos = 0;
  }
};

TCrypt::TCrypt(const QByteArray& password, int mode, std::uint32_t bufSize)
    : m_ctx(std::make_unique<Context>()),
      m_pwd(password.left(kMaxPasswordLength)),
      // A buffer of no bytes would move nothing: the stream would end after its header
      // and still be taken as complete.
      m_bufSize(bufSize > 0 ? bufSize : kDefaultBufSize),
      m_buffer(static_cast<qsizetype>(m_bufSize), '\0') {
  SetKeyMode(mode);
}

TCrypt::~TCrypt() {
  m_supply.reset();
  OPENSSL_cleanse(m_pwd.data(), static_cast<size_t>(m_pwd.size()));
  OPENSSL_cleanse(m_buffer.data(), static_cast<size_t>(m_buffer.size()));
}

void TCrypt::SetKeyMode(int mode) {
  if (mode >= 1 && mode <= 3) {
    m_mode = mode;
  } else if (m_pwd.size() < 32) {
    m_mode = 1;
  } else {
    m_mode = m_pwd.size() >= 48 ? 3 : 2;
  }
}

int TCrypt::SaltLength() const { return SaltLengthOf(m_mode); }

bool TCrypt::InitContext(const QByteArray& salt, QByteArray& verifier) {
  m_ctx->ready = false;
  if (salt.size() != SaltLength()) return false;
  QByteArray derived(DerivedLength(m_mode), '\0');
  DeriveKeys(m_pwd, salt, reinterpret_cast<unsigned char*>(derived.data()),
             static_cast<int>(derived.size()));
  return UseKeys(derived, verifier);
}

bool TCrypt::InitNewContext(QByteArray& salt, QByteArray& verifier) {
  // The first stream of an object derives its own keys; from the second on, the
  // object evidently begins many, and the keys are made ahead.
  if (++m_newContexts > 1 && (!m_supply || m_supply->Mode() != m_mode))
    m_supply = std::make_unique<KeySupply>(m_pwd, m_mode);
  QByteArray derived;
  if (m_supply && m_supply->Mode() == m_mode && m_supply->Take(salt, derived)) {
    m_ctx->ready = false;
    return UseKeys(derived, verifier);
  }
  salt = QByteArray(SaltLength(), '\0');
  return RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), static_cast<int>(salt.size())) ==
             1 &&
         InitContext(salt, verifier);
}

bool TCrypt::UseKeys(QByteArray& derived, QByteArray& verifier) {
  const int keyLength = KeyLength(m_mode);
  const auto* key = reinterpret_cast<const unsigned char*>(derived.constData());
  bool ok = m_ctx->cipher && m_ctx->mac && m_ctx->SetKey(m_mode, key);
  ok =
      ok && EVP_MAC_init(m_ctx->mac, key + keyLength, static_cast<size_t>(keyLength), nullptr) == 1;
  verifier = derived.right(kVerifierSize);
  OPENSSL_cleanse(derived.data(), static_cast<size_t>(derived.size()));
  m_ctx->counter = 0;
  m_ctx->keyStreamPos = kKeyStreamSize;
  m_ctx->ready = ok;
  return ok;
}

void TCrypt::Xor(char* buffer, qint64 length) {
  Context& c = *m_ctx;
  qint64 done = 0;
  while (done < length) {
    if (c.keyStreamPos == kKeyStreamSize) c.Refill();
    const qint64 n = std::min<qint64>(length - done, kKeyStreamSize - c.keyStreamPos);
    const unsigned char* ks = c.keyStream + c.keyStreamPos;
    char* p = buffer + done;
    qint64 i = 0;
    for (; i + 8 <= n; i += 8) {
      std::uint64_t a, b;
      std::memcpy(&a, p + i, 8);
      std::memcpy(&b, ks + i, 8);
      a ^= b;
      std::memcpy(p + i, &a, 8);
    }
    for (; i < n; ++i) p[i] = static_cast<char>(p[i] ^ ks[i]);
    c.keyStreamPos += static_cast<int>(n);
    done += n;
  }
}

void TCrypt::Authenticate(const char* buffer, qint64 length) {
  if (length > 0)
    EVP_MAC_update(m_ctx->mac, reinterpret_cast<const unsigned char*>(buffer),
                   static_cast<size_t>(length));
}

void TCrypt::EncryptBlock(char* buffer, qint64 length) {
  Xor(buffer, length);
  Authenticate(buffer, length);
}

void TCrypt::DecryptBlock(char* buffer, qint64 length) {
  Authenticate(buffer, length);
  Xor(buffer, length);
}

QByteArray TCrypt::FinishMac() {
  unsigned char code[EVP_MAX_MD_SIZE];
  size_t length = 0;
  if (!m_ctx->ready || EVP_MAC_final(m_ctx->mac, code, &length, sizeof code) != 1 ||
      length < kTrailerSize)
    return QByteArray();
  m_ctx->ready = false;
  return QByteArray(reinterpret_cast<const char*>(code), kTrailerSize);
}

void TCrypt::WaitIfPaused() const {
  if (m_event) m_event->Wait();
}

// ------------------------------------------------------------------ TEncryption

TEncryption::TEncryption(const QByteArray& password, int mode, std::uint32_t bufSize)
    : TCrypt(password, mode, bufSize) {}

void TEncryption::Report(TFileAction action, qint64 count, bool speedLimit) const {
  if (m_onProgress) m_onProgress(action, count, speedLimit);
}

bool TEncryption::WriteHeader(QIODevice& dest) {
  QByteArray salt, verifier;
  return InitNewContext(salt, verifier) && WriteExactly(dest, salt.constData(), salt.size()) &&
         WriteExactly(dest, verifier.constData(), verifier.size());
}

bool TEncryption::ReadHeader(QIODevice& source) {
  QByteArray salt(SaltLength(), '\0');
  char stored[kVerifierSize];
  QByteArray verifier;
  return ReadExactly(source, salt.data(), salt.size()) && InitContext(salt, verifier) &&
         ReadExactly(source, stored, kVerifierSize) &&
         CRYPTO_memcmp(stored, verifier.constData(), kVerifierSize) == 0;
}

bool TEncryption::WriteTrailer(QIODevice& dest) {
  const QByteArray code = FinishMac();
  return !code.isEmpty() && WriteExactly(dest, code.constData(), code.size());
}

bool TEncryption::ReadTrailer(QIODevice& source) {
  const QByteArray code = FinishMac();
  char stored[kTrailerSize];
  return !code.isEmpty() && ReadExactly(source, stored, kTrailerSize) &&
         CRYPTO_memcmp(stored, code.constData(), kTrailerSize) == 0;
}

TOpResult TEncryption::EncryptStreamEx(QIODevice& source, QIODevice& dest, bool speedLimit,
                                       const TStatusEvent& cancelEncryption) {
  if (!WriteHeader(dest)) return TOpResult::orError;
  const qint64 bufSize = BufSize();
  qint64 total = 0;
  qint64 n = 0;
  do {
    WaitIfPaused();
    n = source.read(Buffer(), bufSize);
    if (n < 0) return TOpResult::orError;
    total += n;
    Report(TFileAction::acEncrypt, total, speedLimit);
    EncryptBlock(Buffer(), n);
    if (!WriteExactly(dest, Buffer(), n)) return TOpResult::orError;
    if (cancelEncryption && cancelEncryption()) return TOpResult::orUserBreak;
  } while (n == bufSize && bufSize > 0);
  return WriteTrailer(dest) ? TOpResult::orOk : TOpResult::orError;
}

bool TEncryption::EncryptStream(QIODevice& source, QIODevice& dest, bool speedLimit) {
  return EncryptStreamEx(source, dest, speedLimit) == TOpResult::orOk;
}

TOpResult TEncryption::DecryptStreamEx(QIODevice& source, QIODevice* dest, qint64 sLength,
                                       bool speedLimit, const TStatusEvent& cancelDecryption) {
  qint64 left = sLength - GetHeaderSize() - GetTrailerSize();
  if (left < 0 || !ReadHeader(source)) return TOpResult::orError;
  qint64 total = 0;
  do {
    WaitIfPaused();
    const qint64 want = std::min<qint64>(BufSize(), left);
    const qint64 n = want > 0 ? source.read(Buffer(), want) : 0;
    // A source that ends before the given length would never finish the loop.
    if (n < 0 || (n == 0 && want > 0)) return TOpResult::orError;
    total += n;
    Report(TFileAction::acDecrypt, total, speedLimit);
    DecryptBlock(Buffer(), n);
    if (n > 0) {
      if (dest && !WriteExactly(*dest, Buffer(), n)) return TOpResult::orError;
      left -= n;
    }
    if (cancelDecryption && cancelDecryption()) return TOpResult::orUserBreak;
  } while (left > 0);
  return ReadTrailer(source) ? TOpResult::orOk : TOpResult::orError;
}

bool TEncryption::DecryptStream(QIODevice& source, QIODevice* dest, qint64 sLength,
                                bool speedLimit) {
  return DecryptStreamEx(source, dest, sLength, speedLimit) == TOpResult::orOk;
}
