// The availability line of a destination: its texts over a table of mounts, and the
// query that measures it on a worker, so that a mount which does not answer holds up
// neither the event loop nor the query's end.
#include "app/destination_space.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <condition_variable>
#include <mutex>

#include "platform/testing/fake_volume_system.h"

namespace {

constexpr std::uint64_t kKiB = 1024;

TFakeVolumeSystem Volumes() {
  TFakeVolumeSystem volumes;
  volumes.Mount("/", "ext4", "/dev/sda1", TFsStats{0xEF53, 2 * kKiB, 4 * kKiB, 1, 255})
      .Mount("/mnt/nas", "nfs", "nas:/export", TFsStats{0x6969, 3 * kKiB, 8 * kKiB, 2, 255})
      .Mount("/mnt/share", "cifs", "//srv/share", std::nullopt);
  return volumes;
}

TEST(DestinationSpaceTest, TheLineOfEachKindOfDestination) {
  const TFakeVolumeSystem volumes = Volumes();
  struct Case {
    const char* destination;
    bool ftp;
    TDestinationLine line;
  } const cases[] = {
      {"/home/me/backup",
       false,
       {"Backup destination on local drive (2.00 KiB free of 4.00 KiB)", 0}},
      {"/mnt/nas/backup", false, {"Backup destination on server (3.00 KiB free of 8.00 KiB)", 1}},
      {"//srv/share/backup", false, {"Backup destination on server (not connected)", 1}},
      {"//other/share", false, {"Backup destination on server (not connected)", 1}},
      {"/mnt/nas/backup", true, {"Backup destination on FTP server", 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MeasureDestination(c.destination, c.ftp, volumes), c.line) << c.destination;
}

// A volume system whose figures wait until the test lets them go, as a network mount
// that does not answer.
class THangingVolumes final : public IVolumeSystem {
 public:
  QList<TMountEntry> Mounts() const override { return m_inner.Mounts(); }
  QStringList TableMountPoints() const override { return {}; }
  QStringList TableShares() const override { return {}; }
  QList<TVolumeLabel> Labels() const override { return {}; }
  TDeviceFlags DeviceFlags(const QString&) const override { return {}; }
  std::optional<TFsStats> StatFs(const QString& path) const override {
    std::unique_lock lock(m_mutex);
    ++m_waiting;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_open; });
    return m_inner.StatFs(path);
  }
  void Open() {
    const std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }
  void WaitForCaller() const {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting > 0; });
  }

 private:
  TFakeVolumeSystem m_inner = Volumes();
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  mutable int m_waiting = 0;
  bool m_open = false;
};

// Runs the event loop until done says so.
void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

TEST(DestinationSpaceTest, AMountThatDoesNotAnswerHoldsUpNothing) {
  // Workers whose answers were dropped may still be on their way out when the test
  // ends: the volumes they read stay for the whole program, as the system's own do.
  static THangingVolumes& volumes = *new THangingVolumes;
  QStringList answers;
  {
    // The query goes while its worker still waits on the mount: nothing waits for it,
    // and its answer is dropped when it comes.
    TDestinationQuery gone(volumes);
    gone.Start("/mnt/nas/a", false,
               [&](const TDestinationLine& l) { answers << "gone " + l.text; });
    volumes.WaitForCaller();
  }
  TDestinationQuery query(volumes);
  // A second start replaces the first: only its answer arrives.
  query.Start("/mnt/nas/a", false,
              [&](const TDestinationLine& l) { answers << "first " + l.text; });
  query.Start("/mnt/nas/b", false,
              [&](const TDestinationLine& l) { answers << "second " + l.text; });
  // The event loop goes on while the workers wait.
  bool ticked = false;
  QTimer::singleShot(0, [&] { ticked = true; });
  RunUntil([&] { return ticked; });
  EXPECT_TRUE(answers.isEmpty());
  volumes.Open();
  RunUntil([&] { return !answers.isEmpty(); });
  // The others have had their turn by the time a last round of events has run.
  QCoreApplication::processEvents();
  EXPECT_EQ(answers,
            QStringList{"second Backup destination on server (3.00 KiB free of 8.00 KiB)"});
}

}  // namespace
