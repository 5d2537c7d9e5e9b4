/*
 * Turns the text files, links and statfs figures through which Linux describes volumes into plain
 * values. The reader methods fetch their raw data at the call, and the table readers hand the text
 * to a parser that splits it into lines and fields, undoes the escapes and then decodes.
 * Unescaping must follow the splitting, since an unescaped blank would cut a field in two. The
 * last parsed mount table is shared between all readers under a mutex.
 */
#include "platform/volume_system.h"

#include <sys/statfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <mutex>

#include "platform/file_name_codec.h"

namespace {

// mountinfo escapes blanks, tabs, line breaks and backslashes as "\ooo".
QByteArray UnescapeOctal(const QByteArray& field) {
  QByteArray out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      bool ok = false;
      const int value = field.mid(i + 1, 3).toInt(&ok, 8);
      // Three octal digits reach 511, so a value past 255 is no byte and its text stays as it is;
      // \040 gives 32, a blank.
      if (ok && value < 256) {
        out.append(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.append(field[i]);
  }
  return out;
}

// udev writes unsafe bytes of a label as "\xHH".
QString UnescapeUdev(const QByteArray& name) {
  QByteArray out;
  out.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    // The escape takes four characters: in BACKUP\x20DISK the two digits give 32, a blank. A
    // backslash that starts no such escape is copied unchanged.
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
      bool ok = false;
      const int value = name.mid(i + 2, 2).toInt(&ok, 16);
      if (ok) {
        out.append(static_cast<char>(value));
        i += 3;
        continue;
      }
    }
    out.append(name[i]);
  }
  // Decoding waits until the bytes are together, since one UTF-8 character may span several
  // escapes, as \xc3\xa9 does.
  return DecodeFileName(out);
}

QByteArray ReadSmallFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, which the parsers turn into an empty list and
  // DeviceFlags into a false removable flag.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

QList<TMountEntry> ParseMountInfo(const QByteArray& text) {
  QList<TMountEntry> mounts;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // id parent major:minor root mountpoint options [optional...] - fstype source super
    const qsizetype dash = fields.indexOf("-");
    // Six fields come before the optional tags, so the dash stands at index 6 without tags and at
    // 7 with one. The type and source behind it must exist before they are read.
    if (dash < 6 || dash + 2 >= fields.size()) continue;
    const QList<QByteArray> device = fields[2].split(':');
    if (device.size() != 2) continue;
    TMountEntry entry;
    entry.major = device[0].toUInt();
    entry.minor = device[1].toUInt();
    entry.root = DecodeFileName(UnescapeOctal(fields[3]));
    entry.mountPoint = DecodeFileName(UnescapeOctal(fields[4]));
    entry.fsType = DecodeFileName(UnescapeOctal(fields[dash + 1]));
    entry.source = DecodeFileName(UnescapeOctal(fields[dash + 2]));
    if (!entry.mountPoint.startsWith(u'/')) continue;
    mounts.append(entry);
  }
  return mounts;
}

QStringList ParseFstabMountPoints(const QByteArray& text) {
  QStringList points;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    // After simplified() an indented comment starts with # too, and a blank line has a single
    // empty field.
    if (fields.size() < 3 || fields[0].startsWith('#')) continue;
    const QString point = DecodeFileName(UnescapeOctal(fields[1]));
    // A mount point of "none" fails the slash test; the type test drops swap lines that name a
    // path.
    if (!point.startsWith(u'/') || point == QLatin1String("/") || fields[2] == "swap") continue;
    points.append(point.size() > 1 && point.endsWith(u'/') ? point.chopped(1) : point);
  }
  return points;
}

QStringList ParseFstabShares(const QByteArray& text) {
  QStringList shares;
  for (const QByteArray& line : text.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 3 || !fields[0].startsWith("//")) continue;
    const QString source = DecodeFileName(UnescapeOctal(fields[0]));
    const qsizetype serverEnd = source.indexOf(u'/', 2);
    // For //nas/share serverEnd is 5. //nas gives -1 and //nas/ ends right at that slash, so
    // neither names a share; an empty server name is skipped as well.
    if (serverEnd <= 2 || serverEnd + 1 >= source.size()) continue;
    const qsizetype shareEnd = source.indexOf(u'/', serverEnd + 1);
    // //nas/my docs/sub is cut at index 13, which leaves //nas/my docs.
    shares.append(shareEnd < 0 ? source : source.left(shareEnd));
  }
  return shares;
}

QString DeviceNameOfSource(const QString& source) {
  if (!source.startsWith(QLatin1String("/dev/"))) return {};
  const QString canonical = QFileInfo(source).canonicalFilePath();
  // canonicalFilePath is empty for a path that does not exist, such as that of an unplugged stick;
  // the name is then taken from the source itself.
  return QFileInfo(canonical.isEmpty() ? source : canonical).fileName();
}

QList<TMountEntry> TLinuxVolumeSystem::Mounts() const {
  // A backup asks for the mount table several times per folder, and parsing it costs
  // far more than reading it: the table is read afresh every time, and parsed again
  // only when its text differs from the last one parsed (by any reader, on any thread).
  static std::mutex mutex;
  // Both start empty and agree with each other, since empty text parses to no mounts.
  static QByteArray lastText;
  static QList<TMountEntry> lastMounts;
  const QByteArray text = ReadSmallFile(m_locations.mountInfo);
  // The file is read before the lock is taken, so a read holds up no other thread. Each caller
  // compares its own text and so gets the mounts of what it has read itself.
  const std::lock_guard lock(mutex);
  if (text != lastText) {
    lastMounts = ParseMountInfo(text);
    lastText = text;
  }
  return lastMounts;
}

QStringList TLinuxVolumeSystem::TableMountPoints() const {
  return ParseFstabMountPoints(ReadSmallFile(m_locations.fstab));
}

QStringList TLinuxVolumeSystem::TableShares() const {
  return ParseFstabShares(ReadSmallFile(m_locations.fstab));
}

QList<TVolumeLabel> TLinuxVolumeSystem::Labels() const {
  QList<TVolumeLabel> labels;
  const QDir dir(m_locations.byLabel);
  // The links lead to device nodes, which QDir lists only with the System filter.
  for (const QFileInfo& link : dir.entryInfoList(QDir::System | QDir::Files, QDir::Name)) {
    if (!link.isSymLink()) continue;
    labels.append({UnescapeUdev(EncodeFileName(link.fileName())),
                   QFileInfo(link.symLinkTarget()).fileName()});
  }
  return labels;
}

TDeviceFlags TLinuxVolumeSystem::DeviceFlags(const QString& deviceName) const {
  TDeviceFlags flags;
  // A slash would lead out of the class folder, as in ../sdb1, so such a name counts as unknown.
  if (deviceName.isEmpty() || deviceName.contains(u'/')) return flags;
  // /sys/class/block/<name> links into the device tree, where the path names the bus.
  const QString device =
      QFileInfo(m_locations.sysClassBlock + u'/' + deviceName).canonicalFilePath();
  if (device.isEmpty()) return flags;
  // In sysfs a partition's folder holds a file named partition and lies inside the folder of its
  // disk, where the removable flag is: .../block/sdb/sdb1 leads to .../block/sdb.
  const QString disk = QFileInfo::exists(device + QLatin1String("/partition"))
                           ? QFileInfo(device).absolutePath()
                           : device;
  flags.removable = ReadSmallFile(disk + QLatin1String("/removable")).trimmed() == "1";
  flags.usb = device.contains(QLatin1String("/usb"));
  flags.optical = deviceName.startsWith(QLatin1String("sr"));
  return flags;
}

std::optional<TFsStats> TLinuxVolumeSystem::StatFs(const QString& path) const {
  struct statfs st {};
  if (path.isEmpty() || ::statfs(EncodeFileName(path).constData(), &st) != 0) return std::nullopt;
  TFsStats stats;
  // f_bsize stands in where f_frsize is 0, which would turn both byte figures into 0. The 64-bit
  // type keeps the products of large volumes from overflowing 32 bits.
  const auto blockSize = static_cast<std::uint64_t>(st.f_frsize ? st.f_frsize : st.f_bsize);
  stats.magic = static_cast<std::uint64_t>(static_cast<std::uint32_t>(st.f_type));
  stats.bytesAvailable = static_cast<std::uint64_t>(st.f_bavail) * blockSize;
  stats.bytesTotal = static_cast<std::uint64_t>(st.f_blocks) * blockSize;
  int words[2];
  static_assert(sizeof words == sizeof st.f_fsid);
  std::memcpy(words, &st.f_fsid, sizeof words);
  // Each word passes through an unsigned type, so that a negative low word does not fill the high
  // half with ones; the words 1 and 2 give 0x0000000200000001.
  stats.fsid = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(words[1])) << 32) |
               static_cast<std::uint32_t>(words[0]);
  stats.nameMax = static_cast<std::uint32_t>(st.f_namelen);
  // Linux gives unprivileged users every free inode (statvfs' f_favail is f_ffree).
  stats.inodesTotal = static_cast<std::uint64_t>(st.f_files);
  stats.inodesAvailable = static_cast<std::uint64_t>(st.f_ffree);
  return stats;
}

std::uint64_t RoomForNewFiles(const TFsStats& stats) {
  // With 5000 bytes available, 0 free inodes of 1000 give 0, but 0 of 0 give 5000.
  const bool noFileLeft = stats.inodesTotal != 0 && stats.inodesAvailable == 0;
  return noFileLeft ? 0 : stats.bytesAvailable;
}

const IVolumeSystem& DefaultVolumeSystem() {
  // The static is built once, at the first call, so KORVANE_FSTAB must be set before that; a later
  // change has no effect.
  static const TLinuxVolumeSystem system = [] {
    TLinuxVolumeSystem::TLocations locations;
    const QByteArray fstab = qgetenv("KORVANE_FSTAB");
    if (!fstab.isEmpty()) locations.fstab = DecodeFileName(fstab);
    return TLinuxVolumeSystem(locations);
  }();
  return system;
}
