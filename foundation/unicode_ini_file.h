#pragma once
// The INI file of every settings file and task file (.buj, .rsj, .vfj, .cuj).
//
// A file opened for writing is always written as UTF-16LE with its byte-order mark,
// whatever encoding it was read in, and its section "Unicode" records the encoding
// and the program that wrote it:
//
//   auto ini = TUnicodeIniFile::CreateForWrite(path, true);
//   ini.WriteProgramInfo("Program", "Korvane");
//   ini.WriteString("Global", "Destination", dest);
//   ini.Destroy();  // writes the file; throws EWriteError
//
// The file is written once, by the explicit Destroy, and never by the destructor: an
// object left without Destroy (an exception that unwinds through the code filling it
// in) leaves the file on disk as it was, rather than replacing it with a half-filled
// one. A new file is created readable by its owner only, since
// settings and task files may hold stored passwords; an existing file keeps its
// permissions. Writing goes through a temporary file renamed over the old one, so a
// failure leaves the old file intact.
#include "foundation/mem_ini_file.h"

class TUnicodeIniFile final : public TMemIniFile {
 public:
  // Loads fileName for reading only: changes stay in memory and the file is never
  // written. A missing file reads as empty. Throws EFOpenError when the file exists
  // but cannot be read.
  static TUnicodeIniFile CreateForRead(const QString& fileName);
  // Loads fileName for writing; with clearEntries all sections are removed after
  // loading. Makes sure the section "Unicode" holds "Encoding" (written as
  // "UTF-16LE" when missing, or always when clearEntries is set or the section is
  // empty), so that "Unicode" is the first section of a new or cleared file.
  // Throws EFOpenError when the file exists but cannot be read.
  static TUnicodeIniFile CreateForWrite(const QString& fileName, bool clearEntries);

  // Frees the object without writing anything: what Destroy did not write is lost.
  ~TUnicodeIniFile() override;

  TUnicodeIniFile(TUnicodeIniFile&&) = delete;
  TUnicodeIniFile& operator=(TUnicodeIniFile&&) = delete;

  // Writes the whole file now unless it was opened for reading; the object is never
  // written again afterwards. Throws EWriteError "Error writing to "%s"" (with the
  // file name) when the file cannot be created or written.
  void Destroy();

  // Writes key=value into the section "Unicode" ("Program", "Version").
  void WriteProgramInfo(const QString& key, const QString& value);

  qint64 ReadInt64(const QString& section, const QString& key, qint64 def) const;
  void WriteInt64(const QString& section, const QString& key, qint64 value);

  // Removes every line of the section but keeps the section at its place, so that a
  // section rewritten this way does not move to the end of the file. Nothing happens
  // when the section is missing.
  void EraseSectionValues(const QString& section);

 private:
  TUnicodeIniFile(const QString& fileName, bool readOnly, bool clearEntries);

  bool m_readOnly;
  bool m_written = false;
};
