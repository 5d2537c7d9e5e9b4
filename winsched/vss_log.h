#pragma once
// The snapshot log ("KvVss.log"): UTF-8 text with CR LF line ends, flushed after every
// line so that a killed run leaves all it wrote. An existing log is appended to after
// one empty line, which separates the runs.
//
// Thread: Write may be called from several threads (the run and its snapshot thread);
// a mutex keeps the lines whole. Open and Close belong to the owner's thread.
#include <QFile>
#include <QString>
#include <mutex>

class TVssLog final {
 public:
  TVssLog() = default;
  TVssLog(const TVssLog&) = delete;
  TVssLog& operator=(const TVssLog&) = delete;

  // Opens fileName for appending (an empty line first when it exists) or creates it.
  // False, with logging off, when the file cannot be opened or the first write fails.
  bool Open(const QString& fileName);
  void Close();
  bool IsOpen() const;
  // One line (an empty text gives an empty line; embedded CR LF give several lines)
  // followed by CR LF, flushed at once; nothing when the log is not open.
  void Write(const QString& line);

 private:
  mutable std::mutex m_mutex;
  QFile m_file;
};
