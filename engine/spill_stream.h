#pragma once
// Staged data whose size is known only once they are written (deflated entry data,
// pieces of an entry collected from several segments): kept in memory while they stay
// within a limit, and moved to a file of a fixed name in a temporary folder as soon as
// they grow beyond it. The decision follows the data actually written, never a size
// announced beforehand, so no input can make the memory part grow past the limit.
// The file is created anew when needed and removed when the stream is freed.
// Used by one thread at a time.
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

#include "engine/file_stream.h"

class TSpillStream final : public QIODevice {
 public:
  // Opened for reading and writing, empty. filePath is the file used beyond limit.
  TSpillStream(qint64 limit, const QString& filePath);
  ~TSpillStream() override;

  // True once the data live in the file.
  bool InFile() const { return m_file != nullptr; }

  bool isSequential() const override { return false; }
  bool seek(qint64 pos) override;
  qint64 size() const override;

 protected:
  // A write that cannot move the data into the file, or that the file refuses, gives
  // -1 with the reason in errorString().
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 maxSize) override;

 private:
  bool MoveToFile();

  qint64 m_limit;
  QString m_filePath;
  QByteArray m_memory;
  std::unique_ptr<TZipStream> m_file;
};
