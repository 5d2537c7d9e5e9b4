#pragma once
// How a finished zip archive, built locally, takes its place on an FTP server. Every
// file of the new archive (the segments of a split archive, then its last part) goes
// up under a temporary name first; only when all of them are there (and verified) is
// the previous archive moved into its numbered versions or deleted, with every one of
// its segments, and the new files renamed. So the server always holds one complete
// archive, and no segment of an older set is left beside a newer one.
//
// Pure decisions over the names of the remote folder, read once; the FTP destination
// carries them out (backup/ftp_dest_zip.cpp).
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

// One file of an archive's upload: the local file, the name it goes up under and
// the name it takes when the whole archive is there.
struct TZipUploadPart {
  QString Local;
  QString Temp;
  QString Final;
  bool operator==(const TZipUploadPart&) const = default;
};

// The files of the local archive local with segments files before its last part,
// uploaded as remoteName: the segments first (".z01", ".z02", ... in place of the
// extension), the last part last. The temporary names carry ".tmp" before the
// extension.
std::vector<TZipUploadPart> ZipUploadParts(const QString& local, int segments,
                                           const QString& remoteName);

// The transfer text of an archive: " (" + its size text, + " - " + count + " segments"
// when it has more than one file, + ")".
QString ZipSizeText(int count, std::int64_t size);

// One change on the server: From renamed to To, or deleted when To is empty. Names
// are relative to the archive's remote folder (a version in a security folder
// carries that folder in front). A step that Replaces belongs to putting the new
// archive in place: when it fails, nothing after it is done and the new files keep
// their temporary names. The moves among older versions only cost an error line.
struct TRemoteZipStep {
  QString From;
  QString To;
  bool Replaces = true;
  bool operator==(const TRemoteZipStep&) const = default;
};

// What the numbered versions of an archive are to be.
struct TZipVersioning {
  bool Keep = false;  // the previous archive becomes version 1 (security copies, MaxHist >= 2)
  int MaxHist = 0;
  // Version n of an archive name, folder included ("old/b.01.zip").
  std::function<QString(const QString& name, int n)> VersionName;
  // Whether version n - 1 (its name given) moves up to n rather than being deleted:
  // the history's age and minimum count decide.
  std::function<bool(const QString& older, int n)> MovesUp;
};

// The steps that replace the archive finalName in a folder whose files (and those of
// the versions' folder, with its name in front) are listed, by the uploaded parts:
// the previous archive's whole set becomes version 1 after the versions have moved up
// (or is deleted), then each part takes its final name. listedForm gives the form a
// name has in the listing (the server's case and character rules).
std::vector<TRemoteZipStep> PlanZipReplacement(
    const QSet<QString>& listed, const QString& finalName, const std::vector<TZipUploadPart>& parts,
    const TZipVersioning& versions, const std::function<QString(const QString&)>& listedForm);
