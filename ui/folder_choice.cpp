/*
 * Works out where the folder tree starts and where it goes next, along with the texts, widths and
 * link targets the dialog shows. Facts about the file system come in from outside: StartOfDir asks
 * the callbacks in TDirFacts, and OnNetworkTree gets its mounts as a list. StartOfDir and UpFrom
 * both answer with a root and a folder to select.
 */
#include "ui/folder_choice.h"

#include <QUrl>
#include <algorithm>

#include "foundation/path_utils.h"
#include "foundation/size_text.h"
#include "ui/dialog_texts.h"

TDirTarget StartOfDir(const QString& dir, const QString& defaultDir, const TDirFacts& facts) {
  const QString d = dir.isEmpty() ? defaultDir : dir;
  if (d.isEmpty()) return {TDirRoot::drDesktop, QString()};
  // A missing dir does not fall back to defaultDir: "/gone" with the default "/srv" goes to the
  // documents folder.
  if (!facts.isFolder(d))
    return {TDirRoot::drComputer, facts.documents.isEmpty() ? facts.current : facts.documents};
  return {facts.onNetwork(d) ? TDirRoot::drNetwork : TDirRoot::drComputer, d};
}

TDirTarget UpFrom(TDirRoot root, const QString& rootPath, const QString& current) {
  if (current.isEmpty() || DirsEqual(current, rootPath)) return {TDirRoot::drComputer, current};
  const QString parent = GetParentDir(current);
  if (root == TDirRoot::drDocuments) return {TDirRoot::drComputer, parent};
  // With rootPath "/" and current "/home" the parent is the root itself, so the selection stays on
  // "/home".
  return {root, DirsEqual(parent, rootPath) ? current : parent};
}

bool OnNetworkTree(const QString& path, const QStringList& networkMounts) {
  // The second test admits the ancestors of a mount, such as "/mnt" for "/mnt/nas".
  for (const QString& mount : networkMounts)
    if (IsInDir(path, mount) || IsInDir(mount, path)) return true;
  return false;
}

QString ChosenDir(const QString& text) { return AddPathDelimiter(text); }

QString FreeSpaceText(std::optional<std::uint64_t> freeBytes, std::uint64_t totalBytes) {
  if (!freeBytes) return QString();
  return SizeToStr(false, false, QChar(), static_cast<std::int64_t>(*freeBytes)) +
         DlgTr(" free of ") +
         SizeToStr(false, false, QChar(), static_cast<std::int64_t>(totalBytes));
}

std::array<int, 4> FileColumnWidths(int listWidth, int charWidth) {
  // The other three columns take 44 characters and 4 stay spare: 1000 pixels at 10 each give the
  // name 520 and leave 40.
  return {std::max(listWidth - 48 * charWidth, 16 * charWidth), 12 * charWidth, 15 * charWidth,
          17 * charWidth};
}

QString FileTypeText(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(u'.');
  if (dot <= 0 || dot == fileName.size() - 1) return DlgTr("File");
  return DlgTr("%1 file").arg(fileName.mid(dot + 1).toUpper());
}

QString FolderLinkTarget(const QByteArray& desktopEntry) {
  bool inEntry = false;
  bool isLink = false;
  QString url;
  for (const QByteArray& raw : desktopEntry.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('[')) {
      inEntry = line == "[Desktop Entry]";
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (!inEntry || eq <= 0) continue;
    const QByteArray key = line.left(eq).trimmed();
    if (key == "Type") isLink = line.mid(eq + 1).trimmed() == "Link";
    if (key == "URL") url = QString::fromUtf8(line.mid(eq + 1).trimmed());
  }
  if (!isLink) return QString();
  // A plain path is taken literally; only a "file:" URL has its percent escapes decoded.
  if (url.startsWith(u'/')) return url;
  const QUrl parsed(url);
  return parsed.isLocalFile() ? parsed.toLocalFile() : QString();
}
