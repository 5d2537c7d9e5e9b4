/*
 * Answers questions about the process's account from the effective uid, the password and group
 * databases, and the environment. Database queries for the user go through LookUpUser, whose entry
 * holds pointers into the caller's buffer, so the buffer must live as long as the entry is used.
 * The user name comes from the database first and $USER second, while the home folder takes $HOME
 * first. Nothing is kept between calls.
 */
#include "platform/user_account.h"

#include <grp.h>
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <vector>

#include "platform/file_name_codec.h"

namespace {

// getpwuid_r with a buffer that grows until the entry fits.
bool LookUpUser(uid_t uid, passwd& entry, std::vector<char>& buffer) {
  buffer.resize(4096);
  for (;;) {
    passwd* result = nullptr;
    const int rc = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &result);
    // The buffer doubles from 4096 bytes up to 1 MiB; at that size another ERANGE ends the loop as
    // a failed lookup.
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // getpwuid_r reports an unknown uid as rc 0 with a null result, so both are tested.
    return rc == 0 && result != nullptr;
  }
}

}  // namespace

QString EffectiveUserName() {
  passwd entry{};
  std::vector<char> buffer;
  if (LookUpUser(geteuid(), entry, buffer) && entry.pw_name && *entry.pw_name)
    return DecodeFileName(entry.pw_name);
  const QByteArray fromEnv = qgetenv("USER");
  if (!fromEnv.isEmpty()) return DecodeFileName(fromEnv);
  return EffectiveUserIdText();
}

QString EffectiveUserIdText() { return QString::number(static_cast<qulonglong>(geteuid())); }

QString UserHomeFolder() {
  QByteArray home = qgetenv("HOME");
  if (home.isEmpty()) {
    passwd entry{};
    std::vector<char> buffer;
    // The assignment copies pw_dir, since buffer is gone after this block.
    if (LookUpUser(geteuid(), entry, buffer) && entry.pw_dir) home = entry.pw_dir;
  }
  while (home.size() > 1 && home.endsWith('/')) home.chop(1);
  return DecodeFileName(home);
}

QString ShortHostName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return QString();
  QByteArray host(name);
  const qsizetype dot = host.indexOf('.');
  if (dot >= 0) host.truncate(dot);
  return QString::fromUtf8(host);
}

bool RunsAsRoot() { return geteuid() == 0; }

bool UserMayAdminister() {
  if (RunsAsRoot()) return true;
  passwd entry{};
  std::vector<char> buffer;
  if (!LookUpUser(geteuid(), entry, buffer)) return false;
  int count = 64;
  std::vector<gid_t> groups(count);
  // When the list is too small, getgrouplist returns a negative value and stores the needed size
  // in count, so the second call has room. The primary group pw_gid is part of the list.
  if (getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) {
    groups.resize(count);
    if (getgrouplist(entry.pw_name, entry.pw_gid, groups.data(), &count) < 0) return false;
  }
  groups.resize(count);
  for (const char* name : {"sudo", "wheel", "admin"}) {
    group grEntry{};
    group* found = nullptr;
    std::vector<char> grBuffer(16384);
    if (getgrnam_r(name, &grEntry, grBuffer.data(), grBuffer.size(), &found) != 0 || !found)
      continue;
    for (gid_t g : groups)
      if (g == found->gr_gid) return true;
  }
  return false;
}
