/*
 * Chooses between a memory buffer and a file once, from the size given to Open, and offers either
 * as a QIODevice. Stream() needs an Open that returned 0 before it.
 */
#include "engine/staging_stream.h"

#include <QBuffer>

#include "engine/file_stream.h"
#include "foundation/file_error.h"
#include "platform/file_descriptor.h"

TStagingStream::~TStagingStream() {
  m_stream.reset();
  if (!m_fileName.isEmpty()) RemoveFileName(m_fileName);
}

std::uint32_t TStagingStream::Open(qint64 size, qint64 limit, const QString& tempDir,
                                   const QString& fileName, QString& message) {
  if (size <= limit) {
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::ReadWrite);
    m_stream = std::move(buffer);
    return 0;
  }
  try {
    m_stream = std::make_unique<TZipStream>(tempDir + fileName, true);
    // Set only after the file was created, so that the destructor does not remove a name this
    // object failed to create.
    m_fileName = tempDir + fileName;
    return 0;
  } catch (const EStreamError& e) {
    message = e.Message();
    return kFeError | kFeCreate;
  }
}
