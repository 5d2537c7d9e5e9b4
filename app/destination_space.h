#pragma once
// The availability line of a backup destination on the backup page: where it lies
// (local drive with its free space, server with the free space of the share, FTP
// server, not available) and its colour code. Measuring it may hang on a slow or
// broken network mount, so the window has it measured by TDestinationQuery on a
// thread of its own and shows the answer when it comes.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/volume_system.h"

struct TDestinationLine {
  QString text;
  int code = 0;  // 0 local drive, 1 server (also FTP), 2 not available
  friend bool operator==(const TDestinationLine&, const TDestinationLine&) = default;
};

// "Backup destination on server" with " (<free> free of <total>)", or with
// " (not connected)" when the share could not be asked.
QString ServerSpaceLine(bool success, std::uint64_t freeBytes, std::uint64_t totalBytes);

// The line of destination (ftp: the task writes to an FTP server, which is not asked).
// Reads the mount table and the file systems: it may block, so it runs on a worker.
// Any thread.
TDestinationLine MeasureDestination(const QString& destination, bool ftp,
                                    const IVolumeSystem& volumes);

// Measures destination lines one after the other, each on a thread of its own, and
// hands each answer to the main thread. A new Start drops the answer of the one
// before; the destructor never waits for a worker that a slow mount holds up: its
// answer is dropped when it comes. Main thread.
class TDestinationQuery final {
 public:
  using TDone = std::function<void(const TDestinationLine&)>;
  // volumes must outlive every worker started (the system's own does).
  explicit TDestinationQuery(const IVolumeSystem& volumes = DefaultVolumeSystem());
  ~TDestinationQuery();
  TDestinationQuery(const TDestinationQuery&) = delete;
  TDestinationQuery& operator=(const TDestinationQuery&) = delete;

  // Starts measuring; done runs on the main thread with the line, unless Start or
  // Cancel is called again, or the query is destroyed, before the answer comes.
  void Start(const QString& destination, bool ftp, TDone done);
  // Drops the answer of the measuring under way.
  void Cancel() { ++m_generation; }

 private:
  struct TGate;
  const IVolumeSystem& m_volumes;
  std::unique_ptr<QObject> m_receiver;  // lives on the main thread; takes the answers
  std::shared_ptr<TGate> m_gate;        // shared with the workers
  std::uint64_t m_generation = 0;
  TDone m_done;
};
