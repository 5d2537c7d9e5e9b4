#pragma once
// Network shares for backup sources and destinations. A share path is
// "//server/share/rest". On Linux a share is reached through a mount of it: one that is
// already in the mount table serves every user; a run that names an account connects
// the share itself by mounting it (root only, see platform/share_mounter.h) and
// disconnects it again when the run ends. Results are Windows error codes
// (platform/win_error.h): 0 when the share is reachable.
//
// All routines run on the UI thread, except TNetGetVolThread's work.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "foundation/share_connector.h"
#include "platform/share_mounter.h"
#include "platform/volume_system.h"

// An alternate account for network shares.
struct TUserAccount {
  QString Username;
  QString Password;
};

void SetUserAccount(const QString& userName, const QString& password, TUserAccount& account);

// True when a file can be created in folder: a missing folder is created (with its
// parents) and removed again afterwards; an empty file "test-nnn.tmp" is created
// exclusively and deleted. A file that was there before is never touched. A share
// path is tested through its mount.
bool CheckWriteAccess(const QString& folder, const IVolumeSystem& volumes = DefaultVolumeSystem());

// The share layer with its program-wide state: the global account, and the user and
// share of the last connection it made or found.
class TNetShares final : public IShareConnector {
 public:
  // mountBase: the folder under which shares connected with an account are mounted.
  explicit TNetShares(IShareMounter& mounter = DefaultShareMounter(),
                      const IVolumeSystem& volumes = DefaultVolumeSystem(),
                      QString mountBase = QStringLiteral("/run/korvane/shares"));
  // Closes the connection this layer made, as the program does when it ends.
  ~TNetShares() override;
  TNetShares(const TNetShares&) = delete;
  TNetShares& operator=(const TNetShares&) = delete;

  // Makes the share of path reachable: 0 when it is mounted already (remembered as the
  // connected share) or when path is an existing local folder; 1326 when it is not
  // connected and no user is given; otherwise it is mounted with the account (or, with
  // only userName, with that name and no password), retried while the server answers
  // 64, and remembered with its user so that CancelNetConnection unmounts it. A
  // missing local folder gives 3; a process that may not mount gives 50. There is no
  // interactive connection dialog on Linux: prompt has no effect.
  std::uint32_t ConnectToShare(const QString& path, const QString& userName,
                               const TUserAccount& account, bool skipWriteTest, bool prompt);

  // IShareConnector
  int ConnectToNetPath(const QString& path, const QString& userName, bool skipWriteTest,
                       bool prompt) override;
  // 0 when path's share is mounted (or path is local); 2250 otherwise.
  int ReconnectNetPath(const QString& path) override;
  void SetNetAccount(const QString& userName, const QString& password) override;

  bool CanReconnectNetPath(const QString& path);
  bool IsPathAvailable(const QString& path);
  bool CanGetDiskFreeSpace(const QString& path) const;

  QString GetConnectedShare() const { return m_connectedShare; }
  bool GetConnectedUser(QString& user) const;

  // Gives the remembered share and user; when both are set, unmounts that share,
  // forgets the global account and returns the unmount's code; else -1. The
  // remembered names are cleared in every case.
  int CancelNetConnection(QString& share, QString& user);
  void CloseNetConnection();

 private:
  std::uint32_t MountShare(const QString& share, const QString& user, const QString& password);

  IShareMounter& m_mounter;
  const IVolumeSystem& m_volumes;
  TMountedShareConnector m_mounted;
  QString m_mountBase;
  TUserAccount m_account;
  QString m_connectedUser;
  QString m_connectedShare;
  QString m_ownMountPoint;  // where this layer mounted m_connectedShare
};

// The program's share layer, which also serves ShareConnector() unless another
// connector was installed. Its connection is closed when the program ends.
TNetShares& NetShares();

// Asks the free and total space of a share path in a thread of its own, so that a slow
// server does not hold up the UI. Create it on the main thread; it starts at once, and
// onTerminate runs on the main thread when the answers are in. The owner deletes it
// (after onTerminate, or earlier: then onTerminate is not called).
class TNetGetVolThread final {
 public:
  TNetGetVolThread(const QString& netPath, std::function<void(TNetGetVolThread&)> onTerminate,
                   const IVolumeSystem& volumes = DefaultVolumeSystem());
  ~TNetGetVolThread();
  TNetGetVolThread(const TNetGetVolThread&) = delete;
  TNetGetVolThread& operator=(const TNetGetVolThread&) = delete;

  bool Success() const { return m_success; }
  std::uint64_t FreeSpace() const { return m_freeSpace; }
  std::uint64_t TotalSpace() const { return m_totalSpace; }

 private:
  void Execute(QString netPath);

  const IVolumeSystem& m_volumes;
  std::function<void(TNetGetVolThread&)> m_onTerminate;
  std::unique_ptr<QObject> m_context;
  bool m_success = false;
  std::uint64_t m_freeSpace = 0;
  std::uint64_t m_totalSpace = 0;
  std::thread m_thread;
};
