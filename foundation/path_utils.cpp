/*
 * Works on file and folder paths as text, mostly by locating the last delimiter, the last dot or
 * the drive part at the front. The drive part alone decides whether a path is absolute, and the
 * root test, the expansion and the change of drive rest on the same split. Folder comparisons even
 * out a trailing delimiter first, so "/a" and "/a/" count as the same folder. ExpandPath may also
 * ask for the current folder, and GetExistingDir queries the file system.
 */
#include "foundation/path_utils.h"

#include <QDir>
#include <QStringList>
#include <algorithm>

#include "foundation/file_mask.h"
#include "platform/dir_reader.h"

namespace {

constexpr QChar kDelimiter = u'/';

bool EndsWithDelimiter(const QString& path) { return path.endsWith(kDelimiter); }

// path without one trailing delimiter; the root "/" stays.
QString WithoutTrailingDelimiter(const QString& path) {
  return path.size() > 1 && EndsWithDelimiter(path) ? path.chopped(1) : path;
}

// The drive part of path as written in it: "/" for a path from the root,
// ":LABEL:" for the volume-label form, empty for a relative path.
QString DrivePart(const QString& path) {
  if (path.startsWith(kDelimiter)) return QString(kDelimiter);
  if (!path.startsWith(u':')) return QString();
  const qsizetype close = path.indexOf(u':', 1);
  // close is -1 without a second colon and 1 for the empty label "::"; neither is a drive. A "/"
  // before the second colon, as in ":a/b:", makes it an ordinary relative path.
  if (close < 2 || path.left(close).contains(kDelimiter)) return QString();
  // The label must end the path or be followed by "/", so ":USB:x" is relative.
  if (close + 1 < path.size() && path[close + 1] != kDelimiter) return QString();
  return path.left(close + 1);
}

// Index of the dot that starts the extension of name, or -1.
qsizetype ExtDot(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  // A dot in a folder name does not count: in "/a.b/c" the dot is at 2 and the last delimiter at
  // 4. With neither present both searches give -1, and so does the result. A leading dot does
  // count, so ".conf" is all extension.
  return dot > name.lastIndexOf(kDelimiter) ? dot : -1;
}

QString DottedExt(const QString& ext) {
  return ext.isEmpty() || ext.startsWith(u'.') ? ext : QLatin1Char('.') + ext;
}

bool IsInvalidNameChar(QChar c) {
  return c.unicode() < 32 || QStringView(u"\"*/:<>?\\|").contains(c);
}

}  // namespace

QString AddPathDelimiter(const QString& path) {
  return path.isEmpty() || EndsWithDelimiter(path) ? path : path + kDelimiter;
}

bool IsSameDir(const QString& a, const QString& b) {
  // As AddPathDelimiter(a) == AddPathDelimiter(b), without making either: a run asks
  // this for every file it copies.
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() && b.isEmpty();
  // Chopping turns "/" into an empty view, so the test for empty paths has to come first;
  // otherwise "" and "/" would count as equal.
  const QStringView x = EndsWithDelimiter(a) ? QStringView(a).chopped(1) : QStringView(a);
  const QStringView y = EndsWithDelimiter(b) ? QStringView(b).chopped(1) : QStringView(b);
  return x == y;
}

QString GetExtNoDot(const QString& name) {
  const qsizetype dot = ExtDot(name);
  return dot < 0 ? QString() : name.mid(dot + 1);
}

QString RemoveExt(const QString& name) {
  const qsizetype dot = ExtDot(name);
  return dot < 0 ? name : name.left(dot);
}

QString ReplaceExt(const QString& name, const QString& ext) {
  if (name.isEmpty()) return QString();
  return RemoveExt(name) + DottedExt(ext);
}

QString AddExt(const QString& name, const QString& ext, int mode) {
  if (name.isEmpty() || ext.isEmpty()) return name;
  if (mode == 1) return ReplaceExt(name, ext);
  const QString bare = ext.startsWith(u'.') ? ext.mid(1) : ext;
  // GetExtNoDot gives empty text both for no extension and for a closing dot. The ExtDot test
  // separates the two, which matters when ext is just ".".
  if (mode == 0 && ExtDot(name) >= 0 && GetExtNoDot(name).compare(bare, Qt::CaseInsensitive) == 0)
    return name;
  QString base = name;
  if (base.endsWith(u'.')) base.chop(1);
  return base + DottedExt(ext);
}

QString JoinPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return name;
  if (name.isEmpty()) return folder;
  // Built in one piece: a run joins a few paths for every file.
  const bool folderEnds = EndsWithDelimiter(folder);
  const bool nameStarts = name.startsWith(kDelimiter);
  QStringView rest(name);
  // Only one of two meeting delimiters is dropped: "/a/" and "/b" give "/a/b".
  if (folderEnds && nameStarts) rest = rest.mid(1);
  QString path;
  path.reserve(folder.size() + rest.size() + 1);
  path.append(folder);
  if (!folderEnds && !nameStarts) path.append(kDelimiter);
  path.append(rest);
  return path;
}

QString BuildFileName(const QString& folder, const QString& name, const QString& defExt) {
  QString file = name;
  const QString ext = defExt.startsWith(u'.') ? defExt.mid(1) : defExt;
  // A dot anywhere counts, even in a folder: "v1.2/readme" gets no default extension.
  if (!file.contains(u'.') && !ext.isEmpty()) file += QLatin1Char('.') + ext;
  if (IsAbsolutePath(file) || folder.isEmpty()) return file;
  return AddPathDelimiter(folder) + file;
}

QString InsertSuffixExt(const QString& name, const QString& suffix, const QString& ext) {
  return RemoveExt(name) + suffix + DottedExt(ext);
}

QString InsertSuffix(const QString& name, const QString& suffix) {
  const qsizetype dot = ExtDot(name);
  return dot < 0 ? name + suffix : name.left(dot) + suffix + name.mid(dot);
}

bool MatchesFileMask(const QString& mask, const QString& fileName) {
  // Any result other than Match counts as no match.
  return MatchMask(mask, fileName) == TMaskMatch::Match;
}

QString ShortenPath(const QString& path, qsizetype maxLen) {
  if (path.size() <= maxLen) return path;
  if (maxLen <= 3) return maxLen > 0 ? path.right(maxLen) : QString();
  static const QString kEllipsis = QStringLiteral("...");
  const qsizetype last = path.lastIndexOf(kDelimiter);
  if (last > 0) {
    const QString tail = path.mid(last);
    // Tries the longest head first, so the first fit keeps the most folders.
    // "/home/user/docs/file.txt" with a limit of 20: cutting after "/home/user/" needs 11 + 3 + 9
    // = 23, cutting after "/home/" needs 18 and gives "/home/.../file.txt". The cut > 0 test
    // matters because lastIndexOf takes a start of -1 as the last character, and the search would
    // begin again from the end.
    for (qsizetype cut = path.lastIndexOf(kDelimiter, last - 1); cut >= 0;
         cut = cut > 0 ? path.lastIndexOf(kDelimiter, cut - 1) : -1) {
      if (cut + 1 + kEllipsis.size() + tail.size() <= maxLen)
        return path.left(cut + 1) + kEllipsis + tail;
    }
  }
  return kEllipsis + path.right(maxLen - kEllipsis.size());
}

QString GetParentDir(const QString& path) {
  const QString trimmed = WithoutTrailingDelimiter(path);
  const qsizetype last = trimmed.lastIndexOf(kDelimiter);
  if (last < 0 || trimmed.size() == 1) return path;
  // For "/a" the only delimiter is the root itself and has to stay; left(0) would give an empty
  // path.
  return last == 0 ? QString(kDelimiter) : trimmed.left(last);
}

QString GetLastDirName(const QString& path) {
  const QString trimmed = WithoutTrailingDelimiter(path);
  if (trimmed == kDelimiter) return QString();
  return trimmed.mid(trimmed.lastIndexOf(kDelimiter) + 1);
}

bool IsInDir(const QString& folder, const QString& path) {
  // The delimiter on both sides keeps "/ab" out of "/a" and lets a folder count as lying in
  // itself.
  return !folder.isEmpty() && AddPathDelimiter(path).startsWith(AddPathDelimiter(folder));
}

bool IsRootDir(const QString& path) {
  return !path.isEmpty() && WithoutTrailingDelimiter(path) == DrivePart(path);
}

bool DirsEqual(const QString& a, const QString& b) { return !a.isEmpty() && IsSameDir(a, b); }

bool IsAbsolutePath(const QString& path) { return !DrivePart(path).isEmpty(); }

QString MakeRelativePath(const QString& base, const QString& path) {
  if (IsSameDir(base, path)) return QString();
  const QString prefix = AddPathDelimiter(base);
  return !prefix.isEmpty() && path.startsWith(prefix) ? path.mid(prefix.size()) : path;
}

QString PathWithoutDrive(const QString& path) {
  const QString drive = DrivePart(path);
  return drive.isEmpty() ? path : MakeRelativePath(drive, path);
}

QString MakeAbsolutePath(const QString& base, const QString& path) {
  return IsAbsolutePath(path) ? path : AddPathDelimiter(base) + path;
}

QString ExpandPath(const QString& base, const QString& path) {
  // An absolute path is returned as it is, with any "." or ".." still in it.
  if (IsAbsolutePath(path)) return path;
  QString full = JoinPath(base, path);
  if (!IsAbsolutePath(full)) {
    const QString current = QDir::currentPath();
    if (current.isEmpty()) return path;
    full = JoinPath(current, full);
  }
  // The drive is kept out of the list of parts, so ".." cannot remove it.
  const QString drive = DrivePart(full);
  QStringList parts;
  for (const QString& part : full.mid(drive.size()).split(kDelimiter, Qt::SkipEmptyParts)) {
    if (part == QLatin1String(".")) continue;
    if (part == QLatin1String("..")) {
      // A surplus ".." is dropped: "/a" with "../../b" gives "/b".
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts += part;
  }
  QString result = AddPathDelimiter(drive) + parts.join(kDelimiter);
  // Without parts the result is the drive, which already ends with the delimiter.
  if (EndsWithDelimiter(full) && !parts.isEmpty()) result += kDelimiter;
  return result;
}

QString CommonPath(const QString& a, const QString& b) {
  const QString pa = AddPathDelimiter(a);
  const QString pb = AddPathDelimiter(b);
  qsizetype common = 0;
  // Only a delimiter moves common forward, so a shared start of a name is not taken for a folder:
  // "/home/ab" and "/home/ac" give "/home/".
  for (qsizetype i = 0; i < pa.size() && i < pb.size() && pa[i] == pb[i]; ++i)
    if (pa[i] == kDelimiter) common = i + 1;
  return pa.left(common);
}

QString GetExistingDir(const QString& path, const QString& def) {
  // Only paths from the root are local; a volume-label path is resolved first.
  if (!path.startsWith(kDelimiter)) return def;
  for (QString dir = path;;) {
    struct statx st {};
    // An existing file is not accepted either; the search then goes on with the folder that holds
    // it.
    if (StatPath(dir, true, st) == 0 && S_ISDIR(st.stx_mode)) return dir;
    const QString parent = GetParentDir(dir);
    // Ends the loop at the root, whose parent is itself; def is then the answer.
    if (IsRootDir(dir) || parent == dir) return def;
    dir = parent;
  }
}

QString ChangeDrive(const QString& path, const QString& drive) {
  const QString from = DrivePart(path);
  const QString to = DrivePart(drive);
  if (from.isEmpty() || to.isEmpty()) return path;
  QString rest = path.mid(from.size());
  if (rest.startsWith(kDelimiter)) rest.remove(0, 1);
  // Only the drive part of drive is used, so it may be a whole path: "/a" with ":USB:/docs" gives
  // ":USB:/a".
  return AddPathDelimiter(to) + rest;
}

bool IsValidFileName(const QString& name) {
  return std::none_of(name.begin(), name.end(), IsInvalidNameChar);
}

QString ReplaceInvalidChars(const QString& name, QChar c) {
  QString out = name;
  for (QChar& ch : out)
    if (IsInvalidNameChar(ch)) ch = c;
  return out;
}

bool IsNotDotDir(const QString& name, const QString& skipFirst) {
  if (name == QLatin1String(".") || name == QLatin1String("..")) return false;
  // The empty test guards name[0], which needs at least one character.
  return name.isEmpty() || !skipFirst.contains(name[0]);
}
