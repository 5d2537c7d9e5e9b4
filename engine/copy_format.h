#pragma once
// The form of the file a copy worker writes or reads: a plain copy, a gzip file
// (".gz", ".gze" with an encryption object), an encrypted file (".enc") or a
// single-file zip. A worker (engine/copy_thread.h) holds the format object of its form
// and hands itself to it; the object drives the worker's shared steps (opening the
// files, the copy loop, deflating, the encryption object, putting the new file in
// place) in the order its form needs. Each operation returns 0 or a result code
// without the operation nibble, runs on the worker's thread and leaves the worker's
// streams released on failure.
//
// Format objects keep no state: one of each form serves every worker, on any thread.
#include <QIODevice>
#include <QString>
#include <cstdint>

class TCopyThread;

class ICopyFormat {
 public:
  virtual ~ICopyFormat() = default;
  // Writes the worker's source in this form to its destination (storedName: the name
  // kept in a header) and puts it in place, finished as the worker's options say.
  virtual std::uint32_t Write(TCopyThread& worker, const QString& storedName) = 0;
  // Reads the file just written back from the disk and checks it against the data
  // written (the worker's CRC or the authentication code).
  virtual std::uint32_t Verify(TCopyThread& worker) = 0;
  // Restores the worker's source, a file of this form, to its destination; the new
  // file replaces an old one only when every check passed.
  virtual std::uint32_t Restore(TCopyThread& worker) = 0;
  // Compares backup, a file of this form, with original, the file it was made from:
  // 277 for another size, 286 for other contents.
  virtual std::uint32_t Compare(TCopyThread& worker, QIODevice& original, QIODevice& backup) = 0;
};

enum class TFormatKind : std::uint8_t { kPlain, kGzip, kEncrypted, kZipEntry };

// The format object of a kind of file; lives as long as the program.
ICopyFormat& CopyFormat(TFormatKind kind);
