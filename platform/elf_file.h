#pragma once
// Just enough of the ELF format (64- and 32-bit, little-endian) to tell what kind of
// program a file is and to read the named data sections that our programs carry.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class TElfFile final {
 public:
  // Reads the headers of path. isElf() is false when the file cannot be read or
  // is no well-formed little-endian ELF file.
  explicit TElfFile(const QString& path);

  bool isElf() const { return m_ok; }
  // An executable or position-independent executable (not a library or object).
  bool isExecutable() const { return m_ok && m_executable; }
  // The libraries the file names as needed (DT_NEEDED), in file order.
  QStringList neededLibraries() const;
  // The bytes of the section with this name; nothing when there is none.
  std::optional<QByteArray> section(const char* name) const;

 private:
  struct TSection {
    QByteArray name;
    quint64 nameOffset = 0;
    quint32 type = 0;
    quint32 link = 0;
    quint64 offset = 0;
    quint64 size = 0;
  };
  QByteArray read(quint64 offset, quint64 size) const;

  QString m_path;
  bool m_ok = false;
  bool m_executable = false;
  bool m_is64 = false;
  QList<TSection> m_sections;
};
