#pragma once
// Document summary properties of a file: the property sets some systems keep beside
// a file's data (title, author, ...). Linux file systems keep no such sets, so a
// file's summary is always empty and copying it succeeds without copying anything:
// the copy workers' summary option (TCopyThread::SetCopyStorage) has nothing to do
// here, and CopyFileSummary is the whole of that copy for a caller that asks for it.
//
// Results are system error codes, 0 for success; nothing raises. Any thread.
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <cstdint>

struct TFileProperty {
  std::uint32_t PropId = 0;
  QVariant PropVariant;
};
using TFilePropertyArray = QList<TFileProperty>;

struct TFilePropertySet {
  QUuid FormatId;
  TFilePropertyArray PropArray;
};
using TFileSummary = QList<TFilePropertySet>;

// Fills summary with the property sets of the file: none on Linux. Returns 0.
std::uint32_t ReadFileSummary(const QString& fileName, TFileSummary& summary);
// Writes the property sets to the file. An empty summary writes nothing; Linux has
// no place for a non-empty one, which is dropped. Returns 0.
std::uint32_t WriteFileSummary(const QString& fileName, const TFileSummary& summary);
// ReadFileSummary of source (its failure is the result), then WriteFileSummary of dest.
std::uint32_t CopyFileSummary(const QString& source, const QString& dest);
