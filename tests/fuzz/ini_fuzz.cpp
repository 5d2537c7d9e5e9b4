// The INI reader behind every settings and task file: the file is read in each of its
// byte-order forms, the sections named in it and the usual keys are read as text and
// numbers, and the file is written back and read again.
#include <QRegularExpression>

#include "foundation/unicode_ini_file.h"
#include "tests/fuzz/fuzz_target.h"

namespace {

// Section names that the text itself brackets, at most a few: the reader is then
// asked for sections that exist as well as for missing ones.
QStringList BracketedNames(const QString& text) {
  static const QRegularExpression bracketed(QStringLiteral("\\[([^\\]\\r\\n]{0,64})\\]"));
  QStringList names{QStringLiteral("Global"), QStringLiteral("Unicode")};
  auto it = bracketed.globalMatch(text);
  for (int n = 0; n < 8 && it.hasNext(); ++n) names << it.next().captured(1);
  return names;
}

void ReadAll(const TMemIniFile& ini, const QStringList& sections) {
  for (const QString& section : sections) {
    const QStringList keys = ini.ReadSection(section) << QStringLiteral("Destination");
    for (const QString& key : keys.mid(0, 16)) {
      const QString value = ini.ReadString(section, key, {});
      ini.ReadInteger(section, key, 7);
      ini.ReadBool(section, key, false);
      ParseIniInt64(value);
    }
    ini.SectionExists(section);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes = FuzzBytes(data, size);
  const QStringList sections = BracketedNames(QString::fromUtf8(bytes));
  const QString file = FuzzWriteFile(QStringLiteral("settings.ini"), bytes);
  try {
    ReadAll(TUnicodeIniFile::CreateForRead(file), sections);
    {
      TUnicodeIniFile ini = TUnicodeIniFile::CreateForWrite(file, false);
      ini.WriteString(QStringLiteral("Global"), QStringLiteral("Written"), QStringLiteral("1"));
      ini.Destroy();
    }
    ReadAll(TUnicodeIniFile::CreateForRead(file), sections);
  } catch (const std::exception&) {
    // A file that cannot be read or written raises as documented.
  }
  return 0;
}
