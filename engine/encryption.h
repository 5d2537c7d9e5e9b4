#pragma once
// Password-based encryption of streams, shared by the encrypted single files, the
// encrypted zip entries, the FTP transfers and the stored passwords.
//
// A password and a random salt give an AES key, an authentication key and a 2-byte
// password verifier (PBKDF2 with HMAC-SHA1, 1000 iterations). The data are XORed
// with AES-encrypted counter blocks, the 16-byte counter counting up from 1 as a
// little-endian number in its first 8 bytes. The first 10 bytes of an HMAC-SHA1 over
// the encrypted data authenticate them. An encrypted stream is:
//
//   salt (8, 12 or 16 bytes by key mode) | verifier (2) | data (as the plaintext) | code (10)
//
// Key modes: 1 = AES-128 (8-byte salt), 2 = AES-192 (12), 3 = AES-256 (16).
//
// One object serves one operation at a time, on one thread; it keeps the running
// counter and authentication state between calls.
#include <QByteArray>
#include <QIODevice>
#include <cstdint>
#include <memory>

#include "engine/file_action.h"

class TPauseEvent;

enum class TOpResult : std::uint8_t { orOk = 0, orError = 1, orUserBreak = 2 };

// The password, the key mode, a work buffer and the cipher state.
class TCrypt {
 public:
  static constexpr int kMaxPasswordLength = 128;
  static constexpr int kVerifierSize = 2;
  static constexpr int kTrailerSize = 10;
  static constexpr std::uint32_t kDefaultBufSize = 0x10000;

  // Keeps the first 128 bytes of password, allocates a work buffer of bufSize bytes
  // (kDefaultBufSize for 0) and sets KeyMode to mode (0: chosen from the password's
  // length).
  TCrypt(const QByteArray& password, int mode, std::uint32_t bufSize);
  // Overwrites the password, the keys and the work buffer with zeros.
  virtual ~TCrypt();
  TCrypt(const TCrypt&) = delete;
  TCrypt& operator=(const TCrypt&) = delete;

  int KeyMode() const { return m_mode; }
  // 1, 2 or 3 set that mode; any other value chooses by the password's length in
  // bytes: below 32 mode 1, from 48 mode 3, else mode 2.
  void SetKeyMode(int mode);

  int GetHeaderSize() const { return SaltLength() + kVerifierSize; }
  int GetTrailerSize() const { return kTrailerSize; }
  int SaltLength() const;

  // The stream loops wait on this event before every buffer; nullptr: no waiting.
  // Not owned; the owner clears it before freeing the event.
  void SetEvent(const TPauseEvent* event) { m_event = event; }

  // Derives the keys from password and salt and starts a new stream. Returns the
  // 2-byte password verifier. Throws nothing; false when the cipher cannot be set up.
  bool InitContext(const QByteArray& salt, QByteArray& verifier);
  // The same for a new random salt, which it returns. From the second call on, the
  // keys of the next salts are derived ahead on two threads of the object's own.
  bool InitNewContext(QByteArray& salt, QByteArray& verifier);
  // Encrypt or decrypt in place; any length, any number of calls in sequence (the
  // key stream continues across calls).
  void EncryptBlock(char* buffer, qint64 length);
  void DecryptBlock(char* buffer, qint64 length);
  // Ends the authentication and returns its first 10 bytes.
  QByteArray FinishMac();

 protected:
  void WaitIfPaused() const;
  char* Buffer() { return m_buffer.data(); }
  std::uint32_t BufSize() const { return m_bufSize; }

 private:
  struct Context;
  class KeySupply;
  // Sets cipher and authentication up from the derived bytes of the mode (AES key,
  // authentication key, verifier), then overwrites them.
  bool UseKeys(QByteArray& derived, QByteArray& verifier);
  void Xor(char* buffer, qint64 length);
  void Authenticate(const char* buffer, qint64 length);

  int m_mode = 1;
  std::unique_ptr<Context> m_ctx;
  QByteArray m_pwd;
  std::uint32_t m_bufSize;
  QByteArray m_buffer;
  const TPauseEvent* m_event = nullptr;
  int m_newContexts = 0;
  std::unique_ptr<KeySupply> m_supply;
};

// Adds random salts and the stream operations with pause, progress and cancel.
// Stream failures never raise: they give false or orError.
class TEncryption : public TCrypt {
 public:
  TEncryption(const QByteArray& password, int mode, std::uint32_t bufSize);

  // Runs on the thread that runs the stream operation, with acEncrypt or acDecrypt,
  // the bytes so far and the speed-limit flag given to the operation.
  const TFileProgressEvent& OnProgress() const { return m_onProgress; }
  void SetOnProgress(TFileProgressEvent onProgress) { m_onProgress = std::move(onProgress); }

  // Writes a new random salt and the verifier; false when the write fails.
  bool WriteHeader(QIODevice& dest);
  // Reads the salt and the verifier; false when they cannot be read or the verifier
  // does not match (a wrong password).
  bool ReadHeader(QIODevice& source);
  // Writes the 10-byte authentication code; false when the write fails.
  bool WriteTrailer(QIODevice& dest);
  // Reads the 10-byte code; false when it cannot be read or does not match.
  bool ReadTrailer(QIODevice& source);

  // Encrypts the source from its current position to its end into dest (header, data,
  // trailer). A cancel test that answers true after a buffer gives orUserBreak and
  // no trailer is written.
  TOpResult EncryptStreamEx(QIODevice& source, QIODevice& dest, bool speedLimit,
                            const TStatusEvent& cancelEncryption = {});
  bool EncryptStream(QIODevice& source, QIODevice& dest, bool speedLimit);

  // Decrypts an encrypted stream of sLength bytes (header and trailer included) from
  // the source's current position into dest; with dest nullptr it only checks the
  // password and the authentication code. A source that ends early gives orError.
  TOpResult DecryptStreamEx(QIODevice& source, QIODevice* dest, qint64 sLength, bool speedLimit,
                            const TStatusEvent& cancelDecryption = {});
  bool DecryptStream(QIODevice& source, QIODevice* dest, qint64 sLength, bool speedLimit);

 private:
  void Report(TFileAction action, qint64 count, bool speedLimit) const;

  TFileProgressEvent m_onProgress;
};
