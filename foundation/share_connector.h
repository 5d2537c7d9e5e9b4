#pragma once
// What the destination checks need from the network-share layer: reconnect a path,
// connect a share under the global account, and set that account. Results are Windows
// error codes (0 success; 2250 "not connected").
//
// TMountedShareConnector serves shares that are already mounted: a path on a network
// mount is reachable when its volume can be read, and "//server/share/..." when a mount
// of that share is in the mount table. It connects nothing itself and keeps no account;
// the program's share layer (network_shares.h) builds on it and is the default
// connector; a test gives its own to the destination checks. Calls are made on the UI
// thread.
#include <QString>

#include "platform/volume_system.h"
#include "platform/win_error.h"

// "//server/share" of a share path "//server/share/rest"; empty when path names no share.
QString ShareOfPath(const QString& path);

class IShareConnector {
 public:
  virtual ~IShareConnector() = default;
  virtual int ReconnectNetPath(const QString& path) = 0;
  virtual int ConnectToNetPath(const QString& path, const QString& userName, bool skipWriteTest,
                               bool prompt) = 0;
  virtual void SetNetAccount(const QString& userName, const QString& password) = 0;
};

class TMountedShareConnector final : public IShareConnector {
 public:
  explicit TMountedShareConnector(const IVolumeSystem& volumes = DefaultVolumeSystem())
      : m_volumes(volumes) {}
  int ReconnectNetPath(const QString& path) override;
  int ConnectToNetPath(const QString& path, const QString& userName, bool skipWriteTest,
                       bool prompt) override;
  void SetNetAccount(const QString&, const QString&) override {}

  // The mount point that serves path ("//server/share/rest" through a mount of
  // "//server/share"; a local path through its own volume); empty when none does.
  QString MountedPath(const QString& path) const;

 private:
  const IVolumeSystem& m_volumes;
};

// The program's share layer, the connector of callers given no other.
IShareConnector& ShareConnector();
