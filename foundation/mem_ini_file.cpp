/*
 * Keeps an INI file in memory and writes it back with untouched lines as they were read. The
 * constructor loads the file: Decode picks the encoding from the byte order mark and Parse splits
 * the text into a preamble and sections of lines. Getters and setters then work in memory only,
 * and changes reach the disk when UpdateFile is called, not on destruction. Sections are found
 * through m_index, which maps a case-folded name to the first section of that name, so code that
 * adds or removes sections must keep it current. The free functions at the end load the file anew
 * on each call.
 */
#include "foundation/mem_ini_file.h"

#include <QtEndian>
#include <algorithm>

#include "foundation/stream_errors.h"
#include "foundation/whole_file.h"

namespace {

// Text ends each line with this, so a file read with bare line feeds is saved with CR LF.
const QString kLineEnd = QStringLiteral("\r\n");

// Removes characters 0..32 from both ends (not the wider Unicode notion of space,
// so that a value keeps a leading no-break space).
QString TrimLow(QStringView s) {
  qsizetype b = 0;
  qsizetype e = s.size();
  while (b < e && s[b].unicode() <= 32) ++b;
  while (e > b && s[e - 1].unicode() <= 32) --e;
  return s.mid(b, e - b).toString();
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// start skips the byte order mark. Units are read through byte pointers, so neither alignment nor
// the byte order of the machine matters.
QString DecodeUtf16(const QByteArray& bytes, qsizetype start, bool bigEndian) {
  const qsizetype units = (bytes.size() - start) / 2;  // a trailing odd byte is ignored
  QString text(units, Qt::Uninitialized);
  const uchar* p = reinterpret_cast<const uchar*>(bytes.constData()) + start;
  for (qsizetype i = 0; i < units; ++i, p += 2)
    text[i] = QChar(bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p));
  return text;
}

QByteArray EncodeUtf16(const QString& text, bool bigEndian) {
  // Two bytes for the mark and two for each UTF-16 unit: "ab" takes 6 bytes. Surrogate pairs pass
  // through as two units.
  QByteArray bytes(2 + text.size() * 2, Qt::Uninitialized);
  uchar* p = reinterpret_cast<uchar*>(bytes.data());
  const quint16 mark = 0xFEFF;
  bigEndian ? qToBigEndian(mark, p) : qToLittleEndian(mark, p);
  p += 2;
  for (QChar c : text) {
    bigEndian ? qToBigEndian(c.unicode(), p) : qToLittleEndian(c.unicode(), p);
    p += 2;
  }
  return bytes;
}

QString Decode(const QByteArray& bytes, TIniEncoding& encoding) {
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    encoding = TIniEncoding::ieUtf8;
    return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
  }
  if (bytes.startsWith("\xFF\xFE")) {
    encoding = TIniEncoding::ieUtf16LE;
    return DecodeUtf16(bytes, 2, false);
  }
  if (bytes.startsWith("\xFE\xFF")) {
    encoding = TIniEncoding::ieUtf16BE;
    return DecodeUtf16(bytes, 2, true);
  }
  // Without a mark the text is read as UTF-8, and Encode writes ieAnsi as UTF-8 without a mark, so
  // such a file does not gain one.
  encoding = TIniEncoding::ieAnsi;
  return QString::fromUtf8(bytes);
}

QByteArray Encode(const QString& text, TIniEncoding encoding) {
  switch (encoding) {
    case TIniEncoding::ieUtf8:
      return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    case TIniEncoding::ieUtf16LE:
      return EncodeUtf16(text, false);
    case TIniEncoding::ieUtf16BE:
      return EncodeUtf16(text, true);
    case TIniEncoding::ieAnsi:
      break;
  }
  return text.toUtf8();
}

int DigitValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  // 99 is above both bases, so the caller's test against the base rejects it, just as it rejects
  // "a" (10) in a decimal number.
  return 99;
}

// Reads [sign] ("$" | "0x") hex digits or [sign] decimal digits. Hexadecimal texts
// may use the full unsigned width of `bits` and wrap into the signed range.
std::optional<qint64> ParseInt(const QString& raw, int bits) {
  const QString t = TrimLow(raw);
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) negative = t[i++] == u'-';
  unsigned base = 10;
  if (t.mid(i, 1) == u"$") {
    base = 16;
    i += 1;
  } else if (t.size() > 2 && t.mid(i, 2).compare(u"0x", Qt::CaseInsensitive) == 0) {
    base = 16;
    i += 2;
  }
  const QStringView digits = QStringView(t).mid(i);
  // Rejects texts with no digits at all, such as "", "-" and "$".
  if (digits.isEmpty()) return std::nullopt;
  const quint64 signedMax = (quint64(1) << (bits - 1)) - 1;
  // For 32 bits the limit is 4294967295 in hexadecimal, 2147483647 in decimal and 2147483648 after
  // a minus sign. 64 bits are a case apart because shifting a 64-bit value by 64 is undefined.
  const quint64 limit = base == 16 ? (bits == 64 ? ~quint64(0) : (quint64(1) << bits) - 1)
                                   : signedMax + (negative ? 1 : 0);
  quint64 value = 0;
  for (QChar c : digits) {
    const unsigned d = DigitValue(c);
    // Tests before multiplying, so value cannot overflow. With limit 2147483647 and value
    // 214748364, digit 7 passes because (limit - 7) / 10 is 214748364, while digit 8 gives
    // 214748363 and is refused.
    if (d >= base || value > (limit - d) / base) return std::nullopt;
    value = value * base + d;
  }
  // Negated as unsigned, which is defined even for 2147483648; the cast below then gives
  // -2147483648.
  if (negative) value = quint64(0) - value;
  // Two's complement in the target width: "$FFFFFFFF" is -1 in 32 bits.
  return bits == 32 ? qint64(qint32(quint32(value))) : qint64(value);
}

}  // namespace

std::optional<qint32> ParseIniInt32(const QString& text) {
  const auto v = ParseInt(text, 32);
  if (!v) return std::nullopt;
  return qint32(*v);
}

std::optional<qint64> ParseIniInt64(const QString& text) { return ParseInt(text, 64); }

TMemIniFile::TMemIniFile(const QString& fileName) : m_fileName(fileName) { Load(); }

TMemIniFile::~TMemIniFile() = default;

void TMemIniFile::Load() {
  QByteArray bytes;
  // If the file cannot be read, the object stays empty and getters return their defaults.
  if (ReadWholeFile(m_fileName, bytes)) Parse(Decode(bytes, m_encoding));
}

void TMemIniFile::Parse(const QString& text) {
  // Points into m_sections, whose storage may move when a section is appended; that is harmless
  // here because current is set anew at each append.
  TIniSection* current = nullptr;
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const QString raw = text.mid(pos, end - pos);
    const QString line = TrimLow(raw);
    // CR LF counts as one break, a lone CR or LF as one too. At the end of the text the step goes
    // past the size and ends the loop, so a final line break adds no empty line.
    pos = end + (text.mid(end, 2) == kLineEnd ? 2 : 1);

    if (line.startsWith(u'[') && line.endsWith(u']')) {
      // "[ Main ]" gives the name "Main"; the header's own spelling is kept in rawHeader.
      current = &AppendSection(TrimLow(QStringView(line).mid(1, line.size() - 2)));
      current->rawHeader = raw;
    } else if (current == nullptr) {
      // Everything before the first header is kept as plain text, so a key=value line there is
      // saved again but not found by the getters.
      m_preamble.append(raw);
    } else if (line.isEmpty() || line.startsWith(u';')) {
      current->lines.append({QString(), std::nullopt, raw, true});
    } else {
      // Only the first "=" splits: "a=b=c" is key "a" with value "b=c". A line without "=" has a
      // key but no value, and FindLine passes over it.
      const qsizetype eq = line.indexOf(u'=');
      if (eq < 0)
        current->lines.append({line, std::nullopt, raw, false});
      else
        current->lines.append({TrimLow(QStringView(line).left(eq)),
                               TrimLow(QStringView(line).mid(eq + 1)), raw, false});
    }
  }
}

QString TMemIniFile::Text() const {
  QString text;
  for (const QString& raw : m_preamble) text += raw + kLineEnd;
  // Tracks whether the output so far ends in an empty line, so that a new section is set off by
  // one and not by two.
  bool endsBlank = m_preamble.isEmpty() || TrimLow(m_preamble.last()).isEmpty();
  for (const TIniSection& s : m_sections) {
    // Sections created in memory have no rawHeader. Adding B with y=2 after a section A that ends
    // in x=1 gives x=1, an empty line, [B], y=2 and an empty line.
    const bool asRead = !s.rawHeader.isEmpty();
    if (!asRead && !endsBlank) text += kLineEnd;
    text += (asRead ? s.rawHeader : u'[' + s.name + u']') + kLineEnd;
    for (const TIniLine& l : s.lines) {
      // A line with raw text is written as it was read; WriteString clears raw to have the line
      // rebuilt from key and value.
      if (l.note || !l.raw.isEmpty())
        text += l.raw;
      else
        text += l.value ? l.key + u'=' + *l.value : l.key;
      text += kLineEnd;
    }
    if (!asRead) text += kLineEnd;
    endsBlank = !asRead || (!s.lines.isEmpty() && s.lines.last().note &&
                            TrimLow(s.lines.last().raw).isEmpty());
  }
  return text;
}

void TMemIniFile::UpdateFile() {
  WriteFileAtomic(m_fileName, Encode(Text(), m_encoding), m_newFileAccess);
}

TMemIniFile::TIniSection& TMemIniFile::AppendSection(const QString& name) {
  const QString folded = name.toCaseFolded();
  // With duplicate names the first section keeps the index entry; later ones are still saved but
  // not found by name. The size is taken before the append and so is the new section's position.
  if (!m_index.contains(folded)) m_index.insert(folded, m_sections.size());
  m_sections.append({name, {}, QString()});
  return m_sections.last();
}

void TMemIniFile::RebuildIndex() {
  m_index.clear();
  // Goes from last to first because insert replaces an earlier entry, which leaves the first of
  // several equal names in the index, as AppendSection does.
  for (qsizetype i = m_sections.size() - 1; i >= 0; --i)
    m_index.insert(m_sections[i].name.toCaseFolded(), i);
}

// The pointer is good only until sections are added or removed.
const TMemIniFile::TIniSection* TMemIniFile::FindSection(const QString& section) const {
  const auto it = m_index.constFind(section.toCaseFolded());
  return it == m_index.cend() ? nullptr : &m_sections[*it];
}

TMemIniFile::TIniSection* TMemIniFile::FindSection(const QString& section) {
  const auto it = m_index.constFind(section.toCaseFolded());
  return it == m_index.cend() ? nullptr : &m_sections[*it];
}

// When a key occurs more than once, the first line that has a value wins.
const TMemIniFile::TIniLine* TMemIniFile::FindLine(const TIniSection& section, const QString& key) {
  for (const TIniLine& l : section.lines)
    if (l.value && SameName(l.key, key)) return &l;
  return nullptr;
}

QString TMemIniFile::ReadString(const QString& section, const QString& key,
                                const QString& def) const {
  const TIniSection* s = FindSection(section);
  const TIniLine* l = s ? FindLine(*s, key) : nullptr;
  // A key with an empty value returns the empty string, not def.
  return l ? *l->value : def;
}

qint32 TMemIniFile::ReadInteger(const QString& section, const QString& key, qint32 def) const {
  const TIniSection* s = FindSection(section);
  const TIniLine* l = s ? FindLine(*s, key) : nullptr;
  // Text that is not a number or does not fit 32 bits gives def, the same as a missing key.
  return l ? ParseIniInt32(*l->value).value_or(def) : def;
}

bool TMemIniFile::ReadBool(const QString& section, const QString& key, bool def) const {
  // Any number but 0 is true. A word such as "true" is not a number and gives def.
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TMemIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  TIniSection* s = FindSection(section);
  if (s == nullptr) s = &AppendSection(section);
  if (const TIniLine* l = FindLine(*s, key)) {
    // FindLine returns a const pointer; its distance from the start of the list is the index for
    // changing the line.
    TIniLine& line = s->lines[l - s->lines.constData()];
    // The caller's spelling of the key replaces the one in the file, which may differ in case.
    line.key = key;
    line.value = value;
    line.raw.clear();
    return;
  }
  // After the last line that is not a note: the comments and empty lines that end a
  // section belong to what follows it.
  qsizetype at = s->lines.size();
  while (at > 0 && s->lines[at - 1].note) --at;
  // With the lines "a=1", a comment and an empty line, the new key goes in at index 1, right after
  // "a=1". In a section of notes only it goes directly under the header.
  s->lines.insert(at, {key, value, QString(), false});
}

void TMemIniFile::WriteInteger(const QString& section, const QString& key, qint32 value) {
  WriteString(section, key, QString::number(value));
}

void TMemIniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// A section that is empty or holds only comments does not count as existing here, though
// ReadSections lists it.
bool TMemIniFile::SectionExists(const QString& section) const {
  const TIniSection* s = FindSection(section);
  return s &&
         std::any_of(s->lines.cbegin(), s->lines.cend(), [](const TIniLine& l) { return !l.note; });
}

bool TMemIniFile::ValueExists(const QString& section, const QString& key) const {
  const TIniSection* s = FindSection(section);
  return s && FindLine(*s, key);
}

// Keys come in file order, and a key that occurs twice is listed twice.
QStringList TMemIniFile::ReadSection(const QString& section) const {
  QStringList keys;
  if (const TIniSection* s = FindSection(section))
    for (const TIniLine& l : s->lines)
      if (l.value) keys.append(l.key);
  return keys;
}

QStringList TMemIniFile::ReadSections() const {
  QStringList names;
  names.reserve(m_sections.size());
  for (const TIniSection& s : m_sections) names.append(s.name);
  return names;
}

void TMemIniFile::EraseSection(const QString& section) {
  if (const TIniSection* s = FindSection(section)) {
    m_sections.removeAt(s - m_sections.constData());
    // Sections after the removed one move down by one, so their stored positions are stale until
    // this runs. If another section has the same name, it is now the one found.
    RebuildIndex();
  }
}

// The section remains even when its last key goes, so m_index needs no update.
void TMemIniFile::DeleteKey(const QString& section, const QString& key) {
  TIniSection* s = FindSection(section);
  if (const TIniLine* l = s ? FindLine(*s, key) : nullptr)
    s->lines.removeAt(l - s->lines.constData());
}

// File name and encoding stay, so UpdateFile after this writes a file with no text in the same
// encoding.
void TMemIniFile::Clear() {
  m_preamble.clear();
  m_sections.clear();
  m_index.clear();
}

// Reads and parses the whole file for one value; keep a TMemIniFile for several reads.
QString ReadIniString(const QString& fileName, const QString& section, const QString& key,
                      const QString& def) {
  return TMemIniFile(fileName).ReadString(section, key, def);
}

qint32 ReadIniInteger(const QString& fileName, const QString& section, const QString& key,
                      qint32 def) {
  return TMemIniFile(fileName).ReadInteger(section, key, def);
}

bool ReadIniBool(const QString& fileName, const QString& section, const QString& key, bool def) {
  return TMemIniFile(fileName).ReadBool(section, key, def);
}

// Loads, changes one entry and saves at once, even if the value was the same before.
void WriteIniString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value) {
  TMemIniFile ini(fileName);
  ini.WriteString(section, key, value);
  ini.UpdateFile();
}

void WriteIniInteger(const QString& fileName, const QString& section, const QString& key,
                     qint32 value) {
  WriteIniString(fileName, section, key, QString::number(value));
}

void WriteIniBool(const QString& fileName, const QString& section, const QString& key, bool value) {
  WriteIniString(fileName, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
