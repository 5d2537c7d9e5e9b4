/*
 * Reads the ELF header, the program headers and the section table once in the constructor and
 * keeps only each section's place and name. Later queries open the file again by its path and read
 * the bytes they need, so the file must stay in place and unchanged meanwhile. Fields beyond the
 * bytes that were read count as 0, which lets the parser go on with short data.
 */
#include "platform/elf_file.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint32 kSectionDynamic = 6;  // SHT_DYNAMIC
constexpr quint64 kTagNeeded = 1;       // DT_NEEDED
// 64 MiB: a damaged size field must not make read() allocate without bound.
constexpr quint64 kMaxSectionSize = 64 << 20;

// Reads a number of 2, 4 or 8 bytes at an offset; a field that would reach past the end gives 0,
// so callers need no check of their own.
quint64 Le(const QByteArray& b, qsizetype at, int width) {
  if (at < 0 || at + width > b.size()) return 0;
  const auto* p = reinterpret_cast<const uchar*>(b.constData() + at);
  switch (width) {
    case 2:
      return qFromLittleEndian<quint16>(p);
    case 4:
      return qFromLittleEndian<quint32>(p);
    default:
      return qFromLittleEndian<quint64>(p);
  }
}

}  // namespace

TElfFile::TElfFile(const QString& path) : m_path(path) {
  const QByteArray header = read(0, 64);
  // 52 bytes is the whole header of a 32-bit file, 64 that of a 64-bit one. Byte 5 is the byte
  // order (1 is little-endian), byte 4 the class (2 is 64-bit, 1 is 32-bit).
  if (header.size() < 52 ||
      !header.startsWith("\x7f"
                         "ELF") ||
      header[5] != 1)
    return;
  m_is64 = header[4] == 2;
  if (!m_is64 && header[4] != 1) return;
  const quint64 type = Le(header, 16, 2);
  m_executable = type == 2;  // ET_EXEC; an ET_DYN file is one when it names an interpreter
  const quint64 shoff = m_is64 ? Le(header, 0x28, 8) : Le(header, 0x20, 4);
  const quint64 shentsize = Le(header, m_is64 ? 0x3A : 0x2E, 2);
  const quint64 shnum = Le(header, m_is64 ? 0x3C : 0x30, 2);
  const quint64 shstrndx = Le(header, m_is64 ? 0x3E : 0x32, 2);
  const quint64 phoff = m_is64 ? Le(header, 0x20, 8) : Le(header, 0x1C, 4);
  const quint64 phentsize = Le(header, m_is64 ? 0x36 : 0x2A, 2);
  const quint64 phnum = Le(header, m_is64 ? 0x38 : 0x2C, 2);
  // Only a shared object (type 3) needs this look, since a position-independent program has the
  // same type as a library. The bound on phnum keeps a damaged count from causing a long loop.
  if (type == 3 && phentsize >= 4 && phnum < 4096) {
    const QByteArray ph = read(phoff, phentsize * phnum);
    for (quint64 i = 0; i < phnum; ++i)
      if (Le(ph, static_cast<qsizetype>(i * phentsize), 4) == 3) m_executable = true;  // PT_INTERP
  }
  // 64 and 40 bytes are the sizes of a section header in the two classes, and counts from 65280
  // (0xff00) are reserved. Such a file still passes as ELF, but with no sections to find.
  if (shentsize < (m_is64 ? 64u : 40u) || shnum == 0 || shnum >= 65280) {
    m_ok = true;
    return;
  }
  const QByteArray table = read(shoff, shentsize * shnum);
  // A table cut short leaves m_ok false, so isExecutable() is false too even when m_executable was
  // set above.
  if (static_cast<quint64>(table.size()) != shentsize * shnum) return;
  for (quint64 i = 0; i < shnum; ++i) {
    const qsizetype at = static_cast<qsizetype>(i * shentsize);
    TSection s;
    s.nameOffset = Le(table, at, 4);
    s.type = static_cast<quint32>(Le(table, at + 4, 4));
    s.offset = m_is64 ? Le(table, at + 0x18, 8) : Le(table, at + 0x10, 4);
    s.size = m_is64 ? Le(table, at + 0x20, 8) : Le(table, at + 0x14, 4);
    s.link = static_cast<quint32>(Le(table, at + (m_is64 ? 0x28 : 0x18), 4));
    m_sections.append(s);
  }
  // Names need a second pass: they are offsets into a string table that is itself one of the
  // sections just collected.
  if (shstrndx < shnum) {
    const TSection& names = m_sections[static_cast<qsizetype>(shstrndx)];
    const QByteArray strings = read(names.offset, names.size);
    for (TSection& s : m_sections) {
      const qsizetype start = static_cast<qsizetype>(s.nameOffset);
      const qsizetype end = start < strings.size() ? strings.indexOf('\0', start) : -1;
      if (end >= 0) s.name = strings.mid(start, end - start);
    }
  }
  m_ok = true;
}

// Gives fewer bytes than asked at the end of the file, and none on failure or above the size
// limit.
QByteArray TElfFile::read(quint64 offset, quint64 size) const {
  if (size > kMaxSectionSize) return QByteArray();
  QFile file(m_path);
  if (!file.open(QIODevice::ReadOnly) || !file.seek(static_cast<qint64>(offset)))
    return QByteArray();
  return file.read(static_cast<qint64>(size));
}

// The first section of that name wins. When its bytes cannot be read the result is an empty array,
// not nullopt.
std::optional<QByteArray> TElfFile::section(const char* name) const {
  for (const TSection& s : m_sections)
    if (s.name == name) return read(s.offset, s.size);
  return std::nullopt;
}

QStringList TElfFile::neededLibraries() const {
  QStringList result;
  const int width = m_is64 ? 8 : 4;
  for (const TSection& dynamic : m_sections) {
    if (dynamic.type != kSectionDynamic || dynamic.link >= m_sections.size()) continue;
    const QByteArray entries = read(dynamic.offset, dynamic.size);
    const TSection& strSection = m_sections[dynamic.link];
    const QByteArray strings = read(strSection.offset, strSection.size);
    // Each entry is a tag and a value of equal width: in a 64-bit file the entry at 16 has its tag
    // at 16 and its value at 24.
    for (qsizetype at = 0; at + 2 * width <= entries.size(); at += 2 * width) {
      const quint64 tag = Le(entries, at, width);
      if (tag == 0) break;  // DT_NULL
      if (tag != kTagNeeded) continue;
      const qsizetype start = static_cast<qsizetype>(Le(entries, at + width, width));
      const qsizetype end = strings.indexOf('\0', start);
      // Drops a name that is empty or has no terminating zero in the string table.
      if (start < strings.size() && end > start)
        result.append(QString::fromUtf8(strings.mid(start, end - start)));
    }
  }
  return result;
}
