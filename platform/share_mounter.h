#pragma once
// Connects an SMB share under an account by mounting it, the Linux form of a network
// connection made with a user name and password. Only root may mount; everyone else
// is served by shares that are already mounted.
//
// The password never appears on a command line: it goes to a credentials file of mode
// 0600 in the user's private folder, which is removed as soon as the mount helper has
// read it. Results are Windows error codes (platform/win_error.h).
#include <QString>
#include <cstdint>

struct TShareMountRequest {
  QString share;       // "//server/share"
  QString mountPoint;  // an existing empty folder
  QString user;        // may be "DOMAIN\user" or "user@domain"
  QString password;
};

class IShareMounter {
 public:
  virtual ~IShareMounter() = default;
  // True when this process may mount shares at all.
  virtual bool CanMount() const = 0;
  // Mounts the share; 0 on success, 1326 when the server refused the account, 53 when
  // the share cannot be reached, 87 for a user or password that cannot be passed on.
  virtual std::uint32_t Mount(const TShareMountRequest& request) = 0;
  // Unmounts what Mount mounted at mountPoint; 0 on success, 2250 when nothing is mounted.
  virtual std::uint32_t Unmount(const QString& mountPoint) = 0;
};

// Uses "mount.cifs" and "umount" found on PATH.
class TCifsShareMounter final : public IShareMounter {
 public:
  bool CanMount() const override;
  std::uint32_t Mount(const TShareMountRequest& request) override;
  std::uint32_t Unmount(const QString& mountPoint) override;
};

// The mounter of the running system.
IShareMounter& DefaultShareMounter();
