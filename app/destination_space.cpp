#include "app/destination_space.h"

#include <mutex>
#include <thread>

#include "foundation/destinations.h"
#include "foundation/drive_prompts.h"
#include "foundation/safe_format.h"
#include "foundation/share_connector.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

QString ServerSpaceLine(bool success, std::uint64_t freeBytes, std::uint64_t totalBytes) {
  const QString space =
      success
          ? SafeFormat(Tr("%s free of %s"), SizeToText(false, static_cast<std::int64_t>(freeBytes)),
                       SizeToText(false, static_cast<std::int64_t>(totalBytes)))
          : Tr("not connected");
  return Tr("Backup destination on server") + QStringLiteral(" (") + space + u')';
}

TDestinationLine MeasureDestination(const QString& destination, bool ftp,
                                    const IVolumeSystem& volumes) {
  if (ftp) return {Tr("Backup destination on FTP server"), 1};
  // The worker's own share view and prompts: it asks nobody and connects nothing.
  TMountedShareConnector shares(volumes);
  TQuietDrivePrompts prompts;
  TDestinationServices services;
  services.volumes = &volumes;
  services.prompts = &prompts;
  services.shares = &shares;
  TDestinationLine line;
  line.text = DestinationStatus(destination, line.code, services);
  if (line.code != 1) return line;
  const QString local = shares.MountedPath(destination);
  const std::optional<TFsStats> stats = local.isEmpty() ? std::nullopt : volumes.StatFs(local);
  line.text = ServerSpaceLine(stats.has_value(), stats ? stats->bytesAvailable : 0,
                              stats ? stats->bytesTotal : 0);
  return line;
}

// What a worker and its query share: the worker posts its answer only while the query
// lives, so that it never reaches a receiver being destroyed.
struct TDestinationQuery::TGate {
  std::mutex mutex;
  QObject* receiver = nullptr;
};

TDestinationQuery::TDestinationQuery(const IVolumeSystem& volumes)
    : m_volumes(volumes),
      m_receiver(std::make_unique<QObject>()),
      m_gate(std::make_shared<TGate>()) {
  m_gate->receiver = m_receiver.get();
}

TDestinationQuery::~TDestinationQuery() {
  const std::lock_guard lock(m_gate->mutex);
  m_gate->receiver = nullptr;
}

void TDestinationQuery::Start(const QString& destination, bool ftp, TDone done) {
  const std::uint64_t generation = ++m_generation;
  m_done = std::move(done);
  // The thread is left to itself: a mount that never answers must not hold up the
  // window, neither now nor when the query goes.
  std::thread([gate = m_gate, &volumes = m_volumes, destination, ftp, generation, this] {
    const TDestinationLine line = MeasureDestination(destination, ftp, volumes);
    const std::lock_guard lock(gate->mutex);
    if (!gate->receiver) return;
    // Runs on the main thread while the receiver, and with it this query, still lives.
    QMetaObject::invokeMethod(
        gate->receiver,
        [this, generation, line] {
          if (generation == m_generation && m_done) m_done(line);
        },
        Qt::QueuedConnection);
  }).detach();
}
