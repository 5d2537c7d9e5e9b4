/*
 * Adds the rules of settings files to TMemIniFile, which holds the sections and does the loading
 * and writing. Both Create functions share one private constructor; later edits change the
 * sections in memory until Destroy hands them to UpdateFile, at most once.
 */
#include "foundation/unicode_ini_file.h"

#include "foundation/stream_errors.h"

namespace {
const QString kUnicodeSection = QStringLiteral("Unicode");
const QString kEncodingKey = QStringLiteral("Encoding");
const QString kUtf16Le = QStringLiteral("UTF-16LE");
}  // namespace

TUnicodeIniFile::TUnicodeIniFile(const QString& fileName, bool readOnly, bool clearEntries)
    : TMemIniFile(fileName), m_readOnly(readOnly) {
  // Opened for reading, the object keeps its entries as loaded, without an added "Encoding".
  if (readOnly) return;
  SetNewFileAccess(TNewFileAccess::nfOwnerOnly);
  if (clearEntries) Clear();
  SetEncoding(TIniEncoding::ieUtf16LE);
  // A cleared file has no "Unicode" section, so this makes it the first one; an
  // existing "Encoding" value stays as it is.
  if (!ValueExists(kUnicodeSection, kEncodingKey))
    WriteString(kUnicodeSection, kEncodingKey, kUtf16Le);
}

TUnicodeIniFile TUnicodeIniFile::CreateForRead(const QString& fileName) {
  return TUnicodeIniFile(fileName, true, false);
}

TUnicodeIniFile TUnicodeIniFile::CreateForWrite(const QString& fileName, bool clearEntries) {
  return TUnicodeIniFile(fileName, false, clearEntries);
}

TUnicodeIniFile::~TUnicodeIniFile() = default;

void TUnicodeIniFile::Destroy() {
  if (m_readOnly || m_written) return;
  // Set before the write, so that a second call after a failure does nothing instead of trying
  // again.
  m_written = true;
  try {
    UpdateFile();
  } catch (const EStreamError&) {
    throw EWriteError::ErrorWritingTo(FileName());
  }
}

void TUnicodeIniFile::WriteProgramInfo(const QString& key, const QString& value) {
  WriteString(kUnicodeSection, key, value);
}

qint64 TUnicodeIniFile::ReadInt64(const QString& section, const QString& key, qint64 def) const {
  // A missing key yields an empty text, which does not parse, so it gives def just as malformed
  // text does.
  return ParseIniInt64(ReadString(section, key, QString())).value_or(def);
}

void TUnicodeIniFile::WriteInt64(const QString& section, const QString& key, qint64 value) {
  WriteString(section, key, QString::number(value));
}

void TUnicodeIniFile::EraseSectionValues(const QString& section) {
  if (TIniSection* s = FindSection(section)) {
    s->lines.clear();
    s->rawHeader.clear();  // written anew, with the empty line that ends a section
  }
}
