/*
 * Turns the bytes of file names into text and back without loss. ValidSequenceLength decides for
 * both DecodeFileName and IsUtf8FileName which bytes form a character, so the two cannot disagree.
 * A byte it rejects becomes a lone surrogate, which EncodeFileName recognises and turns back into
 * that byte. The round trip needs encoded surrogates to be rejected: otherwise the bytes ED B2 80
 * would decode to the same U+DC80 as the single byte 80.
 */
#include "platform/file_name_codec.h"

namespace {

// Added to the whole byte value, so byte E9 becomes U+DCE9 and subtracting the base gives E9
// again.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at data[i], or 0 when the byte there does not
// start one (overlong forms, surrogates and values above U+10FFFF are invalid).
int ValidSequenceLength(const unsigned char* data, qsizetype size, qsizetype i, char32_t& cp) {
  const unsigned char b0 = data[i];
  int len;
  char32_t min;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    // Stray continuation bytes (80 to BF) end here, as do C0, C1 and F5 to FF, which start no
    // valid sequence.
    return 0;
  }
  // Must come before the loop, which would read past the end of a name cut off inside a character.
  if (i + len > size) return 0;
  for (int k = 1; k < len; ++k) {
    const unsigned char b = data[i + k];
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // The lead byte alone does not rule out bad values: E0 80 80 gives 0, below the minimum 0x800,
  // and F4 90 80 80 gives 0x110000.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void AppendUtf8(QByteArray& out, char32_t cp) {
  if (cp < 0x80) {
    out.append(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.append(static_cast<char>(0xC0 | (cp >> 6)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.append(static_cast<char>(0xE0 | (cp >> 12)));
    out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.append(static_cast<char>(0xF0 | (cp >> 18)));
    out.append(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.append(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.append(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

QString DecodeFileName(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  const qsizetype size = bytes.size();
  // Most names are ASCII, and every listed entry is decoded: those take one pass.
  qsizetype ascii = 0;
  while (ascii < size && data[ascii] < 0x80) ++ascii;
  if (ascii == size) return QString::fromLatin1(bytes);
  QString out;
  out.reserve(size);
  for (qsizetype i = 0; i < size;) {
    char32_t cp = 0;
    const int len = ValidSequenceLength(data, size, i, cp);
    if (len == 0) {
      out.append(QChar(static_cast<char16_t>(kEscapeBase + data[i])));
      // Only the rejected byte is consumed, so those after it are tried afresh.
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      out.append(QChar(QChar::highSurrogate(cp)));
      out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
      out.append(QChar(static_cast<char16_t>(cp)));
    }
    i += len;
  }
  return out;
}

bool IsUtf8FileName(const QByteArray& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
  char32_t cp = 0;
  for (qsizetype i = 0; i < bytes.size();) {
    const int len = ValidSequenceLength(data, bytes.size(), i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

bool CanEncodeFileName(const QString& name) { return !name.contains(QChar(0)); }

QByteArray EncodeFileName(const QString& name) {
  const qsizetype size = name.size();
  // Paths are mostly ASCII and every file operation encodes one: the ASCII run at the
  // start is copied in one pass, the rest goes character by character.
  const char16_t* text = reinterpret_cast<const char16_t*>(name.constData());
  qsizetype ascii = 0;
  while (ascii < size && text[ascii] < 0x80 && text[ascii] != 0) ++ascii;
  if (ascii < size && text[ascii] == 0) return {};
  QByteArray out(ascii, Qt::Uninitialized);
  char* bytes = out.data();
  for (qsizetype i = 0; i < ascii; ++i) bytes[i] = static_cast<char>(text[i]);
  if (ascii == size) return out;
  // Room for the worst case of three bytes for each remaining unit: ascii + 3 * rest is size + 2 *
  // rest.
  out.reserve(size + (size - ascii) * 2);
  for (qsizetype i = ascii; i < size; ++i) {
    const char16_t u = name.at(i).unicode();
    // Pairs are tested before escapes, since the second half of a real pair may lie in the escape
    // range: U+1F480 is D83D DC80.
    if (QChar::isHighSurrogate(u) && i + 1 < size &&
        QChar::isLowSurrogate(name.at(i + 1).unicode())) {
      AppendUtf8(out, QChar::surrogateToUcs4(u, name.at(i + 1).unicode()));
      ++i;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      out.append(static_cast<char>(u - kEscapeBase));
    } else if (QChar::isSurrogate(u)) {
      AppendUtf8(out, 0xFFFD);
    } else if (u == 0) {
      // Drops what was already written, so that no shortened path comes out.
      return {};
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}
