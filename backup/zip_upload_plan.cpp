#include "backup/zip_upload_plan.h"

#include "foundation/path_utils.h"
#include "foundation/size_text.h"
#include "foundation/translate.h"

namespace {

constexpr int kMaxSegments = 99;
constexpr int kMaxVersions = 99;

QString SegmentName(const QString& name, int index) {
  return ReplaceExt(name, QStringLiteral("z%1").arg(index + 1, 2, 10, QChar(u'0')));
}

// The names of an archive and its segments as they are listed, kept current while
// the plan is made, so that each step sees the folder as the steps before left it.
class TPlannedFolder {
 public:
  TPlannedFolder(const QSet<QString>& listed, const std::function<QString(const QString&)>& form)
      : m_listed(listed), m_form(form) {}

  bool Has(const QString& name) const { return m_listed.contains(Form(name)); }
  // The archive's files that are there: its segments in order, then the last part.
  QStringList SetOf(const QString& name) const {
    QStringList files;
    for (int i = 0; i < kMaxSegments; ++i)
      if (Has(SegmentName(name, i))) files << SegmentName(name, i);
    if (Has(name)) files << name;
    return files;
  }
  void Delete(const QString& name, bool replaces, std::vector<TRemoteZipStep>& steps) {
    for (const QString& file : SetOf(name)) {
      steps.push_back({file, QString(), replaces});
      m_listed.remove(Form(file));
    }
  }
  // Every file of from's set takes the matching name of to's.
  void Move(const QString& from, const QString& to, bool replaces,
            std::vector<TRemoteZipStep>& steps) {
    for (int i = 0; i < kMaxSegments; ++i)
      if (Has(SegmentName(from, i)))
        Rename(SegmentName(from, i), SegmentName(to, i), replaces, steps);
    if (Has(from)) Rename(from, to, replaces, steps);
  }

 private:
  QString Form(const QString& name) const { return m_form ? m_form(name) : name; }
  void Rename(const QString& from, const QString& to, bool replaces,
              std::vector<TRemoteZipStep>& steps) {
    steps.push_back({from, to, replaces});
    m_listed.remove(Form(from));
    m_listed.insert(Form(to));
  }
  QSet<QString> m_listed;
  const std::function<QString(const QString&)>& m_form;
};

}  // namespace

std::vector<TZipUploadPart> ZipUploadParts(const QString& local, int segments,
                                           const QString& remoteName) {
  const QString temp = InsertSuffix(remoteName, QStringLiteral(".tmp"));
  std::vector<TZipUploadPart> parts;
  for (int i = 0; i < segments; ++i)
    parts.push_back({SegmentName(local, i), SegmentName(temp, i), SegmentName(remoteName, i)});
  parts.push_back({local, temp, remoteName});
  return parts;
}

QString ZipSizeText(int count, std::int64_t size) {
  QString text = QStringLiteral(" (") + SizeToText(true, size);
  if (count > 1) text += QStringLiteral(" - ") + QString::number(count) + u' ' + Tr("segments");
  return text + u')';
}

std::vector<TRemoteZipStep> PlanZipReplacement(
    const QSet<QString>& listed, const QString& finalName, const std::vector<TZipUploadPart>& parts,
    const TZipVersioning& versions, const std::function<QString(const QString&)>& listedForm) {
  TPlannedFolder folder(listed, listedForm);
  std::vector<TRemoteZipStep> steps;
  if (versions.Keep && versions.MaxHist >= 2 && folder.Has(finalName)) {
    const auto version = [&](int n) { return versions.VersionName(finalName, n); };
    for (int n = versions.MaxHist; n >= 2; --n) {
      const QString older = version(n - 1);
      if (!folder.Has(older)) continue;
      if (!versions.MovesUp || versions.MovesUp(older, n)) {
        folder.Delete(version(n), false, steps);
        folder.Move(older, version(n), false, steps);
      } else {
        folder.Delete(older, false, steps);
      }
    }
    for (int n = versions.MaxHist + 1; n <= kMaxVersions; ++n)
      folder.Delete(version(n), false, steps);
    folder.Delete(version(1), true, steps);
    folder.Move(finalName, version(1), true, steps);
  }
  // What is left of the previous archive goes, surplus segments of a longer set too.
  folder.Delete(finalName, true, steps);
  for (const TZipUploadPart& part : parts) steps.push_back({part.Temp, part.Final, true});
  return steps;
}
