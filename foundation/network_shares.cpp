/*
 * Reaches network shares through the mount table and, when an account is given, by mounting them.
 * ConnectToShare reduces a path to its share, looks for an existing mount and otherwise calls
 * MountShare, which retries the mounter. The remembered share, user and own mount point are the
 * state that CancelNetConnection later takes apart, and the destructor runs the same path.
 * CheckWriteAccess probes a folder with a temporary file, and TNetGetVolThread asks for volume
 * space on a worker thread and reports back through the event queue.
 */
#include "foundation/network_shares.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>

#include "foundation/drives.h"
#include "foundation/foundation_logging.h"
#include "foundation/safe_format.h"
#include "platform/dir_reader.h"
#include "platform/file_descriptor.h"
#include "platform/path_probes.h"
#include "platform/win_error.h"

namespace {

// Counts all tries, the first included, so a server that answers 64 three times is not asked a
// fourth time.
constexpr int kConnectAttempts = 3;

bool IsSharePath(const QString& path) { return path.startsWith(QLatin1String("//")); }

bool IsExistingFolder(const QString& path, bool followLink) {
  struct statx st {};
  return StatPath(path, followLink, st) == 0 && S_ISDIR(st.stx_mode);
}

// Creates the missing folders of path, outermost first; the ones it created are
// appended to created. False when a level could not be made.
bool CreateMissingFolders(const QString& path, QStringList& created) {
  // Walks up from path to the nearest existing folder, prepending so that parents come first. With
  // only "/a" present, "/a/b/c" gives the list "/a/b", "/a/b/c".
  QStringList missing;
  for (QString p = path; !p.isEmpty() && p != QLatin1String("/") && !IsExistingFolder(p, true);) {
    missing.prepend(p);
    const qsizetype slash = p.lastIndexOf(u'/');
    // A slash at index 0 ("/x") or none at all (-1) leaves no parent to look at, and the empty
    // string ends the loop.
    p = slash <= 0 ? QString() : p.left(slash);
  }
  for (const QString& folder : missing) {
    // The folders made so far are already in created, so the caller can take them away after a
    // failure.
    if (MakeFolder(folder) != 0) return false;
    created.append(folder);
  }
  return true;
}

// Goes backwards through the list, because a parent can only be removed once its child is gone.
void RemoveCreatedFolders(const QStringList& created) {
  for (auto it = created.crbegin(); it != created.crend(); ++it) RemoveEmptyFolder(*it);
}

}  // namespace

void SetUserAccount(const QString& userName, const QString& password, TUserAccount& account) {
  account.Username = userName;
  account.Password = password;
}

// A share path that is not mounted fails at once, before any folder is created.
bool CheckWriteAccess(const QString& folder, const IVolumeSystem& volumes) {
  QString local = folder;
  if (IsSharePath(folder)) {
    local = TMountedShareConnector(volumes).MountedPath(folder);
    if (local.isEmpty()) return false;
  }
  while (local.size() > 1 && local.endsWith(u'/')) local.chop(1);

  // Trailing slashes must be off by now: with "/a/b/" the walk to the parent would yield "/a/b"
  // and list the same folder twice.
  QStringList created;
  if (!CreateMissingFolders(local, created)) {
    RemoveCreatedFolders(created);
    return false;
  }
  bool writable = false;
  // A name that is taken already is left alone: another number is tried instead.
  for (int attempt = 0; attempt < 20 && !writable; ++attempt) {
    // The number runs from 0 to 999 and is padded to three digits, so 7 gives "test-007.tmp".
    const QString name =
        SafeFormat(QStringLiteral("test-%.3u.tmp"), QRandomGenerator::global()->bounded(1000u));
    const int error = CreateAndRemoveFile(local + u'/' + name);
    if (error == 0) {
      writable = true;
    } else if (error != EEXIST) {
      // An error other than a taken name would not change with another number, so the remaining
      // tries are dropped.
      break;
    }
  }
  RemoveCreatedFolders(created);
  return writable;
}

TNetShares::TNetShares(IShareMounter& mounter, const IVolumeSystem& volumes, QString mountBase)
    : m_mounter(mounter),
      m_volumes(volumes),
      m_mounted(volumes),
      m_mountBase(std::move(mountBase)) {}

// The share is lower-cased before hashing, so "//SERVER/Data" and "//server/data" get the same
// folder. The folder name is the first 16 of the 40 hex digits.
std::uint32_t TNetShares::MountShare(const QString& share, const QString& user,
                                     const QString& password) {
  if (!m_mounter.CanMount()) return kErrorNotSupported;
  // One folder per share, named by a hash so that no server or share name can
  // reach outside the mount base.
  const QString mountPoint = m_mountBase + u'/' +
                             QString::fromLatin1(QCryptographicHash::hash(share.toLower().toUtf8(),
                                                                          QCryptographicHash::Sha1)
                                                     .toHex()
                                                     .left(16));
  QStringList created;
  if (!CreateMissingFolders(mountPoint, created)) return kErrorAccessDenied;
  // Starting with the one code that is retried lets the loop run its first try; a different answer
  // ends it.
  std::uint32_t result = kErrorNetNameDeleted;
  for (int attempt = 0; attempt < kConnectAttempts && result == kErrorNetNameDeleted; ++attempt)
    result = m_mounter.Mount({share, mountPoint, user, password});
  // An already assigned share counts as connected, and its mount point is then treated as this
  // layer's own.
  if (result == kErrorAlreadyAssigned) result = kErrorSuccess;
  if (result == kErrorSuccess)
    m_ownMountPoint = mountPoint;
  else
    RemoveCreatedFolders(created);
  return result;
}

std::uint32_t TNetShares::ConnectToShare(const QString& path, const QString& userName,
                                         const TUserAccount& account, bool /*skipWriteTest*/,
                                         bool /*prompt*/) {
  // Cleared before anything can fail, so after a failed attempt no earlier share or user is
  // reported as connected.
  m_connectedUser.clear();
  m_connectedShare.clear();

  const QString share = ShareOfPath(path);
  if (share.isEmpty()) {
    // A local path: on a network mount it is connected already; otherwise it is
    // reachable when the folder is there.
    if (const auto mount = MountOfPath(path, m_volumes); mount && IsNetworkMount(*mount)) {
      m_connectedShare = mount->source;
      return kErrorSuccess;
    }
    return IsExistingFolder(path, false) ? kErrorSuccess : kErrorPathNotFound;
  }
  // The user stays empty here. CancelNetConnection needs both names, so it does not unmount a
  // share that was found already mounted.
  if (!m_mounted.MountedPath(share).isEmpty()) {
    m_connectedShare = share;
    return kErrorSuccess;
  }

  std::uint32_t result;
  // The account takes precedence over userName, which is used only when the account has no name,
  // and then with a null password.
  if (account.Username.isEmpty()) {
    if (userName.isEmpty()) return kErrorLogonFailure;
    result = MountShare(share, userName, QString());
    if (result == kErrorSuccess) m_connectedUser = userName;
  } else {
    result = MountShare(share, account.Username, account.Password);
    if (result == kErrorSuccess) m_connectedUser = account.Username;
  }
  if (result == kErrorSuccess) m_connectedShare = share;
  return result;
}

int TNetShares::ConnectToNetPath(const QString& path, const QString& userName, bool skipWriteTest,
                                 bool prompt) {
  return static_cast<int>(ConnectToShare(path, userName, m_account, skipWriteTest, prompt));
}

int TNetShares::ReconnectNetPath(const QString& path) { return m_mounted.ReconnectNetPath(path); }

void TNetShares::SetNetAccount(const QString& userName, const QString& password) {
  SetUserAccount(userName, password, m_account);
}

bool TNetShares::CanReconnectNetPath(const QString& path) { return ReconnectNetPath(path) == 0; }

bool TNetShares::IsPathAvailable(const QString& path) {
  auto available = [&] {
    return IsSharePath(path) ? !m_mounted.MountedPath(path).isEmpty()
                             : GetPathType(path, m_volumes) != TPathType::ptNotAvailable;
  };
  if (available()) return true;
  // The returned code is ignored; the second look at the path decides.
  ReconnectNetPath(path);
  return available();
}

bool TNetShares::CanGetDiskFreeSpace(const QString& path) const {
  const QString local = IsSharePath(path) ? m_mounted.MountedPath(path) : path;
  return !local.isEmpty() && m_volumes.StatFs(local).has_value();
}

bool TNetShares::GetConnectedUser(QString& user) const {
  user = m_connectedUser;
  return !user.isEmpty();
}

// The output names are filled before the members are cleared. A remembered user comes only from a
// successful MountShare, which also sets m_ownMountPoint; a share without a user gives -1.
int TNetShares::CancelNetConnection(QString& share, QString& user) {
  share = m_connectedShare;
  user = m_connectedUser;
  int result = -1;
  if (!share.isEmpty() && !user.isEmpty()) {
    result = m_ownMountPoint.isEmpty() ? static_cast<int>(kErrorNotConnected)
                                       : static_cast<int>(m_mounter.Unmount(m_ownMountPoint));
    if (!m_ownMountPoint.isEmpty()) RemoveEmptyFolder(m_ownMountPoint);
    m_ownMountPoint.clear();
    // Later calls of ConnectToNetPath have no account until SetNetAccount is called again.
    m_account = TUserAccount();
  }
  m_connectedShare.clear();
  m_connectedUser.clear();
  return result;
}

void TNetShares::CloseNetConnection() {
  QString share;
  QString user;
  CancelNetConnection(share, user);
}

TNetShares::~TNetShares() { CloseNetConnection(); }

TNetShares& NetShares() {
  static TNetShares shares;
  return shares;
}

TNetGetVolThread::TNetGetVolThread(const QString& netPath,
                                   std::function<void(TNetGetVolThread&)> onTerminate,
                                   const IVolumeSystem& volumes)
    : m_volumes(volumes), m_onTerminate(std::move(onTerminate)), m_context(new QObject) {
  // Started in the constructor body, when the members that Execute uses are all initialized.
  m_thread = std::thread(&TNetGetVolThread::Execute, this, netPath);
}

// Waits for Execute, including its initial pause, because the thread uses the members. Only then
// is m_context destroyed, and with it a call still in the queue.
TNetGetVolThread::~TNetGetVolThread() {
  if (m_thread.joinable()) m_thread.join();
}

void TNetGetVolThread::Execute(QString netPath) {
  // A share that was just connected may need a moment before it answers.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const QString local =
      IsSharePath(netPath) ? TMountedShareConnector(m_volumes).MountedPath(netPath) : netPath;
  // For a share that is not mounted, success stays false and both sizes stay 0, but the callback
  // is still queued.
  if (!local.isEmpty()) {
    if (const auto stats = m_volumes.StatFs(local)) {
      m_freeSpace = stats->bytesAvailable;
      m_totalSpace = stats->bytesTotal;
      m_success = true;
    }
  }
  // Queued to the context object, which lives on the main thread: when the owner
  // deletes this thread object first, the call is dropped with the context.
  QMetaObject::invokeMethod(
      m_context.get(),
      [this] {
        if (m_onTerminate) m_onTerminate(*this);
      },
      Qt::QueuedConnection);
}
