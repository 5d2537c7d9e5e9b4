/*
 * Turns the provider's writer records into a tree of writers, components and file descriptors,
 * with paths expanded and volumes resolved during construction. Each constructor builds its
 * children and passes the volume lookup and log callback down. A component gathers the paths and
 * volumes of its descriptors, and the writer then compares all its components to find the
 * top-level ones, which CanBeExplicitlyIncluded relies on.
 */
#include "winsched/vss_writer.h"

#include <QRegularExpression>

namespace {

constexpr int kWriterRestoreNever = 1;

// The first spelling is kept: "/Data/" after "/data/" adds nothing.
void AddSorted(QStringList& list, const QString& text) {
  for (const QString& s : list)
    if (s.compare(text, Qt::CaseInsensitive) == 0) return;
  list << text;
  list.sort(Qt::CaseInsensitive);
}

QString WithBackslash(const QString& path) { return path.endsWith(u'\\') ? path : path + u'\\'; }

}  // namespace

QString VssIncludeTrailingPathDelimiter(const QString& path) {
  if (path.isEmpty() || path.endsWith(u'/')) return path;
  return path + u'/';
}

QString ExpandEnvironmentPath(const QString& path) {
  // Group 1 is the name in braces, group 2 the bare one. A name cannot begin with a digit, so "$1"
  // stays as it is.
  static const QRegularExpression kVariable(
      QStringLiteral("\\$(?:\\{([A-Za-z_][A-Za-z0-9_]*)\\}|([A-Za-z_][A-Za-z0-9_]*))"));
  QString out;
  // End of the previous match. For "/x/$A/y" with A set to "1", the loop appends "/x/" and "1",
  // and the rest "/y" follows after it. Inserted values are not expanded again.
  qsizetype last = 0;
  auto it = kVariable.globalMatch(path);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += path.mid(last, m.capturedStart() - last);
    const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    out += qEnvironmentVariable(name.toLocal8Bit().constData());
    last = m.capturedEnd();
  }
  return out + path.mid(last);
}

TVssFileDescriptor::TVssFileDescriptor(const TWriterFileSpec& spec, TVssDescriptorType type,
                                       const TVolumeNameOf& volumeOf, TOutputString log)
    : path(spec.Path),
      filespec(spec.FileSpec),
      alternatePath(spec.AlternatePath),
      isRecursive(spec.Recursive),
      fdType(type),
      fWriteLineToLog(std::move(log)) {
  // An empty path leaves ExpandedPath and AffectedVolume empty; otherwise the lookup would be
  // asked about no folder.
  if (path.isEmpty()) return;
  // The delimiter is added after expansion, so a variable whose value already ends in "/" does not
  // get a second one.
  ExpandedPath = VssIncludeTrailingPathDelimiter(ExpandEnvironmentPath(path));
  // Calling an empty std::function throws, hence the test; without a lookup the expanded path
  // stands in for the volume.
  AffectedVolume = volumeOf ? volumeOf(ExpandedPath) : QString();
  if (AffectedVolume.isEmpty()) AffectedVolume = ExpandedPath;
}

QString VssComponentFullPath(const QString& logicalPath, const QString& name) {
  // "db" and "log" give "\db\log", "\db\" and "log" give the same, and an empty logical path with
  // "log" gives "\log".
  QString full = logicalPath.isEmpty() ? name : WithBackslash(logicalPath) + name;
  if (!full.startsWith(u'\\')) full.prepend(u'\\');
  return full;
}

TVssComponent::TVssComponent(const QString& writerName, const TWriterComponentInfo& info,
                             const TVolumeNameOf& volumeOf, TOutputString log)
    : CompType(info.Type),
      IsSelectable(info.Selectable),
      NotifyOnBackupComplete(info.NotifyOnBackupComplete),
      FullPath(VssComponentFullPath(info.LogicalPath, info.Name)),
      CompName(info.Name),
      LogicalPath(info.LogicalPath),
      WriterName(writerName),
      Caption(info.Caption),
      fWriteLineToLog(std::move(log)) {
  const std::pair<const std::vector<TWriterFileSpec>*, TVssDescriptorType> kinds[] = {
      {&info.Files, TVssDescriptorType::VSS_FDT_FILELIST},
      {&info.DatabaseFiles, TVssDescriptorType::VSS_FDT_DATABASE},
      {&info.DatabaseLogFiles, TVssDescriptorType::VSS_FDT_DATABASE_LOG}};
  // The order of the table becomes the order of Descriptors: plain files, database files, then
  // logs. The children copy the member fWriteLineToLog, since the parameter log has been moved
  // from.
  for (const auto& [specs, type] : kinds)
    for (const TWriterFileSpec& spec : *specs)
      Descriptors.push_back(
          std::make_unique<TVssFileDescriptor>(spec, type, volumeOf, fWriteLineToLog));
  for (const auto& d : Descriptors) {
    AddSorted(AffectedPaths, d->ExpandedPath);
    AddSorted(AffectedVolumes, d->AffectedVolume);
  }
}

bool TVssComponent::IsAncestorOf(const TVssComponent& other) const {
  // The closing backslash makes whole segments count: "\db" is an ancestor of "\db\log" but not of
  // "\db2". The size test rules out the component itself and others with an equal path.
  return FullPath.size() < other.FullPath.size() &&
         WithBackslash(other.FullPath).startsWith(WithBackslash(FullPath), Qt::CaseInsensitive);
}

bool TVssComponent::CanBeExplicitlyIncluded() const {
  return !IsExcluded && (IsSelectable || IsTopLevel);
}

TVssWriter::TVssWriter(const TWriterMetadata& metadata, const TVolumeNameOf& volumeOf,
                       TOutputString log)
    : RebootRequiredAfterRestore(metadata.RebootRequiredAfterRestore),
      RestoreMethod(metadata.RestoreMethod),
      WriterRestoreConditions(metadata.WriterRestoreConditions),
      InstanceId(metadata.InstanceId),
      WriterId(metadata.WriterId),
      WriterName(metadata.WriterName),
      fWriteLineToLog(std::move(log)) {
  supportsRestore = WriterRestoreConditions != kWriterRestoreNever;
  for (const TWriterFileSpec& spec : metadata.ExcludeFiles)
    ExcludedFiles.push_back(std::make_unique<TVssFileDescriptor>(
        spec, TVssDescriptorType::VSS_FDT_EXCLUDE_FILES, volumeOf, fWriteLineToLog));
  for (const TWriterComponentInfo& info : metadata.Components)
    Components.push_back(
        std::make_unique<TVssComponent>(WriterName, info, volumeOf, fWriteLineToLog));
  // Needs the complete list, because an ancestor may come later than its descendant. Two
  // components with the same full path do not demote each other.
  for (const auto& c : Components) {
    c->IsTopLevel = true;
    for (const auto& other : Components)
      if (other != c && other->IsAncestorOf(*c)) c->IsTopLevel = false;
  }
}

bool TVssWriter::IsNamedBy(const QString& text) const {
  // An empty text matches a writer that has one of the three fields empty.
  return text.compare(WriterName, Qt::CaseInsensitive) == 0 ||
         text.compare(WriterId, Qt::CaseInsensitive) == 0 ||
         text.compare(InstanceId, Qt::CaseInsensitive) == 0;
}
