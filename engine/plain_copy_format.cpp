// The plain form of the copy workers: a copy of the data as they are.
#include "engine/plain_copy_format.h"

#include <zlib.h>

#include "engine/copy_thread.h"
#include "engine/file_stream.h"

// The stored name has no use here, as a plain copy has no header to hold it. On failure the
// streams are released at once; on success FinishCopy takes over.
std::uint32_t TPlainCopyFormat::Write(TCopyThread& w, const QString& /*storedName*/) {
  std::uint32_t code = w.OpenFiles();
  if (code == 0) {
    w.DoProgress(TFileAction::acCopy, false, -w.SourceFileData.FileSize);
    code = w.CopyData(*w.Source(), w.Dest(), true, w.SourceFileData.FileSize);
  }
  if (code != 0) {
    w.ReleaseStreams();
    return code;
  }
  return w.FinishCopy(w.CopyStorage(), w.CopyAltStreams(), w.CopyPermissions());
}

std::uint32_t TPlainCopyFormat::Verify(TCopyThread& w) {
  std::uint32_t code = w.OpenForVerify(w.DestNameXL);
  if (code != 0) return code;
  QIODevice& written = *w.Dest();
  QByteArray& buffer = w.Buffer();
  w.DoProgress(TFileAction::acVerify, false, -w.UTotal);
  std::uint32_t crc = 0;
  qint64 done = 0;
  qint64 got = 0;
  // A read shorter than the buffer ends the loop. A file of exactly two buffers takes three reads,
  // the last of 0 bytes, which leaves the CRC unchanged.
  do {
    w.WaitIfPaused();
    got = written.read(buffer.data(), buffer.size());
    if (got < 0) {
      w.m_sysError = LastStreamError(written);
      code = kCopyVerifyFailed;
      break;
    }
    done += got;
    w.DoProgress(TFileAction::acVerify, true, done);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(buffer.constData()), size_t(got));
    // Cancelling ends the loop through code, which also skips the CRC comparison: a partial CRC
    // would look like damaged data.
    if (w.IsCancelled()) code = kCopyTerminated;
  } while (got == buffer.size() && code == 0);
  if (code == 0 && crc != w.m_crc) code = kCopyVerifyFailed;
  w.ReleaseStreams();
  return code;
}

// Write ignores the name, so an empty one will do.
std::uint32_t TPlainCopyFormat::Restore(TCopyThread& w) { return Write(w, QString()); }

std::uint32_t TPlainCopyFormat::Compare(TCopyThread& w, QIODevice& original, QIODevice& backup) {
  return w.CompareStreams(original, backup, true);
}
