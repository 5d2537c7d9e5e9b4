#pragma once
// How the bytes of a shown file become text one line at a time, so that a viewer decodes
// only the lines in sight: the decoding a file needs is chosen from its first bytes and
// the code page asked for, and each decoded line says where every character's bytes
// begin, so that carets and selections stay byte offsets into the file. Zero bytes (and
// zero characters) give no character: UTF-16 text read byte-wise and logs with holes
// show their text. Any thread.
#include <QByteArrayView>
#include <QString>
#include <vector>

enum class TTextKind {
  kUtf8,         // UTF-8; bytes that are not show as U+FFFD
  kWindows1252,  // one character per byte, the code page of last resort
  kCodePage,     // another code page whose line breaks are the bytes LF and CR
  kWhole,        // no byte-wise line breaks (UTF-16, UTF-32, EBCDIC): the whole file is
                 // decoded at once and shown as UTF-8
};

struct TTextEncoding {
  TTextKind kind = TTextKind::kUtf8;
  int codePage = 0;  // the code page for kCodePage and kWhole; 0: by byte-order mark
  qint64 skip = 0;   // the bytes of a byte-order mark before the text

  friend bool operator==(const TTextEncoding&, const TTextEncoding&) = default;
};

// The decoding of a file that begins with head, for codePage (0: by its byte-order
// mark, UTF-8 without one).
TTextEncoding ChooseTextEncoding(QByteArrayView head, int codePage);

struct TDecodedLine {
  QString text;
  // For each character (UTF-16 unit) of text the offset in the line of its first byte,
  // then the line's length.
  std::vector<qint32> byteOf;

  // The first character whose bytes begin at or after byte (the length when none).
  qsizetype ColumnOf(qint64 byte) const;
};

class TLineDecoder {
 public:
  explicit TLineDecoder(TTextEncoding encoding = {}) : m_encoding(encoding) {}

  // The text of line, a line's bytes without its break.
  TDecodedLine Decode(QByteArrayView line) const;
  // Whether bytes (whole lines) are text in this decoding: false for bytes that are no
  // UTF-8, or that the code page does not define.
  bool Valid(QByteArrayView bytes) const;
  // Whether ASCII text is spelt with its own bytes, so that it can be looked for among
  // the bytes (a find in a multi-byte code page still checks where characters begin).
  bool AsciiBytes() const;

 private:
  TTextEncoding m_encoding;
};
