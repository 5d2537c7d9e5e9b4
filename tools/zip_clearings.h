#pragma once
// The archive-attribute records that the members of a zip restore leave for later
// (TZipRead::SetDeferredClearings), written folder by folder: the files extracted into
// one folder cost one write of the store instead of one each. Each file whose record
// could not be written is told to the owner. UI thread.
#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "platform/archive_store.h"

class TZipClearings final {
 public:
  // Told of a file (its source and destination) whose record was not written, with the
  // system's error number.
  using TFailure = std::function<void(const QString& source, const QString& dest, int error)>;
  explicit TZipClearings(TFailure onFailure) : m_onFailure(std::move(onFailure)) {}

  // The list for TZipRead::SetDeferredClearings; it lives as long as this object.
  QList<TArchiveStore::TClearing>* List() { return &m_clearings; }
  // Before a member is extracted to dest: the records of another folder are written.
  void BeforeExtract(const QString& dest);
  // After the member was extracted from source to dest: its record, when it left one,
  // is the file's.
  void AfterExtract(const QString& source, const QString& dest);
  // Writes the records waiting (at the end of an archive or a run).
  void Write();

 private:
  TFailure m_onFailure;
  QList<TArchiveStore::TClearing> m_clearings;
  QString m_folder;        // where the waiting records' files lie
  qsizetype m_before = 0;  // records waiting before the member now extracted
  // The source and destination of each waiting record's file, in the same order.
  QList<std::pair<QString, QString>> m_files;
};
