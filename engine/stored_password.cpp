/*
 * Turns secrets into printable text and back. EncryptToLength and EncryptString add filler and
 * pass the true length to EncodeCryptText, which puts it in front, encrypts and prints;
 * DecodeCryptText undoes these steps and uses the length to cut the filler off. The key is built
 * anew on each ProgramKey call from process-wide material that g_keyMutex guards. Reader and
 * writer must agree on the key and on the hex choice, since the printable form does not say which
 * digits it uses.
 */
#include "engine/stored_password.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <QBuffer>
#include <QRegularExpression>
#include <mutex>

#include "engine/encryption.h"
#include "engine/engine_log.h"
#include "foundation/settings_folder.h"

namespace {

// Combined with the key material; part of the key's definition, like the material.
constexpr unsigned char kKeyTableByte = 0xDF;
constexpr int kMaxKeyLength = 11;
constexpr int kLongestShortPrefix = 222;
constexpr std::uint32_t kWorkBufferSize = 4096;

std::mutex g_keyMutex;
QByteArray g_keyMaterial(kDefaultKeyMaterial);

// Up to 222 the length is one byte from 33 to 255, so 64 becomes 97. Longer ones take two bytes,
// high byte first: 300 becomes 1 and 44. The mask keeps that first byte at 31 or less, which is
// how DecodeCryptText tells the forms apart; two bytes hold lengths up to 8191.
QByteArray LengthPrefix(int length) {
  if (length <= kLongestShortPrefix) return QByteArray(1, char(length + 33));
  QByteArray prefix;
  prefix += char((length >> 8) & 0x1F);
  prefix += char(length & 0xFF);
  return prefix;
}

// Printable characters "!" to "`", from the system's random source.
QByteArray Filler(qsizetype count) {
  QByteArray filler(count, '\0');
  if (count > 0)
    RAND_bytes(reinterpret_cast<unsigned char*>(filler.data()), static_cast<int>(count));
  for (char& c : filler) c = char(33 + (static_cast<unsigned char>(c) & 63));
  return filler;
}

QByteArray ToAscii85(const QByteArray& bytes) {
  QByteArray out;
  out.reserve(bytes.size() * 5 / 4 + 5);
  for (qsizetype at = 0; at < bytes.size(); at += 4) {
    const qsizetype n = std::min<qsizetype>(4, bytes.size() - at);
    std::uint32_t value = 0;
    for (qsizetype i = 0; i < 4; ++i)
      value = (value << 8) | (i < n ? static_cast<unsigned char>(bytes[at + i]) : 0u);
    // Only a full group of zeros is shortened. A shorter last group of zeros keeps its digits,
    // because their number tells the reader how many bytes it had.
    if (n == 4 && value == 0) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int i = 4; i >= 0; --i) {
      digits[i] = char(value % 85 + 33);
      value /= 85;
    }
    // n bytes need n + 1 digits: "a" is padded to 0x61000000, whose first two digits are 31 and
    // 14, written as "@/".
    out.append(digits, n + 1);
  }
  return out;
}

QByteArray FromAscii85(const QByteArray& text) {
  QByteArray out;
  qsizetype at = 0;
  while (at < text.size()) {
    if (text[at] == 'z') {
      out.append(4, '\0');
      ++at;
      continue;
    }
    const qsizetype m = std::min<qsizetype>(5, text.size() - at);
    // A single character left over cannot hold a whole byte, so decoding ends there.
    if (m < 2) break;
    std::uint32_t value = 0;
    // Missing digits count as "u", the highest one, to make up for those the writer cut off: "@/"
    // gives 0x6100A151, and its top byte is the "a" again. Filling with the lowest digit could
    // make that byte one too small.
    for (qsizetype i = 0; i < 5; ++i)
      value = value * 85 + static_cast<std::uint32_t>((i < m ? text[at + i] : 'u') - 33);
    for (qsizetype i = 0; i < m - 1; ++i) out += char(value >> (24 - 8 * i));
    at += m;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A pair that is not hexadecimal gives a 0 byte.
QByteArray FromHex(const QByteArray& text) {
  QByteArray out;
  out.reserve(text.size() / 2);
  // An odd last digit is left out: "ABC" gives the single byte 0xAB.
  for (qsizetype at = 0; at + 1 < text.size(); at += 2) {
    const int high = HexDigit(text[at]);
    const int low = HexDigit(text[at + 1]);
    out += (high < 0 || low < 0) ? '\0' : char(high * 16 + low);
  }
  return out;
}

}  // namespace

QByteArray ProgramKeyMaterial() {
  std::lock_guard lock(g_keyMutex);
  return g_keyMaterial;
}

void SetProgramKeyMaterial(const QByteArray& material) {
  std::lock_guard lock(g_keyMutex);
  g_keyMaterial = material.isEmpty() ? QByteArray(kDefaultKeyMaterial) : material;
}

bool LoadProgramKeyMaterial(const TRegistryStandIn& registry) {
  static const QRegularExpression valid(QStringLiteral("^[0-9A-Fa-f]{48}$"));
  for (TRegistryRoot root : {TRegistryRoot::CurrentUser, TRegistryRoot::LocalMachine}) {
    QString value;
    if (!registry.readString(root, QString::fromLatin1(kRegistryKey), QStringLiteral("KeyMaterial"),
                             value))
      continue;
    value = value.trimmed();
    if (valid.match(value).hasMatch()) {
      SetProgramKeyMaterial(value.toLatin1());
      return true;
    }
    qCWarning(lcEngine) << "ignored a key material that is not 48 hexadecimal digits in"
                        << registry.fileOf(root);
  }
  // Also drops a material set earlier, so the outcome depends only on the registry just read.
  SetProgramKeyMaterial(QByteArray());
  return false;
}

QByteArray UnscrambleKey(const QByteArray& material) {
  if (material.isEmpty()) return QByteArray();
  // Short material is filled up to 24 bytes, which the index 2 * k + 1 below needs.
  QByteArray in = FromHex(material.left(48)).leftJustified(24, '\0');
  for (char& b : in) b = char(b ^ kKeyTableByte);
  const auto byte = [&in](int i) { return static_cast<unsigned char>(in[i]); };
  QByteArray out(12, '\0');
  // Each pair of bytes gives one byte, from the low halves in swapped order for even k and from
  // the high halves in order for odd k. The pair 0x12, 0x34 gives 0x42 or 0x13.
  for (int k = 0; k < 12; ++k) {
    out[k] = k % 2 ? char((byte(2 * k) & 0xF0) | (byte(2 * k + 1) >> 4))
                   : char(((byte(2 * k + 1) & 0x0F) << 4) | (byte(2 * k) & 0x0F));
  }
  // out holds 12 bytes, so at most 11 can follow the length byte.
  const int length = std::min<int>(static_cast<unsigned char>(out[0]), kMaxKeyLength);
  const QByteArray key = out.mid(1, length);
  OPENSSL_cleanse(in.data(), static_cast<size_t>(in.size()));
  OPENSSL_cleanse(out.data(), static_cast<size_t>(out.size()));
  return key;
}

QByteArray ProgramKey() { return UnscrambleKey(ProgramKeyMaterial()); }

QByteArray EncodeCryptText(const QByteArray& key, const QByteArray& text, int prefixLength,
                           bool hex) {
  QByteArray plain = (prefixLength > 0 ? LengthPrefix(prefixLength) : QByteArray()) + text;
  QByteArray bytes;
  if (key.isEmpty()) {
    bytes = plain;
  } else {
    QBuffer source(&plain);
    QBuffer dest(&bytes);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    TEncryption(key, 0, kWorkBufferSize).EncryptStream(source, dest, false);
  }
  OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  return hex ? bytes.toHex().toUpper() : ToAscii85(bytes);
}

QByteArray DecodeCryptText(const QByteArray& key, const QByteArray& printable, bool hex) {
  QByteArray bytes = hex ? FromHex(printable) : FromAscii85(printable);
  QByteArray plain;
  if (key.isEmpty()) {
    plain = bytes;
  } else {
    QBuffer source(&bytes);
    QBuffer dest(&plain);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    if (!TEncryption(key, 0, kWorkBufferSize).DecryptStream(source, &dest, bytes.size(), false))
      return QByteArray();
  }
  if (plain.isEmpty()) return QByteArray();
  const auto first = static_cast<unsigned char>(plain[0]);
  qsizetype length, start;
  // Two-byte form: 1 and 44 give 1 * 256 + 44 = 300. A first byte of 33 or more is the length plus
  // 33.
  if (first <= 32) {
    if (plain.size() < 2) return QByteArray();
    length = first * 256 + static_cast<unsigned char>(plain[1]);
    start = 2;
  } else {
    length = first - 33;
    start = 1;
  }
  const QByteArray text = plain.mid(start, length);
  OPENSSL_cleanse(plain.data(), static_cast<size_t>(plain.size()));
  return text;
}

QByteArray EncryptToLength(const QByteArray& key, const QByteArray& text, int length, bool hex) {
  if (text.isEmpty()) return QByteArray();
  const QByteArray cut = text.left(length);
  // One byte is kept for the prefix: 10 bytes of text at length 64 get 53 of filler. A text of 63
  // or 64 bytes gets none, and the latter makes 65 bytes with its prefix.
  const qsizetype fill = std::max<qsizetype>(0, length - 1 - cut.size());
  return EncodeCryptText(key, cut + Filler(fill), static_cast<int>(cut.size()), hex);
}

QByteArray EncryptString(const QByteArray& key, const QByteArray& text, bool hex) {
  if (text.isEmpty()) return QByteArray();
  // The prefix is not counted here: 5 bytes of text get 27 of filler and make 33 bytes in all, as
  // does a text of 32.
  const qsizetype fill = std::max<qsizetype>(0, 32 - text.size());
  return EncodeCryptText(key, text + Filler(fill), static_cast<int>(text.size()), hex);
}

QByteArray DecryptString(const QByteArray& key, const QByteArray& printable, bool hex) {
  if (printable.isEmpty()) return QByteArray();
  return DecodeCryptText(key, printable, hex);
}

QByteArray DecryptText(const QByteArray& key, const QByteArray& printable, bool hex) {
  return DecryptString(key, printable, hex);
}
