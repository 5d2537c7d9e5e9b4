/*
 * Turns bytes in a numbered code page into QString text. A static table translates the number into
 * an iconv name, a short-lived converter takes the bytes to UTF-8, and Qt makes a QString of that.
 * The list function tries the same table against iconv, so it offers what this system can decode.
 * Two further decoders need neither table nor iconv: one follows a byte-order mark or else demands
 * valid UTF-8, the other maps Windows-1252 itself and accepts any bytes. Calls share no mutable
 * state.
 */
#include "foundation/code_pages.h"

#include <iconv.h>

#include <QStringDecoder>
#include <algorithm>
#include <cerrno>

namespace {

struct TCodePageInfo {
  int number;
  const char* converter;
  const char* name;
  const char* preamble;  // byte-order mark skipped at the start; nullptr: none
  // Stored because the UTF-32 marks hold zero bytes: measured as a C string, the mark of 12000
  // would have 2 bytes instead of 4 and that of 12001 none.
  int preambleSize;
};

// Windows numbers that logs, listings and settings files name, with the converter's
// name for each.
constexpr TCodePageInfo kCodePages[] = {
    {37, "IBM037", "IBM EBCDIC US-Canada", nullptr, 0},
    {437, "CP437", "OEM United States", nullptr, 0},
    {500, "IBM500", "IBM EBCDIC International", nullptr, 0},
    {737, "CP737", "OEM Greek", nullptr, 0},
    {775, "CP775", "OEM Baltic", nullptr, 0},
    {850, "CP850", "OEM Multilingual Latin 1", nullptr, 0},
    {852, "CP852", "OEM Latin 2", nullptr, 0},
    {855, "CP855", "OEM Cyrillic", nullptr, 0},
    {857, "CP857", "OEM Turkish", nullptr, 0},
    {858, "CP858", "OEM Multilingual Latin 1 + Euro", nullptr, 0},
    {860, "CP860", "OEM Portuguese", nullptr, 0},
    {861, "CP861", "OEM Icelandic", nullptr, 0},
    {862, "CP862", "OEM Hebrew", nullptr, 0},
    {863, "CP863", "OEM French Canadian", nullptr, 0},
    {864, "CP864", "OEM Arabic", nullptr, 0},
    {865, "CP865", "OEM Nordic", nullptr, 0},
    {866, "CP866", "OEM Russian", nullptr, 0},
    {869, "CP869", "OEM Modern Greek", nullptr, 0},
    {874, "CP874", "ANSI/OEM Thai", nullptr, 0},
    {875, "CP875", "IBM EBCDIC Greek Modern", nullptr, 0},
    {932, "CP932", "ANSI/OEM Japanese Shift-JIS", nullptr, 0},
    {936, "CP936", "ANSI/OEM Simplified Chinese GBK", nullptr, 0},
    {949, "CP949", "ANSI/OEM Korean", nullptr, 0},
    {950, "CP950", "ANSI/OEM Traditional Chinese Big5", nullptr, 0},
    {1026, "IBM1026", "IBM EBCDIC Turkish", nullptr, 0},
    {1047, "IBM1047", "IBM EBCDIC Latin 1/Open System", nullptr, 0},
    {1200, "UTF-16LE", "Unicode UTF-16, little endian", "\xFF\xFE", 2},
    {1201, "UTF-16BE", "Unicode UTF-16, big endian", "\xFE\xFF", 2},
    {1250, "CP1250", "ANSI Central European", nullptr, 0},
    {1251, "CP1251", "ANSI Cyrillic", nullptr, 0},
    {1252, "CP1252", "ANSI Latin 1", nullptr, 0},
    {1253, "CP1253", "ANSI Greek", nullptr, 0},
    {1254, "CP1254", "ANSI Turkish", nullptr, 0},
    {1255, "CP1255", "ANSI Hebrew", nullptr, 0},
    {1256, "CP1256", "ANSI Arabic", nullptr, 0},
    {1257, "CP1257", "ANSI Baltic", nullptr, 0},
    {1258, "CP1258", "ANSI/OEM Vietnamese", nullptr, 0},
    {1361, "JOHAB", "Korean Johab", nullptr, 0},
    {10000, "MACINTOSH", "MAC Roman", nullptr, 0},
    {10007, "MAC-CYRILLIC", "Cyrillic (Mac)", nullptr, 0},
    {12000, "UTF-32LE", "Unicode UTF-32, little endian", "\xFF\xFE\0\0", 4},
    {12001, "UTF-32BE", "Unicode UTF-32, big endian", "\0\0\xFE\xFF", 4},
    {20127, "US-ASCII", "US-ASCII (7-bit)", nullptr, 0},
    {20866, "KOI8-R", "Russian (KOI8-R)", nullptr, 0},
    {20932, "EUC-JP", "Japanese (JIS 0208-1990 and 0212-1990)", nullptr, 0},
    {21866, "KOI8-U", "Ukrainian (KOI8-U)", nullptr, 0},
    {28591, "ISO-8859-1", "ISO 8859-1 Latin 1", nullptr, 0},
    {28592, "ISO-8859-2", "ISO 8859-2 Central European", nullptr, 0},
    {28593, "ISO-8859-3", "ISO 8859-3 Latin 3", nullptr, 0},
    {28594, "ISO-8859-4", "ISO 8859-4 Baltic", nullptr, 0},
    {28595, "ISO-8859-5", "ISO 8859-5 Cyrillic", nullptr, 0},
    {28596, "ISO-8859-6", "ISO 8859-6 Arabic", nullptr, 0},
    {28597, "ISO-8859-7", "ISO 8859-7 Greek", nullptr, 0},
    {28598, "ISO-8859-8", "ISO 8859-8 Hebrew", nullptr, 0},
    {28599, "ISO-8859-9", "ISO 8859-9 Turkish", nullptr, 0},
    {28603, "ISO-8859-13", "ISO 8859-13 Estonian", nullptr, 0},
    {28605, "ISO-8859-15", "ISO 8859-15 Latin 9", nullptr, 0},
    {50220, "ISO-2022-JP", "ISO 2022 Japanese", nullptr, 0},
    {51949, "EUC-KR", "EUC Korean", nullptr, 0},
    {54936, "GB18030", "Simplified Chinese GB18030", nullptr, 0},
    {65000, "UTF-7", "Unicode UTF-7", nullptr, 0},
    {65001, "UTF-8", "Unicode UTF-8", "\xEF\xBB\xBF", 3},
};

// Scans the table from the front, so the rows need no particular order. The pointer leads into
// static data and stays valid.
const TCodePageInfo* Find(int codePage) {
  const auto* it =
      std::find_if(std::begin(kCodePages), std::end(kCodePages),
                   [codePage](const TCodePageInfo& c) { return c.number == codePage; });
  return it == std::end(kCodePages) ? nullptr : it;
}

// A converter from the code page to UTF-8, closed when it goes out of scope.
class TConverter final {
 public:
  explicit TConverter(const char* from) : m_cd(iconv_open("UTF-8", from)) {}
  ~TConverter() {
    if (valid()) iconv_close(m_cd);
  }
  // A copy would close the same descriptor twice.
  TConverter(const TConverter&) = delete;
  TConverter& operator=(const TConverter&) = delete;
  // iconv_open reports failure as -1 cast to iconv_t, not as a null pointer; the destructor relies
  // on this test so that it never closes such a value.
  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return m_cd; }

 private:
  iconv_t m_cd;
};

}  // namespace

// Answers from the table alone; unlike GetCodePageList it does not ask whether iconv knows the
// name.
QByteArray CodePageConverterName(int codePage) {
  const TCodePageInfo* info = Find(codePage);
  return info ? QByteArray(info->converter) : QByteArray();
}

QList<TCodePageEntry> GetCodePageList(const QString& firstEntry) {
  QList<TCodePageEntry> list;
  for (const TCodePageInfo& c : kCodePages) {
    // The temporary converter is closed again before the row is appended, so the probing holds at
    // most one open at a time.
    if (TConverter(c.converter).valid())
      list.append(
          {QStringLiteral("%1 - (%2)").arg(QString::fromLatin1(c.name)).arg(c.number), c.number});
  }
  // Must come before the first entry is added: otherwise a system without any of the converters
  // would get a list holding just that entry.
  if (list.isEmpty()) return list;
  // The space sorts before the letters with which the table's names begin, which keeps this entry
  // in front after the sort. No row has the number 0, so DecodeCodePage refuses it.
  if (!firstEntry.isEmpty()) list.append({QLatin1Char(' ') + firstEntry, 0});
  // Compares UTF-16 code units, not numbers or locale order: "ISO 8859-13 Estonian" comes before
  // "ISO 8859-2 Central European", because "1" is less than "2".
  std::sort(list.begin(), list.end(),
            [](const TCodePageEntry& a, const TCodePageEntry& b) { return a.text < b.text; });
  return list;
}

// All or nothing: a failure at any byte drops what was converted before it. Empty input in a known
// code page gives an empty text, not nullopt.
std::optional<QString> DecodeCodePage(const QByteArray& bytes, int codePage) {
  const TCodePageInfo* info = Find(codePage);
  if (!info) return std::nullopt;
  TConverter converter(info->converter);
  if (!converter.valid()) return std::nullopt;
  QByteArrayView in(bytes);
  // Removes one mark at most, and only the one of this code page; a mark in the other byte order
  // stays in the input.
  if (info->preamble && in.startsWith(QByteArrayView(info->preamble, info->preambleSize)))
    in = in.sliced(info->preambleSize);
  // UTF-8 takes at most four bytes for any character of any code page.
  QByteArray out(in.size() * 4 + 16, Qt::Uninitialized);
  // iconv wants a non-const pointer although it only reads the input, so the cast does not lead to
  // a change of bytes.
  char* inPtr = const_cast<char*>(in.data());
  size_t inLeft = static_cast<size_t>(in.size());
  char* outPtr = out.data();
  size_t outLeft = static_cast<size_t>(out.size());
  // Also -1 when the input ends inside a character: "K\xC3" as 65001 converts the K, then fails on
  // the lone lead byte. A positive result is a count of inexact conversions and passes.
  if (iconv(converter.get(), &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1))
    return std::nullopt;
  // Flushes a stateful code page's shift state (ISO 2022, UTF-7).
  if (iconv(converter.get(), nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
    return std::nullopt;
  // Both calls move outPtr forward, so the length is taken after the flush. The single byte 0x84
  // in 850 becomes C3 A4: the buffer of 1 * 4 + 16 = 20 bytes is cut to 2.
  out.truncate(outPtr - out.data());
  return QString::fromUtf8(out);
}

std::optional<QString> DecodeByByteOrderMark(const QByteArray& bytes) {
  const std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
  if (bom && *bom != QStringConverter::Utf8) {
    // ConvertInitialBom keeps the mark in the text as U+FEFF, to be removed below. If the decoder
    // dropped it, that removal could take a second U+FEFF belonging to the content. This branch
    // does not return nullopt.
    QStringDecoder decoder(*bom, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
  }
  const QByteArrayView body = bom ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
  // Stateless makes a sequence cut off at the end an error; a stateful decoder would hold it back
  // and wait for more input.
  QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // decode() converts only when its result is turned into a QString, so hasError() has a meaning
  // only after this assignment.
  QString text = utf8.decode(body);
  if (utf8.hasError()) return std::nullopt;
  return text;
}

QString DecodeWindows1252(const QByteArray& bytes) {
  // Where 1252 differs from Latin-1 (0x80..0x9F); 0 where it defines no character.
  static constexpr char16_t kHigh[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    // Plain char may be signed: without the cast, 0xE9 could become negative and miss the
    // comparisons below.
    const auto b = static_cast<unsigned char>(bytes[i]);
    // 0 means "take the byte value itself", both outside the table's range and for its gaps: 0x80
    // gives kHigh[0] = U+20AC, 0x81 finds 0 and becomes U+0081, 0xE9 becomes U+00E9.
    const char16_t high = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : 0;
    text[i] = QChar(high != 0 ? high : static_cast<char16_t>(b));
  }
  return text;
}
