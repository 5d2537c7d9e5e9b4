#include "ui/widgets/line_decoder.h"

#include <iconv.h>

#include <QByteArray>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/code_pages.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Code pages whose line breaks are no single LF or CR bytes.
constexpr int kWideCodePages[] = {37, 500, 875, 1026, 1047, 1200, 1201, 12000, 12001};

void Add(TDecodedLine& out, char32_t c, qint64 at) {
  if (c == 0) return;
  if (c > 0xFFFF) {
    out.text.append(QChar::highSurrogate(c));
    out.text.append(QChar::lowSurrogate(c));
    out.byteOf.push_back(static_cast<qint32>(at));
  } else {
    out.text.append(QChar(static_cast<char16_t>(c)));
  }
  out.byteOf.push_back(static_cast<qint32>(at));
}

// The character of the UTF-8 sequence at line[at], with its length in bytes; an invalid
// sequence gives U+FFFD for its first byte.
char32_t Utf8At(QByteArrayView line, qsizetype at, int& length) {
  const auto b = static_cast<unsigned char>(line[at]);
  length = 1;
  if (b < 0x80) return b;
  // The bytes that follow the first, the bits the first holds, the least character of
  // that length.
  int more = 3;
  char32_t c = b & 0x07;
  char32_t least = 0x10000;
  if ((b & 0xE0) == 0xC0) {
    more = 1;
    c = b & 0x1F;
    least = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    more = 2;
    c = b & 0x0F;
    least = 0x800;
  } else if ((b & 0xF8) != 0xF0) {
    return kReplacement;
  }
  if (at + more >= line.size()) return kReplacement;
  for (int i = 1; i <= more; ++i) {
    const auto next = static_cast<unsigned char>(line[at + i]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  length = more + 1;
  return c;
}

void DecodeUtf8(QByteArrayView line, TDecodedLine& out) {
  for (qsizetype at = 0; at < line.size();) {
    int length = 1;
    Add(out, Utf8At(line, at, length), at);
    at += length;
  }
}

void Decode1252(QByteArrayView line, TDecodedLine& out) {
  const QString text = DecodeWindows1252(line.toByteArray());
  for (qsizetype i = 0; i < text.size(); ++i) Add(out, text[i].unicode(), i);
}

// One character at a time through the system's converter, into UTF-32, so that each
// character's first byte is known.
void DecodeByConverter(QByteArrayView line, int codePage, TDecodedLine& out) {
  const QByteArray name = CodePageConverterName(codePage);
  const iconv_t cd = iconv_open("UTF-32LE", name.constData());
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    Decode1252(line, out);
    return;
  }
  char* in = const_cast<char*>(line.data());
  size_t inLeft = static_cast<size_t>(line.size());
  while (inLeft > 0) {
    const qint64 at = in - line.data();
    unsigned char unit[4] = {};
    char* outPtr = reinterpret_cast<char*>(unit);
    size_t outLeft = sizeof unit;
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    if (outLeft == 0) {
      Add(out, unit[0] | unit[1] << 8 | unit[2] << 16 | static_cast<char32_t>(unit[3]) << 24, at);
    } else if (done == static_cast<size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not define: it shows, and the converter starts afresh.
      Add(out, kReplacement, at);
      ++in, --inLeft;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
}

}  // namespace

TTextEncoding ChooseTextEncoding(QByteArrayView head, int codePage) {
  if (codePage == 0) {
    if (head.startsWith("\xEF\xBB\xBF")) return {TTextKind::kUtf8, 0, 3};
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF"))
      return {TTextKind::kWhole, 0, 0};
    return {TTextKind::kUtf8, 0, 0};
  }
  if (codePage == 65001) return {TTextKind::kUtf8, 0, head.startsWith("\xEF\xBB\xBF") ? 3 : 0};
  if (codePage == 1252) return {TTextKind::kWindows1252, 1252, 0};
  if (std::find(std::begin(kWideCodePages), std::end(kWideCodePages), codePage) !=
      std::end(kWideCodePages))
    return {TTextKind::kWhole, codePage, 0};
  return {TTextKind::kCodePage, codePage, 0};
}

qsizetype TDecodedLine::ColumnOf(qint64 byte) const {
  const auto it = std::lower_bound(byteOf.begin(), byteOf.end() - 1, byte);
  return it - byteOf.begin();
}

TDecodedLine TLineDecoder::Decode(QByteArrayView line) const {
  TDecodedLine out;
  out.text.reserve(line.size());
  out.byteOf.reserve(static_cast<size_t>(line.size()) + 1);
  switch (m_encoding.kind) {
    case TTextKind::kWindows1252:
      Decode1252(line, out);
      break;
    case TTextKind::kCodePage:
      DecodeByConverter(line, m_encoding.codePage, out);
      break;
    case TTextKind::kUtf8:
    case TTextKind::kWhole:
      DecodeUtf8(line, out);
      break;
  }
  out.byteOf.push_back(static_cast<qint32>(line.size()));
  return out;
}

bool TLineDecoder::Valid(QByteArrayView bytes) const {
  switch (m_encoding.kind) {
    case TTextKind::kWindows1252:
      return true;
    case TTextKind::kCodePage:
      return DecodeCodePage(bytes.toByteArray(), m_encoding.codePage).has_value();
    case TTextKind::kUtf8:
    case TTextKind::kWhole:
      return bytes.isValidUtf8();
  }
  return true;
}

bool TLineDecoder::AsciiBytes() const {
  // The stateful code pages spell characters with ASCII bytes after a shift.
  return m_encoding.kind != TTextKind::kCodePage ||
         (m_encoding.codePage != 50220 && m_encoding.codePage != 65000);
}
