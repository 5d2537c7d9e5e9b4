#pragma once
// The in-memory INI file behind every settings file, task file, "Korvane.cfg" and
// history list of the suite: the file is read whole when the object is created,
// changed in memory, and written whole by UpdateFile.
//
// Text rules (shared by every file of the suite):
//  - Reading decodes by the byte-order mark: EF BB BF UTF-8, FF FE UTF-16LE, FE FF
//    UTF-16BE; a file without a mark is UTF-8 (the system code page on Linux). A
//    trailing odd byte of a UTF-16 file is ignored; invalid UTF-8 becomes U+FFFD.
//  - Lines end at CR LF, LF or CR and are trimmed of characters 0..32 for reading.
//    "[name]" opens a section; inside it "key = value" is read as trimmed key and
//    trimmed value, and a line without "=" is kept as it is. Empty lines, lines
//    starting with ";" and lines before the first section are never read as entries.
//  - Section and key names compare without regard to case. When a name occurs more
//    than once, every operation uses the first occurrence and leaves the others.
//  - Writing keeps what a person wrote into the file where it stood: every line read
//    (comments, empty lines, lines before the first section, keys nobody reads) is
//    written as it was read, only the lines of written keys change, and a key added to
//    a section goes after its last entry, before the comments and empty lines that end
//    it. A section that was not read from the file (or whose lines were all erased) is
//    written as "[name]", its lines and one empty line, after an empty line when the
//    text before it does not end with one. Every line ends with CR LF, in the write
//    encoding (with its byte-order mark, none for ieAnsi).
//  - Integers are decimal; a text of more than two characters starting "0x" (or "0X")
//    and a text starting "$" are hexadecimal. Booleans are written "1" and "0" and
//    read as integers (not zero is true). A text that is not a number reads as the
//    caller's default.
//
// An object is used by one thread at a time. Nothing is locked between load and
// save: of two writers of one file, the last save wins.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "foundation/whole_file.h"

// How a file's text is stored on disk.
enum class TIniEncoding : unsigned char {
  ieAnsi = 0,     // UTF-8 without byte-order mark
  ieUtf8 = 1,     // UTF-8 with EF BB BF
  ieUtf16LE = 2,  // UTF-16LE with FF FE
  ieUtf16BE = 3,  // UTF-16BE with FE FF
};

class TMemIniFile {
 public:
  // Loads fileName. A missing file gives an empty INI file written later in ieAnsi;
  // otherwise the write encoding is the one the file was read in.
  // Throws EFOpenError when the file exists but cannot be read.
  explicit TMemIniFile(const QString& fileName);
  virtual ~TMemIniFile();

  TMemIniFile(const TMemIniFile&) = delete;
  TMemIniFile& operator=(const TMemIniFile&) = delete;

  const QString& FileName() const { return m_fileName; }
  void SetEncoding(TIniEncoding encoding) { m_encoding = encoding; }

  // The value after the key's "=", or def when the section or key is missing.
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  qint32 ReadInteger(const QString& section, const QString& key, qint32 def) const;
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  // Replaces the key's line in place (spelled as given here), or appends the key at
  // the end of its section; a missing section is appended at the end of the file.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, qint32 value);
  void WriteBool(const QString& section, const QString& key, bool value);

  // True only when the section exists and holds at least one line that is neither
  // empty nor a comment.
  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // The key names of the section's entries in file order (empty when missing).
  QStringList ReadSection(const QString& section) const;
  // The names of all sections in file order, a repeated name as often as it occurs.
  QStringList ReadSections() const;

  // Removes the section with all its lines.
  void EraseSection(const QString& section);
  // Removes the key's line.
  void DeleteKey(const QString& section, const QString& key);
  // Removes all sections and the lines before them.
  void Clear();

  // Writes the whole file now in the write encoding through WriteFileAtomic, so a
  // failure leaves the old file as it was. Throws EFCreateError when the file is
  // read-only or cannot be created, EWriteError ("Stream write error") when writing
  // or replacing it fails.
  void UpdateFile();

 protected:
  // The section's lines: an entry has a value; a line kept without "=" holds its
  // whole text in key and no value; a note (an empty line or a comment) is never read.
  // raw is the line as read, written again until the line is written; empty for a
  // line made in memory.
  struct TIniLine {
    QString key;
    std::optional<QString> value;
    QString raw;
    bool note = false;
  };
  struct TIniSection {
    QString name;
    QList<TIniLine> lines;
    QString rawHeader;  // the "[name]" line as read; empty for a section made in memory
  };

  // The first section of that name, or nullptr.
  const TIniSection* FindSection(const QString& section) const;
  TIniSection* FindSection(const QString& section);

  // Who may read the file when UpdateFile creates it.
  void SetNewFileAccess(TNewFileAccess access) { m_newFileAccess = access; }

 private:
  void Load();
  void Parse(const QString& text);
  QString Text() const;
  TIniSection& AppendSection(const QString& name);
  void RebuildIndex();
  static const TIniLine* FindLine(const TIniSection& section, const QString& key);

  QString m_fileName;
  QStringList m_preamble;  // the lines before the first section, as read
  TIniEncoding m_encoding = TIniEncoding::ieAnsi;
  TNewFileAccess m_newFileAccess = TNewFileAccess::nfUmask;
  QList<TIniSection> m_sections;
  // Case-folded section name -> index of its first occurrence in m_sections.
  QHash<QString, qsizetype> m_index;
};

// Reads an integer by the rules above; nullopt when the text is not a number that
// fits 32 (or 64) bits. Hexadecimal texts fill the whole width ("$FFFFFFFF" is -1).
std::optional<qint32> ParseIniInt32(const QString& text);
std::optional<qint64> ParseIniInt64(const QString& text);

// One-shot access to a single value. Each call loads the file as a plain INI file
// (no "Unicode" section is added) and, for the writers, saves it at once in the
// encoding it was found in (a missing file is created in ieAnsi). Errors are the
// stream errors of TMemIniFile, passed on unchanged.
QString ReadIniString(const QString& fileName, const QString& section, const QString& key,
                      const QString& def);
qint32 ReadIniInteger(const QString& fileName, const QString& section, const QString& key,
                      qint32 def);
bool ReadIniBool(const QString& fileName, const QString& section, const QString& key, bool def);
void WriteIniString(const QString& fileName, const QString& section, const QString& key,
                    const QString& value);
void WriteIniInteger(const QString& fileName, const QString& section, const QString& key,
                     qint32 value);
void WriteIniBool(const QString& fileName, const QString& section, const QString& key, bool value);
